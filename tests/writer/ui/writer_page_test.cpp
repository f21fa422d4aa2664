// The writer page on the offscreen platform over virtual recorders: the recorder list, the
// refusals of the record command, adding files with their messages, the used and free
// times, the CD-Text edits and the disc watch's states.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

#include "writer/ui/task_list_view.h"
#include "writer_ui_fixture.h"

namespace vx {
namespace {

using test::MessagesDuring;
using test::WaitUntil;

class WriterPageTest : public test::WriterPageFixture {
protected:
    // The track list and the record button are looked up by object name on each call, so they
    // follow the page that openPage made most recently.
    QTreeWidget* list() const { return page->findChild<QTreeWidget*>("CDW_Tracklist"); }
    QPushButton* record() const { return page->findChild<QPushButton*>("recordButton"); }
    // Writes a stereo tone of the given length into the test folder; the name may include a
    // subfolder.
    void wav(const QString& name, double seconds) {
        test::WriteWav(dir + name, test::Tone(seconds, 440, 660, 12000));
    }
};

TEST_F(WriterPageTest, WithoutRecordersTheListSaysSoAndRecordingIsRefused) {
    openPage();
    auto* recorders = page->findChild<QComboBox*>("recorderBox");
    EXPECT_EQ(recorders->currentText(), QStringLiteral("No CD-recorders detected"));
    EXPECT_FALSE(recorders->isEnabled());
    EXPECT_FALSE(page->findChild<QComboBox*>("speedBox")->isEnabled());
    EXPECT_FALSE(record()->isEnabled());
    EXPECT_EQ(page->CurrentRecorder(), nullptr);
    EXPECT_EQ(page->StatusText(2), QStringLiteral("Used: 00:00:00"));

    // With an empty list the first refusal is about having nothing to record. Only after a file is
    // added does the missing recorder become the message, so the list is checked first.
    QStringList m = MessagesDuring([&] { page->BeginRecording(); });
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith("There is nothing to record")) << m[0].toStdString();
    wav("a.wav", 2);
    page->AddPaths({dir + "a.wav"});
    m = MessagesDuring([&] { page->BeginRecording(); });
    EXPECT_EQ(m, QStringList{"No CD-recorders detected"});
    EXPECT_EQ(page->WriterForm(), nullptr);

    // The third of the four menus holds the recorder tools, and each of its three actions is
    // disabled without a recorder.
    QMenuBar bar;
    const QList<QMenu*> menus = page->AddMenus(&bar);
    ASSERT_EQ(menus.size(), 4);
    QStringList tools;
    for (QAction* a : menus[2]->actions()) {
        tools << a->text();
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(tools, (QStringList{"&Erase CD-RW Disc", "CD &Information", "D&rive Information"}));
}

TEST_F(WriterPageTest, AddingFilesAndTheirRefusals) {
    wav("good.wav", 3);
    // 44100 × 4 bytes is one second of 16-bit stereo at 44.1 kHz. The mono and 22050 Hz files
    // reuse these bytes but state other formats.
    const QByteArray second(44100 * 4, '\1');
    test::WriteRawWav(dir + "mono.wav", 1, 44100, 16, second);
    test::WriteRawWav(dir + "low.wav", 2, 22050, 16, second);
    // 2000 bytes is less than one 2352-byte block.
    test::WriteRawWav(dir + "short.wav", 2, 44100, 16, QByteArray(2000, '\1'));
    test::WriteRawWav(dir + "empty.wav", 2, 44100, 16, QByteArray());
    QFile text(dir + "text.wav");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a wave file at all, only words");
    text.close();
    QFile(dir + "notes.txt").open(QIODevice::WriteOnly);
    // Encodes good.wav into an MP3 with title, artist and album tags, which the list later shows
    // as Song and Band.
    test::RunTool("lame", {"--silent", "--tt", "Song", "--ta", "Band", "--tl", "Record",
                           dir + "good.wav", dir + "tagged.mp3"});
    openPage(false);
    EXPECT_TRUE(static_cast<TaskListView*>(list())->HintShown());

    struct Case {
        const char* file;
        // nullptr means no row and no message; an empty string means added; any other text must
        // appear in the one message.
        const char* message; // empty: added
    } cases[] = {
        {"good.wav", ""},
        {"tagged.mp3", ""},
        {"mono.wav", "\" is not in \"Standard / 16-bit Stereo 44.1kHz\" format"},
        {"low.wav", "\" is not in \"Standard / 16-bit Stereo 44.1kHz\" format"},
        {"short.wav", "Error reading \""},
        {"empty.wav", "\" is not a wave file."},
        {"text.wav", "\" is not a wave file."},
        {"notes.txt", nullptr}, // not a type the page takes: left out quietly
    };
    // The row count is checked after every file, so a refusal that still added a row fails at that
    // file.
    int rows = 0;
    for (const Case& c : cases) {
        const QStringList m = MessagesDuring([&] { page->AddPaths({dir + c.file}); });
        // The null case is tested first, because the branch after it dereferences the message.
        if (!c.message) {
            EXPECT_TRUE(m.isEmpty()) << c.file;
        } else if (!*c.message) {
            EXPECT_TRUE(m.isEmpty()) << c.file << ": " << m.join("|").toStdString();
            ++rows;
        } else {
            ASSERT_EQ(m.size(), 1) << c.file;
            EXPECT_TRUE(m[0].contains(QString::fromLatin1(c.message))) << m[0].toStdString();
            // The message must also name the full path of the file.
            EXPECT_TRUE(m[0].contains(dir + c.file)) << m[0].toStdString();
        }
        EXPECT_EQ(list()->topLevelItemCount(), rows) << c.file;
    }
    ASSERT_EQ(rows, 2);
    EXPECT_FALSE(static_cast<TaskListView*>(list())->HintShown());
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("good.wav"));
    // The 3-second WAV shows a length of 00:03.00 in column 3.
    EXPECT_EQ(list()->topLevelItem(0)->text(3), QStringLiteral("00:03.00"));
    EXPECT_EQ(list()->topLevelItem(1)->text(1), QStringLiteral("Band"));
    EXPECT_EQ(list()->topLevelItem(1)->text(2), QStringLiteral("Song"));
    // Used blocks are the sum of the two tasks' blocks.
    EXPECT_EQ(page->Tasks().UsedBlocks(),
              page->Tasks().Task(0).blocks + page->Tasks().Task(1).blocks);
    // Only the MP3 has an album and an artist: the tasks do not agree.
    EXPECT_EQ(page->findChild<QLineEdit*>("CDTextAlbumTitle")->text(), QString());
}

TEST_F(WriterPageTest, AFolderAddsItsWavFilesFirstAndTheHundredthFileIsLeftOut) {
    const QString folder = dir + "many/";
    QDir().mkpath(folder);
    // One 2352-byte block of silence, so each t file holds one block.
    const QByteArray block(2352, '\0');
    test::WriteWav(folder + "z.wav", test::Tone(1, 100, 100, 100));
    test::RunTool("lame", {"--silent", folder + "z.wav", folder + "a.mp3"});
    // The three-digit names t000 to t098 sort in number order. With z.wav, there are 100 WAV files
    // in the folder.
    for (int i = 0; i < 99; ++i)
        test::WriteRawWav(folder + QStringLiteral("t%1.wav").arg(i, 3, 10, QLatin1Char('0')), 2,
                          44100, 16, block);
    openPage(false);
    const QStringList m = MessagesDuring([&] { page->AddPaths({dir + "many"}); });
    EXPECT_TRUE(m.isEmpty()) << m.join("|").toStdString();
    // The 99 t files come first and z.wav would be the hundredth WAV, so it is left out. a.mp3
    // sorts before them by name, yet it is absent, which shows WAV files are taken before other
    // kinds.
    ASSERT_EQ(list()->topLevelItemCount(), 99);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("t000.wav"));
    EXPECT_EQ(list()->topLevelItem(98)->text(0), QStringLiteral("t098.wav"));
    for (int i = 0; i < 99; ++i)
        EXPECT_NE(list()->topLevelItem(i)->text(0), QStringLiteral("a.mp3"));
}

TEST_F(WriterPageTest, DroppedFilesAndFoldersBecomeRows) {
    QDir().mkpath(dir + "sub");
    wav("a.wav", 2);
    wav("sub/b.wav", 3);
    wav("sub/c.wav", 4);
    QFile(dir + "skip.txt").open(QIODevice::WriteOnly);
    openPage(false);
    QMimeData mime;
    // A WAV file, a text file to be skipped, and a folder holding two WAV files.
    mime.setUrls({QUrl::fromLocalFile(dir + "a.wav"), QUrl::fromLocalFile(dir + "skip.txt"),
                  QUrl::fromLocalFile(dir + "sub")});
    QWidget* target = list()->viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // The enter event must be accepted, as a real drag carries on to a drop only then.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("a.wav"));
    EXPECT_EQ(list()->topLevelItem(1)->text(0), QStringLiteral("b.wav"));
    EXPECT_EQ(list()->topLevelItem(2)->text(0), QStringLiteral("c.wav"));
    // 2 + 3 + 4 = 9 seconds of tracks.
    EXPECT_EQ(page->StatusText(2), QStringLiteral("Used: 00:09:00"));
}

TEST_F(WriterPageTest, UsedAndFreeTimesOnABlankDiscAndAnOverfullOne) {
    listRecorders({"media=cdr&minutes=80", "media=cdr&blocks=600"});
    wav("ten.wav", 12);
    openPage();
    ASSERT_TRUE(waitForStatus("Blank disc"));
    EXPECT_EQ(page->StatusText(1), PanelTimeText("Size", page->Capacity()));
    // 4500 blocks are one minute (75 × 60), so an 80-minute disc holds more than 79 × 4500 =
    // 355500 blocks.
    EXPECT_GT(page->Capacity(), 79u * 4500);
    EXPECT_TRUE(record()->isEnabled());
    page->AddPaths({dir + "ten.wav"});
    EXPECT_EQ(page->StatusText(2), QStringLiteral("Used: 00:12:00"));
    // Twelve seconds are 12 × 75 = 900 blocks, taken off the capacity.
    EXPECT_EQ(page->StatusText(3), PanelTimeText("Free", page->Capacity() - 900));

    // Another recorder is probed at once; its small disc is overfull.
    page->findChild<QComboBox*>("recorderBox")->setCurrentIndex(1);
    // Switching recorders starts a new probe. The wait ends once the small disc's capacity, below
    // the 900 used blocks, has arrived.
    ASSERT_TRUE(WaitUntil([&] { return page->Capacity() < 900; }));
    EXPECT_GE(page->Capacity(), 600u);
    EXPECT_EQ(page->StatusText(0), QStringLiteral("Blank disc"));
    EXPECT_EQ(page->StatusText(1), PanelTimeText("Size", page->Capacity()));
    // Free time stops at zero instead of going negative when the tasks do not fit.
    EXPECT_EQ(page->StatusText(3), QStringLiteral("Free: 00:00:00"));
    EXPECT_TRUE(record()->isEnabled()); // still allowed

    // Removing the task gives the time back.
    list()->topLevelItem(0)->setSelected(true);
    // Delete removes the selected row and gives its 900 blocks back.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(page->StatusText(2), QStringLiteral("Used: 00:00:00"));
    EXPECT_EQ(page->StatusText(3), PanelTimeText("Free", page->Capacity()));
}

TEST_F(WriterPageTest, TheDiscWatchSaysNoDiscAndRefusesToRecord) {
    listRecorders({"media=cdr&no-disc=1"});
    wav("a.wav", 5);
    openPage();
    ASSERT_TRUE(waitForStatus("No disc"));
    EXPECT_TRUE(page->StatusText(1).isEmpty());
    EXPECT_FALSE(record()->isEnabled());
    auto* speeds = page->findChild<QComboBox*>("speedBox");
    ASSERT_GT(speeds->count(), 0);
    // The list holds either rated speeds or a single Default entry when the drive gives none.
    EXPECT_TRUE(speeds->itemText(0).contains(QStringLiteral(" X (")) ||
                speeds->itemText(0) == QStringLiteral("Default"));
    page->AddPaths({dir + "a.wav"});
    const QStringList m = MessagesDuring([&] { page->BeginRecording(); });
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains("no blank disc (No disc)")) << m[0].toStdString();
    EXPECT_EQ(page->WriterForm(), nullptr);
    // The watch runs only on the page shown.
    page->PageDeactivated();
    EXPECT_FALSE(page->WatchRunning());
    page->PageActivated();
    EXPECT_TRUE(page->WatchRunning());
    // Suspended for another dialog: no tick until it is given back.
    page->SuspendWatch(true);
    // A probe already running is allowed to end before the watch counts as stopped.
    ASSERT_TRUE(WaitUntil([&] { return !page->ProbeBusy(); }));
    EXPECT_FALSE(page->WatchRunning());
    page->PageDeactivated();
    // While suspended, reactivating the page does not restart the watch; only SuspendWatch(false)
    // does.
    page->PageActivated();
    EXPECT_FALSE(page->WatchRunning());
    page->SuspendWatch(false);
    EXPECT_TRUE(page->WatchRunning());
}

TEST_F(WriterPageTest, SpeedsAreListedFastestFirstWithTheirRates) {
    listRecorders({"media=cdrw&speed=8"});
    openPage();
    ASSERT_TRUE(waitForStatus("Blank disc"));
    auto* speeds = page->findChild<QComboBox*>("speedBox");
    ASSERT_GT(speeds->count(), 1);
    EXPECT_TRUE(speeds->itemText(0).startsWith(QStringLiteral("8 X (")))
        << speeds->itemText(0).toStdString();
    // The start value is above any rate, so the first comparison passes. After that, each rate
    // must be strictly below the one before it, fastest first.
    int last = 1 << 30;
    for (int i = 0; i < speeds->count(); ++i) {
        const int kBps = speeds->itemData(i).toInt();
        EXPECT_LT(kBps, last);
        // Each entry's text ends with the rate kept as its item data.
        EXPECT_TRUE(speeds->itemText(i).endsWith(QStringLiteral("(%1kBps)").arg(kBps)));
        last = kBps;
    }
    EXPECT_TRUE(page->findChild<QCheckBox*>("testModeCheck")->isEnabled());
}

TEST_F(WriterPageTest, CdTextEditsFollowTheSelectedRowAndEnterWalksTheList) {
    wav("1.wav", 2);
    wav("2.wav", 2);
    wav("3.wav", 2);
    openPage(false);
    page->AddPaths({dir + "1.wav", dir + "2.wav", dir + "3.wav"});
    auto* title = page->findChild<QLineEdit*>("CDTextTitle");
    auto* artist = page->findChild<QLineEdit*>("CDTextArtist");
    // Row 0 is selected after the drop.
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    // Typing a title and pressing Return stores it on the selected row and selects the next. After
    // the third row, the selection wraps to the first.
    for (int row = 0; row < 3; ++row) {
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Song %1").arg(row + 1));
        QTest::keyClick(title, Qt::Key_Return);
    }
    // Enter on the last row went on to the first.
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list()->topLevelItem(row)->text(2), QStringLiteral("Song %1").arg(row + 1));
        EXPECT_EQ(page->Tasks().Task(row).reader->title, QStringLiteral("Song %1").arg(row + 1));
    }
    // A moved row keeps its texts and stays editable.
    list()->clearSelection();
    list()->setCurrentItem(list()->topLevelItem(2));
    list()->topLevelItem(2)->setSelected(true);
    QMenu* popup = page->findChild<QMenu*>("listMenu");
    // Moves the selected third row to the top. The edits then show its texts, so the title reads
    // Song 3.
    popup->actions()[2]->trigger(); // Move to top
    EXPECT_EQ(list()->topLevelItem(0)->text(2), QStringLiteral("Song 3"));
    EXPECT_EQ(title->text(), QStringLiteral("Song 3"));
    artist->setFocus();
    // 200 characters are typed, but the task and the artist column both keep only
    // kCdTextFieldLength of them.
    QTest::keyClicks(artist, QString(200, QLatin1Char('x')));
    EXPECT_EQ(page->Tasks().Task(0).reader->artist.size(), kCdTextFieldLength);
    EXPECT_EQ(list()->topLevelItem(0)->text(1).size(), kCdTextFieldLength);
    // Removing rows empties the edits; clearing removes all.
    popup->actions()[6]->trigger(); // Remove
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(page->Tasks().Task(0).reader->title, QStringLiteral("Song 1"));
    popup->actions()[5]->trigger(); // Clear list
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_TRUE(artist->text().isEmpty());
}

TEST_F(WriterPageTest, AcceleratorsAreUniqueOnEachTab) {
    listRecorders({"media=cdr"});
    openPage(false);
    QMenuBar bar;
    QStringList menuKeys;
    for (QMenu* m : page->AddMenus(&bar))
        menuKeys << m->title().mid(m->title().indexOf('&') + 1, 1).toLower();
    auto* tabs = page->findChild<QTabWidget*>("optionTabs");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QStringList keys = menuKeys;
        // Only visible labels and buttons count, so each tab is checked with just its own controls
        // plus the menus.
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            const qsizetype amp = text.indexOf('&');
            // A '&' at the end of a text has no character after it and adds no key.
            if (amp >= 0 && amp + 1 < text.size())
                keys << text.mid(amp + 1, 1).toLower();
        }
        QStringList unique = keys;
        unique.removeDuplicates();
        EXPECT_EQ(keys.size(), unique.size()) << tab << ": " << keys.join(' ').toStdString();
    }
}

TEST_F(WriterPageTest, StoredValuesComeBack) {
    settings->Write(codes::WriterListView, false);
    settings->Write(codes::WriterSplitter, 230);
    openPage();
    EXPECT_FALSE(page->ListView());
    page->SaveState();
    EXPECT_FALSE(settings->Read(codes::WriterListView));
    // The splitter position is stored again after layout, so a small drift is allowed.
    EXPECT_NEAR(settings->Read(codes::WriterSplitter), 230, 2);
    page.reset();

    // Positions no window can show still leave both parts visible.
    for (int stored : {-5000, 0, 1 << 30}) {
        settings->Write(codes::WriterSplitter, stored);
        openPage(false);
        const QList<int> sizes = page->findChild<QSplitter*>("browserSplitter")->sizes();
        EXPECT_GT(sizes.value(0), 0) << stored;
        EXPECT_GT(sizes.value(1), 0) << stored;
        page.reset();
    }
}

} // namespace
} // namespace vx
