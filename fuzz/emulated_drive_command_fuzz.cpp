// Commands a host sends the emulated drive: a run of command blocks, each with the size of
// the host's buffer and the data it sends, against a small disc with every kind of track.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "cue_sheet.h"
#include "disc_image.h"
#include "drive.h"

namespace {

using namespace vx::emu;

class Pattern final : public SectorSource {
public:
    bool Read(int, uint64_t offset, std::span<uint8_t> out) override {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint8_t((offset + i) * 7);
        return true;
    }
};

std::unique_ptr<EmulatedDrive> makeDrive() {
    CueSheet sheet;
    std::string error;
    ParseCueSheet("CATALOG 1234567890123\nTITLE \"T\"\nFILE \"d.bin\" BINARY\n"
                  "TRACK 01 AUDIO\nISRC USABC0000001\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nFLAGS PRE DCP\nINDEX 00 00:01:00\nINDEX 01 00:01:10\n"
                  "TRACK 03 MODE1/2352\nPREGAP 00:00:05\nINDEX 01 00:02:00\n",
                  sheet, &error);
    auto disc = std::make_unique<DiscImage>();
    if (!DiscImage::Lay(sheet, {200 * uint64_t(kSectorBytes)}, std::make_unique<Pattern>(), *disc,
                        &error))
        __builtin_trap();
    DriveConfig config;
    config.offsetSamples = 30;
    config.unreadable = {{20, 22, -1}, {30, 30, 2}};
    config.unstable = {{40, 41, -1}};
    return std::make_unique<EmulatedDrive>(config, std::move(disc));
}

} // namespace

// Each command: length (1 byte), the block, buffer size (2 bytes), data-out length (1 byte)
// and the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto drive = makeDrive();
    std::span<const uint8_t> in(data, size);
    for (int commands = 0; !in.empty() && commands < 16; ++commands) {
        const size_t length = std::min<size_t>(in[0] % 17, in.size() - 1);
        const std::span<const uint8_t> cdb = in.subspan(1, length);
        in = in.subspan(1 + length);
        size_t buffer = 0, sent = 0;
        if (in.size() >= 2) {
            buffer = size_t(in[0] << 8 | in[1]) * 4;
            in = in.subspan(2);
        }
        if (!in.empty()) {
            sent = std::min<size_t>(in[0], in.size() - 1);
            in = in.subspan(1);
        }
        std::vector<uint8_t> reply(buffer);
        const CommandResult r = drive->Execute(cdb, reply, in.first(sent));
        in = in.subspan(sent);
        if (r.transferred > reply.size() || (!r.good && r.transferred != 0) ||
            (!r.good && r.sense.key == 0))
            __builtin_trap();
    }
    return 0;
}
