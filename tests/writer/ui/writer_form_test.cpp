// Recordings started from the writer page through TWriterForm onto virtual recorders: the
// image written reads back as its files, a test write writes nothing, a cancel, and the
// dialog that cannot be closed while its job runs.

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "writer_ui_fixture.h"

namespace vx {
namespace {

using test::WaitUntil;

class WriterFormTest : public test::WriterPageFixture {
protected:
    void SetUp() override {
        WriterPageFixture::SetUp();
        one = test::Tone(5, 440, 660, 15000);
        // A length that is not a whole number of blocks: the last part is dropped.
        two = test::Tone(4.5, 330, 550, 12000);
        two.resize(two.size() + 6);
        test::WriteWav(dir + "one.wav", one);
        test::WriteWav(dir + "two.wav", two);
    }

    // Adds the files, waits for the blank disc and presses the record button.
    TWriterForm* startBurn(bool testMode, bool verify) {
        page->AddPaths({dir + "one.wav", dir + "two.wav"});
        if (!waitForStatus("Blank disc"))
            return nullptr;
        page->findChild<QCheckBox*>("testModeCheck")->setChecked(testMode);
        page->findChild<QCheckBox*>("VerifyAfterRecording")->setChecked(verify);
        page->findChild<QCheckBox*>("WriteCDText")->setChecked(true);
        page->findChild<QPushButton*>("recordButton")->click();
        return page->WriterForm();
    }

    std::vector<int16_t> one, two;
};

QByteArray wholeBlocks(const std::vector<int16_t>& pcm) {
    const QByteArray bytes = test::PcmBytes(pcm);
    return bytes.left(bytes.size() / 2352 * 2352);
}

TEST_F(WriterFormTest, ABurnWithVerifyReadsBackAsItsFiles) {
    listRecorders({"media=cdr"});
    openPage();
    TWriterForm* form = startBurn(false, true);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(page->Recording());
    EXPECT_FALSE(page->findChild<QTreeWidget*>("CDW_Tracklist")->isEnabled());
    EXPECT_FALSE(page->WatchRunning());
    ASSERT_TRUE(WaitUntil([&] { return form->Ended(); }, 60000))
        << form->StatusText().toStdString();
    EXPECT_TRUE(form->Succeeded());
    EXPECT_EQ(form->StatusText(), QStringLiteral("CD Created Successfully"));
    EXPECT_EQ(form->StatusTextStyle(), StatusStyle::Success);
    EXPECT_EQ(form->PhaseText(), QStringLiteral("Completed."));
    EXPECT_EQ(form->TotalBar()->value(), 100);
    EXPECT_FALSE(form->TestMark()->isVisible());
    EXPECT_EQ(form->VerifyLines().filter("verified").size(), 2)
        << form->VerifyLines().join("|").toStdString();
    EXPECT_EQ(form->Button()->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(form->Button()->isEnabled());
    EXPECT_FALSE(page->Recording());
    EXPECT_TRUE(page->findChild<QTreeWidget*>("CDW_Tracklist")->isEnabled());

    // The image, read as plain bytes: the tracks back to back from LBA 0, as the files.
    QFile bin(image() + ".bin");
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray disc = bin.readAll();
    const QByteArray expected = wholeBlocks(one) + wholeBlocks(two);
    ASSERT_GE(disc.size(), expected.size());
    EXPECT_TRUE(disc.left(expected.size()) == expected);
    QFile cue(image() + ".cue");
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QByteArray cueText = cue.readAll();
    EXPECT_TRUE(cueText.contains("TRACK 02 AUDIO"));
    EXPECT_TRUE(cueText.contains("CDTEXTFILE")); // the lead-in carried the CD-Text
    EXPECT_TRUE(QFile::exists(image() + ".cdt"));

    // Closing the dialog starts the watch again, which finds the disc closed.
    form->Button()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->WriterForm() == nullptr; }));
    EXPECT_TRUE(page->WatchRunning());
    ASSERT_TRUE(waitForStatus("Non-recordable Disc"));
    EXPECT_FALSE(page->findChild<QPushButton*>("recordButton")->isEnabled());
}

TEST_F(WriterFormTest, ATestWriteWritesNothing) {
    listRecorders({"media=cdrw"});
    openPage();
    TWriterForm* form = startBurn(true, true);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->TestMark()->isVisibleTo(form));
    ASSERT_TRUE(WaitUntil([&] { return form->Ended(); }, 60000));
    EXPECT_TRUE(form->Succeeded()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QString::fromLatin1(kTestRecordingSuccessText));
    EXPECT_TRUE(form->TestMark()->isVisible());
    EXPECT_TRUE(form->VerifyLines().isEmpty()); // nothing to read back
    EXPECT_FALSE(QFile::exists(image() + ".bin"));
    EXPECT_FALSE(QFile::exists(image() + ".cue"));
    form->close();
    ASSERT_TRUE(WaitUntil([&] { return page->WriterForm() == nullptr; }));
    // The disc is still blank.
    ASSERT_TRUE(waitForStatus("Blank disc"));
}

TEST_F(WriterFormTest, WhileRecordingTheDialogStaysAndCancelEndsTheJob) {
    // The drive says "long write in progress" for a while after the cue sheet (about 10 ms
    // a command while written to, 50 ms while the cache is synchronised).
    listRecorders({"media=cdr&not-ready=150"});
    openPage();
    TWriterForm* form = startBurn(false, false);
    ASSERT_NE(form, nullptr);
    int asked = 0;
    bool answer = false;
    form->confirmCancel = [&] {
        ++asked;
        return answer;
    };
    EXPECT_EQ(form->Button()->text(), QStringLiteral("&Cancel"));
    QTest::qWait(300);
    ASSERT_TRUE(form->Running());
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(asked, 0);
    form->close(); // the window manager's close asks as the button does
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(asked, 1);
    form->Button()->click(); // "No"
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(form->Running());
    EXPECT_TRUE(form->Button()->isEnabled());

    answer = true;
    form->Button()->click();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(form->isVisible());
    // Until the job's thread has ended there is nothing to press.
    if (!form->Ended())
        EXPECT_FALSE(form->Button()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return form->Ended(); }, 30000));
    EXPECT_FALSE(form->Succeeded());
    EXPECT_EQ(form->StatusText(), QStringLiteral("ERROR: Write error"));
    EXPECT_EQ(form->StatusTextStyle(), StatusStyle::Error);
    EXPECT_EQ(form->PhaseText(), QStringLiteral("Cancelled."));
    EXPECT_EQ(form->Button()->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(form->Button()->isEnabled());
    EXPECT_FALSE(QFile::exists(image() + ".cue"));
    // Now Esc closes it.
    QTest::keyClick(form, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return page->WriterForm() == nullptr; }));
}

TEST_F(WriterFormTest, TheTestModeMarkBlinksWhileWritingAndStaysAtTheEnd) {
    listRecorders({"media=cdr&not-ready=150"});
    openPage();
    TWriterForm* form = startBurn(true, false);
    ASSERT_NE(form, nullptr);
    form->confirmCancel = [] { return true; };
    bool seenHidden = false, seenShown = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2500 && form->Running() && !(seenHidden && seenShown)) {
        (form->TestMark()->isVisible() ? seenShown : seenHidden) = true;
        QTest::qWait(25);
    }
    EXPECT_TRUE(seenShown);
    EXPECT_TRUE(seenHidden);
    form->Button()->click();
    ASSERT_TRUE(WaitUntil([&] { return form->Ended(); }, 30000));
    EXPECT_TRUE(form->TestMark()->isVisible());
    EXPECT_FALSE(QFile::exists(image() + ".bin"));
}

TEST_F(WriterFormTest, ARefusedCueSheetIsSaidInTheStatusLine) {
    listRecorders({"media=cdr&reject-cue=1"});
    openPage();
    TWriterForm* form = startBurn(false, true);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return form->Ended(); }, 30000));
    EXPECT_FALSE(form->Succeeded());
    EXPECT_EQ(form->StatusText(), QStringLiteral("ERROR: Cue Sheet not accepted by the drive"));
    EXPECT_TRUE(form->VerifyLines().isEmpty());
    EXPECT_FALSE(page->Recording());
}

} // namespace
} // namespace vx
