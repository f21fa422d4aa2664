// The secure read modes on a drive that lands off target: every track of the hard discs
// comes back exact, or its reading reports its doubt; never a shift passed as exact.

#include <QFile>
#include <gtest/gtest.h>

#include "cd_image/hard_discs.h"
#include "reader_fixture.h"

namespace vx::test {
namespace {

struct Disc {
    std::string name;
    bool silenceLongerThanARead = false;
    std::string cue;
    std::vector<uint8_t> bin;
};

std::vector<uint8_t> readBin(const std::string& cue) {
    std::vector<uint8_t> bytes;
    QFile f(QString::fromStdString(cue.substr(0, cue.size() - 4) + ".bin"));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        bytes.assign(all.begin(), all.end());
    }
    return bytes;
}

const std::vector<Disc>& discs() {
    static const std::vector<Disc> all = [] {
        std::vector<Disc> out;
        for (const image::HardDisc& d : image::HardDiscs()) {
            const std::string cue = WriteImage(d.disc);
            out.push_back({d.name, d.silenceLongerThanARead, cue, readBin(cue)});
        }
        return out;
    }();
    return all;
}

// Reads every track of the disc on the drive, calling check with what came back.
template <class Check>
void readEveryTrack(const std::string& device, ReadMode mode, const Check& check) {
    auto readers = OpenReadersWith(device);
    ASSERT_FALSE(readers.empty()) << device;
    CDR& drive = *readers.front();
    CDDA_TOC toc{};
    ASSERT_EQ(drive.ReadTOC(toc), 0);
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        const CDDA_TOC_ENTRY& e = toc.entries[t];
        check(t, e.startLba, ReadThroughBlocks(drive, e.startLba, e.lengthSectors, 27, mode));
    }
}

bool exact(const Reading& r, const std::vector<uint8_t>& bin, uint32_t start) {
    const size_t at = size_t(start) * 2352;
    return !r.failed && at + r.audio.size() <= bin.size() &&
           std::equal(r.audio.begin(), r.audio.end(), bin.begin() + long(at));
}

// Every secure mode is exact on every hard disc for seeds 1-10. Only where digital silence
// is longer than a read may a track come back otherwise, and then its reading counts
// synchronisation failures. No reading fails.
TEST(SecureReads, EverySecureModeIsExactOrReportsItsDoubtOnEveryHardDisc) {
    for (ReadMode mode : {ReadMode::AudioResync, ReadMode::AdvancedAudioResync,
                          ReadMode::ErrorRecovery, ReadMode::ErrorRecoveryRepair}) {
        for (const Disc& d : discs()) {
            ASSERT_FALSE(d.bin.empty()) << d.name;
            int doubted = 0;
            for (int seed = 1; seed <= 10; ++seed) {
                const std::string device =
                    "sim:" + d.cue + "?jitter=7&seed=" + std::to_string(seed);
                readEveryTrack(device, mode, [&](uint32_t track, uint32_t start, const Reading& r) {
                    ASSERT_FALSE(r.failed) << d.name << " mode " << int(mode) << " track " << track
                                           << " seed " << seed;
                    if (exact(r, d.bin, start))
                        return;
                    ++doubted;
                    EXPECT_GT(r.syncFailures, 0u)
                        << d.name << " mode " << int(mode) << " track " << track << " seed " << seed
                        << ": not exact, and nothing said so";
                });
            }
            if (!d.silenceLongerThanARead) {
                EXPECT_EQ(doubted, 0) << d.name << " mode " << int(mode);
            }
        }
    }
}

// Read errors that a re-read gets past keep being recovered exactly.
TEST(SecureReads, ReadErrorsStillRecoverExactly) {
    const Disc& plain = discs().front();
    struct Case {
        const char* errors;
        ReadMode mode;
    };
    const Case cases[] = {{"700:2", ReadMode::Normal},
                          {"700:2", ReadMode::AudioResync},
                          {"700:2", ReadMode::AdvancedAudioResync},
                          {"700:2", ReadMode::ErrorRecovery},
                          {"700:2", ReadMode::ErrorRecoveryRepair},
                          {"700:25", ReadMode::ErrorRecovery},
                          {"700:25", ReadMode::ErrorRecoveryRepair}};
    for (const Case& c : cases) {
        readEveryTrack("sim:" + plain.cue + "?error=" + c.errors, c.mode,
                       [&](uint32_t track, uint32_t start, const Reading& r) {
                           EXPECT_TRUE(exact(r, plain.bin, start))
                               << c.errors << " mode " << int(c.mode) << " track " << track;
                       });
    }
}

} // namespace
} // namespace vx::test
