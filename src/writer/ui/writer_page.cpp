/*
 * Builds the recording page: a folder browser above the task list, option tabs beside the record
 * button, and five status panels beneath. A timer has a DiscWatchWorker on its own thread probe
 * the chosen recorder. Each report comes back through watchDone, which updates the speeds, the
 * test mode, the capacity and whether recording is allowed. BeginRecording checks the tasks and
 * the disc, locks the controls and waits for any running probe; startRecording then hands a
 * request to a TWriterForm. The form's jobEnded signal unlocks the page and clears the disc state.
 * Its closed signal lets watching resume. The flags probeBusy_, form_, suspended_ and active_
 * decide when ticks may be sent.
 */
#include "writer/ui/writer_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/settings.h"
#include "app/ui/dropped_paths.h"
#include "app/ui/folder_browser.h"
#include "cd/device_table.h"
#include "decode/audio_file_types.h"
#include "writer/device_recording.h"
#include "writer/ui/disc_watch_worker.h"
#include "writer/ui/task_list_view.h"
#include "writer/ui/writer_form.h"

namespace vx {
namespace {

// Minimum widths of the five status panels, in panel order.
constexpr int kPanelWidths[] = {200, 85, 85, 85, 253};

} // namespace

WriterPage::WriterPage(WriterPageContext context, QWidget* parent)
    : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("writerPage"));
    setAcceptDrops(true);
    buildControls();
    // The worker has no parent so that it can move to the watch thread, and it is deleted there
    // once that thread finishes.
    watch_ = new DiscWatchWorker(ctx_.recorders);
    watch_->moveToThread(&watchThread_);
    connect(&watchThread_, &QThread::finished, watch_, &QObject::deleteLater);
    connect(watch_, &DiscWatchWorker::tickDone, this, &WriterPage::watchDone);
    // While a probe runs, panel 0 shows the detecting text and recording is off until watchDone
    // decides again.
    connect(watch_, &DiscWatchWorker::detecting, this, [this](int) {
        setStatus(0, QString::fromLatin1(kDetectingText));
        setRecordEnabled(false);
    });
    watchThread_.setObjectName(QStringLiteral("Disc watch"));
    watchThread_.start();
    // The timer is only created here; PageActivated starts it.
    timer_ = new QTimer(this);
    timer_->setInterval(kWatchMs);
    connect(timer_, &QTimer::timeout, this, &WriterPage::watchTick);
    restoreState();
}

WriterPage::~WriterPage() {
    // Stopping the timer first keeps new ticks from being queued while the page is torn down.
    timer_->stop();
    // The job uses the tasks and the recorder: it ends before they go.
    delete form_.data();
    // The watch thread stops only after the form is gone; its finish then deletes the worker.
    watchThread_.quit();
    watchThread_.wait();
}

void WriterPage::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("browserSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(buildBrowser());

    list_ = new TaskListView(splitter_);
    list_->setObjectName(QStringLiteral("CDW_Tracklist"));
    list_->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Artist"),
                            QStringLiteral("Title"), QStringLiteral("Length")});
    list_->setColumnWidth(0, 270);
    list_->setColumnWidth(1, 165);
    list_->setColumnWidth(2, 235);
    list_->setColumnWidth(3, 60);
    // The length stays beside the title rather than at the far edge.
    list_->header()->setStretchLastSection(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    splitter_->addWidget(list_);
    // Only the task list takes extra height when the page is resized.
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
    connect(list_, &TaskListView::filesDropped, this, &WriterPage::AddPaths);
    connect(list_, &TaskListView::rowDropped, this, &WriterPage::rowDropped);
    connect(list_, &TaskListView::deletePressed, this, &WriterPage::removeSelected);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &WriterPage::selectionChanged);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("listMenu"));
    // Each menu entry passes one WriterTaskList member to moveRows.
    const auto addMove = [this](const char* text,
                                std::vector<int> (WriterTaskList::*move)(std::vector<int>)) {
        popup_->addAction(QString::fromLatin1(text), this, [this, move] { moveRows(move); });
    };
    addMove("Move &up", &WriterTaskList::MoveUp);
    addMove("Move &down", &WriterTaskList::MoveDown);
    addMove("Move to &top", &WriterTaskList::MoveToTop);
    addMove("Move to &bottom", &WriterTaskList::MoveToBottom);
    popup_->addSeparator();
    popup_->addAction(QStringLiteral("&Clear list"), this, &WriterPage::clearList);
    popup_->addAction(QStringLiteral("&Remove"), this, &WriterPage::removeSelected);
    // Every list-menu action is locked while recording, and none of them needs a recorder.
    lockedActions_ << popup_->actions();
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(list_->viewport()->mapToGlobal(at)); });

    auto* bottom = new QHBoxLayout;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("optionTabs"));
    tabs_->addTab(buildCreateTab(), QStringLiteral("Create CD"));
    tabs_->addTab(buildCdTextTab(), QStringLiteral("CD-Text"));
    bottom->addWidget(tabs_, 1);
    record_ = new QPushButton(QStringLiteral("Begin Recording"), this);
    record_->setObjectName(QStringLiteral("recordButton"));
    QFont bold = record_->font();
    bold.setBold(true);
    record_->setFont(bold);
    record_->setMinimumSize(150, 48);
    record_->setEnabled(false);
    connect(record_, &QPushButton::clicked, this, &WriterPage::BeginRecording);
    bottom->addWidget(record_, 0, Qt::AlignVCenter);
    layout->addLayout(bottom);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(2, 0, 2, 2);
    status->setSpacing(2);
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("CDW_StatusBar1_%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setTextFormat(Qt::PlainText);
        panels_[i]->setMinimumWidth(kPanelWidths[i]);
        // Only the fifth panel takes the spare width.
        status->addWidget(panels_[i], i == 4 ? 1 : 0);
    }
    layout->addLayout(status);
    // Panel 2 starts from a used time of 0.
    setStatus(2, PanelTimeText("Used", 0));
}

QWidget* WriterPage::buildBrowser() {
    // A file activated in the browser is added just like a dropped one, and a change of view is
    // stored at once.
    browser_ = new FolderBrowser(ConverterExtensions(true), false, this);
    connect(browser_, &FolderBrowser::fileActivated, this,
            [this](const QString& path) { AddPaths({path}); });
    connect(browser_, &FolderBrowser::viewChanged, this,
            [this](bool list) { ctx_.settings.Write(codes::WriterListView, list); });
    return browser_;
}

QWidget* WriterPage::buildCreateTab() {
    auto* tab = new QWidget(this);
    auto* g = new QGridLayout(tab);
    recorder_ = new QComboBox(tab);
    recorder_->setObjectName(QStringLiteral("recorderBox"));
    recorder_->setMinimumContentsLength(40);
    recorder_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    speed_ = new QComboBox(tab);
    speed_->setObjectName(QStringLiteral("speedBox"));
    speed_->setMinimumContentsLength(16);
    auto* recorderLabel = new QLabel(QStringLiteral("CD-&Recorder:"), tab);
    recorderLabel->setBuddy(recorder_);
    auto* speedLabel = new QLabel(QStringLiteral("Write &speed:"), tab);
    speedLabel->setBuddy(speed_);
    g->addWidget(recorderLabel, 0, 0);
    g->addWidget(recorder_, 0, 1, 1, 3);
    g->addWidget(speedLabel, 1, 0);
    g->addWidget(speed_, 1, 1);
    testMode_ = new QCheckBox(QStringLiteral("T&est mode"), tab);
    testMode_->setObjectName(QStringLiteral("testModeCheck"));
    writeCdText_ = new QCheckBox(QStringLiteral("Write CD-Te&xt"), tab);
    writeCdText_->setObjectName(QStringLiteral("WriteCDText"));
    verify_ = new QCheckBox(QStringLiteral("&Verify after recording"), tab);
    verify_->setObjectName(QStringLiteral("VerifyAfterRecording"));
    verify_->setToolTip(QStringLiteral(
        "Reads every track back from the disc and compares it with its file, sample by sample."));
    g->addWidget(testMode_, 1, 2);
    g->addWidget(writeCdText_, 1, 3);
    g->addWidget(verify_, 2, 2, 1, 2);
    g->setColumnStretch(3, 1);

    const DeviceTable& table = ctx_.recorders;
    int chosen = -1;
    // Chooses the first recorder that can write CD-R or CD-RW, else index 0. Example: drive 0 only
    // reads and drive 1 writes CD-RW, so chosen is 1.
    for (int i = 0; i < table.Count(); ++i) {
        CDevice* d = table.Get(i);
        recorder_->addItem(QString::asprintf("%u: (%s) - %s", unsigned(i), d->GetName().c_str(),
                                             d->GetDescription().c_str()));
        if (chosen < 0 && (d->CanWriteCDR() || d->CanWriteCDRW()))
            chosen = i;
    }
    // With no recorder, a single placeholder entry is shown. CurrentRecorderIndex then returns -1
    // rather than the placeholder's 0.
    if (table.Count() == 0) {
        recorder_->addItem(QStringLiteral("No CD-recorders detected"));
        recorder_->setEnabled(false);
        speed_->setEnabled(false);
        testMode_->setEnabled(false);
    } else {
        recorder_->setCurrentIndex(std::max(0, chosen));
    }
    // Default carries 0 kB/s as its data; after a probe, watchDone replaces the list with the
    // drive's own speeds.
    speed_->addItem(QStringLiteral("Default"), 0);
    speed_->setCurrentIndex(0);
    // Connected only after the box is filled, so the setCurrentIndex above does not trigger
    // recorderChanged.
    connect(recorder_, &QComboBox::currentIndexChanged, this, &WriterPage::recorderChanged);
    return tab;
}

QWidget* WriterPage::buildCdTextTab() {
    auto* tab = new QWidget(this);
    auto* g = new QGridLayout(tab);
    const auto edit = [tab](const char* name) {
        auto* e = new QLineEdit(tab);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(kCdTextFieldLength);
        return e;
    };
    albumArtist_ = edit("CDTextAlbumArtist");
    albumTitle_ = edit("CDTextAlbumTitle");
    artist_ = edit("CDTextArtist");
    title_ = edit("CDTextTitle");
    const auto label = [tab](const char* text, QLineEdit* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), tab);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label("Al&bum Artist", albumArtist_), 0, 0);
    g->addWidget(albumArtist_, 0, 1);
    g->addWidget(label("Album T&itle", albumTitle_), 0, 2);
    g->addWidget(albumTitle_, 0, 3);
    g->addWidget(label("A&rtist", artist_), 1, 0);
    g->addWidget(artist_, 1, 1);
    g->addWidget(label("Track Tit&le", title_), 1, 2);
    g->addWidget(title_, 1, 3);
    // textEdited fires only on user typing, so text the page sets itself is not sent back. The
    // numbers 1 and 2 match the list's Artist and Title columns.
    connect(artist_, &QLineEdit::textEdited, this,
            [this](const QString& t) { trackTextEdited(1, t); });
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& t) { trackTextEdited(2, t); });
    connect(artist_, &QLineEdit::returnPressed, this, [this] { nextRowFromEdit(artist_); });
    connect(title_, &QLineEdit::returnPressed, this, [this] { nextRowFromEdit(title_); });
    return tab;
}

void WriterPage::restoreState() {
    // A stored position the screen cannot hold leaves room for both parts.
    const int top = std::clamp(ctx_.settings.Read(codes::WriterSplitter), 60, 2000);
    // Example: a stored 5000 becomes 2000 and a stored 0 becomes 60. The splitter scales the pair
    // {top, 400} to its real height.
    splitter_->setSizes({top, 400});
    // Starts in the Music folder when it exists, otherwise in the home folder.
    QString start = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (start.isEmpty() || !QDir(start).exists())
        start = QDir::homePath();
    browser_->SetFolder(start);
    browser_->SetListView(ctx_.settings.Read(codes::WriterListView));
}

void WriterPage::SaveState() {
    // Only the browser's height is stored; value(0) gives 0 if the splitter reports no sizes.
    ctx_.settings.Write(codes::WriterSplitter, splitter_->sizes().value(0));
    ctx_.settings.Write(codes::WriterListView, ListView());
}

QList<QMenu*> WriterPage::AddMenus(QMenuBar* bar) {
    QList<QMenu*> menus;
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &WriterPage::exitWanted);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    QMenu* action = bar->addMenu(QStringLiteral("&Action"));
    recordAction_ =
        action->addAction(QStringLiteral("&Begin Recording"), this, &WriterPage::BeginRecording);
    recordAction_->setShortcut(QKeySequence(Qt::Key_F8));
    // recordAction_ exists only from here on, which is why setRecordEnabled checks it for null; it
    // starts with the button's current state.
    recordAction_->setEnabled(record_->isEnabled());
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    QAction* erase =
        tools->addAction(QStringLiteral("&Erase CD-RW Disc"), this, &WriterPage::eraseWanted);
    QAction* info = tools->addAction(QStringLiteral("CD &Information"), this,
                                     &WriterPage::discInformationWanted);
    QAction* drive = tools->addAction(QStringLiteral("D&rive Information"), this,
                                      &WriterPage::driveInformationWanted);
    // Erase and the two information tools are marked needsRecorder, so setControlsEnabled keeps
    // them off when there is no recorder, even after unlocking.
    const bool any = ctx_.recorders.Count() > 0;
    for (QAction* a : {erase, info, drive}) {
        a->setProperty("needsRecorder", true);
        a->setEnabled(any);
    }
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* online =
        help->addAction(QStringLiteral("Online &Help"), this, &WriterPage::helpWanted);
    online->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(QStringLiteral("Home&page"), this, &WriterPage::homepageWanted);
    help->addAction(QStringLiteral("&About"), this, &WriterPage::aboutWanted);
    // The Help entries are not listed here, so they stay usable during a recording.
    lockedActions_ << exit << erase << info << drive;
    menus << file << action << tools << help;
    return menus;
}

void WriterPage::PageActivated() {
    active_ = true;
    browser_->SetListView(ctx_.settings.Read(codes::WriterListView));
    // The first activation runs recorderChanged once so that test mode matches the chosen drive.
    if (!visited_) {
        visited_ = true;
        if (ctx_.recorders.Count() > 0)
            recorderChanged(recorder_->currentIndex());
    }
    // Watching resumes only when no form is open and watching is not suspended.
    if (!form_ && !suspended_)
        timer_->start();
}

void WriterPage::SuspendWatch(bool suspended) {
    suspended_ = suspended;
    if (suspended)
        timer_->stop();
    else if (active_ && !form_)
        timer_->start();
}

void WriterPage::PageDeactivated() {
    active_ = false;
    timer_->stop();
}

bool WriterPage::Recording() const {
    // A form whose job has ended but which is still open does not count as recording.
    return form_ && !form_->Ended();
}

bool WriterPage::WatchRunning() const {
    return timer_->isActive();
}

CDevice* WriterPage::CurrentRecorder() const {
    return ctx_.recorders.Get(CurrentRecorderIndex());
}

QString WriterPage::CurrentRecorderText() const {
    return recorder_->currentText();
}

int WriterPage::CurrentRecorderIndex() const {
    return ctx_.recorders.Count() > 0 ? recorder_->currentIndex() : -1;
}

void WriterPage::ResetDiscState() {
    // Queued to the worker's thread, so the reset runs between probes and never during one.
    QMetaObject::invokeMethod(watch_, &DiscWatchWorker::Reset, Qt::QueuedConnection);
}

QString WriterPage::StatusText(int panel) const {
    // A panel number out of range gives an empty string, just as setStatus ignores it.
    return panel >= 0 && size_t(panel) < panels_.size() ? panels_[size_t(panel)]->text()
                                                        : QString();
}

void WriterPage::setStatus(int panel, const QString& text) {
    if (panel >= 0 && size_t(panel) < panels_.size())
        panels_[size_t(panel)]->setText(text);
}

QString WriterPage::BrowserFolder() const {
    return browser_->Folder();
}

void WriterPage::SetBrowserFolder(const QString& folder) {
    browser_->SetFolder(folder);
}

bool WriterPage::ListView() const {
    return browser_->IsListView();
}

void WriterPage::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is not accepted during a recording, so no drop reaches dropEvent then.
    if (!Recording() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void WriterPage::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPathsOf(event->mimeData());
    event->acceptProposedAction();
    if (!paths.isEmpty())
        AddPaths(paths);
}

// The disc watch.

void WriterPage::watchTick() {
    // A tick is skipped while a probe is outstanding, with no recorder, while a form is open, or
    // while suspended, so at most one probe is queued at a time.
    if (probeBusy_ || ctx_.recorders.Count() == 0 || form_ || suspended_)
        return;
    probeBusy_ = true;
    QMetaObject::invokeMethod(
        watch_, [watch = watch_, recorder = CurrentRecorderIndex()] { watch->Tick(recorder); },
        Qt::QueuedConnection);
}

void WriterPage::watchDone(const DiscWatchReport& r) {
    probeBusy_ = false;
    // A report for a recorder that is no longer selected, or one that arrives while a form is
    // open, changes no control. It still clears probeBusy_ and can release a waiting recording.
    if (r.recorder == CurrentRecorderIndex() && !form_) {
        if (r.probed) {
            updateTestMode(r.canTestWrite);
            speed_->clear();
            for (const WriteSpeedEntry& e : r.speeds)
                speed_->addItem(e.label, e.kBps);
            // After every probe the first speed is selected, replacing any earlier choice.
            speed_->setCurrentIndex(0);
        }
        if (r.discRead) {
            capacity_ = r.capacity;
            setStatus(1, PanelTimeText("Size", capacity_));
            discRecordable_ = r.recordable;
            setStatus(0, QString::fromLatin1(r.recordable ? kBlankDiscText : kNonRecordableText));
            setRecordEnabled(r.recordable);
            updateTimePanels();
        } else if (r.probed && !r.noDisc) {
            setRecordEnabled(discRecordable_);
        }
        // Checked last, so an empty drive overrides anything set above.
        if (r.noDisc) {
            discRecordable_ = false;
            capacity_ = 0;
            setStatus(0, QString::fromLatin1(kNoDiscText));
            setStatus(1, {});
            setStatus(3, {});
            setRecordEnabled(false);
        }
    }
    emit probeFinished();
    // A recording requested during the probe starts here, on the checks BeginRecording already
    // made.
    if (startWhenIdle_) {
        startWhenIdle_ = false;
        startRecording();
    }
}

void WriterPage::recorderChanged(int) {
    // The new drive's test-write ability applies at once; a fresh probe is sent only while the
    // watch runs.
    if (CDevice* d = CurrentRecorder())
        updateTestMode(d->CanTestWrite());
    if (timer_->isActive() && !suspended_)
        watchTick();
}

void WriterPage::updateTestMode(bool canTestWrite) {
    // Without test-write support the box is unticked as well as disabled, so no hidden tick
    // reaches a request.
    if (!canTestWrite)
        testMode_->setChecked(false);
    testMode_->setEnabled(canTestWrite);
}

void WriterPage::setRecordEnabled(bool enabled) {
    // Stays off while any form exists, whatever the disc state.
    record_->setEnabled(enabled && !form_);
    if (recordAction_)
        recordAction_->setEnabled(enabled && !form_);
}

// The recording.

void WriterPage::message(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Message"), text);
}

void WriterPage::BeginRecording() {
    // Ignored while recording, or while a start is already waiting on a probe.
    if (Recording() || startWhenIdle_)
        return;
    if (tasks_.Count() == 0) {
        message(QStringLiteral("There is nothing to record: drag WAV or MP3 files into the list "
                               "first."));
        return;
    }
    if (!CurrentRecorder()) {
        message(QStringLiteral("No CD-recorders detected"));
        return;
    }
    if (!discRecordable_) {
        // If panel 0 is empty, the no-disc text goes inside the parentheses instead.
        const QString state =
            StatusText(0).isEmpty() ? QString::fromLatin1(kNoDiscText) : StatusText(0);
        message(QStringLiteral("The recorder holds no blank disc (%1). Insert a blank CD-R or "
                               "CD-RW and wait until the status bar says \"Blank disc\".")
                    .arg(state));
        return;
    }
    if (form_)
        form_->close(); // the last recording's dialog, already ended
    // Watching stops before the controls lock; the form's closed handler restarts it.
    timer_->stop();
    setControlsEnabled(false);
    emit recordingChanged(true);
    // A probe already sent may still be using the drive, so startWhenIdle_ defers the start to
    // watchDone.
    if (probeBusy_) {
        startWhenIdle_ = true; // the probe's answer starts it
        return;
    }
    startRecording();
}

void WriterPage::startRecording() {
    CDevice* device = CurrentRecorder();
    // The recorder may have vanished while the start waited; the lock is undone and recording is
    // reported as not running.
    if (!device) {
        setControlsEnabled(true);
        emit recordingChanged(false);
        return;
    }
    RecordingRequest request;
    request.testWrite = testMode_->isChecked();
    request.speedKBps = speed_->currentData().toInt();
    request.writeCdText = writeCdText_->isChecked();
    request.albumTitle = albumTitle_->text().left(kCdTextFieldLength);
    request.albumArtist = albumArtist_->text().left(kCdTextFieldLength);
    request.tasks = tasks_.Tasks();
    request.eject = true;
    // The read-back uses the same drive; TWriterForm drops it for a test write.
    request.readBack = verify_->isChecked() ? device : nullptr;
    auto* form = new TWriterForm(this, request.testWrite);
    form->recorderIndex = CurrentRecorderIndex();
    form_ = form;
    // jobEnded unlocks the page while the form may still be open showing its results; closed
    // clears form_ and resumes watching.
    connect(form, &TWriterForm::jobEnded, this, [this](bool) { recordingEnded(); });
    connect(form, &TWriterForm::closed, this, [this] {
        form_ = nullptr;
        setRecordEnabled(discRecordable_);
        if (active_ && !suspended_)
            timer_->start();
    });
    form->show();
    // The form gets its own DeviceRecording over the drive and keeps it for the job's whole life.
    form->Start(std::move(request), std::make_unique<DeviceRecording>(*device));
}

void WriterPage::recordingEnded() {
    // The disc came out (or was written): the next tick looks at it afresh.
    ResetDiscState();
    discRecordable_ = false;
    capacity_ = 0;
    setStatus(0, {});
    setStatus(1, {});
    setStatus(3, {});
    setControlsEnabled(true);
    // Recording stays off until a later probe reads a blank disc.
    setRecordEnabled(false);
    emit recordingChanged(false);
}

void WriterPage::setControlsEnabled(bool enabled) {
    // Unlocking restores each control from the recorder count, and test mode from the current
    // drive. Locking also turns off recording.
    const bool any = ctx_.recorders.Count() > 0;
    browser_->setEnabled(enabled);
    list_->setEnabled(enabled);
    recorder_->setEnabled(enabled && any);
    speed_->setEnabled(enabled && any);
    testMode_->setEnabled(enabled && any && CurrentRecorder() && CurrentRecorder()->CanTestWrite());
    writeCdText_->setEnabled(enabled);
    verify_->setEnabled(enabled);
    tabs_->setEnabled(enabled);
    // Actions marked needsRecorder stay off without a recorder; the rest simply follow enabled.
    for (QAction* a : lockedActions_)
        a->setEnabled(enabled && (any || !a->property("needsRecorder").toBool()));
    if (!enabled)
        setRecordEnabled(false);
}

} // namespace vx
