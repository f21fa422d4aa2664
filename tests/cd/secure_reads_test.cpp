// The secure read modes on a drive that lands off target: every track of the hard discs
// comes back exact, or its reading reports its doubt; never a shift passed as exact.

#include <QFile>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "cd/anchored_reads.h"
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
void readEveryTrack(const std::string& device, ReadMode mode, const DamagePolicy& policy,
                    const Check& check) {
    auto readers = OpenReadersWith(device);
    ASSERT_FALSE(readers.empty()) << device;
    CDR& drive = *readers.front();
    drive.SetDamagePolicy(policy);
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
                readEveryTrack(device, mode, {},
                               [&](uint32_t track, uint32_t start, const Reading& r) {
                                   ASSERT_FALSE(r.failed) << d.name << " mode " << int(mode)
                                                          << " track " << track << " seed " << seed;
                                   if (exact(r, d.bin, start))
                                       return;
                                   ++doubted;
                                   EXPECT_GT(r.syncFailures, 0u)
                                       << d.name << " mode " << int(mode) << " track " << track
                                       << " seed " << seed << ": not exact, and nothing said so";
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
        uint32_t rereads = kDefaultRereads;
    };
    const Case cases[] = {{"700:2", ReadMode::Normal},
                          {"700:2", ReadMode::AudioResync},
                          {"700:2", ReadMode::AdvancedAudioResync},
                          {"700:2", ReadMode::ErrorRecovery},
                          {"700:2", ReadMode::ErrorRecoveryRepair},
                          {"700:19", ReadMode::ErrorRecovery},
                          {"700:25", ReadMode::ErrorRecoveryRepair, 30}};
    for (const Case& c : cases) {
        readEveryTrack("sim:" + plain.cue + "?error=" + c.errors, c.mode, {c.rereads, false},
                       [&](uint32_t track, uint32_t start, const Reading& r) {
                           EXPECT_TRUE(exact(r, plain.bin, start))
                               << c.errors << " mode " << int(c.mode) << " track " << track;
                       });
    }
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// A drive over a byte image that lands where a script says (frames off), giving silence
// outside the disc; its first read lands true.
struct ScriptedDrive {
    std::vector<uint8_t> disc;
    std::vector<int> shifts;
    size_t reads = 0;

    bool read(uint32_t first, uint32_t count, uint8_t* to) {
        const int shift = reads == 0 ? 0 : shifts[(reads - 1) % shifts.size()];
        ++reads;
        const int64_t from = int64_t(first) * 2352 + shift * 4;
        for (size_t i = 0; i < size_t(count) * 2352; ++i) {
            const int64_t at = from + int64_t(i);
            to[i] = at >= 0 && size_t(at) < disc.size() ? disc[size_t(at)] : 0;
        }
        return true;
    }
};

std::vector<uint8_t> musicBytes(uint32_t sectors, uint32_t seed) {
    const std::vector<int16_t> samples = MusicSamples(sectors, seed);
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

struct ReadBack {
    bool ok = false;    // every read succeeded
    bool exact = false; // and gave the disc
    uint32_t doubts = 0;
};

// Reads the whole disc in blocks of 10 sectors, then re-reads a middle stretch as the error
// recovery does.
ReadBack readBack(ScriptedDrive& drive) {
    const uint32_t sectors = uint32_t(drive.disc.size() / 2352);
    AnchoredReads reads([&](uint32_t f, uint32_t c, uint8_t* to) { return drive.read(f, c, to); },
                        sectors, sectors, 38);
    ReadBack r;
    std::vector<uint8_t> got(drive.disc.size());
    for (uint32_t at = 0; at < sectors; at += 10) {
        const uint32_t n = std::min(10u, sectors - at);
        if (!reads.Read(at, n, got.data() + size_t(at) * 2352, r.doubts))
            return r;
    }
    std::vector<uint8_t> again(size_t(12) * 2352);
    if (!reads.Read(sectors / 2, 12, again.data(), r.doubts))
        return r;
    r.ok = true;
    r.exact = got == drive.disc &&
              std::equal(again.begin(), again.end(), got.begin() + long(sectors / 2) * 2352);
    return r;
}

TEST(AnchoredReads, PlacesEveryReadOrCountsWhatNothingCanDecide) {
    const std::vector<int> landings = {5, -3, 7, 0, -7, 2, -1, 6, -5, 3};
    struct Case {
        const char* name;
        uint32_t silenceAt, silenceSectors; // within 200 sectors of music
        bool decidable;
    };
    const Case cases[] = {{"music", 0, 0, true},
                          {"a gap shorter than a read", 95, 12, true},
                          {"silence at the end", 170, 30, true},
                          // Nothing before it to place the first sound by.
                          {"silence at the start", 0, 25, false},
                          {"silence longer than any read", 60, 80, false}};
    for (const Case& c : cases) {
        ScriptedDrive drive{musicBytes(200, 3), landings};
        std::fill(drive.disc.begin() + long(c.silenceAt) * 2352,
                  drive.disc.begin() + long(c.silenceAt + c.silenceSectors) * 2352, 0);
        const ReadBack r = readBack(drive);
        ASSERT_TRUE(r.ok) << c.name;
        if (c.decidable) {
            EXPECT_TRUE(r.exact) << c.name;
            EXPECT_EQ(r.doubts, 0u) << c.name;
        } else {
            EXPECT_TRUE(r.exact || r.doubts > 0) << c.name << ": wrong, and not counted";
            EXPECT_GT(r.doubts, 0u) << c.name << ": a guess not counted";
        }
    }
}

// A disc longer than the stream that is kept: reads keep being placed by the part of it that
// is left, and a re-read far behind the newest read still finds its place.
TEST(AnchoredReads, PlacesReadsLongAfterTheOldestOfTheStreamIsGone) {
    ScriptedDrive drive{musicBytes(2000, 5), {5, -3, 7, 0, -7, 2, -1, 6, -5, 3}};
    const ReadBack r = readBack(drive);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.doubts, 0u);
}

TEST(AnchoredReads, ADriveThatNeverAgreesFails) {
    ScriptedDrive drive{musicBytes(60, 4), {0}};
    std::vector<uint8_t> first(size_t(10) * 2352);
    AnchoredReads reads(
        [&](uint32_t f, uint32_t c, uint8_t* to) {
            const bool ok = drive.read(f, c, to);
            if (drive.reads > 1) // after the anchor, noise
                for (size_t i = 0; i < size_t(c) * 2352; ++i)
                    to[i] = uint8_t(i * 131 + drive.reads);
            return ok;
        },
        60, 60, 38);
    uint32_t doubts = 0;
    ASSERT_TRUE(reads.Read(0, 10, first.data(), doubts));
    EXPECT_FALSE(reads.Read(10, 10, first.data(), doubts));
    EXPECT_GT(doubts, 0u);
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// Sectors a drive cannot read at all, and sectors that read differently every time, in
// the error-recovery modes: the bad sectors are read alone (a failed read costs no good
// sector around it), each is given up on after its bounded re-reads, and the reading either
// goes on with the best data (the damage listed) or fails with the right reason.
TEST(SecureReads, DamagedSectorsAreIsolatedBoundedAndKeptOrRefused) {
    const Disc& plain = discs().front();
    const uint32_t lastSector = uint32_t(plain.bin.size() / 2352) - 1;
    ASSERT_GT(lastSector, 800u);
    struct Case {
        const char* fault;
        ReadMode mode;
        bool unstable;
    };
    const Case cases[] = {{"error=700-702", ReadMode::AdvancedAudioResync, false},
                          {"error=700-702", ReadMode::ErrorRecovery, false},
                          {"error=700-702", ReadMode::ErrorRecoveryRepair, false},
                          {"noise=700-702", ReadMode::ErrorRecovery, true},
                          {"noise=700-702", ReadMode::ErrorRecoveryRepair, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " mode " + std::to_string(int(c.mode)));
        for (bool keep : {true, false}) {
            auto readers = OpenReadersWith("sim:" + plain.cue + "?" + c.fault);
            ASSERT_FALSE(readers.empty());
            CDR& drive = *readers.front();
            drive.SetDamagePolicy({kDefaultRereads, keep});
            const Reading r = ReadThroughBlocks(drive, 600, 200, 27, c.mode);
            ASSERT_TRUE(r.started);
            if (!keep) {
                EXPECT_TRUE(r.failed);
                EXPECT_EQ(r.unstable, c.unstable);
                continue;
            }
            ASSERT_FALSE(r.failed);
            // Sectors that never read are each known; of sectors that never read the same,
            // where the recovery could no longer verify.
            if (c.unstable) {
                ASSERT_FALSE(r.damaged.empty());
                EXPECT_EQ(r.damaged.front(), 700u);
                EXPECT_LE(r.damaged.back(), 702u);
            } else {
                EXPECT_EQ(r.damaged, (std::vector<uint32_t>{700, 701, 702}));
            }
            ASSERT_EQ(r.audio.size(), size_t(200) * 2352);
            const auto disc = plain.bin.begin() + long(600) * 2352;
            EXPECT_TRUE(std::equal(r.audio.begin(), r.audio.begin() + 100 * 2352, disc))
                << "before the damage";
            EXPECT_TRUE(std::equal(r.audio.begin() + 103 * 2352, r.audio.end(), disc + 103 * 2352))
                << "after the damage";
            // cd-paranoia makes some 220 failed reads of three such sectors.
            EXPECT_LE(drive.ReadsFailed(), 440u);
            std::printf("%s mode %d: %llu reads, %llu failed\n", c.fault, int(c.mode),
                        (unsigned long long)drive.ReadsIssued(),
                        (unsigned long long)drive.ReadsFailed());
        }
    }
}

} // namespace
} // namespace vx::test
