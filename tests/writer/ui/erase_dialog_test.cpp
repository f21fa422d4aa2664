// The erase dialog on virtual recorders: the refusals before anything is blanked, a quick
// and a full erase of a written CD-RW, a failing BLANK, and a window that cannot be closed
// while the erase runs.

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/modal_replies.h"
#include "support/wait_until.h"
#include "writer/ui/erase_dialog.h"
#include "writer/ui/erasing_notice.h"
#include "writer_dialog_fixture.h"

namespace vx {
namespace {

using test::ModalReplies;
using test::WaitUntil;

class EraseDialogTest : public test::RecorderFolder {};

// A blank disc of either kind, and a recorded disc seen as a CD-R, must each be refused with one
// message and no BLANK sent.
TEST_F(EraseDialogTest, DiscsThatCannotBeErasedAreRefusedBeforeAnyBlank) {
    const struct {
        const char* media;
        bool closed;
        const char* refusal;
    } cases[] = {
        {"cdr", false, "Disc is already empty."},
        {"cdrw", false, "Disc is already empty."},
        {"cdr", true, "Please insert a CD-RW disc."}, // recorded, then seen as a CD-R
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.media) + (c.closed ? " closed" : " blank"));
        // The folder is shared by the passes, so the cue file left by an earlier pass is removed
        // to start blank.
        QFile::remove(cue());
        // The closed case burns as CD-RW but then opens with the case's media, so the disc is
        // refused for its type and not for being empty.
        if (c.closed)
            burn("media=cdrw");
        auto device = openWatched(QStringLiteral("media=") + c.media);
        TEraseDisc dialog(*device, "0: (0:0) - Vexcord Virtual Recorder");
        EXPECT_EQ(dialog.windowTitle(), "Erase CD - 0: (0:0) - Vexcord Virtual Recorder");
        dialog.show();
        QString said;
        // One message box is expected; its text is stored in said, and the wait below counts it as
        // answered.
        ModalReplies replies({ModalReplies::Box(&said)});
        dialog.findChild<QPushButton*>("startButton")->click();
        ASSERT_TRUE(WaitUntil([&] { return replies.Answered() == 1; }));
        EXPECT_EQ(said, c.refusal);
        // An empty BlankTypes shows the refusal came before any BLANK reached the transport. A
        // null Notice shows no erasing window was made.
        EXPECT_TRUE(watched->BlankTypes().empty());
        EXPECT_EQ(dialog.Notice(), nullptr);
        // The dialog stays for another try, and the disc as it was.
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsBusy(); }));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.findChild<QPushButton*>("startButton")->isEnabled());
        // The cue exists only for the burned case: the disc is left exactly as it was.
        EXPECT_EQ(QFile::exists(cue()), c.closed);
    }
}

TEST_F(EraseDialogTest, QuickAndFullEraseOfAWrittenCdrw) {
    const struct {
        const char* button;
        // The BLANK type expected for each radio button: 1 for quick, 0 for full.
        int blankType;
    } cases[] = {{"quickErase", 1}, {"fullErase", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each pass burns again, because the previous pass left the disc blank.
        burn("media=cdrw");
        auto device = openWatched("media=cdrw");
        TEraseDisc dialog(*device, "rw");
        // The spy is attached before the dialog shows, so no emission can be missed.
        QSignalSpy finished(&dialog, &TEraseDisc::eraseFinished);
        dialog.show();
        dialog.findChild<QRadioButton*>(c.button)->setChecked(true);
        QString said;
        ModalReplies replies({ModalReplies::Box(&said)});
        dialog.findChild<QPushButton*>("startButton")->click();
        ASSERT_TRUE(WaitUntil([&] { return replies.Answered() == 1; }));
        EXPECT_EQ(said, "CD-RW erasure completed.");
        // Exactly one BLANK was sent, with the type the chosen radio button maps to.
        EXPECT_EQ(watched->BlankTypes(), std::vector<int>{c.blankType});
        ASSERT_EQ(finished.count(), 1);
        // The first argument of eraseFinished is the success flag.
        EXPECT_TRUE(finished[0][0].toBool());
        ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(QFile::exists(cue())); // the disc is blank again
        EXPECT_EQ(dialog.Notice(), nullptr);
    }
}

// No disc to check: the erase goes on, and the drive's refusal is reported.
TEST_F(EraseDialogTest, AFailingBlankIsReported) {
    auto device = openWatched("media=cdrw&no-disc=1");
    TEraseDisc dialog(*device, "rw");
    QSignalSpy finished(&dialog, &TEraseDisc::eraseFinished);
    dialog.show();
    QString said;
    ModalReplies replies({ModalReplies::Box(&said)});
    dialog.findChild<QPushButton*>("startButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return replies.Answered() == 1; }));
    EXPECT_EQ(said, "CD-RW erasure failed.");
    // No radio button is set here, so the dialog's default choice sends type 1. With no disc there
    // is no type check to refuse first.
    EXPECT_EQ(watched->BlankTypes(), std::vector<int>{1});
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
}

TEST_F(EraseDialogTest, TheDialogCannotBeClosedWhileTheEraseRuns) {
    burn("media=cdrw");
    auto device = openWatched("media=cdrw");
    // The BLANK is held before start, so the erase stops inside the transport while the windows
    // are probed.
    watched->Hold(mmc::kBlank);
    TEraseDisc dialog(*device, "rw");
    dialog.show();
    dialog.findChild<QPushButton*>("startButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return watched->Waiting(); })); // the window kept running
    // The erasing notice exists only while the erase runs; the refusal test shows it null.
    TErasing* notice = dialog.Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowTitle(), "Erasing CD-RW...");
    EXPECT_TRUE(dialog.IsBusy());
    // Both the notice and the dialog are sent a close and an Esc, and both must stay up.
    for (auto* w : {static_cast<QWidget*>(notice), static_cast<QWidget*>(&dialog)}) {
        w->close();
        QTest::keyClick(w, Qt::Key_Escape);
    }
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("closeButton")->isEnabled());
    // The held BLANK has not reached the inner transport yet, so the recorded disc is still there.
    EXPECT_TRUE(QFile::exists(cue()));

    // The message handler is set up before Release, so the completion message is caught.
    QString said;
    ModalReplies replies({ModalReplies::Box(&said)});
    watched->Release();
    ASSERT_TRUE(WaitUntil([&] { return replies.Answered() == 1; }));
    EXPECT_EQ(said, "CD-RW erasure completed.");
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_FALSE(QFile::exists(cue()));
}

} // namespace
} // namespace vx
