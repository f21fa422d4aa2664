/*
 * Checks how a rip job is built from the track list, the disc's TOC, the page's options and
 * per-drive settings. It also covers the options' save-and-load round trip and the MSF time
 * fields. makeDisc gives a four-track TOC with its filled list, and options gives a valid folder
 * and template. Each BuildRipJob call returns an outcome (Ready, Nothing or Refused) with a
 * message and, when ready, a job with the disc description and save settings. The fixture gives
 * each test its own settings file, so drive settings written in one test never reach another.
 */
#include <gtest/gtest.h>

#include "../cd/toc_test_support.h"
#include "app/settings.h"
#include "encode/dsp_option_rules.h"
#include "rip/msf_field.h"
#include "rip/rip_options.h"
#include "rip/rip_setup.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

// Keeps the TOC and the list built from it together, since BuildRipJob takes both and maps each
// row back to its TOC track.
struct Disc {
    CDDA_TOC toc;
    TrackListModel list;
};

// Four tracks of 1000 sectors; track 4 is data when asked.
Disc makeDisc(bool lastIsData = false) {
    Disc d;
    // Starts 0, 1000, 2000 and 3000 with the lead-out at 4000 give four tracks of 1000 sectors
    // each. The last list marks track 4 as data.
    d.toc = test::MakeToc({0, 1000, 2000, 3000}, 4000, 1,
                          lastIsData ? std::vector<uint32_t>{4} : std::vector<uint32_t>{});
    // FillTrackListFromToc has to run first, since it creates the rows the captions and artists
    // are written into.
    FillTrackListFromToc(d.toc, d.list);
    for (size_t i = 0; i < d.list.rows.size(); ++i) {
        d.list.rows[i].caption = QStringLiteral("Song %1").arg(i + 1);
        d.list.rows[i].artist = QStringLiteral("Band");
    }
    d.list.disc.album = "Album";
    d.list.disc.year = "1999";
    d.list.disc.genre = "Rock";
    d.list.disc.extendedText = "Liner notes";
    return d;
}

RipOptions options() {
    RipOptions o;
    o.outputFolder = "/music";
    // The backslash splits the template into a folder per artist and a file name, which is how
    // outputPath becomes "/music/Band/02 Song 2".
    o.fileTemplate = "<artist>\\<number> <title>";
    return o;
}

TEST(JobSettings, DefaultsMatchAFreshStart) {
    CSAVESETTINGS s;
    EXPECT_EQ(s.sectorsPerRead, 12u);
    EXPECT_TRUE(s.noOverflowCheck);
    EXPECT_EQ(s.fileFormatIndex, 0u);
}

// What the ripper page's option controls show goes to the settings and comes back whole.
TEST(RipOptionsStore, EveryControlledOptionComesBack) {
    TSettings settings(test::MakeTempFolder("ro") + "s.conf");
    RipOptions o;
    o.outputFolder = "/music/out";
    o.fileTemplate = "<title>";
    o.copyMode = CopyMode::TrackAtOnce;
    o.normalize = true;
    o.normalizePercent = 87;
    o.fadeIn = false; // off, but the length its field shows is kept
    o.fadeInLength = 35;
    o.fadeOut = true;
    o.fadeOutLength = 12;
    o.stripSilence = true;
    o.keepLeading = true;
    o.keepTrailing = true;
    o.leadingSilence = 7;
    o.trailingSilence = 13;
    o.copyOnlyChannel = true;
    o.channelIndex = 1;
    o.setTrackRange = true;
    o.trackStart = "00:01.02";
    o.trackLength = "00:03.04";
    o.runCommand = true;
    o.command = "echo <filename1>";
    o.waitForCommand = true;
    o.deleteOutput = true;
    o.id3v1 = false;
    o.id3v2 = false;
    o.playlist = true;
    SaveRipOptions(settings, o);
    const RipOptions back = LoadRipOptions(settings);
    EXPECT_EQ(back.outputFolder, o.outputFolder);
    EXPECT_EQ(back.fileTemplate, o.fileTemplate);
    EXPECT_EQ(back.copyMode, o.copyMode);
    EXPECT_EQ(back.normalize, o.normalize);
    EXPECT_EQ(back.normalizePercent, o.normalizePercent);
    EXPECT_EQ(back.fadeIn, o.fadeIn);
    EXPECT_EQ(back.fadeInLength, o.fadeInLength);
    // FadeInTenths gives 0 while fading in is off, although the stored length 35 comes back.
    // FadeOutTenths gives the length because fading out is on.
    EXPECT_EQ(back.FadeInTenths(), 0u);
    EXPECT_EQ(back.fadeOut, o.fadeOut);
    EXPECT_EQ(back.fadeOutLength, o.fadeOutLength);
    EXPECT_EQ(back.FadeOutTenths(), 12u);
    EXPECT_EQ(back.stripSilence, o.stripSilence);
    EXPECT_EQ(back.keepLeading, o.keepLeading);
    EXPECT_EQ(back.keepTrailing, o.keepTrailing);
    EXPECT_EQ(back.leadingSilence, o.leadingSilence);
    EXPECT_EQ(back.trailingSilence, o.trailingSilence);
    EXPECT_EQ(back.copyOnlyChannel, o.copyOnlyChannel);
    EXPECT_EQ(back.channelIndex, o.channelIndex);
    EXPECT_EQ(back.setTrackRange, o.setTrackRange);
    EXPECT_EQ(back.trackStart, o.trackStart);
    EXPECT_EQ(back.trackLength, o.trackLength);
    EXPECT_EQ(back.runCommand, o.runCommand);
    EXPECT_EQ(back.command, o.command);
    EXPECT_EQ(back.waitForCommand, o.waitForCommand);
    EXPECT_EQ(back.deleteOutput, o.deleteOutput);
    EXPECT_EQ(back.id3v1, o.id3v1);
    EXPECT_EQ(back.id3v2, o.id3v2);
    EXPECT_EQ(back.playlist, o.playlist);
}

class RipSetupTest : public ::testing::Test {
protected:
    TSettings settings{test::MakeTempFolder("rs") + "s.conf"};
};

TEST_F(RipSetupTest, NoSelectionMeansEveryAudioTrackAndDataStaysUnselected) {
    Disc d = makeDisc(true);
    RipSetup r = BuildRipJob(d.list, d.toc, options(), settings, "Drive");
    ASSERT_EQ(r.outcome, RipSetup::Outcome::Ready);
    const CDISCINFO& disc = r.job->disc;
    // With no row selected, every audio track is taken and data track 4 stays out. The row in the
    // list is updated to match.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(disc.tracks[i].selected) << i;
    EXPECT_FALSE(disc.tracks[3].selected);
    EXPECT_FALSE(d.list.rows[3].selected); // the list keeps the change
    // Track 3 is the last audio track before the data track, so it is the one marked.
    EXPECT_TRUE(disc.tracks[2].followedByData);
    // wholeDisc stays set because the job covers every audio track, and discLength 4000 is the
    // lead-out sector.
    EXPECT_TRUE(disc.wholeDisc);
    EXPECT_EQ(disc.discStart, 0u);
    EXPECT_EQ(disc.discLength, 4000u);
    EXPECT_EQ(disc.firstIndex, 0u);
    EXPECT_EQ(disc.lastIndex, 3u);
    const CTRACKINFO& t2 = disc.tracks[1];
    EXPECT_EQ(t2.start, 1000u);
    EXPECT_EQ(t2.length, 1000u);
    EXPECT_EQ(t2.trackNumber, 2u);
    EXPECT_EQ(t2.song.title, QStringLiteral("Song 2"));
    EXPECT_EQ(t2.song.album, QStringLiteral("Album"));
    EXPECT_EQ(t2.song.comment, QStringLiteral("Liner notes"));
    EXPECT_EQ(t2.outputPath, QStringLiteral("/music/Band/02 Song 2"));
}

TEST_F(RipSetupTest, OnlyDataTracksOrEmptyListDoNothing) {
    Disc empty;
    EXPECT_EQ(BuildRipJob(empty.list, empty.toc, options(), settings, "D").outcome,
              RipSetup::Outcome::Nothing);
    Disc data;
    data.toc = test::MakeToc({0}, 1000, 1, {1});
    FillTrackListFromToc(data.toc, data.list);
    EXPECT_EQ(BuildRipJob(data.list, data.toc, options(), settings, "D").outcome,
              RipSetup::Outcome::Nothing);
}

TEST_F(RipSetupTest, SortedRowsKeepTheirTracksAndPartialSelectionClearsWholeDisc) {
    Disc d = makeDisc();
    // Swapping rows 0 and 3 stands for a sorted list: position 0 now holds track 4. The job must
    // take track 4 (start 3000, "Song 4") from that row, not track 1.
    std::swap(d.list.rows[0], d.list.rows[3]);
    d.list.rows[0].selected = true; // track 4
    RipSetup r = BuildRipJob(d.list, d.toc, options(), settings, "D");
    ASSERT_EQ(r.outcome, RipSetup::Outcome::Ready);
    EXPECT_TRUE(r.job->disc.tracks[3].selected);
    EXPECT_EQ(r.job->disc.tracks[3].title, QStringLiteral("Song 4"));
    EXPECT_EQ(r.job->disc.tracks[3].start, 3000u);
    EXPECT_FALSE(r.job->disc.tracks[0].selected);
    // Choosing one track of four clears wholeDisc.
    EXPECT_FALSE(r.job->disc.wholeDisc);
}

TEST_F(RipSetupTest, NameChecksRefuseTheJob) {
    Disc d = makeDisc();
    RipOptions o = options();
    o.outputFolder = "";
    EXPECT_EQ(BuildRipJob(d.list, d.toc, o, settings, "D").message,
              QStringLiteral("Output folder must be specified"));
    o = options();
    // The template has neither <number> nor <title>, and every title is "Same". Every track would
    // get the same file name, so the job is refused.
    o.fileTemplate = "<album>\\<title>";
    for (TrackRow& row : d.list.rows)
        row.caption = "Same";
    RipSetup r = BuildRipJob(d.list, d.toc, o, settings, "D");
    EXPECT_EQ(r.outcome, RipSetup::Outcome::Refused);
    EXPECT_TRUE(r.message.startsWith("You must use either <number> or <title>"));
}

TEST_F(RipSetupTest, TrackRangeAppliesToEveryTrack) {
    Disc d = makeDisc();
    RipOptions o = options();
    o.setTrackRange = true;
    // MSF text is minutes:seconds.frames at 75 frames per second. 10 s is 750 sectors and 5 s is
    // 375; the start is added to each track's own start and the length replaces each track's
    // length.
    o.trackStart = "00:10.00";
    o.trackLength = "00:05.00";
    RipSetup r = BuildRipJob(d.list, d.toc, o, settings, "D");
    ASSERT_EQ(r.outcome, RipSetup::Outcome::Ready);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.job->disc.tracks[i].start, i * 1000u + 750u);
        EXPECT_EQ(r.job->disc.tracks[i].length, 375u);
    }
}

TEST_F(RipSetupTest, OptionsComeFromTheControlsAndTheDrive) {
    // Drive settings are stored under the drive's name and only "Drive A" gets them, so "Drive B"
    // below falls back to 12 sectors per read.
    settings.Write("Drive A", codes::SectorsPerRead, 26);
    settings.Write("Drive A", codes::ReadModeCode, 3);
    settings.Write("Drive A", codes::TrackOffsetEnd, -5);
    Disc d = makeDisc();
    RipOptions o = options();
    o.copyMode = CopyMode::SingleFile;
    o.normalize = true;
    o.channelIndex = 1;
    o.copyOnlyChannel = true;
    o.fadeIn = o.fadeOut = true;
    // FadeTenthsFromText turns seconds into tenths, "2.5" → 25 and "3" → 30, and these reach the
    // save settings unchanged.
    o.fadeInLength = static_cast<uint32_t>(FadeTenthsFromText("2.5"));
    o.fadeOutLength = static_cast<uint32_t>(FadeTenthsFromText("3"));
    o.playlist = true;
    o.windowsFormat = true;
    RipSetup r = BuildRipJob(d.list, d.toc, o, settings, "Drive A");
    ASSERT_EQ(r.outcome, RipSetup::Outcome::Ready);
    const CSAVESETTINGS& s = r.job->save;
    EXPECT_EQ(s.sectorsPerRead, 26u);
    EXPECT_EQ(s.readMode, ReadMode::ErrorRecovery);
    EXPECT_EQ(s.endOffset, -5);
    EXPECT_TRUE(s.noOverflowCheck);
    EXPECT_FALSE(s.normalize); // not offered with single-file output
    EXPECT_TRUE(s.onTheFly);
    EXPECT_TRUE(s.singleFile);
    // Copying only channel index 1 gives the channel word 0x81 that the job carries.
    EXPECT_EQ(s.channelWord, 0x81u);
    EXPECT_EQ(s.fadeIn, 25u);
    EXPECT_EQ(s.fadeOut, 30u);
    // With windowsFormat set, the job's encoder is kWindowsFormatEncoder and the file format index
    // stays 0.
    EXPECT_EQ(s.encoderIndex, kWindowsFormatEncoder);
    EXPECT_EQ(s.fileFormatIndex, 0u);
    // The playlist lands in the folder the template gives for artist Band, named "artist - album".
    EXPECT_EQ(s.playlistPath, QStringLiteral("/music/Band/Band - Album.m3u"));
    RipSetup other = BuildRipJob(d.list, d.toc, o, settings, "Drive B");
    EXPECT_EQ(other.job->save.sectorsPerRead, 12u);
}

TEST(MsfField, ReadCarryAndStep) {
    // Fields read minutes:seconds.frames and carry overflow: "1:75.80" is 1 min + 75 s + 80 frames
    // = 2:16 plus 5 frames. One dot reads as minutes.seconds ("3.5" → 03:05.00), and a bare number
    // is minutes. Text that is no time is kept as typed, and "59:59.74" is already normal and
    // stays.
    const std::pair<const char*, const char*> cases[] = {
        {"1:75.80", "02:16.05"}, {"00:00.00", "00:00.00"}, {"3.5", "03:05.00"},
        {"7", "07:00.00"},       {"abc", "abc"},           {"59:59.74", "59:59.74"}};
    for (auto [in, out] : cases)
        EXPECT_EQ(NormalizeMsfFieldText(in), QString(out)) << in;
    // Stepping moves by one frame and carries into seconds in both directions, and stepping down
    // from zero stays at zero.
    EXPECT_EQ(StepMsfFieldText("00:00.74", 1), QStringLiteral("00:01.00"));
    EXPECT_EQ(StepMsfFieldText("00:01.00", -1), QStringLiteral("00:00.74"));
    EXPECT_EQ(StepMsfFieldText("00:00.00", -1), QStringLiteral("00:00.00"));
}

} // namespace
