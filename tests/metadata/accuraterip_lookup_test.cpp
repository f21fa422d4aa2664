// The lookup against an AccurateRip server on loopback that serves a record built from a
// synthetic disc, and the verdicts a rip of that disc gets from it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "cd/reader_fixture.h"
#include "cd/toc_block.h"
#include "cd_image/cue_image.h"
#include "metadata/accuraterip_checksum.h"
#include "metadata/accuraterip_lookup.h"
#include "metadata/accuraterip_verdict.h"
#include "support/loopback_http_server.h"

namespace vx {
namespace {

using test::HttpResponse;
using test::LoopbackHttpServer;
using test::ReceivedRequest;
using test::ServerResponse;

// Bytes in one audio sector: 588 stereo samples of 4 bytes each, 588 × 4 = 2352. Rip uses it to
// turn LBAs into byte offsets in `audio`.
constexpr uint32_t kSectorBytes = 2352;

// Three tracks long enough for sector 450, laid out from LBA 0.
struct Disc {
    // The tracks are stored back to back, so LBA n starts at byte n × 2352, and a shifted rip can
    // read across track boundaries.
    std::vector<uint8_t> audio; // the whole disc
    // In sectors, index t for track t + 1; starts are running sums: 0, 470 and 925.
    std::vector<uint32_t> starts, lengths;
    // Filled by the constructor from its TOC; both the request path and the served record are
    // built from these ids.
    ArDiscIds ids;

    Disc() {
        uint32_t lba = 0;
        // Every track has more than 450 sectors, so each one has a frame-450 sum.
        for (const uint32_t sectors : {470u, 455u, 480u}) {
            image::ImageTrack track;
            // The second argument is 40, 41 and 42 for the three tracks.
            track.samples = test::MusicSamples(sectors, uint32_t(starts.size() + 40));
            const auto bytes = image::TrackBytes(track);
            audio.insert(audio.end(), bytes.begin(), bytes.end());
            starts.push_back(lba);
            lengths.push_back(sectors);
            lba += sectors;
        }
        // Zeroing leaves every flag clear, so all three tracks count as audio.
        CDDA_TOC toc;
        std::memset(&toc, 0, sizeof toc);
        toc.firstTrack = 1;
        toc.lastTrack = 3;
        for (uint32_t t = 1; t <= 3; ++t) {
            SetTocEntryStart(toc.entries[t], starts[t - 1]);
            SetTocEntryLength(toc.entries[t], lengths[t - 1]);
        }
        // The lead-out entry gets 470 + 455 + 480 = 1405.
        SetTocEntryStart(toc.entries[0], lba);
        // A valid 1..3 range with audio tracks always yields ids here, so the result is
        // dereferenced directly.
        ids = *ComputeArDiscIds(toc);
    }

    // The sums of a rip whose stream starts `shift` samples into the disc (silence where
    // the disc has nothing), streamed in blocks as a rip delivers them.
    std::vector<ArTrackSums> Rip(int32_t shift = 0) const {
        std::vector<ArTrackSums> out;
        for (size_t t = 0; t < starts.size(); ++t) {
            // The sample count is sectors × 588, e.g. 470 × 588 = 276360 for track 1; the flags
            // are set for the first and the last track.
            ArTrackChecksum sum(uint64_t(lengths[t]) * 588, t == 0, t + 1 == starts.size());
            // Zero-filled, so any byte outside the disc's audio stays silence.
            std::vector<uint8_t> bytes(size_t(lengths[t]) * kSectorBytes, 0);
            // A shift is counted in 4-byte samples: with shift −667, track 1 starts at byte −2668,
            // so its first 2668 bytes stay silent.
            const int64_t from = int64_t(starts[t]) * kSectorBytes + int64_t(shift) * 4;
            for (size_t i = 0; i < bytes.size(); ++i) {
                const int64_t at = from + int64_t(i);
                if (at >= 0 && at < int64_t(audio.size()))
                    bytes[i] = audio[size_t(at)];
            }
            // Fed in 12-sector blocks of 28224 bytes, as a rip streams them; track 1's 470 sectors
            // give 39 full blocks and one of 2 sectors.
            for (size_t at = 0; at < bytes.size(); at += 12 * kSectorBytes)
                sum.Add(std::span(bytes).subspan(
                    at, std::min<size_t>(12 * kSectorBytes, bytes.size() - at)));
            out.push_back(sum.Result());
        }
        return out;
    }
};

// The encoded reply becomes a std::string so the loopback server can send it as a body.
std::string bodyOf(const std::vector<ArPressing>& pressings) {
    const std::vector<uint8_t> b = EncodeArReply(pressings);
    return std::string(b.begin(), b.end());
}

// The database's view of the disc: a v1 pressing and a v2 pressing.
std::vector<ArPressing> recordOf(const Disc& disc) {
    // An unshifted rip gives the exact sums that the record stores, so by default every track
    // matches.
    const std::vector<ArTrackSums> exact = disc.Rip();
    ArPressing v1{disc.ids.id1, disc.ids.id2, disc.ids.freedbId, {}};
    ArPressing v2 = v1;
    for (size_t t = 0; t < exact.size(); ++t) {
        // v1 confidences are 3, 4 and 5 and v2 confidences 20, 21 and 22; each track has more than
        // 450 sectors, so Frame450 has a value.
        v1.tracks.push_back({uint32_t(3 + t), exact[t].v1, *exact[t].Frame450()});
        v2.tracks.push_back({uint32_t(20 + t), exact[t].v2, *exact[t].Frame450()});
    }
    return {v1, v2};
}

// The cancel flag is never set, so the lookup always goes to the server.
ArLookupResult lookUp(const Disc& disc, const LoopbackHttpServer& server) {
    ArServerSettings settings;
    settings.server = QString::fromStdString(server.HostPort());
    std::atomic<bool> cancel{false};
    return LookupAccurateRip(disc.ids, settings, cancel);
}

// Serves the body at the disc's path, 404 for anything else.
LoopbackHttpServer::Handler serving(const Disc& disc, ServerResponse response) {
    // The path and the response are captured by value, so the handler needs no access to `disc`
    // once built.
    const std::string path = ArUrlPath(disc.ids).toStdString();
    return [path, response](const ReceivedRequest& r) {
        // Only an exact match on the request target is served; any other path gets a 404.
        return r.Target() == path ? response : HttpResponse(404, "Not Found", "no such disc");
    };
}

TEST(AccurateRipLookup, EveryTrackAccurateWithItsConfidence) {
    const Disc disc;
    LoopbackHttpServer server(serving(disc, HttpResponse(200, "OK", bodyOf(recordOf(disc)))));
    const ArLookupResult found = lookUp(disc, server);
    ASSERT_EQ(found.status, ArLookupStatus::Found) << found.error.toStdString();
    ASSERT_EQ(found.pressings.size(), 2u);
    // The lookup sends exactly one request, to the disc's path.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Target(), ArUrlPath(disc.ids).toStdString());

    const std::vector<ArTrackSums> rip = disc.Rip();
    const auto verdicts = JudgeArTracks(disc.ids, rip, found.pressings);
    ASSERT_EQ(verdicts.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(verdicts[t].verdict, ArVerdict::Accurate);
        // 23 + 2t is the sum of both pressings' confidences for the track: (3 + t) + (20 + t),
        // e.g. 25 for track 2.
        EXPECT_EQ(verdicts[t].confidence, 23 + 2 * t);
        // Both versions appear because each pressing matched; the bracketed value is the rip's v2
        // sum as eight upper-case hex digits.
        EXPECT_EQ(verdicts[t].text,
                  QStringLiteral("Accurately ripped (confidence %1) [%2] (AccurateRip v1+v2)")
                      .arg(23 + 2 * t)
                      .arg(QString::asprintf("%08X", rip[t].v2)));
    }
}

TEST(AccurateRipLookup, AChangedChecksumIsNotAccurate) {
    const Disc disc;
    std::vector<ArPressing> record = recordOf(disc);
    for (ArPressing& p : record)
        p.tracks[1].checksum ^= 0x100;
    LoopbackHttpServer server(serving(disc, HttpResponse(200, "OK", bodyOf(record))));
    const ArLookupResult found = lookUp(disc, server);
    ASSERT_EQ(found.status, ArLookupStatus::Found) << found.error.toStdString();
    const auto verdicts = JudgeArTracks(disc.ids, disc.Rip(), found.pressings);
    EXPECT_EQ(verdicts[0].verdict, ArVerdict::Accurate);
    EXPECT_EQ(verdicts[1].verdict, ArVerdict::NotAccurate);
    EXPECT_TRUE(verdicts[1].text.startsWith("Not accurate (checksum ["));
    // 21 is the v2 pressing's confidence for track 2 (20 + 1).
    EXPECT_TRUE(verdicts[1].text.endsWith("with confidence 21)")) << verdicts[1].text.toStdString();
    EXPECT_EQ(verdicts[2].verdict, ArVerdict::Accurate);
}

TEST(AccurateRipLookup, AnUnknownDiscIsNotInDatabase) {
    const Disc disc;
    LoopbackHttpServer server(
        [](const ReceivedRequest&) { return HttpResponse(404, "Not Found", "<html>404</html>"); });
    const ArLookupResult r = lookUp(disc, server);
    EXPECT_EQ(r.status, ArLookupStatus::NotInDatabase);
    for (const auto& v : JudgeArTracks(disc.ids, disc.Rip(), r.pressings))
        EXPECT_EQ(v.text, "Not in database");
}

TEST(AccurateRipLookup, ARipWithAnotherOffsetIsToldByFrame450) {
    const Disc disc;
    LoopbackHttpServer server(serving(disc, HttpResponse(200, "OK", bodyOf(recordOf(disc)))));
    const ArLookupResult found = lookUp(disc, server);
    ASSERT_EQ(found.status, ArLookupStatus::Found);
    // 30 starts the stream late and −667 starts it early, by more than one sector of 588 samples.
    for (const int32_t shift : {30, -667}) {
        SCOPED_TRACE(shift);
        const auto verdicts = JudgeArTracks(disc.ids, disc.Rip(shift), found.pressings);
        for (const auto& v : verdicts) {
            EXPECT_EQ(v.verdict, ArVerdict::OtherOffset) << v.text.toStdString();
            // Our stream starts `shift` samples late, so the pressing's audio is that much
            // earlier in it.
            EXPECT_EQ(v.shift, -shift);
            // %+d always prints the sign: shift 30 gives "shifted by -30 samples" and shift −667
            // gives "+667".
            EXPECT_TRUE(v.text.contains(QString::asprintf("shifted by %+d samples", -shift)));
        }
    }
}

TEST(AccurateRipLookup, DamagedOrOversizedRepliesAreErrors) {
    const Disc disc;
    const std::string whole = bodyOf(recordOf(disc));
    struct Case {
        const char* name;
        ServerResponse response;
        const char* reason;
    };
    ServerResponse endless = HttpResponse(200, "OK", whole);
    // With the Endless ending the body runs past the size limit, which the lookup reports like an
    // oversized reply.
    endless.ending = ServerResponse::Ending::Endless;
    // Each case pairs a reply with part of the expected error: 5 bytes cut off, one stray trailing
    // byte, kMaxArReplyBytes + 1 bytes, an endless body, an empty body, and HTTP 500, whose code
    // appears in the error.
    const std::vector<Case> cases = {
        {"cut short", HttpResponse(200, "OK", whole.substr(0, whole.size() - 5)), "cut short"},
        {"a byte too many", HttpResponse(200, "OK", whole + '\x07'), "cut short in its header"},
        {"larger than any file", HttpResponse(200, "OK", std::string(kMaxArReplyBytes + 1, 3)),
         "reply larger than"},
        {"without end", endless, "reply larger than"},
        {"empty", HttpResponse(200, "OK", ""), "the reply was empty"},
        {"server error", HttpResponse(500, "Internal Server Error", "x"), "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(serving(disc, c.response));
        const ArLookupResult r = lookUp(disc, server);
        EXPECT_EQ(r.status, ArLookupStatus::Failed);
        // A failed lookup never returns partly parsed pressings.
        EXPECT_TRUE(r.pressings.empty());
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.reason))) << r.error.toStdString();
    }
}

TEST(AccurateRipLookup, NoServerListeningIsAnError) {
    const Disc disc;
    int port = 0;
    {
        LoopbackHttpServer gone([](const ReceivedRequest&) { return HttpResponse(200, "", ""); });
        port = gone.Port();
    }
    ArServerSettings settings;
    settings.server = QStringLiteral("127.0.0.1:%1").arg(port);
    std::atomic<bool> cancel{false};
    const ArLookupResult r = LookupAccurateRip(disc.ids, settings, cancel);
    EXPECT_EQ(r.status, ArLookupStatus::Failed);
    // The error names the host without its port.
    EXPECT_TRUE(r.error.startsWith("The AccurateRip lookup at 127.0.0.1 failed"))
        << r.error.toStdString();
}

TEST(AccurateRipLookup, ACancelledLookupAsksNothing) {
    const Disc disc;
    LoopbackHttpServer server(serving(disc, HttpResponse(200, "OK", bodyOf(recordOf(disc)))));
    ArServerSettings settings;
    settings.server = QString::fromStdString(server.HostPort());
    // Cancel is already set, so the lookup fails before any request reaches the server.
    std::atomic<bool> cancel{true};
    const ArLookupResult r = LookupAccurateRip(disc.ids, settings, cancel);
    EXPECT_EQ(r.status, ArLookupStatus::Failed);
    EXPECT_EQ(r.error, "The AccurateRip lookup was cancelled.");
    EXPECT_TRUE(server.Requests().empty());
}

TEST(AccurateRipServerSetting, HostAndPortOrAReason) {
    struct Case {
        const char* text;
        // For a refused text the port is not checked.
        const char* host; // nullptr: refused
        uint16_t port;
    };
    // A bare host gets port 80 and whitespace is trimmed; ports 1 to 65535 pass, while an empty
    // text, a scheme, a path, a space, a leading hyphen, two colons and non-ASCII text are
    // refused.
    const std::vector<Case> cases = {
        {"www.accuraterip.com", "www.accuraterip.com", 80},
        {" 127.0.0.1:8080 ", "127.0.0.1", 8080},
        {"ar-mirror.example:65535", "ar-mirror.example", 65535},
        {"", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:80x", nullptr, 0},
        {"host:-1", nullptr, 0},
        {":80", nullptr, 0},
        {"http://host", nullptr, 0},
        {"host/path", nullptr, 0},
        {"ho st", nullptr, 0},
        {"-host", nullptr, 0},
        {"host:1:2", nullptr, 0},
        {"h\xc3\xa9st", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ArServerAddress a;
        QString error;
        const bool ok = ParseArServer(QString::fromUtf8(c.text), a, &error);
        EXPECT_EQ(ok, c.host != nullptr) << error.toStdString();
        if (c.host) {
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.port);
        } else {
            EXPECT_TRUE(error.contains("Give it as host or host:port")) << error.toStdString();
        }
    }
    ArServerAddress a;
    QString error;
    // 300 characters exceed the 260-character limit that the error names.
    EXPECT_FALSE(ParseArServer(QString(300, QLatin1Char('a')), a, &error));
    EXPECT_TRUE(error.contains("longer than 260")) << error.toStdString();
}

TEST(AccurateRipServerSetting, ARefusedServerFailsTheLookupWithoutARequest) {
    const Disc disc;
    ArServerSettings settings;
    settings.server = QStringLiteral("bad host");
    std::atomic<bool> cancel{false};
    const ArLookupResult r = LookupAccurateRip(disc.ids, settings, cancel);
    EXPECT_EQ(r.status, ArLookupStatus::Failed);
    // An unusable server fails the lookup before any connection, with no server needed.
    EXPECT_TRUE(r.error.contains("is not usable")) << r.error.toStdString();
    EXPECT_EQ(ArServerSettings{}.server, "www.accuraterip.com");
}

} // namespace
} // namespace vx
