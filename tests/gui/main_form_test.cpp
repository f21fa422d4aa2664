/*
 * Drives TMainform and its three pages with Qt Test, each test on its own settings file in a
 * temporary folder with Quiet applied first. Discs come from image files written by the reader
 * fixtures and reach the program through VEXCORD_EXTRA_DRIVES, which is set before the form is
 * built and unset at the end; sound goes to the null output. The tests cover state kept in
 * settings, the player, closing while a rip or conversion runs, byte equality with vexcord-cli,
 * unique accelerators, single-instance starts and per-page menu keys. Modal dialogs are answered
 * from timers or ModalReplies running inside the dialog's event loop.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "cd/reader_fixture.h"
#include "convert/convert_fixture.h"
#include "convert/ui/converter_page.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "encode/ui/wma_notice.h"
#include "gui/main_form.h"
#include "platform/folders.h"
#include "playback/ui/player_toolbar.h"
#include "rip/ui/copy_dialog.h"
#include "rip/ui/ripper_page.h"
#include "support/modal_replies.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>

namespace {

using namespace vx;

// No lookups on the network, no rip logs beside the test's files, no WMA notice.
void Quiet(TSettings& settings) {
    settings.Write(codes::AutoFreedb, false);
    settings.Write(codes::AccurateRipVerify, false);
    settings.Write(codes::WriteRipLog, false);
    settings.Write(codes::HideWmaNotice, true);
}

using test::WaitUntil;

TEST(MainForm, OpensWithThreePagesAndClosesCleanly) {
    const QString path = test::MakeTempFolder("ui") + "Vexcord 6.conf";
    TSettings settings(path);
    Quiet(settings);
    // The window starts on page 2, the CD Creator, and is then switched to page 1, so the test can
    // see that closing stores the page shown at that moment.
    settings.Write(codes::StartPage, 2);
    {
        TMainform form(settings);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vexcord 6"));
        EXPECT_EQ(form.size(), QSize(1024, 738));
        QTabWidget* pages = form.Pages();
        ASSERT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("Audio CD Ripper"));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Audio File Format Converter"));
        EXPECT_EQ(pages->tabText(2), QStringLiteral("Audio CD Creator"));
        EXPECT_EQ(pages->currentIndex(), 2);
        pages->setCurrentIndex(1);
        EXPECT_TRUE(form.close());
    }
    // A fresh TSettings on the same path shows that the value reached the file, not only memory.
    EXPECT_EQ(TSettings(path).Read(codes::StartPage), 1);
}

TEST(MainForm, WindowStateAndDriveAreKept) {
    const QString path = test::MakeTempFolder("state") + "Vexcord 6.conf";
    {
        TSettings settings(path);
        Quiet(settings);
        TMainform form(settings);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.setGeometry(40, 50, 900, 700);
        EXPECT_TRUE(form.close());
    }
    TSettings settings(path);
    Quiet(settings);
    SettingsRect r;
    // The rectangle keeps left and right edges, so the stored width is right - left = 900.
    ASSERT_TRUE(settings.ReadRect(QString::fromLatin1(codes::WindowBounds.code), r));
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(settings.Read(codes::WindowState), 0);
    EXPECT_EQ(settings.Read(codes::LastDrive), "Vexcord Demo Disc");
    TMainform again(settings);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    // A second form on the same settings restores the saved size.
    EXPECT_EQ(again.size(), QSize(900, 700));
}

// The player's buttons over the null sound output: Play plays the focused row exactly and
// the controls follow; the disc poll keeps off the drive meanwhile.
TEST(MainForm, ThePlayerPlaysTheFocusedRowIntoTheNullOutput) {
    image::ImageDisc disc;
    disc.tracks = {test::AudioTrack(30, 1), test::AudioTrack(20, 2)};
    const std::string cue = test::WriteImage(disc, "player");
    const QString capture = test::MakeTempFolder("capture") + "out.pcm";
    // The image drive, the null output and its capture file are set before the form is created;
    // the capture file receives the bytes the null output plays, which the test compares below.
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(cue));
    qputenv("VEXCORD_AUDIO_OUT", "null");
    qputenv("VEXCORD_NULL_AUDIO_PACE", "0");
    qputenv("VEXCORD_NULL_AUDIO_CAPTURE", capture.toUtf8());
    TSettings settings(test::MakeTempFolder("player") + "Vexcord 6.conf");
    Quiet(settings);
    TMainform form(settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    RipperPage* page = form.Ripper();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 2; }));
    PlayerToolbar* player = form.Player();
    // Nothing plays yet, so Stop starts out disabled.
    EXPECT_FALSE(player->ButtonAt(PlayerToolbar::Stop)->isEnabled());
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    // Focusing the second row makes Play start at track 2.
    list->setCurrentItem(list->topLevelItem(1));
    player->ButtonAt(PlayerToolbar::Play)->click();
    // Track 2 plays to its end; then the list's end: the controls go idle.
    ASSERT_TRUE(WaitUntil([&] {
        // All three conditions must hold at once: exactly the second track's 20 × 2352 = 47,040
        // bytes captured, playback ended, and Stop disabled again. A capture that also held track
        // 1 would be larger.
        return QFile(capture).size() == 20 * 2352 && !player->Playing() &&
               !player->ButtonAt(PlayerToolbar::Stop)->isEnabled();
    }));
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The captured bytes must be the track's own samples, unchanged.
    EXPECT_TRUE(
        f.readAll() ==
        QByteArray(reinterpret_cast<const char*>(disc.tracks[1].samples.data()), 20 * 2352));
    // Row 0 was never played and keeps its idle status.
    EXPECT_EQ(page->StatusText(0), "Ready");
    qunsetenv("VEXCORD_AUDIO_OUT");
    qunsetenv("VEXCORD_NULL_AUDIO_CAPTURE");
    qunsetenv("VEXCORD_EXTRA_DRIVES");
}

// Closing during a rip asks; yes stops the job and waits for it before the window goes.
TEST(MainForm, ClosingDuringARipAsksAndStopsIt) {
    image::ImageDisc disc;
    disc.tracks = {test::AudioTrack(300, 1), test::AudioTrack(300, 2)};
    // The drive is given in its sim: form with a slow option; the test needs the rip to still be
    // running across both close attempts.
    qputenv("VEXCORD_EXTRA_DRIVES",
            QByteArray::fromStdString("sim:" + test::WriteImage(disc, "slow") + "?slow=30"));
    const QString out = test::MakeTempFolder("closing");
    TSettings settings(test::MakeTempFolder("closing-settings") + "Vexcord 6.conf");
    Quiet(settings);
    settings.Write(codes::OutputFolder, out);
    settings.Write(codes::PlaySound, false);
    TMainform form(settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    RipperPage* page = form.Ripper();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 2; }));
    page->Copy();
    ASSERT_TRUE(page->JobRunning());
    QStringList answers;
    QTimer answer;
    // Every 10 ms the timer answers whatever message box is modal, the first with No and later
    // ones with Yes, and records each question's text. close() shows the box in its own event
    // loop, so the timer fires while close is still waiting.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answers << box->text();
            box->button(answers.size() == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
        }
    });
    answer.start(10);
    EXPECT_FALSE(form.close()); // no: the rip goes on
    EXPECT_TRUE(page->JobRunning());
    EXPECT_TRUE(form.close()); // yes: stopped and waited for
    answer.stop();
    EXPECT_EQ(answers.size(), 2);
    // The job has already ended when close returns, so close waited for it.
    EXPECT_FALSE(page->JobRunning());
    // A stopped rip leaves no file behind.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    qunsetenv("VEXCORD_EXTRA_DRIVES");
}

// F8 writes what `vexcord-cli rip` writes with the same saved options, byte for byte.
TEST(MainForm, CopyWritesWhatTheCommandLineWritesWithTheSameOptions) {
    image::ImageDisc disc;
    disc.tracks = {test::AudioTrack(80, 1, "A"), test::AudioTrack(60, 2, "B")};
    const std::string cue = test::WriteImage(disc, "same");
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(cue));
    EncoderHost host;
    host.LoadEncoderPlugins();
    // Each encoder gets fresh output folders for the window and for the command line.
    for (const char* encoder : {"wav", "flac", "mp3"}) {
        const QString gui = test::MakeTempFolder("gui-out");
        const QString cli = test::MakeTempFolder("cli-out");
        {
            // The settings file the command line reads too.
            auto settings = TSettings::OpenForProgramStart();
            settings->Write(codes::OutputFolder, gui);
            settings->Write(codes::FileNameTemplate, QStringLiteral("<number> <title>"));
            // The index the host resolves for the encoder name, with subformat 0, is written as
            // the saved choice that both programs read.
            settings->Write(codes::EncoderIndex, int(*ResolveEncoder(host, encoder)));
            settings->Write(codes::SubformatIndex, 0);
            Quiet(*settings);
            settings->Write(codes::PlaySound, false);
            // Sync flushes the settings to disk before the form opens, because vexcord-cli reads
            // the same file later as a separate process.
            settings->Sync();
            TMainform form(*settings);
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            RipperPage* page = form.Ripper();
            ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 2; }));
            page->Copy();
            ASSERT_NE(page->ProgressDialog(), nullptr);
            // Waits for the job to end; Cancel then dismisses the finished progress dialog before
            // the window is closed.
            ASSERT_TRUE(WaitUntil([&] { return page->ProgressDialog()->JobEnded(); }));
            page->ProgressDialog()->CancelButton()->click();
            ASSERT_TRUE(WaitUntil([&] { return !page->JobRunning(); }));
            EXPECT_TRUE(form.close());
        }
        QProcess rip;
        rip.start(test::ProgramFolderPath() + "vexcord-cli",
                  {"rip", "-d", QString::fromStdString(cue), "-o", cli, "--quiet"});
        ASSERT_TRUE(rip.waitForFinished(120000));
        ASSERT_EQ(rip.exitCode(), 0) << rip.readAllStandardError().toStdString();
        // The name-sorted lists from both folders must match one to one, with two files, one per
        // track.
        const QStringList names = QDir(gui).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(names.size(), 2) << encoder;
        EXPECT_EQ(names, QDir(cli).entryList(QDir::Files, QDir::Name)) << encoder;
        for (const QString& name : names) {
            QFile a(gui + name), b(cli + name);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_TRUE(a.readAll() == b.readAll()) << encoder << " " << name.toStdString();
        }
    }
    qunsetenv("VEXCORD_EXTRA_DRIVES");
}

// Alt+letter reaches one thing only: no menu shares its accelerator with a field or button.
TEST(MainForm, AcceleratorsOfTheRipperPageAreUnique) {
    TSettings settings(test::MakeTempFolder("keys") + "Vexcord 6.conf");
    Quiet(settings);
    TMainform form(settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Returns the lowercased letter after the first single &, stepping over && escapes, or a null
    // QChar when there is none. For example, "D&isc" gives 'i' and "Save && Exit" gives none. A
    // trailing & is never read, since the loop stops one short of the end.
    const auto accelerator = [](const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
        return QChar();
    };
    // Maps each accelerator letter to the texts of everything that uses it; any letter with more
    // than one owner fails below.
    QMap<QChar, QStringList> owners;
    for (QAction* menu : form.menuBar()->actions())
        if (const QChar c = accelerator(menu->text()); menu->isVisible() && !c.isNull())
            owners[c] << menu->text();
    // Only labels with a buddy count, since a label's letter moves focus to its buddy; widgets not
    // visible in the form are left out.
    for (QLabel* label : form.Ripper()->findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(&form))
            if (const QChar c = accelerator(label->text()); !c.isNull())
                owners[c] << label->text();
    for (QAbstractButton* button : form.Ripper()->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&form))
            if (const QChar c = accelerator(button->text()); !c.isNull())
                owners[c] << button->text();
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(" | ").toStdString();
}

TEST(WmaNotice, ClosingKeepsTheCheckBox) {
    TSettings settings(test::MakeTempFolder("wma") + "Vexcord 6.conf");
    TWmaNotice notice(settings);
    EXPECT_EQ(notice.windowTitle(), "Windows Media Audio Codecs");
    notice.DontShowAgain()->setChecked(true);
    // A zero-delay timer runs once exec() has started its loop, so the click reaches the open
    // dialog.
    QTimer::singleShot(0, &notice, [&] {
        notice.findChild<QPushButton*>()->click(); // ">> Click here to continue >>"
    });
    notice.exec();
    // The checked box is stored when the notice closes through its button.
    EXPECT_TRUE(settings.Read(codes::HideWmaNotice));
}

// "-NN" (any case) ends a second start at once while one runs; other starts open.
TEST(MainForm, ASecondStartWithNNEndsWhileOneRuns) {
    const QString program = test::ProgramFolderPath() + "vexcord";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform and null sound let the real program run without a display or an audio
    // device.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VEXCORD_AUDIO_OUT", "null");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    const QString lock = QString::fromStdString(UserRuntimeFolder()) + "instance.lock";
    // The lock file appearing in the user runtime folder shows that the first instance is up
    // before the second one starts.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(lock); }));
    QProcess quiet;
    quiet.setProcessEnvironment(env);
    quiet.start(program, {"-nn"});
    // With one instance running, "-nn" must end within 10 s and exit with 0.
    EXPECT_TRUE(quiet.waitForFinished(10000));
    EXPECT_EQ(quiet.exitCode(), 0);
    QProcess another;
    another.setProcessEnvironment(env);
    another.start(program, {"-x"});
    EXPECT_FALSE(another.waitForFinished(1500)); // a second window
    another.kill();
    another.waitForFinished();
    // Both started processes are killed so that neither outlives the test.
    first.kill();
    first.waitForFinished();
}

} // namespace

namespace {

// F4 opens the settings; the list's look changes at once, and Cancel stores none of it.
TEST(MainForm, SettingsActOnTheListAtOnce) {
    image::ImageDisc disc;
    disc.tracks = {test::AudioTrack(30, 1), test::AudioTrack(20, 2)};
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(test::WriteImage(disc, "look")));
    TSettings settings(test::MakeTempFolder("look") + "Vexcord 6.conf");
    Quiet(settings);
    TMainform form(settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* list = form.Ripper()->findChild<QTreeWidget*>("RIP_Tracklist");
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 2; }));
    // Rows carry a check state while track check boxes are on.
    EXPECT_TRUE(list->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    bool sawDialog = false;
    // This is queued before F4 and runs inside the Settings dialog's modal loop. A failing ASSERT
    // there only leaves the lambda, so sawDialog stays false and the EXPECT below reports it.
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        sawDialog = dialog->windowTitle() == "Settings";
        dialog->findChild<QCheckBox*>("checkBoxesCheck")->setChecked(false);
        // The list must lose its check boxes while the dialog is still open.
        sawDialog = sawDialog && !list->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid();
        dialog->findChild<QPushButton*>("Cancel")->click();
    });
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // After Cancel the list keeps the look it took, while the stored option below remains on.
    EXPECT_FALSE(list->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(settings.Read(codes::TrackCheckBoxes)); // cancelled: not stored
    qunsetenv("VEXCORD_EXTRA_DRIVES");
}

} // namespace

namespace {

// Closing during a conversion asks; yes stops every worker and waits, leaving no output.
TEST(MainForm, ClosingDuringAConversionAsksAndStopsIt) {
    const QString in = test::MakeTempFolder("conv-in");
    const QString out = test::MakeTempFolder("conv-out");
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << in + QStringLiteral("long%1.wav").arg(i);
        // Three sources that differ only in Tone's second argument, each with its own file name.
        test::WriteWav(sources.last(), test::Tone(90, 300 + 20 * i, 500, 15000));
    }
    TSettings settings(test::MakeTempFolder("conv-settings") + "Vexcord 6.conf");
    Quiet(settings);
    settings.Write(codes::PlaySound, false);
    TMainform form(settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ConverterPage* page = form.Converter();
    form.Pages()->setCurrentWidget(page);
    auto* driver = page->findChild<QComboBox*>("FC_Driver");
    ASSERT_NE(driver, nullptr);
    // MP3 is picked as the driver entry whose text starts with "MP3".
    const int mp3 = driver->findText("MP3", Qt::MatchStartsWith);
    ASSERT_GE(mp3, 0);
    driver->setCurrentIndex(mp3);
    page->findChild<QCheckBox*>("useOutputFolderCheck")->setChecked(true);
    page->findChild<QLineEdit*>("FC_Folder")->setText(out);
    page->AddDroppedPaths(sources);
    page->Start();
    ASSERT_TRUE(page->Running());
    // Waits for the first output file, so the close attempts come while outputs are being written.
    ASSERT_TRUE(WaitUntil([&] {
        return !QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
    }));
    // The first message box is answered No and the next Yes; Answered counts how many were met.
    test::ModalReplies replies({test::ModalReplies::Box(nullptr, QMessageBox::No),
                                test::ModalReplies::Box(nullptr, QMessageBox::Yes)});
    EXPECT_FALSE(form.close()); // no: the conversion goes on
    EXPECT_TRUE(page->Running());
    EXPECT_TRUE(form.close()); // yes: stopped and waited for
    EXPECT_EQ(replies.Answered(), 2u);
    EXPECT_FALSE(page->Running());
    // Stopping removes even partial outputs, while the sources stay in place.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    for (const QString& source : sources)
        EXPECT_TRUE(QFile::exists(source));
}

} // namespace

namespace {

// F8 is Copy, Start Converter and Begin Recording: only the page shown answers it.
TEST(MainForm, OnlyTheShownPagesMenuKeysAnswer) {
    image::ImageDisc disc;
    disc.tracks = {test::AudioTrack(40, 1)};
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(test::WriteImage(disc, "keys")));
    TSettings settings(test::MakeTempFolder("f8") + "Vexcord 6.conf");
    Quiet(settings);
    settings.Write(codes::PlaySound, false);
    settings.Write(codes::OutputFolder, test::MakeTempFolder("f8-out"));
    TMainform form(settings);
    form.show();
    // Key clicks need the active window, not merely an exposed one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    RipperPage* page = form.Ripper();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 1; }));
    // The recorder's command as if a blank disc were in: enabled, on a hidden page.
    QAction* record = nullptr;
    // The recorder's action is found by its menu text among all the form's actions.
    for (QAction* a : form.findChildren<QAction*>())
        if (a->text() == "&Begin Recording")
            record = a;
    ASSERT_NE(record, nullptr);
    record->setEnabled(true);
    // The spy counts triggers of the recorder action; F8 on the ripper page must leave it at zero.
    QSignalSpy recordSpy(record, &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_F8);
    EXPECT_TRUE(page->JobRunning()); // the ripper's Copy
    EXPECT_EQ(recordSpy.count(), 0);
    // Waits for the rip that F8 started to finish, then closes its dialog so the menu check runs
    // with no job.
    ASSERT_TRUE(
        WaitUntil([&] { return page->ProgressDialog() && page->ProgressDialog()->Done(); }));
    page->ProgressDialog()->CancelButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !page->JobRunning(); }));

    // Each page's menus alone in the bar, so every Alt key opens one menu.
    const QStringList expected[] = {
        {"&File", "&Edit", "D&isc", "f&reedb", "&Tools", "CD-&Player Controls", "&Help"},
        {"&File", "&Action", "&Help"},
        {"&File", "&Action", "&Tools", "&Help"}};
    // Shows each page in turn and reads the menu bar's titles in their order.
    for (int p = 0; p < 3; ++p) {
        form.Pages()->setCurrentIndex(p);
        QStringList titles;
        for (QAction* menu : form.menuBar()->actions())
            titles << menu->text();
        EXPECT_EQ(titles, expected[p]) << p;
    }
    qunsetenv("VEXCORD_EXTRA_DRIVES");
}

} // namespace
