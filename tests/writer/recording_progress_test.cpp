/*
 * Checks the text and percentages RecordingProgressView derives, tick by tick, from the writer's
 * WriteProgress. This covers phase names, a lead-in estimate from the chosen speed, a dot added on
 * every fifth tick, and the end texts. Tick's second argument marks the end of the job and its
 * third a requested stop, as the cases show.
 */
#include <gtest/gtest.h>

#include "writer/recording_progress.h"

namespace vx {
namespace {

// Phase 0 is the lead-in, 170 is the lead-out, and any other value is a track number, as
// PhaseTexts shows.
WriteProgress At(int phase, bool leadIn = false, double track = 0, double total = 0) {
    WriteProgress p;
    p.phase = phase;
    p.leadIn = leadIn;
    p.trackFraction = track;
    p.totalFraction = total;
    return p;
}

TEST(RecordingProgress, PhaseTexts) {
    const std::pair<WriteProgress, const char*> cases[] = {
        {At(0, true), "Writing Lead In + CD-Text"},
        {At(0), "Writing Lead In"},
        {At(3), "Writing Track 3"},
        {At(170), "Writing Lead Out"},
    };
    for (const auto& [p, text] : cases) {
        // Each case uses a fresh view, so no dots from earlier ticks are added.
        RecordingProgressView view(0);
        EXPECT_EQ(view.Tick(p, false, false).phaseText, text);
    }
}

TEST(RecordingProgress, LeadInEstimateFollowsTheSpeedAndStaysAtZeroForDefault) {
    RecordingProgressView fast(706); // 4x: 176.4 / 706 * 1450 = 362.3 ticks
    RecordingView v;
    for (int i = 1; i <= 362; ++i)
        v = fast.Tick(At(0), false, false);
    // After 362 ticks the estimate is just short of its 362.3, so it shows 99; the next tick
    // reaches 100.
    EXPECT_EQ(v.trackPercent, 99);
    EXPECT_EQ(fast.Tick(At(0), false, false).trackPercent, 100);

    // Speed 0 has no estimate, so the lead-in percent stays at 0 however long it runs.
    RecordingProgressView standard(0);
    for (int i = 0; i < 1000; ++i)
        v = standard.Tick(At(0), false, false);
    EXPECT_EQ(v.trackPercent, 0);
}

TEST(RecordingProgress, DotsEveryFifthTick) {
    RecordingProgressView view(0);
    std::vector<QString> texts;
    for (int i = 1; i <= 30; ++i) {
        const RecordingView v = view.Tick(At(1, false, 0.5, 0.25), false, false);
        if (i % 5 == 0) {
            texts.push_back(v.phaseText);
        }
        // Fractions become whole percents: 0.5 gives 50 and 0.25 gives 25.
        EXPECT_EQ(v.trackPercent, 50);
        EXPECT_EQ(v.totalPercent, 25);
    }
    // The dots grow by one every fifth tick up to five, then start again at one.
    EXPECT_EQ(texts, (std::vector<QString>{"Writing Track 1.", "Writing Track 1..",
                                           "Writing Track 1...", "Writing Track 1....",
                                           "Writing Track 1.....", "Writing Track 1."}));
}

TEST(RecordingProgress, Endings) {
    RecordingProgressView done(0);
    WriteProgress finished = At(170);
    finished.finished = true;
    RecordingView v = done.Tick(finished, false, false);
    EXPECT_TRUE(v.ended);
    EXPECT_EQ(v.endText, "Completed.");
    EXPECT_EQ(v.totalPercent, 100);

    RecordingProgressView cancelled(0);
    // A stop requested while the job runs shows "Cancelling" until the job ends.
    EXPECT_EQ(cancelled.Tick(At(2), false, true).phaseText, "Cancelling");
    v = cancelled.Tick(At(2), true, true);
    EXPECT_EQ(v.endText, "Cancelled.");

    RecordingProgressView failed(0);
    failed.Tick(At(2), false, false);
    // An end with no stop and no finished phase gives no end text, and the phase text stays as it
    // was, without dots.
    v = failed.Tick(At(2), true, false);
    EXPECT_TRUE(v.ended);
    EXPECT_EQ(v.endText, "");
    EXPECT_EQ(v.phaseText, "Writing Track 2");
}

} // namespace
} // namespace vx
