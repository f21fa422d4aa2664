// The disc and drive information dialogs on virtual recorders: blank and closed discs of
// both kinds, a tray without a disc, and a drive that is slow to answer.

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "support/wait_until.h"
#include "writer/ui/disc_info_dialog.h"
#include "writer/ui/drive_info_dialog.h"
#include "writer_dialog_fixture.h"

namespace vx {
namespace {

using test::WaitUntil;

// Scans the top-level rows in order and returns the second column of the first row whose first
// column matches, so a repeated property name only ever yields its first value. A missing row
// records a non-fatal failure and returns an empty string, so the caller's EXPECT_EQ fails as well
// and the test still runs its remaining checks.
QString valueOf(QTreeWidget* list, const QString& property) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == property)
            return list->topLevelItem(i)->text(1);
    ADD_FAILURE() << "no row " << property.toStdString();
    return {};
}

// Gathers every column of one row, in column order, so a whole track line is compared in one
// assertion. The row must be below topLevelItemCount, which is why callers assert the count first.
QStringList trackRow(QTreeWidget* list, int row) {
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
        cells << list->topLevelItem(row)->text(c);
    return cells;
}

class DiscInfoDialogTest : public test::RecorderFolder {};

TEST_F(DiscInfoDialogTest, BlankAndClosedDiscsOfBothKinds) {
    // Each case pairs a media option, and whether the disc is recorded first, with the texts the
    // dialog must show for that disc.
    const struct {
        const char* media;
        bool closed;
        const char* status;
        const char* session;
        const char* erasable;
        const char* leadIn; // a complete disc has no next session to start
    } cases[] = {
        {"cdr", false, "Empty disc", "Empty Session", "No", "97/26/66"},
        {"cdrw", false, "Empty disc", "Empty Session", "Yes", "97/26/66"},
        {"cdr", true, "Complete", "Complete Session", "No", "255/255/255"},
        {"cdrw", true, "Complete", "Complete Session", "Yes", "255/255/255"},
    };
    for (const auto& c : cases) {
        // Labels any failure with, for example, "cdrw closed", so the four passes of one loop can
        // be told apart.
        SCOPED_TRACE(std::string(c.media) + (c.closed ? " closed" : " blank"));
        // Every case uses the same folder, so a closed case would leave its disc.cue for the next
        // pass; removing it first makes each case start from a blank disc.
        QFile::remove(cue());
        const QString options = QStringLiteral("media=") + c.media;
        // Only the closed cases are burned. The burn uses the case's own media option, so the
        // recorded disc is of the kind under test.
        if (c.closed)
            burn(options);
        auto device = open(options);
        ASSERT_TRUE(device);
        // The second argument is the drive's display name, which the title check expects after "CD
        // Information - ".
        TCDInfoForm dialog(*device, "0: (0:0) - Vexcord Virtual Recorder");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "CD Information - 0: (0:0) - Vexcord Virtual Recorder");
        // The lists are filled after show and not in the constructor. IsRead is polled while
        // events run; without the wait, the lists would be checked before they are filled.
        ASSERT_TRUE(WaitUntil([&] { return dialog.IsRead(); }));
        auto* info = dialog.findChild<QTreeWidget*>("propertyList");
        auto* tracks = dialog.findChild<QTreeWidget*>("trackList");
        // Blank and closed discs give the same 16 rows, the same count the empty-tray test
        // asserts, so only the values differ.
        EXPECT_EQ(info->topLevelItemCount(), 16);
        EXPECT_EQ(valueOf(info, "Disc Status"), c.status);
        EXPECT_EQ(valueOf(info, "State of last Session"), c.session);
        EXPECT_EQ(valueOf(info, "Erasable"), c.erasable);
        EXPECT_EQ(valueOf(info, "Last Session lead-in Start Time"), c.leadIn);
        // Erase is enabled exactly when the disc reports itself erasable: both CD-RW cases and
        // neither CD-R case, blank or closed.
        EXPECT_EQ(dialog.findChild<QPushButton*>("eraseButton")->isEnabled(),
                  QString(c.erasable) == "Yes");
        // Once the read has ended, close is enabled in every case. The slow-drive test shows it
        // disabled before then.
        EXPECT_TRUE(dialog.findChild<QPushButton*>("closeButton")->isEnabled());
        if (!c.closed) {
            // The drive reports 0, which the layer below turns into -150.
            EXPECT_EQ(valueOf(info, "Next Writable Address"), "-150");
            EXPECT_EQ(tracks->topLevelItemCount(), 0);
            continue;
        }
        // 375 and 300 blocks after the two-second pregap, each measured to the next track
        // or to the lead-out.
        ASSERT_EQ(tracks->topLevelItemCount(), 2);
        // Track 1 starts at 00:02.00 and runs 375 / 75 = 5 s. Track 2 starts at 2 + 5 = 00:07.00
        // and runs 300 / 75 = 4 s.
        EXPECT_EQ(trackRow(tracks, 0), (QStringList{"01", "01", "audio", "00:02.00", "00:05.00"}));
        EXPECT_EQ(trackRow(tracks, 1), (QStringList{"01", "02", "audio", "00:07.00", "00:04.00"}));
    }
}

// The braces end the first dialog before the second is built on the same device, so each button is
// tried on a fresh dialog that has read the disc.
TEST_F(DiscInfoDialogTest, EraseClosesWithItsOwnResultAndCloseWithOk) {
    burn("media=cdrw");
    auto device = open("media=cdrw");
    {
        TCDInfoForm dialog(*device, "rw");
        dialog.show();
        ASSERT_TRUE(WaitUntil([&] { return dialog.IsRead(); }));
        // Erase ends the dialog with its own kEraseWanted code and hides it, so the result alone
        // tells an erase request apart from the Accepted of the close button.
        dialog.findChild<QPushButton*>("eraseButton")->click();
        EXPECT_EQ(dialog.result(), TCDInfoForm::kEraseWanted);
        EXPECT_FALSE(dialog.isVisible());
    }
    TCDInfoForm dialog(*device, "rw");
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.IsRead(); }));
    dialog.findChild<QPushButton*>("closeButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DiscInfoDialogTest, AnEmptyTrayLeavesTheValuesEmpty) {
    // The no-disc option leaves the tray empty while the drive itself still answers, so the dialog
    // finishes its read with no disc information.
    auto device = open("media=cdrw&no-disc=1");
    TCDInfoForm dialog(*device, "empty");
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.IsRead(); }));
    auto* info = dialog.findChild<QTreeWidget*>("propertyList");
    ASSERT_EQ(info->topLevelItemCount(), 16);
    // Every value must be empty. The property name is streamed so a failure names the row that was
    // filled.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(info->topLevelItem(i)->text(1), "")
            << info->topLevelItem(i)->text(0).toStdString();
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("trackList")->topLevelItemCount(), 0);
    // With no disc there is nothing to erase, even though the media option is CD-RW.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("eraseButton")->isEnabled());
}

// While the drive is being asked the window paints and stays; it cannot be closed until
// the answer is in.
TEST_F(DiscInfoDialogTest, ASlowDriveNeitherBlocksTheWindowNorLetsItClose) {
    burn("media=cdrw");
    // The watched device lets the test hold commands inside the transport; the plain open has no
    // such hook.
    auto device = openWatched("media=cdrw");
    // The hold is set before the dialog exists, so its READ DISC INFORMATION stops inside
    // WatchedTransport::Execute until Release.
    watched->Hold(mmc::kReadDiscInformation);
    TCDInfoForm dialog(*device, "slow");
    dialog.show();
    // If the dialog read on the calling thread, show would block in the held command and never
    // return. Reaching this wait at all means the read runs elsewhere.
    ASSERT_TRUE(WaitUntil([&] { return watched->Waiting(); })); // events ran meanwhile
    EXPECT_FALSE(dialog.IsRead());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("closeButton")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("eraseButton")->isEnabled());
    // Both the window close and Esc are tried, and the dialog must refuse both while the read is
    // pending.
    dialog.close();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Release clears the held opcode and wakes the waiting command, which then goes on to the
    // inner transport.
    watched->Release();
    ASSERT_TRUE(WaitUntil([&] { return dialog.IsRead(); }));
    EXPECT_EQ(valueOf(dialog.findChild<QTreeWidget*>("propertyList"), "Disc Status"), "Complete");
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("trackList")->topLevelItemCount(), 2);
    // Once the read is in, the same close call that was refused above hides the window.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

// Unlike the disc dialog, the list is checked straight after construction with no show or wait, so
// this dialog fills it synchronously.
TEST_F(DiscInfoDialogTest, DriveInformationFromTheCapabilitiesPage) {
    auto device = open("media=cdrw&speed=8");
    TDriveInfoForm dialog(*device, "0: (0:0) - Vexcord Virtual Recorder");
    EXPECT_EQ(dialog.windowTitle(), "Drive Information - 0: (0:0) - Vexcord Virtual Recorder");
    auto* list = dialog.findChild<QTreeWidget*>("propertyList");
    // Driver is always the first row and Volume Levels the last (index 42). The rows in between
    // are checked by name, so their order is not fixed here.
    ASSERT_EQ(list->topLevelItemCount(), 43);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Driver");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "MMC");
    const std::pair<const char*, const char*> rows[] = {
        {"CD-R Write", "Yes"},
        {"CD-RW Write", "Yes"},
        {"DVD-R Write", "No"},
        {"BURN-Proof", "Yes"},
        {"UPC", "No"},
        {"Loading Mechanism Type", "Tray"},
        {"Maximum Write Speed", "1411 kBps"},
        {"Volume Levels", "256"},
    };
    // The property is streamed so a failing row is named.
    for (const auto& [property, value] : rows)
        EXPECT_EQ(valueOf(list, property), value) << property;
    EXPECT_EQ(list->topLevelItem(42)->text(0), "Volume Levels");
}

} // namespace
} // namespace vx
