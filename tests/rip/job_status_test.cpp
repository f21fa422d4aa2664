/*
 * Checks the plain helpers a rip job reports through. It covers status texts and which codes stop
 * a job, suspicious-sector ranges shown as times inside the track, and the per-track and
 * end-of-job result lines. It also covers how encoder, normalizer and wave-writer results map to
 * job status codes, and how the progress display formats speed, time left and captions. Each test
 * calls the functions directly with fixed inputs, so no drive, file or shared state is involved.
 */
#include <gtest/gtest.h>

#include "rip/job_status.h"
#include "rip/progress_text.h"

namespace {

using namespace vx;

TEST(JobStatus, TextsAndFatalCodes) {
    EXPECT_EQ(StatusText(1), QStringLiteral("Failed (Read error)"));
    EXPECT_EQ(StatusText(7), QStringLiteral("Failed (Write error, disk full?)"));
    EXPECT_EQ(
        StatusText(14),
        QStringLiteral("Failed (ACD - Memory Allocation Failure [decrease sectors/read setting])"));
    EXPECT_EQ(StatusText(30), QStringLiteral("Failed (Normalizer - General file I/O failure)"));
    EXPECT_EQ(StatusText(34), QStringLiteral("Error executing external command"));
    // Not fatal: the next track may read the same twice.
    EXPECT_EQ(StatusText(kStatusTestCopyMismatch),
              QStringLiteral("Failed (Test and copy mismatch)"));
    EXPECT_EQ(StatusText(kStatusReadsDisagree), QStringLiteral("Failed (the reads never agreed)"));
    EXPECT_EQ(StatusText(kStatusDamaged), QStringLiteral("Damaged (the best copy was kept)"));
    EXPECT_EQ(StatusText(38), QStringLiteral("Undefined status"));
    // Scanning codes 0 to 39 and collecting the fatal ones pins the whole set. A code that becomes
    // fatal, or stops being fatal, fails here, not only the codes named above.
    std::set<uint32_t> fatal;
    for (uint32_t c = 0; c < 40; ++c)
        if (IsFatalStatus(c))
            fatal.insert(c);
    EXPECT_EQ(fatal, (std::set<uint32_t>{2, 4, 5, 6, 7, 10, 11, 13, 14, 25, 29, 33, 34}));
}

TEST(JobStatus, SuspiciousPositionsAreTimesWithinTheTrack) {
    const QString dash = QChar(0x2013);
    // Positions are sector numbers at 75 per second, and a run of consecutive sectors becomes one
    // range that ends one sector past the last: 1000/75 = 13.33 s, 1003/75 = 13.37 s. A single
    // range gives the singular "position".
    EXPECT_EQ(SuspiciousPositionsText({1000, 1001, 1002}, 0),
              "Suspicious position 0:13.33" + dash + "0:13.37");
    // The second argument is the track's first sector and is subtracted first. 1375 and 1376
    // become 1000 and 1001, giving 0:13.33 to 1002/75 = 0:13.36. 9000 − 375 = 8625 sectors = 115 s
    // = 1:55.00 stands alone as a second range.
    EXPECT_EQ(SuspiciousPositionsText({1375, 1376, 9000}, 375),
              "Suspicious positions 0:13.33" + dash + "0:13.36, 1:55.00" + dash + "1:55.01");
    // 4500 sectors make one minute, so 61 minutes stay "61:00.00" and are not rolled into hours.
    EXPECT_EQ(SuspiciousRanges({4500 * 61}, 0), QStringList{"61:00.00" + dash + "61:00.01"});
    EXPECT_TRUE(SuspiciousRanges({}, 0).isEmpty());
}

TEST(JobStatus, SuccessTextsAndDoneLine) {
    EXPECT_EQ(TrackResultText(0, 0, 0), QString());
    EXPECT_EQ(TrackResultText(0, 3, 2), QStringLiteral("3 skips, 2 sync. failures"));
    EXPECT_EQ(TrackResultText(0, 3, 0), QStringLiteral("3 sectors skipped"));
    EXPECT_EQ(TrackResultText(0, 0, 2), QStringLiteral("2 synchronization failures"));
    // A first argument of 2 gives "Cancelled" whatever the counts are. With both counts set, the
    // text shortens "sectors skipped" to "skips".
    EXPECT_EQ(TrackResultText(2, 3, 2), QStringLiteral("Cancelled"));
    // The count of extracted tracks appears only once some track failed. Each nonzero skip or sync
    // count adds its own clause in parentheses.
    EXPECT_EQ(JobDoneLine(5, 0, 0, 0),
              QStringLiteral("Done, track(s) were successfully extracted"));
    EXPECT_EQ(JobDoneLine(4, 1, 0, 0),
              QStringLiteral("Done, 4 track(s) were successfully extracted, 1 failed"));
    EXPECT_EQ(
        JobDoneLine(5, 0, 7, 1),
        QStringLiteral("Done, track(s) were successfully extracted (7 skips, 1 sync. failures)"));
    EXPECT_EQ(JobDoneLine(5, 0, 7, 0),
              QStringLiteral("Done, track(s) were successfully extracted (7 skips)"));
    EXPECT_EQ(JobDoneLine(5, 0, 0, 1),
              QStringLiteral("Done, track(s) were successfully extracted (1 sync. failures)"));
}

TEST(JobStatus, CancelledLineNeverClaimsSuccess) {
    // Finished tracks and fault counts are added to "Cancelled", but the word "successfully" never
    // appears.
    EXPECT_EQ(JobCancelledLine(0, 0, 0), QStringLiteral("Cancelled"));
    EXPECT_EQ(JobCancelledLine(2, 0, 0), QStringLiteral("Cancelled, 2 track(s) finished before"));
    EXPECT_EQ(JobCancelledLine(0, 3, 1), QStringLiteral("Cancelled (3 skips, 1 sync. failures)"));
}

TEST(JobStatus, ResultCodeMappings) {
    // A write error is the one full-disk status (7) wherever it happens.
    const int open[][2] = {{0, 0}, {1, 13}, {2, 12}, {3, 7}, {4, 10}, {5, 14}, {6, 9}, {-1, 9}};
    for (auto [r, s] : open)
        EXPECT_EQ(StatusFromEncoderOpen(r), uint32_t(s)) << r;
    // For writing, results 1 and 2 both map to 9, and 3 gives the full-disk status 7, as it does
    // when opening.
    const int write[][2] = {{0, 0}, {3, 7}, {4, 10}, {1, 9}, {2, 9}};
    for (auto [r, s] : write)
        EXPECT_EQ(StatusFromEncoderWrite(r), uint32_t(s)) << r;
    // Result 99 maps to 15, the same as 10.
    const int whole[][2] = {{0, 0},  {1, 13}, {2, 12}, {3, 7}, {4, 16},  {5, 14},
                            {6, 17}, {7, 18}, {8, 19}, {9, 2}, {10, 15}, {99, 15}};
    for (auto [r, s] : whole)
        EXPECT_EQ(StatusFromWholeFileEncode(r), uint32_t(s)) << r;
    EXPECT_EQ(StatusFromNormalizer(1), 20u);
    EXPECT_EQ(StatusFromNormalizer(11), 30u);
    EXPECT_EQ(StatusFromNormalizer(12), 31u);
    // Normalizer result 0 gives 31, the same as 12.
    EXPECT_EQ(StatusFromNormalizer(0), 31u);
    EXPECT_EQ(StatusFromWaveWriter(1), 8u);
    EXPECT_EQ(StatusFromWaveWriter(2), 7u);
    EXPECT_EQ(StatusFromWaveWriter(3), 9u);
}

TEST(ProgressText, SpeedRemainingAndTexts) {
    // Speed is sectors per second divided by 75. 750 sectors in 10000 ms is 75 per second, 1.0×;
    // in 1000 ms it is 750 per second, 10.0×.
    EXPECT_DOUBLE_EQ(ReadSpeed(750, 10000), 1.0);
    EXPECT_DOUBLE_EQ(ReadSpeed(750, 1000), 10.0);
    // 75 sectors in 500 ms is 150 per second, which is 2×.
    EXPECT_NEAR(ReadSpeed(75, 499), 2.0, 1e-9); // first second: (499 + 1) ms
    EXPECT_GT(ReadSpeed(10, 0), 0.0);           // never a division by zero
    // The remaining sectors are divided by 75 times the speed: (7500 − 750) / 75 / 1.0 = 90 s. A
    // speed of 0 yields 0.
    EXPECT_EQ(RemainingSeconds(7500, 750, 1.0), 90u);
    EXPECT_EQ(RemainingSeconds(7500, 750, 0.0), 0u);
    // 3·3600 + 25·60 + 7 = 12307 s, printed as zero-padded hours, minutes and seconds.
    EXPECT_EQ(FormatClock(3 * 3600 + 25 * 60 + 7), QStringLiteral("03:25:07"));
    EXPECT_EQ(FormatSpeed(12.345), QStringLiteral("12.35 X"));
    EXPECT_EQ(FormatPercent(33.3333), QStringLiteral("33.33%"));
    // Speed and percent show two decimals, captions one, so 50.06 rounds to 50.1.
    EXPECT_EQ(ExtractingCaption(50.06), QStringLiteral("Extracting (50.1%)"));
    EXPECT_EQ(WorkingCaption(100), QStringLiteral("Working (100.0%)"));
    EXPECT_EQ(TrackCaption(2, 5, 7), QStringLiteral("Track 2 of 5 (Track 7)"));
}

} // namespace
