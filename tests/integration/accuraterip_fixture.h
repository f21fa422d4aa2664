#pragma once
// An AccurateRip database on loopback that knows whatever disc is asked for.

#include <optional>

#include "cd_image/cue_image.h"
#include "metadata/accuraterip_checksum.h"
#include "metadata/accuraterip_db.h"
#include "support/accuraterip_request.h"
#include "support/loopback_http_server.h"

namespace vx::test {

enum class Serve { Exact, OneTrackChanged, NotFound, CutShort };

// Answers with a pressing for whatever disc is asked for: the ids come from the file name
// the rip asks for, the checksums from the image's tracks.
inline LoopbackHttpServer::Handler Database(const image::ImageDisc& disc, Serve serve) {
    return [&disc, serve](const ReceivedRequest& r) -> ServerResponse {
        std::optional<ArPressing> asked = PressingAskedFor(r.Target());
        if (!asked || serve == Serve::NotFound)
            return HttpResponse(404, "Not Found", "no such disc");
        ArPressing& p = *asked;
        for (size_t t = 0; t < disc.tracks.size(); ++t) {
            const auto bytes = image::TrackBytes(disc.tracks[t]);
            ArTrackSums sums = ComputeArTrackSums(bytes, t == 0, t + 1 == disc.tracks.size());
            if (serve == Serve::OneTrackChanged && t == 1)
                sums.v1 ^= 0x10;
            p.tracks.push_back({uint32_t(5 + t), sums.v1, sums.Frame450().value_or(0)});
        }
        std::vector<uint8_t> body = EncodeArReply({p});
        if (serve == Serve::CutShort)
            body.resize(body.size() - 3);
        return HttpResponse(200, "OK", std::string(body.begin(), body.end()));
    };
}

} // namespace vx::test
