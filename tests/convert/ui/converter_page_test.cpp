// The converter page on the offscreen platform, over real files and the real conversion
// run: its enabling rules, drops of files and folders, parallel conversions shown file by
// file, the delete-source question, cancel, tag editing over a selection and its stored
// values.

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "convert/ui/converter_file_list.h"
#include "convert/ui/converter_page.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "metadata/wav_info_block.h"
#include "platform/folders.h"
#include "rip/copy_job_core.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/convert/convert_fixture.h"

namespace vx {
namespace {

using test::Tone;
using test::WaitUntil;
using test::WriteWav;

// Threads of this process at the given niceness (from /proc).
int threadsAtNice(int nice) {
    // Counts by reading each thread's stat file, so it sees only threads alive at the moment of
    // the call; the cancel test compares two such counts taken just before and just after the
    // priority change.
    int count = 0;
    // Each entry under /proc/self/task is the id of one thread of this process.
    for (const QString& tid :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + tid + "/stat");
        // A thread can end between the listing and the open, so a file that no longer opens is
        // skipped rather than counted.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: state is field 3, niceness field 19.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // With state at index 0 as field 3, field 19 lands at index 16 (19 − 3 = 16); the size
        // check keeps a short or unexpected line from being read out of range.
        if (fields.size() > 16 && fields[16].toInt() == nice)
            ++count;
    }
    return count;
}

// Plays nothing and keeps the file passed to each Play call in order, so a test can check which
// sound a finished run asked for and how often.
class SoundRecorder : public CompletionSound {
public:
    void Play(const QString& file) override { played << file; }
    QStringList played;
};

// Answers the next modal message box with a button and keeps what it said.
class BoxAnswer {
public:
    // A modal box blocks inside its own event loop, so the answer has to come from a timer that
    // keeps firing there; ticks that find no modal box do nothing. The timer starts here, so the
    // object must exist before the call that opens the box, and the tests scope it in a block so
    // it stops before a later box could be answered by mistake.
    explicit BoxAnswer(QMessageBox::StandardButton answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            box->button(answer)->click();
        });
        timer_.start(10);
    }
    // Caption and text stay empty when no box appeared, which lets a test check that the question
    // was actually asked.
    QString caption;
    QString text;

private:
    QTimer timer_;
};

class ConverterPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings live in a file of their own in a fresh temporary folder, so each test starts
        // from default stored values.
        settings = std::make_unique<TSettings>(test::MakeTempFolder("page") + "Vexcord 6.conf");
        encoders.LoadEncoderPlugins(LibraryFolder(), false);
        dir = test::MakeTempFolder("conv");
        // dir ends with a separator (names are appended straight to it), so out is a folder inside
        // the test's temporary folder.
        out = dir + "out";
        // The completion sound is off by default; only the parallel test turns it on and expects
        // exactly one play.
        settings->Write(codes::PlaySound, false);
    }

    // The page reads the stored settings when it is built, so a test writes any stored values it
    // needs before calling this.
    std::unique_ptr<ConverterPage> open() {
        auto page = std::make_unique<ConverterPage>(
            ConverterPageContext{*settings, encoders, nullptr, &sound});
        page->resize(1000, 650);
        page->show();
        // Two workers in every test page; the parallel test relies on this to see two files
        // processing at once, and the priority check expects at least two threads to change.
        page->SetWorkerCount(2);
        return page;
    }

    // The resolved value is used directly as the FC_Driver index, so this relies on the combo
    // listing encoders in the host's order. An unknown id records a failure and gives 0, the first
    // encoder, so the test can go on.
    int encoder(const char* id) {
        auto e = ResolveEncoder(encoders, id);
        EXPECT_TRUE(e.has_value()) << id;
        return int(e.value_or(0));
    }

    // Looks up a widget by object name and records a non-fatal failure naming it when none is
    // found.
    template <typename T> static T* child(const ConverterPage& page, const char* name) {
        T* w = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static QTreeWidget* list(const ConverterPage& page) {
        return child<QTreeWidget>(page, "FC_Filelist");
    }

    // Collects column c of every top-level row in list order; the tests use column 0 for the
    // caption and column 1 for the status.
    static QStringList column(const ConverterPage& page, int c) {
        QStringList texts;
        QTreeWidget* l = list(page);
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            texts << l->topLevelItem(i)->text(c);
        return texts;
    }

    // A drop as a desktop file manager sends it: file URLs, onto the widget given.
    static void drop(QWidget* target, const QStringList& paths, const QList<QUrl>& extra = {}) {
        QMimeData mime;
        QList<QUrl> urls = extra;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        // The center of the target's own rect is always inside it.
        const QPoint at = target->rect().center();
        // The enter event is sent before the drop, as in a real drag, so the target sees the same
        // sequence it would get from a file manager.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Hidden files and subfolders are included, so any output or partial file a worker leaves
    // anywhere below the folder is found.
    static QStringList filesBelow(const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // Picks the encoder, turns on the output-folder box that enables the folder field, and then
    // points that field at out.
    void useOutputFolder(ConverterPage& page, const char* encoderId) {
        child<QComboBox>(page, "FC_Driver")->setCurrentIndex(encoder(encoderId));
        child<QCheckBox>(page, "useOutputFolderCheck")->setChecked(true);
        child<QLineEdit>(page, "FC_Folder")->setText(out);
    }

    std::unique_ptr<TSettings> settings;
    EncoderHost encoders;
    SoundRecorder sound;
    QString dir;
    QString out;
};

TEST_F(ConverterPageTest, StartAndRemoveFollowTheListAndOptionsTheirBoxes) {
    auto page = open();
    auto* start = child<QPushButton>(*page, "startButton");
    auto* cancel = child<QPushButton>(*page, "cancelButton");
    auto* files = page->findChild<ConverterFileList*>("FC_Filelist");
    QMenuBar bar;
    const QList<QMenu*> menus = page->AddMenus(&bar);
    // The page contributes three menus to the bar given, in this order.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->title(), "&File");
    EXPECT_EQ(menus[1]->title(), "&Action");
    EXPECT_EQ(menus[2]->title(), "&Help");
    // The start entry is expected as the first action of the Action menu, and it must follow the
    // same enabling rule as the button.
    QAction* startAction = menus[1]->actions().value(0);
    ASSERT_NE(startAction, nullptr);
    EXPECT_EQ(startAction->text(), "Start &Converter");
    EXPECT_EQ(startAction->shortcut(), QKeySequence(Qt::Key_F8));

    // The button and the menu action carry different mnemonics, so each is checked on its own.
    EXPECT_EQ(start->text(), "Start Co&nverter");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(startAction->isEnabled());
    EXPECT_FALSE(cancel->isVisible());
    // With nothing listed yet, the list shows its hint, and every tag field is off because there
    // is no selection to edit.
    EXPECT_TRUE(files->HintShown());
    for (const char* f : {"FC_Title", "FC_Number", "FC_Artist", "FC_Genre", "FC_Comment"})
        EXPECT_FALSE(child<QWidget>(*page, f)->isEnabled()) << f;

    WriteWav(dir + "a.wav", Tone(0.2, 440, 440, 1000));
    WriteWav(dir + "b.wav", Tone(0.2, 440, 440, 1000));
    // Adding paths directly takes the same route as a drop, and any listed file enables both ways
    // of starting.
    page->AddDroppedPaths({dir + "a.wav", dir + "b.wav"});
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(startAction->isEnabled());
    EXPECT_FALSE(files->HintShown());

    // An entry dragged onto another takes its place, its record with it.
    files->moved(0, 1);
    EXPECT_EQ(column(*page, 0), (QStringList{"b.wav", "a.wav"}));
    EXPECT_EQ(page->Model().Entries()[1].sourcePath, dir + "a.wav");
    // Moved back, so the checks below start from the order a.wav, b.wav.
    files->moved(1, 0);

    // "Clear list" with nothing selected keeps the list.
    QAction* clear = nullptr;
    for (QAction* a : files->actions())
        if (a->text() == "&Clear list")
            clear = a;
    ASSERT_NE(clear, nullptr);
    // Selecting nothing makes sure the clear action really finds an empty selection and leaves
    // both rows in place.
    files->clearSelection();
    clear->trigger();
    EXPECT_EQ(column(*page, 0), (QStringList{"a.wav", "b.wav"}));

    // The Delete key removes the selection; the last removal turns both starts off.
    files->setFocus();
    files->topLevelItem(0)->setSelected(true);
    QTest::keyClick(files, Qt::Key_Delete);
    EXPECT_EQ(column(*page, 0), (QStringList{"b.wav"}));
    EXPECT_TRUE(start->isEnabled());
    files->topLevelItem(0)->setSelected(true);
    child<QPushButton>(*page, "removeButton")->click();
    // Removing through the button empties the list, and the empty list disables both starts again.
    EXPECT_EQ(files->topLevelItemCount(), 0);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(startAction->isEnabled());
    EXPECT_FALSE(files->HintShown()); // only until the first file was listed

    // Each box turns its own fields on and off.
    const struct {
        const char* box;
        std::vector<const char*> fields;
    } cases[] = {
        {"normalizeCheck", {"normalizePercent"}},
        {"useOutputFolderCheck", {"FC_Folder", "FC_Browse"}},
        {"FC_FadeIn", {"FC_FadeInValue"}},
        {"FC_FadeOut", {"FC_FadeOutValue"}},
    };
    for (const auto& c : cases) {
        auto* box = child<QCheckBox>(*page, c.box);
        // Each box is checked in both states, so a field that stays on or off regardless of its
        // box is caught; the loop ends with every box unchecked.
        for (bool on : {true, false}) {
            box->setChecked(on);
            for (const char* f : c.fields)
                EXPECT_EQ(child<QWidget>(*page, f)->isEnabled(), on) << c.box << " " << f;
        }
    }
}

TEST_F(ConverterPageTest, F8StartsOnlyWhileThePageShows) {
    // The ripper page's F8 sits in the same window.
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    auto* other = new QWidget(tabs);
    tabs->addTab(other, "Audio CD Ripper");
    int otherF8 = 0;
    // A second F8 action in the same window's menu bar competes with the page's own F8.
    QAction* copy = window.menuBar()->addMenu("D&isc")->addAction("&Copy");
    copy->setShortcut(QKeySequence(Qt::Key_F8));
    QObject::connect(copy, &QAction::triggered, [&] { ++otherF8; });
    // This page has no completion sound and is built directly as a tab, not through open().
    auto* page = new ConverterPage({*settings, encoders, nullptr, nullptr}, tabs);
    tabs->addTab(page, "Audio File Format Converter");
    page->AddMenus(window.menuBar());
    page->SetWorkerCount(1);
    window.setCentralWidget(tabs);
    window.show();
    window.activateWindow();
    // Shortcuts fire only in an active window, so the test waits for activation before pressing
    // any key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    WriteWav(dir + "a.wav", Tone(0.5, 440, 440, 1000));
    page->AddDroppedPaths({dir + "a.wav"});
    child<QComboBox>(*page, "FC_Driver")->setCurrentIndex(encoder("wav"));

    copy->setEnabled(true);
    // While the other tab is shown, F8 must reach only the copy action and must not start a
    // conversion.
    QTest::keyClick(&window, Qt::Key_F8);
    EXPECT_EQ(otherF8, 1);
    EXPECT_FALSE(page->Running());

    tabs->setCurrentWidget(page);
    copy->setEnabled(false); // as the window does while the ripper's menus are away
    QTest::keyClick(&window, Qt::Key_F8);
    // With the page shown and the competing action disabled, F8 starts the run, and the copy count
    // stays at 1.
    EXPECT_TRUE(page->Running());
    EXPECT_EQ(otherF8, 1);
    ASSERT_TRUE(WaitUntil([&] { return !page->Running(); }));
    // No output folder is set, so the output goes next to its source; a wav output named a.wav
    // would clash with the source a.wav, so it is written as "a (2).wav".
    EXPECT_TRUE(QFile::exists(dir + "a (2).wav"));
}

TEST_F(ConverterPageTest, DroppedFoldersAddTheirAudioFilesWithRelativeCaptions) {
    QDir().mkpath(dir + "drop/sub");
    // A dot-named folder counts as hidden, so c.wav inside it is expected to be left out of the
    // list.
    QDir().mkpath(dir + "drop/.hidden");
    WriteWav(dir + "drop/a.wav", Tone(0.2, 440, 440, 1000));
    WriteWav(dir + "drop/sub/b.WAV", Tone(0.2, 440, 440, 1000));
    WriteWav(dir + "drop/.hidden/c.wav", Tone(0.2, 440, 440, 1000));
    // A file that is not audio, dropped later next to a supported one, must be skipped.
    QFile notes(dir + "drop/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not audio");
    notes.close();
    WriteWav(dir + "single.wav", Tone(0.2, 440, 440, 1000));

    auto page = open();
    // On the page (a drop anywhere on the window) and on the list itself; a web address
    // and an unsupported file are left out.
    drop(page.get(), {dir + "drop/"}, {QUrl("https://example.org/x.wav")});
    drop(list(*page)->viewport(), {dir + "single.wav", dir + "drop/notes.txt"});
    // Captions are relative to the dropped folder and use a backslash separator, so b.WAV shows as
    // sub\b.WAV. c.wav, notes.txt and the web address are all absent, and single.wav from the
    // second drop follows the folder's files.
    EXPECT_EQ(column(*page, 0), (QStringList{"a.wav", "sub\\b.WAV", "single.wav"}));
    ASSERT_EQ(page->Model().Entries().size(), 3u);
    // The stored path is the full one, with forward slashes and the file name's original case.
    EXPECT_EQ(page->Model().Entries()[1].sourcePath, dir + "drop/sub/b.WAV");

    // The folders below the dropped one are made again below the output folder.
    auto again = open();
    useOutputFolder(*again, "wav");
    // This time the folder is dropped without a trailing slash, so both spellings must be
    // accepted.
    drop(again.get(), {dir + "drop"});
    again->Start();
    ASSERT_TRUE(WaitUntil([&] { return !again->Running(); }, 60000));
    QStringList written = filesBelow(out);
    written.sort();
    // The subfolder is recreated below out, and the output extension is lower case even though the
    // source was b.WAV.
    EXPECT_EQ(written, (QStringList{out + "/a.wav", out + "/sub/b.wav"}));
    // The converted file must decode to exactly the samples that were written.
    EXPECT_EQ(test::ReferenceDecode(out + "/sub/b.wav"), test::PcmBytes(Tone(0.2, 440, 440, 1000)));
}

TEST_F(ConverterPageTest, ADropIsConvertedByParallelWorkersBitExact) {
    // Long enough that both workers are busy at once.
    std::vector<std::vector<int16_t>> pcm;
    QStringList sources;
    for (int i = 0; i < 4; ++i) {
        pcm.push_back(Tone(12, 220 + 110 * i, 330 + 50 * i, 9000 + 2000 * i));
        const QString wav = dir + QStringLiteral("in%1.wav").arg(i);
        WriteWav(wav, pcm.back());
        // Odd indexes become FLAC sources, so the run mixes in0.wav, in1.flac, in2.wav and
        // in3.flac; the intermediate wav is removed so only the FLAC file is the source.
        if (i % 2) {
            test::Encode(wav, dir + QStringLiteral("in%1.flac").arg(i));
            QFile::remove(wav);
            sources << dir + QStringLiteral("in%1.flac").arg(i);
        } else {
            sources << wav;
        }
    }
    // The sound is turned on before the page is opened, because the page reads stored settings
    // when it is built.
    settings->Write(codes::PlaySound, true);
    auto page = open();
    useOutputFolder(*page, "flac");
    drop(list(*page)->viewport(), sources);
    ASSERT_EQ(list(*page)->topLevelItemCount(), 4);

    int mostProcessing = 0;
    QString inputShown;
    // Every model change recounts the rows showing Processing. The highest count proves
    // concurrency, and the status text is captured the first time any row is processing.
    QObject::connect(list(*page)->model(), &QAbstractItemModel::dataChanged, [&] {
        const int n = int(column(*page, 1).count(QStringLiteral("Processing")));
        mostProcessing = std::max(mostProcessing, n);
        if (n > 0 && inputShown.isEmpty())
            inputShown = page->StatusText(2);
    });
    child<QPushButton>(*page, "startButton")->click();
    EXPECT_TRUE(page->Running());
    EXPECT_TRUE(child<QPushButton>(*page, "cancelButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*page, "startButton")->isVisible());
    EXPECT_FALSE(child<QComboBox>(*page, "FC_Driver")->isEnabled());
    // Right after the start nothing has finished yet, so every one of the four rows is either
    // Queued or Processing.
    EXPECT_EQ(column(*page, 1).count(QStringLiteral("Queued")) +
                  column(*page, 1).count(QStringLiteral("Processing")),
              4);
    // A drop during the run is ignored.
    drop(page.get(), {dir + "in0.wav"});
    // Four long files converted to FLAC get up to 120 seconds.
    ASSERT_TRUE(WaitUntil([&] { return !page->Running(); }, 120000));

    // Two rows processing at the same moment means both workers ran at once.
    EXPECT_GE(mostProcessing, 2);
    EXPECT_TRUE(inputShown.startsWith("Input: ")) << inputShown.toStdString();
    EXPECT_EQ(list(*page)->topLevelItemCount(), 0); // finished files leave the list
    EXPECT_TRUE(child<QPushButton>(*page, "startButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*page, "cancelButton")->isVisible());
    EXPECT_TRUE(child<QComboBox>(*page, "FC_Driver")->isEnabled());
    // After the run the status line and the progress both go back to their idle values.
    EXPECT_EQ(page->StatusText(1), "");
    EXPECT_EQ(page->Progress(), 0);
    // Exactly one sound is played for the whole run, and it is the stored sound file.
    EXPECT_EQ(sound.played, QStringList{settings->Read(codes::SoundFile)});
    for (int i = 0; i < 4; ++i) {
        const QString output = out + QStringLiteral("/in%1.flac").arg(i);
        ASSERT_TRUE(QFile::exists(output)) << output.toStdString();
        EXPECT_EQ(test::ReferenceDecode(output), test::PcmBytes(pcm[size_t(i)])) << i;
        EXPECT_TRUE(QFile::exists(sources[i])); // sources stay without the option
    }
}

TEST_F(ConverterPageTest, DeleteSourceAsksFirstAndNoKeepsEverything) {
    const auto pcm = Tone(1, 440, 550, 12000);
    WriteWav(dir + "src.wav", pcm);
    // The FLAC file is the source; src.wav stays in the folder but is not listed.
    test::Encode(dir + "src.wav", dir + "song.flac");
    auto page = open();
    child<QComboBox>(*page, "FC_Driver")->setCurrentIndex(encoder("wav"));
    child<QCheckBox>(*page, "deleteSourceCheck")->setChecked(true);
    page->AddDroppedPaths({dir + "song.flac"});
    {
        BoxAnswer no(QMessageBox::No);
        // Start blocks in the modal question until the timer answers it, so the caption and text
        // are already set when it returns.
        page->Start();
        EXPECT_EQ(no.caption, "Are you sure?");
        EXPECT_EQ(no.text, "You have \"Delete source file after successful conversion\" option "
                           "turned ON. Do you really want to delete the source files after they "
                           "have been converted to output format?");
    }
    // Answering No leaves the page idle with an empty status and writes no output.
    EXPECT_FALSE(page->Running());
    EXPECT_EQ(column(*page, 1), QStringList{""});
    EXPECT_FALSE(QFile::exists(dir + "song.wav"));
    {
        BoxAnswer yes(QMessageBox::Yes);
        // Space on the button clicks it and goes through the same question again.
        QTest::keyClick(child<QPushButton>(*page, "startButton"), Qt::Key_Space);
        // The question was asked a second time, and this time it is answered Yes.
        EXPECT_FALSE(yes.text.isEmpty());
    }
    ASSERT_TRUE(WaitUntil([&] { return !page->Running(); }, 60000));
    // After a successful conversion the source is deleted, and with no output folder set, song.wav
    // is written beside it.
    EXPECT_FALSE(QFile::exists(dir + "song.flac"));
    EXPECT_EQ(test::ReferenceDecode(dir + "song.wav"), test::PcmBytes(pcm));
}

TEST_F(ConverterPageTest, WithoutAnEncoderTheStartSaysSoAndStaysIdle) {
    // A host with no encoder plug-ins loaded.
    EncoderHost none; // no plug-in loaded
    WriteWav(dir + "a.wav", Tone(0.2, 440, 440, 1000));
    ConverterPage page({*settings, none, nullptr, nullptr});
    page.show();
    page.AddDroppedPaths({dir + "a.wav"});
    {
        BoxAnswer ok(QMessageBox::Ok);
        page.Start();
        // The start shows this message instead of running.
        EXPECT_EQ(ok.text, "Failed to load ACD interface");
    }
    EXPECT_FALSE(page.Running());
    // The row keeps an empty status, and the page remains ready to take files and start again.
    EXPECT_EQ(column(page, 1), QStringList{""});
    EXPECT_TRUE(child<QPushButton>(page, "startButton")->isVisible());
    EXPECT_TRUE(child<QPushButton>(page, "addFilesButton")->isEnabled());
}

TEST_F(ConverterPageTest, CancelStopsTheWorkersAndLeavesNoPartialOutput) {
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << dir + QStringLiteral("long%1.wav").arg(i);
        // Long tones keep the run busy well past the moment it is stopped.
        WriteWav(sources.last(), Tone(90, 300 + 20 * i, 500, 15000));
    }
    // The cancel button, the window's stop before it closes, and the page going away.
    enum class Stop { Button, StopAndWait, Destroy };
    // Each way of stopping uses a fresh page over the same sources.
    for (Stop how : {Stop::Button, Stop::StopAndWait, Stop::Destroy}) {
        auto page = open();
        useOutputFolder(*page, "mp3");
        page->AddDroppedPaths(sources);
        page->Start();
        ASSERT_TRUE(page->Running());
        // Well into the files: outputs are being written.
        ASSERT_TRUE(WaitUntil([&] { return page->Progress() >= 2; }, 60000));
        // Output exists before the stop, so the later empty checks show that outputs were removed,
        // not that they were never written.
        ASSERT_FALSE(filesBelow(out).isEmpty());
        if (how == Stop::Button) {
            // "Idle": the workers give way to everything else.
            const int before = threadsAtNice(19);
            child<QSlider>(*page, "prioritySlider")->setValue(0);
            EXPECT_GE(threadsAtNice(19) - before, 2);
            child<QPushButton>(*page, "cancelButton")->click();
        } else if (how == Stop::StopAndWait) {
            page->StopAndWait();
        } else {
            // Destroying the page must end the workers and remove their output on its own; the
            // checks that need the page are skipped.
            page.reset();
            EXPECT_TRUE(filesBelow(out).isEmpty()) << filesBelow(out).join(' ').toStdString();
            continue;
        }
        EXPECT_FALSE(page->Running());
        EXPECT_TRUE(filesBelow(out).isEmpty()) << filesBelow(out).join(' ').toStdString();
        // Every row returns to Queued, so the same list can be started again.
        EXPECT_EQ(column(*page, 1), (QStringList{"Queued", "Queued", "Queued"}));
        EXPECT_TRUE(child<QPushButton>(*page, "startButton")->isVisible());
        EXPECT_EQ(page->StatusText(2), "");
        // Nothing arrives late from the ended workers.
        QTest::qWait(200);
        // After the wait the rows are still Queued, so nothing ended workers sent late changed
        // them.
        EXPECT_EQ(column(*page, 1), (QStringList{"Queued", "Queued", "Queued"}));
        EXPECT_TRUE(filesBelow(out).isEmpty());
    }
    for (const QString& s : sources)
        EXPECT_TRUE(QFile::exists(s));
}

TEST_F(ConverterPageTest, ASelectionShowsDifferingTagsGreyAndAnEditReachesEveryFile) {
    const struct {
        const char* file;
        const char* title;
        const char* artist;
    } files[] = {{"x.wav", "Same", "First"}, {"y.wav", "Same", "Second"}, {"z.wav", "Other", "Z"}};
    for (const auto& f : files) {
        WriteWav(dir + f.file, Tone(0.2, 440, 440, 1000));
        CSongInfo song;
        song.title = f.title;
        song.artist = f.artist;
        // The tags go into the file's info block, so the page reads them when the file is added.
        ASSERT_TRUE(WriteWavInfoBlock(dir + f.file, song));
    }
    auto page = open();
    page->AddDroppedPaths({dir + "x.wav", dir + "y.wav", dir + "z.wav"});
    QTreeWidget* l = list(*page);
    auto* artist = child<QLineEdit>(*page, "FC_Artist");
    auto* title = child<QLineEdit>(*page, "FC_Title");
    auto* number = child<QLineEdit>(*page, "FC_Number");
    // y becomes current and the only selected row; x is then added, giving the selection x and y
    // with y focused.
    l->setCurrentItem(l->topLevelItem(1), 0, QItemSelectionModel::ClearAndSelect);
    l->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(artist->isEnabled());
    EXPECT_EQ(artist->text(), "Second"); // the focused file's
    // The grey property marks a field whose value differs across the selection.
    EXPECT_TRUE(artist->property("grey").toBool());
    EXPECT_EQ(title->text(), "Same");
    // A value shared by every selected file is shown normally, without grey.
    EXPECT_FALSE(title->property("grey").toBool());

    // Typing over the whole text applies the new artist to each selected file, clears the grey
    // mark, and leaves z as it was.
    artist->selectAll();
    QTest::keyClicks(artist, "Both");
    EXPECT_FALSE(artist->property("grey").toBool());
    const auto& e = page->Model().Entries();
    EXPECT_EQ(e[0].song.artist, "Both");
    EXPECT_EQ(e[1].song.artist, "Both");
    EXPECT_EQ(e[2].song.artist, "Z");

    QTest::keyClicks(number, "7");
    // The number reaches both selected files as soon as it is typed.
    EXPECT_EQ(e[0].song.number, 7u);
    EXPECT_EQ(e[1].song.number, 7u);
    QTest::keyClicks(number, "x"); // "7x": refused, the platform's message shown
    // The error box appears without blocking the key clicks, so the test waits up to two seconds
    // for the box named NumberError.
    ASSERT_TRUE(WaitUntil([&] { return page->findChild<QMessageBox*>("NumberError"); }, 2000));
    auto* box = page->findChild<QMessageBox*>("NumberError");
    EXPECT_EQ(box->text(), "'7x' is not a valid integer value");
    box->close();
    // The refused text leaves the stored number unchanged.
    EXPECT_EQ(e[0].song.number, 7u);

    // A pasted text longer than any tag is cut.
    title->selectAll();
    QTest::keyClicks(title, QString(1100, QLatin1Char('t')));
    // 1100 characters typed leave 1024 stored in the title.
    EXPECT_EQ(e[0].song.title.size(), 1024);

    // Nothing selected: the fields are emptied and off.
    l->clearSelection();
    EXPECT_FALSE(artist->isEnabled());
    // With nothing selected the artist field is off and its text is cleared.
    EXPECT_EQ(artist->text(), "");
}

TEST_F(ConverterPageTest, StoredValuesComeBackAndGoBack) {
    const int mp3 = encoder("mp3");
    // All values are stored before the page opens. Fade-out is left unset, so its box shows off
    // and its field disabled, yet the stored length still appears in that field.
    settings->Write(codes::ConverterEncoder, mp3);
    settings->Write(codes::ConverterFormat, 1);
    settings->Write(codes::ConverterUseOutputFolder, true);
    settings->Write(codes::ConverterOutputFolder, QStringLiteral("/tmp/somewhere"));
    settings->Write(codes::ConverterNormalize, true);
    settings->Write(codes::ConverterNormalizePercent, 87);
    settings->Write(codes::ConverterDeleteSource, true);
    settings->Write(codes::ConverterFadeIn, true);
    settings->Write(codes::ConverterFadeInLength, QStringLiteral("2.5"));
    settings->Write(codes::ConverterFadeOutLength, QStringLiteral("1.0"));
    settings->Write(codes::ConverterStripSilence, true);
    settings->Write(codes::ConverterFolder, dir);
    settings->Write(codes::ConverterListView, false);
    settings->Write(codes::ConverterSplitter1, 210);
    {
        auto page = open();
        EXPECT_EQ(child<QComboBox>(*page, "FC_Driver")->currentIndex(), mp3);
        EXPECT_EQ(child<QComboBox>(*page, "FC_Format")->currentIndex(), 1);
        EXPECT_TRUE(child<QCheckBox>(*page, "useOutputFolderCheck")->isChecked());
        EXPECT_EQ(child<QLineEdit>(*page, "FC_Folder")->text(), "/tmp/somewhere");
        EXPECT_TRUE(child<QCheckBox>(*page, "normalizeCheck")->isChecked());
        EXPECT_EQ(child<QSpinBox>(*page, "normalizePercent")->value(), 87);
        EXPECT_TRUE(child<QCheckBox>(*page, "deleteSourceCheck")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(*page, "FC_FadeIn")->isChecked());
        EXPECT_EQ(child<QLineEdit>(*page, "FC_FadeInValue")->text(), "2.5");
        EXPECT_FALSE(child<QCheckBox>(*page, "FC_FadeOut")->isChecked());
        EXPECT_FALSE(child<QLineEdit>(*page, "FC_FadeOutValue")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(*page, "FC_FadeOutValue")->text(), "1.0");
        EXPECT_TRUE(child<QCheckBox>(*page, "FC_DeleteSilence")->isChecked());
        EXPECT_TRUE(child<QWidget>(*page, "fileDetails")->isVisible());
        // The combo's item data has no trailing separator, so one is appended before comparing it
        // with dir.
        EXPECT_EQ(child<QComboBox>(*page, "folderBox")->itemData(0).toString() + "/", dir);

        child<QComboBox>(*page, "FC_Driver")->setCurrentIndex(encoder("wav"));
        child<QCheckBox>(*page, "useOutputFolderCheck")->setChecked(false);
        child<QSpinBox>(*page, "normalizePercent")->setValue(42);
        child<QCheckBox>(*page, "FC_FadeOut")->setChecked(true);
        child<QLineEdit>(*page, "FC_FadeOutValue")->setText("3.5");
        // SaveState writes the current field values back to the settings before the page is
        // destroyed.
        page->SaveState();
    }
    EXPECT_EQ(settings->Read(codes::ConverterEncoder), encoder("wav"));
    // The format reads 0 after the encoder changed to wav, although it was stored as 1 and never
    // touched in the test.
    EXPECT_EQ(settings->Read(codes::ConverterFormat), 0);
    EXPECT_FALSE(settings->Read(codes::ConverterUseOutputFolder));
    // The output folder is kept even though its box is now off.
    EXPECT_EQ(settings->Read(codes::ConverterOutputFolder), "/tmp/somewhere");
    EXPECT_EQ(settings->Read(codes::ConverterNormalizePercent), 42);
    EXPECT_TRUE(settings->Read(codes::ConverterFadeOut));
    EXPECT_EQ(settings->Read(codes::ConverterFadeOutLength), "3.5");
    EXPECT_EQ(settings->Read(codes::ConverterFolder) + "/", dir);
    EXPECT_FALSE(settings->Read(codes::ConverterListView));
    // Values that were never changed are written back exactly as they were read.
    EXPECT_EQ(settings->Read(codes::ConverterSplitter1), 210);

    // A stored encoder that no longer exists falls back to the first.
    settings->Write(codes::ConverterEncoder, 100000);
    auto page = open();
    EXPECT_EQ(child<QComboBox>(*page, "FC_Driver")->currentIndex(), 0);
    // Coming to the page shows the folder view as stored.
    EXPECT_TRUE(child<QWidget>(*page, "fileDetails")->isVisible());
    settings->Write(codes::ConverterListView, true);
    // PageActivated reads the stored view again and switches the page to the list view.
    page->PageActivated();
    EXPECT_TRUE(child<QWidget>(*page, "fileList")->isVisible());
    EXPECT_FALSE(child<QWidget>(*page, "fileDetails")->isVisible());
}

} // namespace
} // namespace vx
