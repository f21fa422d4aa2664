// The ripper page on the offscreen platform, over disc images and simulated drives: the
// poll's states, a disc loaded into the list, the copy command's refusals, a rip from the
// copy button with the real job, and a cancel.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <thread>

#include "app/list_font.h"
#include "app/settings.h"
#include "cd/cdr.h"
#include "cd/disc_ids.h"
#include "cd/reader_fixture.h"
#include "cd_image/cue_image.h"
#include "cddb_test_server.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "encode/system_codecs.h"
#include "encode/ui/system_codec_chooser.h"
#include "metadata/accuraterip_checksum.h"
#include "metadata/accuraterip_db.h"
#include "metadata/disc_metadata.h"
#include "rip/ui/category_dialog.h"
#include "rip/ui/copy_dialog.h"
#include "rip/ui/name_preview_dialog.h"
#include "rip/ui/rip_options_panel.h"
#include "rip/ui/ripper_page.h"
#include "rip/ui/track_properties_dialog.h"
#include "support/accuraterip_request.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"
#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

namespace vx {
namespace {

using namespace std::chrono_literals;

using test::WaitUntil;

// Gives each page test a three-track disc image (120, 90 and 60 sectors), its own settings file,
// output folder and data folder, and a loaded encoder host. SetUp writes the settings the page
// reads, and open builds a page over readers for a device string. Tests that change a setting or
// the disc do so before calling open.
class RipperPageTest : public ::testing::Test {
protected:
    // Tags, sounds, the rip log, freedb and AccurateRip are switched off here, so only a test that
    // turns them on, with its own loopback server, makes a request. WAV is the default encoder.
    void SetUp() override {
        disc.title = "Album";
        disc.performer = "Band";
        disc.tracks = {test::AudioTrack(120, 1, "One"), test::AudioTrack(90, 2, "Two"),
                       test::AudioTrack(60, 3, "Three")};
        cue = test::WriteImage(disc);
        // A local CD database of each test's own: what one test stores another never finds.
        qputenv("XDG_DATA_HOME", test::MakeTempFolder("data").toUtf8());
        // The settings file lives in a new temporary folder, so no test sees what another saved.
        settings = std::make_unique<TSettings>(test::MakeTempFolder("page") + "Vexcord 6.conf");
        // Plugins are loaded and system codecs attached before ResolveEncoder below looks up an
        // encoder by name.
        encoders.LoadEncoderPlugins();
        encoders.SetSystemCodecs(&codecs);
        out = test::MakeTempFolder("out");
        settings->Write(codes::OutputFolder, out);
        settings->Write(codes::FileNameTemplate, QStringLiteral("<number> <title>"));
        settings->Write(codes::TagId3v1, false);
        settings->Write(codes::TagId3v2, false);
        settings->Write(codes::PlaySound, false);
        settings->Write(codes::AutoFreedb, false);        // only the freedb test looks discs up
        settings->Write(codes::AccurateRipVerify, false); // no lookups on the network
        settings->Write(codes::WriteRipLog, false);
        settings->Write(codes::EncoderIndex, int(*ResolveEncoder(encoders, "wav")));
    }

    // Old readers are cleared first, so each call starts from the device it is given. The page
    // keeps raw pointers to the readers; these stay valid because the readers are fixture members
    // and outlive the page the test holds.
    std::unique_ptr<RipperPage> open(const std::string& device) {
        readers.clear();
        readers = test::OpenReadersWith(device);
        std::vector<CDR*> drives;
        for (auto& r : readers)
            drives.push_back(r.get());
        auto page = std::make_unique<RipperPage>(
            RipperPageContext{*settings, encoders, &codecs, drives, nullptr});
        // The page is sized and shown so that its widgets are visible, which the later item-editor
        // and focus checks depend on.
        page->resize(1000, 600);
        page->show();
        return page;
    }

    // Tests may edit disc and write their own image; cue is the path of the image SetUp wrote.
    image::ImageDisc disc;
    std::string cue;
    std::unique_ptr<TSettings> settings;
    EncoderHost encoders;
    SystemCodecs codecs;
    std::vector<std::unique_ptr<CDR>> readers;
    QString out;
};

TEST_F(RipperPageTest, ThePollReportsEachStateAndLoadsTheDisc) {
    // The simulated drive's options make it report not-ready, no-disc and reading-TOC states
    // before the disc, so the poll passes through each of them.
    auto page = open("sim:" + cue + "?notready=3&nodisc=3&readingtoc=3");
    QStringList shown;
    // Only panel 0 is kept, and a text equal to the last one kept is skipped, since the poll
    // repeats a state on successive polls.
    QObject::connect(page.get(), &RipperPage::statusChanged, [&](int panel, const QString& t) {
        if (panel == 0 && (shown.isEmpty() || shown.last() != t))
            shown << t;
    });
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"Not Ready", "No disc", "Reading TOC", "Ready"}));
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Track 1");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "03");
    // The lead-out at 270 sectors is shown as an MSF address: 270 + 150 = 420 = 5 s 45 frames. The
    // panel gives only minutes and seconds.
    EXPECT_EQ(page->StatusText(1), "03 - 00:05"); // the lead-out at 00:05.45
}

TEST_F(RipperPageTest, AutomaticCdTextFillsTitlesAndArtistAtLoad) {
    // Written before open, so the page starts with automatic CD-Text on.
    settings->Write(codes::AutoCdText, true);
    auto page = open(cue);
    page->StartPolling();
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 3; }));
    // The rows can appear before their CD-Text titles, so the test waits a second time for the
    // last title.
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItem(2)->text(0) == "Three"; }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), "One");
    EXPECT_EQ(page->findChild<QLineEdit*>("RIP_Artist")->text(), "Band");
    EXPECT_EQ(page->findChild<QLineEdit*>("RIP_Album")->text(), "Album");
}

TEST_F(RipperPageTest, CopyRipsTheCheckedTracksThroughTheProgressDialog) {
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    // Renaming row 0 before it is checked shows that the file name comes from the edited title.
    list->topLevelItem(0)->setText(0, "First");
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // F8 on the track list starts the copy, the same as the copy command.
    QTest::keyClick(page->findChild<QTreeWidget*>("RIP_Tracklist"), Qt::Key_F8);
    CopyProgressDialog* dialog = page->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    // The page's controls stay disabled while the progress dialog is open.
    EXPECT_FALSE(page->ControlsEnabled()); // until the dialog closes
    EXPECT_EQ(dialog->windowTitle().left(10), "Extracting");
    ASSERT_TRUE(WaitUntil([&] { return dialog->Done() && dialog->JobEnded(); }));
    EXPECT_EQ(dialog->CancelButton()->text(), "Close");
    EXPECT_TRUE(dialog->StatusLines().last().startsWith("Done"))
        << dialog->StatusLines().join('|').toStdString();
    QDir folder(out);
    // Only the two checked tracks are ripped, named by "<number> <title>"; the unchecked third
    // track gets no file.
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{"01 First.wav", "02 Track 2.wav"}));
    // Clicking Close ends the dialog, and the page drops its pointer afterwards, hence the wait.
    dialog->CancelButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->ProgressDialog() == nullptr; }));
    EXPECT_TRUE(page->ControlsEnabled());
}

TEST_F(RipperPageTest, TrackAtOnceShowsTheFiltererInItsDialog) {
    // Copy mode 2 with the FLAC encoder adds the Filterer/Converter group box. The title turns
    // from "Extracting..." to "Working (" by the time the job ends.
    settings->Write(codes::CopyMode, 2);
    settings->Write(codes::EncoderIndex, int(*ResolveEncoder(encoders, "flac")));
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    page->Copy();
    CopyProgressDialog* dialog = page->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Extracting...");
    EXPECT_NE(dialog->findChild<QGroupBox*>(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog->JobEnded(); }));
    EXPECT_TRUE(dialog->windowTitle().startsWith("Working ("))
        << dialog->windowTitle().toStdString();
    QStringList boxes;
    for (QGroupBox* box : dialog->findChildren<QGroupBox*>())
        boxes << box->title();
    EXPECT_TRUE(boxes.contains("Filterer/Converter"));
    EXPECT_TRUE(boxes.contains("Total extraction progress"));
    // Nothing was checked, so all three tracks are ripped.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
    dialog->CancelButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->ProgressDialog() == nullptr; }));
}

// The job's AccurateRip lines reach the progress dialog; the log lands beside the files.
TEST_F(RipperPageTest, AccurateRipResultsShowInTheProgressDialog) {
    // The loopback server answers only requests that parse as AccurateRip pressing queries;
    // anything else gets 404.
    test::LoopbackHttpServer server([this](const test::ReceivedRequest& r) {
        std::optional<ArPressing> asked = test::PressingAskedFor(r.Target());
        if (!asked)
            return test::HttpResponse(404, "Not Found", "");
        ArPressing& p = *asked;
        // Each track's entry is built from the image's own bytes with confidence 9, so every track
        // matches. The two flags mark the disc's first and last tracks, whose sums leave out
        // samples at the disc's edges.
        for (size_t t = 0; t < disc.tracks.size(); ++t) {
            const ArTrackSums sums = ComputeArTrackSums(image::TrackBytes(disc.tracks[t]), t == 0,
                                                        t + 1 == disc.tracks.size());
            // A track without a frame-450 sum is answered with 0.
            p.tracks.push_back({9, sums.v2, sums.Frame450().value_or(0)});
        }
        const std::vector<uint8_t> body = EncodeArReply({p});
        return test::HttpResponse(200, "OK", std::string(body.begin(), body.end()));
    });
    // Verification, the server's host and port, and the rip log are turned on only for this test.
    settings->Write(codes::AccurateRipVerify, true);
    settings->Write(codes::AccurateRipServer, QString::fromStdString(server.HostPort()));
    settings->Write(codes::WriteRipLog, true);
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    page->Copy();
    CopyProgressDialog* dialog = page->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog->Done() && dialog->JobEnded(); }));
    const QString lines = dialog->StatusLines().join('\n');
    for (int t = 1; t <= 3; ++t)
        EXPECT_TRUE(
            lines.contains(QStringLiteral("Track 0%1: Accurately ripped (confidence 9)").arg(t)))
            << lines.toStdString();
    // With the log on, rip.log is written into the output folder next to the ripped files.
    EXPECT_TRUE(QFile::exists(out + "rip.log")) << QDir(out).entryList().join(' ').toStdString();
    dialog->CancelButton()->click();
}

TEST_F(RipperPageTest, CancelStopsTheJobAndLeavesNoFile) {
    // The slow option lengthens each read, so the job is still running when the test cancels it.
    auto page = open("sim:" + cue + "?slow=40");
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    page->Copy();
    CopyProgressDialog* dialog = page->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    // The first status line shows the job has begun, so the priority change and the close below
    // act on a running job.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->StatusLines().isEmpty(); }));
    // The priority boost: -2 is the job threads' niceness 10.
    dialog->PriorityBar()->setValue(0);
    EXPECT_EQ(dialog->Job()->Nice(), 10);
    // The window manager's close acts as Cancel: the dialog stays while the job stops.
    EXPECT_FALSE(dialog->close());
    // The button reads "Close" as soon as the close is refused, before the job has ended.
    EXPECT_EQ(dialog->CancelButton()->text(), "Close"); // at once
    ASSERT_TRUE(WaitUntil([&] { return dialog->JobEnded(); }));
    // Hidden files are listed too, so a partly written temporary file would also fail the check.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    dialog->PriorityBar()->setValue(3); // after the end: no effect
    EXPECT_EQ(dialog->Job()->Nice(), 10);
    dialog->CancelButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return page->ProgressDialog() == nullptr; }));
}

TEST_F(RipperPageTest, TheCopyCommandRefusesWhatCannotBeWritten) {
    // Each case sets the folder field, the template and the titles, and gives text the refusal's
    // message must contain.
    const struct {
        const char* folder; // null: the test's output folder
        const char* fileTemplate;
        bool sameTitles;
        const char* message;
    } cases[] = {
        {"", "<number>", false, "Output folder must be specified"},
        {"relative/folder", "<number>", false, "Folder name must be an absolute path"},
        {nullptr, "<title>", true, "different filename"},
    };
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    for (const auto& c : cases) {
        page->findChild<QLineEdit*>("OutputFolder")
            ->setText(c.folder ? QString::fromLatin1(c.folder) : out);
        page->findChild<QComboBox*>("OutputFilename")
            ->setCurrentText(QString::fromLatin1(c.fileTemplate));
        auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setText(0, c.sameTitles ? QStringLiteral("Same")
                                                           : QStringLiteral("Track %1").arg(i + 1));
        QString message;
        // Copy shows the refusal in a modal box whose own event loop blocks the call. The timer
        // fires inside that loop every 10 ms, reads the box's text and accepts it, so Copy
        // returns.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        closer.start(10);
        page->Copy();
        // Stopped at once, so this timer cannot answer the next case's box.
        closer.stop();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message)))
            << (c.folder ? c.folder : "(out)") << " " << c.fileTemplate << ": "
            << message.toStdString();
        // A refused copy opens no progress dialog and writes no file.
        EXPECT_EQ(page->ProgressDialog(), nullptr);
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(RipperPageTest, ListEditsReachTheNamesTheClipboardAndTheDatabaseOnlyWhenMade) {
    disc.tracks.push_back(test::AudioTrack(30, 4)); // a disc no other test stores
    auto page = open(test::WriteImage(disc, "edits"));
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 4; }));
    // Loaded and left alone: nothing is stored for the disc.
    page->SaveState();
    // Right after loading, with no edit made, the local database has no entry for the disc.
    EXPECT_FALSE(LookupLocalDatabase(page->Toc()).has_value());

    // Finds an edit action by its text, mnemonic ampersand included. On a miss it records a
    // failure and returns an unconnected action, so trigger() still has something to call.
    const auto action = [&](const char* caption) {
        for (QAction* a : page->EditActions())
            if (a->text() == QString::fromLatin1(caption))
                return a;
        ADD_FAILURE() << caption;
        return new QAction;
    };
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    list->topLevelItem(0)->setText(0, "the first one");
    action("&Capitalize")->trigger();
    EXPECT_EQ(list->topLevelItem(0)->text(0), "The First One");
    // Column 4 is the length. A first click sorts ascending and puts track 04 (30 sectors) on top;
    // a second click reverses and puts track 01 (120 sectors) on top.
    list->header()->sectionClicked(4); // by length: 30, 60, 90, 120 sectors
    EXPECT_EQ(list->topLevelItem(0)->text(2), "04");
    list->header()->sectionClicked(4);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "01");
    // The artist field writes into the highlighted rows.
    list->topLevelItem(1)->setSelected(true);
    auto* artist = page->findChild<QLineEdit*>("RIP_Artist");
    artist->selectAll();
    QTest::keyClicks(artist, "Guest");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Guest");
    // Rows that are not highlighted keep the default artist.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Unknown Artist");
    action("&Copy to clipboard")->trigger();
    // The clipboard text pairs each title with its length in minutes and seconds.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("The First One (0:02)"))
        << QGuiApplication::clipboard()->text().toStdString();

    page->SaveState();
    // Stored titles follow track order, not the sorted list, so titles[0] is track 1.
    const auto stored = LookupLocalDatabase(page->Toc());
    ASSERT_TRUE(stored.has_value());
    // Rows by different artists: stored as a compilation, "artist / title".
    EXPECT_EQ(stored->titles[0], "Unknown Artist / The First One");
    EXPECT_EQ(stored->titles[1], "Guest / Track 2");
}

// An unknown disc is looked up at once: the first match fills the list and is stored, the
// others are offered; "Cancel" ends a lookup that hangs.
TEST_F(RipperPageTest, TheMatchListAgainstALoopbackCddbServer) {
    // The CDDB server is local to this test; its host and port go into the settings before the
    // page opens.
    test::CddbTestServer server;
    settings->Write(codes::FreedbServer, QString::fromStdString(server.HostPort()));
    settings->Write(codes::AutoFreedb, true);
    // A disc of its own: the local database knows discs by their track starts.
    disc.tracks = {test::AudioTrack(75, 7), test::AudioTrack(150, 8), test::AudioTrack(40, 9)};
    const std::string image = test::WriteImage(disc, "freedb");
    // The TOC is read once through a probe reader in its own scope. That gives the disc id the
    // page will query, so both records can be filed under it.
    CDDA_TOC toc{};
    {
        auto probe = test::OpenReadersWith(image);
        ASSERT_EQ(probe.front()->ReadTOC(toc), 0);
    }
    const std::string id = FormatFreedbDiscId(ComputeFreedbDiscId(toc)).toStdString();
    // Two records in different categories under one id give two matches, and the first one listed
    // fills the list.
    server.AddRecord("rock", id, "The Testers / Loopback Sessions",
                     test::CddbFixture("album.xmcd"));
    server.AddRecord("jazz", id, "Someone Else / Another Record", test::CddbFixture("other.xmcd"));
    auto page = open(image);
    page->StartPolling();
    QComboBox* matches = page->MatchList();
    // The wait is for both matches and for the lookup to stop; the message prints counts that help
    // if it times out.
    ASSERT_TRUE(WaitUntil([&] { return matches->count() == 2 && !page->FreedbRunning(); }))
        << matches->count() << " " << matches->itemText(0).toStdString() << " running "
        << page->FreedbRunning() << " requests " << server.Requests().size() << " rows "
        << page->TrackList().rows.size();
    // One query plus one read per match makes three requests.
    EXPECT_EQ(server.Requests().size(), 3u); // the query and two reads
    EXPECT_TRUE(matches->isEnabled());
    EXPECT_EQ(matches->itemText(0), "The Testers / Loopback Sessions [rock]");
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Opening");
    EXPECT_EQ(page->findChild<QLineEdit*>("RIP_Artist")->text(), "The Testers");
    // The genre comes from the record's own data, not from its category name.
    EXPECT_EQ(page->findChild<QComboBox*>("genreBox")->currentText(), "Indie Rock");
    EXPECT_EQ(LookupLocalDatabase(page->Toc())->album, "Loopback Sessions");
    // The other match, chosen.
    matches->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the test emits it the way a user's choice
    // would.
    emit matches->activated(1);
    EXPECT_EQ(page->findChild<QLineEdit*>("RIP_Artist")->text(), "Someone Else");

    // A server that never answers: "Cancel" ends the lookup and puts the placeholder back.
    std::atomic<bool> release{false};
    // The override holds each request for up to 600 × 50 ms = 30 s unless release is set. Release
    // is set at the end, so the server's thread can finish before the server is destroyed.
    server.SetOverride(
        [&release](const test::ReceivedRequest&) -> std::optional<test::ServerResponse> {
            for (int i = 0; i < 600 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return std::nullopt;
        });
    auto* retrieve = page->findChild<QPushButton*>("retrieveButton");
    retrieve->click();
    EXPECT_EQ(retrieve->text(), "Cancel");
    // Half a second lets the hung request start and its placeholder appear.
    QTest::qWait(500);
    EXPECT_TRUE(matches->itemText(0).contains("Retrieving freedb data"));
    // A second click on the same button cancels: the label returns, the placeholder reports no
    // data, and the match list is disabled.
    retrieve->click();
    EXPECT_EQ(retrieve->text(), "Retrieve");
    EXPECT_EQ(matches->itemText(0), "no freedb data available");
    EXPECT_FALSE(matches->isEnabled());
    release = true;
}

// Answers the modal dialogs that come up in turn, each with its own handler.
class ModalAnswers {
public:
    // The timer polls every 10 ms from inside whatever modal loop is running, so the object must
    // exist before the call that opens the first dialog.
    explicit ModalAnswers(std::vector<std::function<bool(QWidget*)>> handlers)
        : handlers_(std::move(handlers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A widget is offered once: it is marked as seen before its handler runs. A widget the
            // current handler rejects is not offered again, and that handler waits for the next
            // modal widget.
            if (!modal || next_ >= handlers_.size() || modal == last_)
                return;
            last_ = modal;
            if (handlers_[next_](modal))
                ++next_;
        });
        timer_.start(10);
    }
    // Counts the handlers that returned true; tests compare it with the number of dialogs
    // expected.
    size_t Answered() const { return next_; }

private:
    std::vector<std::function<bool(QWidget*)>> handlers_;
    size_t next_ = 0;
    // Used only to tell whether the active modal widget was already offered.
    QWidget* last_ = nullptr;
    QTimer timer_;
};

TEST_F(RipperPageTest, TrackPropertiesChangeTheRipNotTheDiscIds) {
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    // The current item, row 1, is the track the properties dialog opens for.
    list->setCurrentItem(list->topLevelItem(1));
    ModalAnswers answers({[](QWidget* w) {
        auto* form = qobject_cast<TTrackPropertiesForm*>(w);
        if (!form)
            return false;
        EXPECT_EQ(form->windowTitle(), "Properties for track 02");
        form->findChild<QLineEdit*>("Title")->setText("Renamed");
        form->StartField()->setText("00:01.20"); // before 00:02.00
        // "0:1.80" is 1 s + 80 frames = 155 sectors, shown as 00:02.05.
        form->LengthField()->setText("0:1.80");
        form->findChild<QPlainTextEdit*>("ExtendedTrackData")->setPlainText("notes");
        form->accept();
        return true;
    }});
    page->ShowTrackProperties();
    EXPECT_EQ(answers.Answered(), 1u);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Renamed");
    // A start before 00:02.00, the MSF address of sector 0, lands on sector 0, which is shown as
    // 00:02.00.
    EXPECT_EQ(list->topLevelItem(1)->text(3), "00:02.00");
    EXPECT_EQ(list->topLevelItem(1)->text(4), "00:02.05");
    // The page's TOC is indexed by track number and takes the new start and length. DiscToc keeps
    // the 120 read from the disc.
    EXPECT_EQ(page->Toc().entries[2].startLba, 0u);
    EXPECT_EQ(page->Toc().entries[2].lengthSectors, 155u);
    EXPECT_EQ(page->DiscToc().entries[2].startLba, 120u); // the ids' TOC as read
    // extendedTrackText is zero-based, so index 1 belongs to track 02.
    EXPECT_EQ(page->TrackList().disc.extendedTrackText[1], "notes");
}

TEST_F(RipperPageTest, SubmitAsksForWhatItLacksAndPostsTheRecord) {
    test::CddbTestServer server;
    settings->Write(codes::FreedbServer, QString::fromStdString(server.HostPort()));
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    {
        // Default titles are refused.
        ModalAnswers refusal({[](QWidget* w) {
                                  auto* input = qobject_cast<QInputDialog*>(w);
                                  if (!input)
                                      return false;
                                  input->setTextValue("me@example.org");
                                  input->accept();
                                  return true;
                              },
                              [](QWidget* w) {
                                  auto* box = qobject_cast<QMessageBox*>(w);
                                  if (!box)
                                      return false;
                                  EXPECT_TRUE(box->text().startsWith("You can't send empty"));
                                  box->accept();
                                  return true;
                              }});
        // The first submit asks for an e-mail address, then refuses the default titles. Its
        // ModalAnswers is scoped, so its timer stops before the second set starts polling.
        page->SubmitDisc();
        EXPECT_EQ(refusal.Answered(), 2u);
    }
    // The address entered is kept in the settings, and the second submit's handlers expect no
    // address prompt.
    EXPECT_EQ(settings->Read(codes::Email), "me@example.org");
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    for (int i = 0; i < 3; ++i)
        list->topLevelItem(i)->setText(0, QStringLiteral("Song %1").arg(i + 1));
    page->findChild<QLineEdit*>("RIP_Artist")->setText("Band");
    page->findChild<QLineEdit*>("RIP_Album")->setText("Album");
    page->findChild<QComboBox*>("genreBox")->setCurrentText("Indie");
    ModalAnswers answers({[](QWidget* w) {
                              auto* choose = qobject_cast<TCDDBSelectCategory*>(w);
                              if (!choose)
                                  return false;
                              auto* item =
                                  choose->List()->findItems("rock", Qt::MatchExactly).front();
                              // Emitting itemClicked picks the category the way a click would; the
                              // handler does not accept the dialog itself.
                              emit choose->List()->itemClicked(item);
                              return true;
                          },
                          [](QWidget* w) {
                              auto* box = qobject_cast<QMessageBox*>(w);
                              if (!box)
                                  return false;
                              EXPECT_TRUE(box->text().startsWith("freedb submission completed"));
                              box->accept();
                              return true;
                          }});
    page->SubmitDisc();
    // The completion box can come up after SubmitDisc returns, so the test waits for both answers.
    ASSERT_TRUE(WaitUntil([&] { return answers.Answered() == 2; }));
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    const test::ReceivedRequest& post = requests.back();
    EXPECT_EQ(post.Header("Category"), "rock");
    // TTITLE numbers in the record are zero-based, so TTITLE1 is the second track.
    EXPECT_NE(post.body.find("TTITLE1=Song 2"), std::string::npos) << post.body;
    EXPECT_NE(post.body.find("# Revision: 1"), std::string::npos);
}

TEST_F(RipperPageTest, CombinedTracksRipIntoOneFileOfTheWholeDisc) {
    // With "<title>" alone, the combined file is named after the one remaining row.
    settings->Write(codes::FileNameTemplate, QStringLiteral("<title>"));
    // A disc of its own: the local database knows discs by their track starts.
    disc.tracks = {test::AudioTrack(100, 4), test::AudioTrack(70, 5), test::AudioTrack(50, 6)};
    auto page = open(test::WriteImage(disc, "combine"));
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    list->topLevelItem(0)->setText(0, "Everything");
    page->CombineTracks();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Everything");
    // 100 + 70 + 50 = 220 sectors = 2 s 70 frames.
    EXPECT_EQ(list->topLevelItem(0)->text(4), "00:02.70"); // 220 sectors
    // Only the list is combined; the TOC read from the disc still has three tracks.
    EXPECT_EQ(page->DiscToc().lastTrack, 3u);              // the ids' TOC as read
    page->Copy();
    ASSERT_NE(page->ProgressDialog(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->ProgressDialog()->JobEnded(); }));
    // The dialog is closed once the job has ended, and the file is complete by then.
    page->ProgressDialog()->CancelButton()->click();
    const QString wav = out + "Everything.wav";
    ASSERT_TRUE(QFile::exists(wav)) << QDir(out).entryList().join(',').toStdString();
    QByteArray all;
    // Samples are 16-bit, so each track has twice its sample count in bytes. The concatenated
    // tracks must be the file's tail after the WAV header.
    for (const auto& t : disc.tracks)
        all += QByteArray(reinterpret_cast<const char*>(t.samples.data()),
                          qsizetype(t.samples.size() * 2));
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().right(all.size()) == all); // the data chunk, after the header
    // The disc was stored as it was before combining; the combined list never over it.
    page->SaveState();
    // Looked up by the TOC as read, the entry holds three titles with only the first one renamed.
    const auto stored = LookupLocalDatabase(page->DiscToc());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->titles[0], "Everything");
    EXPECT_EQ(stored->titles[1], "Track 2");
    EXPECT_EQ(stored->titles[2], "Track 3");
}

TEST_F(RipperPageTest, EnterMovesTheArtistFieldAndTheTitleEditToTheNextRow) {
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    auto* artist = page->findChild<QLineEdit*>("RIP_Artist");
    // Row 2 is the last row, so Return in the artist field wraps to row 0 and selects the field's
    // whole text for overtyping.
    list->setCurrentItem(list->topLevelItem(2));
    list->topLevelItem(2)->setSelected(true);
    artist->setFocus();
    QTest::keyClick(artist, Qt::Key_Return);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0); // after the last, the first
    EXPECT_EQ(artist->selectedText(), artist->text());

    list->setCurrentItem(list->topLevelItem(0));
    list->editItem(list->topLevelItem(0), 0);
    // QPointer turns null if the closed editor is deleted, so comparing against it stays defined
    // either way.
    QPointer<QLineEdit> editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Typed");
    QTest::keyClick(editor, Qt::Key_Return);
    // The next title's edit opens once the events have run: wait for it, not for a time (the
    // closed editor may still be there until its deletion runs).
    const QString next = list->topLevelItem(1)->text(0);
    // Matches a visible line edit other than the old one that already holds the next row's title.
    const auto nextEditorOpen = [&] {
        for (QLineEdit* e : list->findChildren<QLineEdit*>())
            if (e != editor.data() && e->isVisible() && e->text() == next)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(nextEditorOpen));
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Typed");
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
}

TEST_F(RipperPageTest, ThePreviewShowsTheNamesAndTakesTheEditedTemplateBack) {
    auto page = open(cue);
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    QStringList names, after;
    ModalAnswers answers({[&](QWidget* w) {
        auto* preview = qobject_cast<TPreview*>(w);
        if (!preview)
            return false;
        for (int i = 0; i < preview->Names()->count(); ++i)
            names << preview->Names()->item(i)->text();
        // Changing the template in the dialog updates the names at once, so after holds the names
        // for "<title> (<number>)".
        preview->Template()->setCurrentText("<title> (<number>)");
        for (int i = 0; i < preview->Names()->count(); ++i)
            after << preview->Names()->item(i)->text();
        preview->accept();
        return true;
    }});
    page->ShowNamePreview();
    EXPECT_EQ(names, (QStringList{"01 Track 1", "02 Track 2", "03 Track 3"}));
    EXPECT_EQ(after.value(2), "Track 3 (03)");
    // Accepting the dialog copies the edited template into the page's file-name box.
    EXPECT_EQ(page->findChild<QComboBox*>("OutputFilename")->currentText(), "<title> (<number>)");
}

TEST_F(RipperPageTest, TheSystemCodecTabNeedsAChosenFormat) {
    // An empty stored tag means no system format has been chosen.
    settings->Write(codes::AcmTagName, QString());
    auto page = open(cue);
    auto* tabs = page->findChild<QTabWidget*>("FormatSelection");
    auto* extract = page->findChild<QPushButton*>("RIP_Extract");
    // Tab 1 is the system codec tab; without a chosen format the extract button is disabled and
    // the label shows a placeholder.
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(extract->isEnabled());
    EXPECT_EQ(page->findChild<QLabel*>("FormatTagName")->text(), "<no format selected>");
    QString tag, format;
    ModalAnswers answers({[&](QWidget* w) {
        auto* chooser = qobject_cast<SystemCodecChooser*>(w);
        if (!chooser)
            return false;
        EXPECT_GT(chooser->Codecs()->count(), 0);
        tag = chooser->Codecs()->currentText();
        format = chooser->Attributes()->currentText();
        chooser->accept();
        return true;
    }});
    // The chooser is accepted with whatever codec and attributes it shows first. The page then
    // shows both and stores the tag.
    page->Options()->ChooseSystemFormat();
    ASSERT_EQ(answers.Answered(), 1u);
    EXPECT_EQ(page->findChild<QLabel*>("FormatTagName")->text(), tag);
    EXPECT_EQ(page->findChild<QLabel*>("FormatName")->text(), format);
    EXPECT_TRUE(extract->isEnabled());
    EXPECT_EQ(settings->Read(codes::AcmTagName), tag);
    tabs->setCurrentIndex(0);
    // On tab 0, extraction is enabled whatever the system format is.
    EXPECT_TRUE(extract->isEnabled());
}

TEST_F(RipperPageTest, TheListTakesItsStoredFontAndColours) {
    settings->Write(codes::ListFont,
                    WriteListFont({QStringLiteral("DejaVu Serif"), 17, true, true}));
    settings->Write(codes::ListBackground, 0x00203040); // 0x00BBGGRR
    auto page = open(cue);
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    EXPECT_EQ(list->font().family(), "DejaVu Serif");
    EXPECT_EQ(list->font().pixelSize(), 17);
    EXPECT_TRUE(list->font().bold() && list->font().italic());
    // The album field takes the list's stored font as well.
    EXPECT_EQ(page->findChild<QLineEdit*>("RIP_Album")->font().pixelSize(), 17);
    // 0x00203040 in 0x00BBGGRR order is red 0x40, green 0x30 and blue 0x20.
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0x40, 0x30, 0x20));
    // The text colour stays the theme's: the stored one is the system colour constant.
    EXPECT_EQ(list->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
}

TEST_F(RipperPageTest, OptionControlsFollowTheirRules) {
    auto page = open(cue);
    auto* mode = page->findChild<QComboBox*>("Copymode");
    auto* normalize = page->findChild<QCheckBox*>("Normalize");
    auto* percent = page->findChild<QWidget*>("NormPercent");
    normalize->setChecked(true);
    // Single-file output disables normalizing and its percentage even while the box is checked;
    // mode 2 enables both again.
    mode->setCurrentIndex(1); // single file output
    EXPECT_FALSE(normalize->isEnabled());
    EXPECT_FALSE(percent->isEnabled());
    mode->setCurrentIndex(2);
    EXPECT_TRUE(normalize->isEnabled());
    EXPECT_TRUE(percent->isEnabled());
    auto* start = page->findChild<QLineEdit*>("Start");
    page->findChild<QCheckBox*>("setTrackRangeCheck")->setChecked(true);
    start->setText("1:75.80");
    // setText does not emit editingFinished, so the test emits it to run the field's normalizing:
    // 1:75.80 becomes 02:16.05.
    emit start->editingFinished();
    EXPECT_EQ(start->text(), "02:16.05");
    // Silence values only with stripping; fades and the channel with their boxes.
    auto* strip = page->findChild<QCheckBox*>("StripSilence");
    auto* keep = page->findChild<QCheckBox*>("KeepLeading");
    EXPECT_FALSE(keep->isEnabled());
    strip->setChecked(true);
    EXPECT_TRUE(keep->isEnabled());
    // The leading silence value needs both stripping and keeping the leading part.
    EXPECT_FALSE(page->findChild<QWidget*>("LeadingSilence")->isEnabled());
    keep->setChecked(true);
    EXPECT_TRUE(page->findChild<QWidget*>("LeadingSilence")->isEnabled());
    auto* fade = page->findChild<QLineEdit*>("FadeOutValue");
    EXPECT_FALSE(fade->isEnabled());
    page->findChild<QCheckBox*>("FadeOut")->setChecked(true);
    fade->setText("2.57");
    emit fade->editingFinished();
    // "2.57" is cut to tenths, giving 2.5, not rounded to 2.6.
    EXPECT_EQ(fade->text(), "2.5");
    page->findChild<QCheckBox*>("Channel")->setChecked(true);
    page->findChild<QComboBox*>("WhichChannel")->setCurrentIndex(1);
    // Saved back with the page.
    page->SaveState();
    EXPECT_TRUE(settings->Read(codes::StripSilence));
    EXPECT_EQ(settings->Read(codes::FadeOutLength), "2.5");
    // Channel index 1 with the channel box on is stored as 0x81, the same word the job carries.
    EXPECT_EQ(settings->Read(codes::ChannelWord), 0x81);
    EXPECT_EQ(settings->Read(codes::LeadingSilence), 5); // shown 0.5 s, kept in tenths
    EXPECT_EQ(settings->Read(codes::CopyMode), 2);
    EXPECT_EQ(settings->Read(codes::TrackStart), "02:16.05");
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// The ripper page over the real-drive path (libcdio's Linux driver and MMC commands): the
// test runs itself again with the emulated drive preloaded, which only a new process can.
TEST_F(RipperPageTest, OnADriveThroughTheKernelInterface) {
    const QByteArray device = qgetenv("VEXCORD_EMU_DEVICE");
    if (device.isEmpty()) {
        disc.catalog = "0724384960650";
        disc.tracks[1].isrc = "USRC17607839";
        cue = test::WriteImage(disc);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", test::ProgramFolderPath() + "libvexcord_emulated_drive.so");
        env.insert("VEXCORD_EMU_DEVICE", test::MakeTempFolder("emu") + "drives/sr3");
        env.insert("VEXCORD_EMU_IMAGE", QString::fromStdString(cue));
        env.insert("VEXCORD_EMU_MAX_SPEED", "16");
        child.setProcessEnvironment(env);
        // Merged channels put the child's error output into the failure message too.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=RipperPageTest.OnADriveThroughTheKernelInterface"});
        // The child gets two minutes for its whole run; a timeout fails the parent.
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    // The child: the drive holds the parent's image, the same disc as this fixture's.
    auto page = open(device.toStdString());
    EXPECT_EQ(page->findChild<QComboBox*>("RIP_Device")->currentText(), "VEXCORD EMULATED CD-ROM");
    auto* speeds = page->findChild<QComboBox*>("RIP_Speed");
    ASSERT_TRUE(WaitUntil([&] { return speeds->count() > 0; }));
    QStringList labels;
    for (int i = 0; i < speeds->count(); ++i)
        labels << speeds->itemText(i);
    // The speed list is "Max" followed by descending steps from the top speed of 16 set by the
    // parent.
    EXPECT_EQ(labels, (QStringList{"Max", "16x", "12x", "8x", "4x", "1x"}));
    page->StartPolling();
    ASSERT_TRUE(WaitUntil([&] { return page->TrackList().rows.size() == 3; }));
    auto* list = page->findChild<QTreeWidget*>("RIP_Tracklist");
    // The disc's codes, read through the drive, beside the extended information.
    QStringList titles;
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        titles << box->title();
    // The disc's catalogue number, read through the drive, appears in the disc group box's title.
    EXPECT_TRUE(titles.contains("Extended disc information (catalogue number 0724384960650)"))
        << titles.join('|').toStdString();
    // Making track 2 current puts its ISRC into the track group box's title.
    list->setCurrentItem(list->topLevelItem(1));
    titles.clear();
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        titles << box->title();
    EXPECT_TRUE(titles.contains("Extended track information (Track 02, ISRC USRC17607839)"))
        << titles.join('|').toStdString();
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    page->Copy();
    CopyProgressDialog* dialog = page->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog->Done() && dialog->JobEnded(); }));
    EXPECT_TRUE(dialog->StatusLines().last().startsWith("Done, track(s) were successfully"))
        << dialog->StatusLines().join('|').toStdString();
    QFile wav(out + "02 Track 2.wav");
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    const std::vector<uint8_t> want = image::TrackBytes(disc.tracks[1]);
    // The data chunk starts 8 bytes after its "data" id: 4 bytes for the id and 4 for the size. If
    // the id is missing, indexOf gives −1 and data is 7, which the next check rejects.
    const qsizetype data = bytes.indexOf("data") + 8;
    ASSERT_GT(data, 8);
    EXPECT_TRUE(bytes.mid(data, qsizetype(want.size())) ==
                QByteArray(reinterpret_cast<const char*>(want.data()), qsizetype(want.size())));
}

} // namespace
} // namespace vx
