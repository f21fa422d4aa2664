/*
 * Drives RipperDriveControl over simulated readers, with hooks that record what the control asks
 * of the page. The Log keeps the hook calls in order and each status panel's texts apart. Tests
 * can therefore check both the sequence of side effects and what each panel showed. One test walks
 * a drive change, TOC reads with and without automatic CD-Text, the CD-Text command, a repeat
 * selection of the polled drive and the drop-down. The other reads an image that cannot be opened.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "cd/reader_fixture.h"
#include "rip/ripper_drive_control.h"

namespace {

using namespace vx;
using namespace vx::test;

struct Log {
    QStringList events;
    QStringList panel0, panel1;
};

// Each hook captures log by reference, so the Log must outlive the control that holds the hooks.
RipperDriveHooks hooksFor(Log& log) {
    RipperDriveHooks h;
    h.stopPlayback = [&log] { log.events << "stop playback"; };
    h.clearDiscDisplay = [&log] { log.events << "clear"; };
    h.status = [&log](int panel, const QString& text) {
        (panel == 0 ? log.panel0 : log.panel1) << text;
    };
    h.saveDiscData = [&log] { log.events << "save"; };
    h.discLoaded = [&log] { log.events << "loaded"; };
    h.discLoad.saveDiscData = [&log](const CDDA_TOC&, const TrackListModel&) {
        log.events << "store cd-text";
    };
    h.discLoad.startFreedbQuery = [&log](const CDDA_TOC&) { log.events << "freedb"; };
    return h;
}

TEST(RipperDriveControl, DriveSpeedAndDiscLoad) {
    // The last of the opened readers is the drive every step below selects.
    auto readers = OpenReadersWith("");
    ASSERT_FALSE(readers.empty());
    std::vector<CDR*> drives;
    for (auto& r : readers)
        drives.push_back(r.get());
    TSettings settings(MakeTempFolder() + "settings.conf");
    const QString demo = readers.back()->Name();
    // A stored speed index of 7 lies past the single "Max" entry, so the drive change resets it to
    // 0 and writes 0 back.
    settings.Write(demo, codes::ReadSpeed, 7); // beyond the one-entry list
    Log log;
    RipperDriveControl control(drives, settings, hooksFor(log));
    // Changing drive stops playback and clears the disc display before anything is read.
    control.DeviceChange(int(drives.size()) - 1);
    EXPECT_EQ(control.SpeedLabels(), QStringList{"Max"});
    EXPECT_EQ(control.SelectedSpeed(), 0);
    EXPECT_EQ(settings.Read(demo, codes::ReadSpeed), 0);
    EXPECT_EQ(log.events, (QStringList{"stop playback", "clear"}));

    // Without automatic CD-Text: "Track n" captions and a freedb query.
    log = {};
    // Each step starts from an emptied log, so its expectations cover only its own calls.
    ASSERT_TRUE(control.RefreshToc(TocReadMode::Auto));
    EXPECT_EQ(log.panel0, (QStringList{"Reading TOC", "Ready"}));
    // The second panel shows the track count and the disc length in minutes and seconds.
    EXPECT_EQ(log.panel1, (QStringList{"04 - 00:17"}));
    // Without automatic CD-Text, rows get "Track n" captions and a freedb query starts before the
    // load hook runs.
    EXPECT_EQ(log.events, (QStringList{"clear", "freedb", "loaded"}));
    ASSERT_EQ(control.TrackList().rows.size(), 4u);
    EXPECT_EQ(control.TrackList().rows[3].caption, "Track 4");
    EXPECT_FALSE(control.CdTextFound());

    // The CD-Text command fills the list and stores the disc.
    log = {};
    ASSERT_TRUE(control.ReadCdTextCommand());
    EXPECT_EQ(control.TrackList().disc.album, "Vexcord Demo Disc");
    EXPECT_EQ(control.TrackList().rows[2].artist, QString::fromUtf8("Ana Sol\xc3\xads"));
    EXPECT_EQ(log.events, QStringList{"store cd-text"});

    // With automatic CD-Text the disc load uses it and does not ask freedb.
    settings.Write(codes::AutoCdText, true);
    log = {};
    ASSERT_TRUE(control.RefreshToc(TocReadMode::Normal));
    EXPECT_TRUE(control.CdTextFound());
    EXPECT_EQ(control.TrackList().rows[0].caption, "Morning Arpeggios");
    // With automatic CD-Text found, the CD-Text is stored and freedb is never asked.
    EXPECT_EQ(log.events, (QStringList{"clear", "store cd-text", "loaded"}));

    // The drive of the last poll keeps its display.
    control.NotePolledDrive(int(drives.size()) - 1);
    log = {};
    // Once the drive is the one last polled, selecting it again only stops playback, and the
    // display keeps its four rows.
    control.DeviceChange(int(drives.size()) - 1);
    EXPECT_EQ(log.events, QStringList{"stop playback"});
    EXPECT_EQ(control.TrackList().rows.size(), 4u);
    // Opening the drop-down saves the disc data.
    control.DeviceDropDown();
    EXPECT_EQ(log.events.last(), "save");
}

TEST(RipperDriveControl, ATocThatCannotBeReadLeavesAnEmptyList) {
    auto readers = OpenReadersWith("/nonexistent/disc.cue");
    ASSERT_FALSE(readers.empty());
    TSettings settings(MakeTempFolder() + "settings.conf");
    Log log;
    RipperDriveControl control({readers.front().get()}, settings, hooksFor(log));
    control.DeviceChange(0);
    // An unreadable TOC returns false and leaves the list empty. The first panel still ends on
    // "Ready", and nothing is written to the second.
    EXPECT_FALSE(control.RefreshToc(TocReadMode::Auto));
    EXPECT_TRUE(control.TrackList().rows.empty());
    EXPECT_EQ(log.panel0.last(), "Ready");
    EXPECT_TRUE(log.panel1.isEmpty());
}

} // namespace
