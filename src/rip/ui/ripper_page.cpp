/*
 * The ripper page: a drive and speed row, the disc fields and freedb row, the track list with its
 * memos beside a fixed-width options panel, a player and status panels. Drive work (selecting
 * drive and speed, polling, refresh, eject, CD-Text) is queued through onDriveThread to a
 * DriveWorker on driveThread_, whose signals bring status, loaded and cleared discs back to the
 * page. The page keeps list_ and toc_ as what a rip reads: fillList writes list_ into the widgets
 * under filling_, and readListEdits reads the widgets back into list_. Copy builds a job from
 * list_, toc_ and the panel's ForRip, runs it in a CopyProgressDialog and disables the page until
 * that dialog is destroyed. dirty_ decides whether SaveDiscData stores anything.
 */
#include "rip/ui/ripper_page.h"
#include "rip/ui/track_list_columns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <random>

#include "app/list_font.h"
#include "app/settings.h"
#include "app/ui/list_look_view.h"
#include "cd/cdr.h"
#include "encode/dsp_option_rules.h"
#include "encode/format_selection.h"
#include "encode/system_codecs.h"
#include "encode/ui/system_codec_chooser.h"
#include "metadata/disc_metadata.h"
#include "metadata/genre_table.h"
#include "naming/companion_lists.h"
#include "naming/file_naming.h"
#include "naming/output_paths.h"
#include "platform/audio_out.h"
#include "playback/ui/player_toolbar.h"
#include "rip/copy_job.h"
#include "rip/msf_field.h"
#include "rip/rip_options.h"
#include "rip/rip_setup.h"
#include "rip/track_properties.h"
#include "rip/ui/category_dialog.h"
#include "rip/ui/copy_dialog.h"
#include "rip/ui/name_preview_dialog.h"
#include "rip/ui/rip_options_panel.h"
#include "rip/ui/track_properties_dialog.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenuBar>
#include <QUrl>

namespace vx {
namespace {

constexpr int kOptionsPanelWidth = 330;

// One settings code per track list column, in header order: restoreState reads and SaveState
// writes the widths by the same index.
const std::array<const IntCode*, kColumns> kColumnWidths = {
    &codes::TrackColumn1Width, &codes::TrackColumn2Width, &codes::TrackColumn3Width,
    &codes::TrackColumn4Width, &codes::TrackColumn5Width};

// The track list: rows dragged inside it are dropped below the row they land on.
class TrackTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Set by the page; receives the top-level indexes of the dragged row and of the row it was
    // dropped on.
    std::function<void(int from, int onto)> moved;

protected:
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* dragged = currentItem();
        // Drags from another widget, drops on empty space and drops of a row onto itself are
        // refused.
        if (event->source() != this || !target || !dragged || target == dragged) {
            event->ignore();
            return;
        }
        // The list is rebuilt in order by the page, not moved by the view.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // The indexes are taken while the items still exist, before the page rebuilds the list.
        const int from = indexOfTopLevelItem(dragged);
        const int onto = indexOfTopLevelItem(target);
        // Deferred to the next event loop pass so the page's rebuild, which clears these items,
        // runs after the view has finished handling the drop; the tree as context drops the call
        // if the tree is gone.
        QTimer::singleShot(0, this, [this, from, onto] {
            if (moved)
                moved(from, onto);
        });
    }
};

} // namespace

// Builds the widgets and restores their settings first, since the worker's connections below use
// device_ and speed_. Then it starts the drive thread, fills the drive list, selects a drive and
// builds the player last.
RipperPage::RipperPage(RipperPageContext context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("ripperPage"));
    buildControls();
    restoreState();

    // The worker has no parent so it can move to driveThread_; deleteLater on finished deletes it
    // on that thread once the destructor quits it.
    worker_ = new DriveWorker(ctx_.drives, ctx_.settings);
    worker_->moveToThread(&driveThread_);
    connect(&driveThread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &DriveWorker::status, this, &RipperPage::setStatus);
    connect(worker_, &DriveWorker::discCleared, this, &RipperPage::clearDisc);
    connect(worker_, &DriveWorker::discLoaded, this, &RipperPage::showDisc);
    connect(worker_, &DriveWorker::stopPlaybackWanted, this, &RipperPage::stopPlayback);
    // Clears pollBusy_ so pollTick may queue the next poll.
    connect(worker_, &DriveWorker::pollDone, this, [this] { pollBusy_ = false; });
    connect(worker_, &DriveWorker::busyChanged, this, [this](bool busy) { driveBusy_ = busy; });
    connect(worker_, &DriveWorker::speedsChanged, this,
            [this](const QStringList& labels, int selected) {
                // Refilling the list emits currentIndexChanged, which would send each intermediate
                // index back to the worker as SelectSpeed; the blocker keeps the worker's own
                // choice from echoing back.
                const QSignalBlocker block(speed_);
                speed_->clear();
                speed_->addItems(labels);
                speed_->setCurrentIndex(selected);
            });
    driveThread_.setObjectName(QStringLiteral("drive"));
    driveThread_.start();

    // The combo's items line up with ctx_.drives by index, which CurrentDrive relies on.
    for (CDR* drive : ctx_.drives)
        device_->addItem(drive->Name());
    if (ctx_.drives.empty()) {
        // No reader: the drive controls are off, and the player's.
        device_->setEnabled(false);
        speed_->setEnabled(false);
    } else {
        // A saved name that is still present is chosen, say item 1 for the second drive; a missing
        // or vanished name falls back to item 0.
        int selected = 0;
        const QString last = ctx_.settings.Read(codes::LastDrive);
        if (!last.isEmpty() && device_->findText(last) >= 0)
            selected = device_->findText(last);
        // Set before the currentIndexChanged connection below, so this start-up choice stops no
        // playback and the worker is told once, explicitly.
        device_->setCurrentIndex(selected);
        onDriveThread([=](DriveWorker& w) { w.SelectDrive(selected); });
    }
    connect(device_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The player reads from the current drive, so it stops before the worker switches drives.
        stopPlayback();
        onDriveThread([=](DriveWorker& w) { w.SelectDrive(index); });
    });
    connect(speed_, &QComboBox::currentIndexChanged, this,
            [this](int index) { onDriveThread([=](DriveWorker& w) { w.SelectSpeed(index); }); });
    // Created but not started: StartPolling starts it, and only when there are drives.
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMs);
    connect(pollTimer_, &QTimer::timeout, this, &RipperPage::pollTick);
    buildPlayer();
}

// The player gets its output through AudioOut with the automatic backend, and callbacks for the
// focused row, eject and close tray; the page's Eject and CloseTray do nothing while a job runs.
void RipperPage::buildPlayer() {
    // The sound card the system chooses.
    player_ = new PlayerToolbar(
        ctx_.drives,
        [](std::string* error) { return AudioOut::Open(AudioOut::Backend::Auto, {}, error); },
        playerSlot_);
    playerSlot_->layout()->addWidget(player_);
    player_->focusedRow = [this] { return FocusedRow(); };
    player_->eject = [this] { Eject(); };
    player_->closeTray = [this] { CloseTray(); };
    connect(player_, &PlayerToolbar::statusChanged, this, &RipperPage::setStatus);
    // While it plays, the poll leaves the drive alone.
    connect(player_, &PlayerToolbar::playingChanged, this,
            [this](bool playing) { driveInUse_ = playing; });
    // Every discChanged, from a loaded or a cleared disc, hands the new rows to the player.
    connect(this, &RipperPage::discChanged, this, &RipperPage::showDiscInPlayer);
    if (ctx_.drives.empty())
        player_->setEnabled(false);
}

// Gives the player the tracks in the order the list shows them. Each row's number is firstTrack
// plus its trackIndex, and its start and length come from toc_.entries at that number: with
// firstTrack 1 and trackIndex 2 the row is track 3, read from entries[3]. Numbers above
// CDDA_MAX_TRACKS are skipped before entries is indexed; the last field flags data tracks.
void RipperPage::showDiscInPlayer() {
    std::vector<PlayerTrack> rows;
    for (const TrackRow& row : list_.rows) { // in the order shown
        const uint32_t number = list_.firstTrack + row.trackIndex;
        if (number > CDDA_MAX_TRACKS)
            continue;
        const CDDA_TOC_ENTRY& e = toc_.entries[number];
        rows.push_back({int(number), e.startLba, e.lengthSectors, row.image == kTrackImageData});
    }
    CDR* drive = CurrentDrive();
    // The byte order setting is read per drive name; with no drive it is false.
    player_->SetDisc(CurrentDriveIndex(), drive,
                     drive && ctx_.settings.Read(drive->Name(), codes::SwapByteOrder),
                     std::move(rows));
}

void RipperPage::stopPlayback() {
    if (player_)
        player_->StopPlayback();
}

RipperPage::~RipperPage() {
    // The player reads from the drives and the job uses them: both end first.
    delete player_;
    player_ = nullptr;
    StopJob();
    // wait blocks until the drive thread has stopped, so the worker is not running while the
    // page's members are torn down.
    driveThread_.quit();
    driveThread_.wait();
}

// Creates every widget in layout order and wires its signals; no settings are read and no drives
// listed here, which restoreState and the constructor do afterwards.
void RipperPage::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);

    auto* top = new QHBoxLayout;
    device_ = new QComboBox(this);
    device_->setObjectName(QStringLiteral("RIP_Device"));
    device_->setAccessibleName(QStringLiteral("CD drive"));
    device_->setMinimumWidth(260);
    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("RIP_Speed"));
    speed_->setAccessibleName(QStringLiteral("Read speed"));
    extract_ = new QPushButton(QStringLiteral("&Copy"), this);
    extract_->setObjectName(QStringLiteral("RIP_Extract"));
    extract_->setToolTip(QStringLiteral("Copy selected track(s) (F8)"));
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setToolTip(QStringLiteral("Read Table Of Contents (F5)"));
    auto* eject = new QPushButton(QStringLiteral("Eject"), this);
    auto* label = new QLabel(QStringLiteral("&Drive:"), this);
    label->setBuddy(device_);
    top->addWidget(label);
    top->addWidget(device_);
    auto* speedLabel = new QLabel(QStringLiteral("&Speed:"), this);
    speedLabel->setBuddy(speed_);
    top->addWidget(speedLabel);
    top->addWidget(speed_);
    top->addWidget(refresh);
    top->addWidget(eject);
    top->addStretch();
    top->addWidget(extract_);
    root->addLayout(top);
    connect(extract_, &QPushButton::clicked, this, &RipperPage::Copy);
    // Shared by the button and F5; ignored while a job runs.
    const auto refreshAuto = [this] {
        if (!JobRunning())
            onDriveThread([=](DriveWorker& w) { w.Refresh(int(TocReadMode::Auto)); });
    };
    connect(refresh, &QPushButton::clicked, this, refreshAuto);
    connect(eject, &QPushButton::clicked, this, &RipperPage::Eject);
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, this, &RipperPage::Copy);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, refreshAuto);

    auto* middle = new QHBoxLayout;
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* discGrid = new QGridLayout;
    artist_ = new QLineEdit(left);
    artist_->setObjectName(QStringLiteral("RIP_Artist"));
    album_ = new QLineEdit(left);
    album_->setObjectName(QStringLiteral("RIP_Album"));
    genre_ = new QComboBox(left);
    genre_->setObjectName(QStringLiteral("genreBox"));
    genre_->setEditable(true);
    genre_->addItems(GenreNamesSorted());
    genre_->setCurrentText(QString());
    year_ = new QLineEdit(left);
    year_->setObjectName(QStringLiteral("RIP_Year"));
    year_->setMaxLength(4);
    // The label goes in column col and the field at col + 1; the buddy makes the label's mnemonic
    // focus the field.
    const auto addField = [&](int row, int col, const QString& text, QWidget* w) {
        auto* l = new QLabel(text, left);
        l->setBuddy(w);
        discGrid->addWidget(l, row, col);
        discGrid->addWidget(w, row, col + 1);
    };
    addField(0, 0, QStringLiteral("&Artist:"), artist_);
    addField(0, 2, QStringLiteral("&Genre:"), genre_);
    addField(1, 0, QStringLiteral("Al&bum:"), album_);
    addField(1, 2, QStringLiteral("&Year:"), year_);
    // Columns 1 and 3 hold the fields: the artist and album column grows three times as fast as
    // the genre and year column.
    discGrid->setColumnStretch(1, 3);
    discGrid->setColumnStretch(3, 1);
    leftLayout->addLayout(discGrid);

    auto* freedbRow = new QHBoxLayout;
    matches_ = new QComboBox(left);
    matches_->setObjectName(QStringLiteral("matchList"));
    matches_->setAccessibleName(QStringLiteral("freedb matches"));
    // Until a lookup fills it the combo holds only the no-data entry and is disabled.
    matches_->addItem(QString::fromLatin1(kNoFreedbData));
    matches_->setEnabled(false);
    retrieve_ = new QPushButton(QStringLiteral("Retrieve"), left);
    retrieve_->setObjectName(QStringLiteral("retrieveButton"));
    retrieve_->setToolTip(QStringLiteral("Look the disc up in the freedb"));
    freedbRow->addWidget(new QLabel(QStringLiteral("freedb:"), left));
    freedbRow->addWidget(matches_, 1);
    freedbRow->addWidget(retrieve_);
    leftLayout->addLayout(freedbRow);
    animation_ = new QTimer(this);
    animation_->setObjectName(QStringLiteral("retrieveAnimation"));
    animation_->setInterval(200);
    // Each tick rewrites item 0 with the progress text for the next counter value and reselects
    // it.
    connect(animation_, &QTimer::timeout, this, [this] {
        matches_->setItemText(0, FreedbProgressText(animationTick_++));
        matches_->setCurrentIndex(0);
    });
    // The same button starts a lookup or, while one runs, cancels it; the freedb menu's Retrieve
    // does the same.
    connect(retrieve_, &QPushButton::clicked, this, [this] {
        if (freedbRunning_)
            CancelFreedbWork();
        else
            StartFreedbQuery();
    });
    connect(matches_, &QComboBox::activated, this, &RipperPage::applyMatch);

    auto* tree = new TrackTree(left);
    // InternalMove lets the view start drags; TrackTree's dropEvent then keeps the view from
    // moving items itself.
    tree->setDragDropMode(QAbstractItemView::InternalMove);
    // The move is made in the model and the list rebuilt from it, so the view and list_ stay in
    // the same order.
    tree->moved = [this](int from, int onto) {
        editList([from, onto](TrackListModel& l) { MoveRowBelow(l, size_t(from), size_t(onto)); });
    };
    tracks_ = tree;
    tracks_->setObjectName(QStringLiteral("RIP_Tracklist"));
    tracks_->setAccessibleName(QStringLiteral("Tracks"));
    tracks_->setHeaderLabels({QStringLiteral("Track Title"), QStringLiteral("Artist"),
                              QStringLiteral("Number"), QStringLiteral("Start"),
                              QStringLiteral("Length")});
    tracks_->setRootIsDecorated(false);
    tracks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tracks_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    tracks_->setAlternatingRowColors(true);
    leftLayout->addWidget(tracks_, 1);
    // itemChanged also fires while fillList sets texts and check states; filling_ skips those, so
    // only user edits reach list_ and mark it dirty.
    connect(tracks_, &QTreeWidget::itemChanged, this, [this] {
        if (filling_)
            return;
        readListEdits();
        dirty_ = true;
    });
    // textEdited fires only for user typing, so these need no filling_ check; the artist field
    // goes through artistTyped instead.
    for (QLineEdit* field : {album_, year_})
        connect(field, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
    // editTextChanged also fires for setCurrentText in fillList, hence the filling_ check.
    connect(genre_, &QComboBox::editTextChanged, this, [this] {
        if (!filling_)
            dirty_ = true;
    });
    connect(tracks_, &QTreeWidget::itemSelectionChanged, this, &RipperPage::selectionChanged);
    connect(tracks_, &QTreeWidget::currentItemChanged, this, &RipperPage::currentRowChanged);
    // The clicked column index is cast to SortColumn, so the header order has to match that enum's
    // order.
    connect(tracks_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        editList([this, column](TrackListModel& l) {
            sorter_.Sort(l, toc_, static_cast<SortColumn>(column));
        });
    });
    connect(artist_, &QLineEdit::textEdited, this, &RipperPage::artistTyped);
    // Artists typed row by row: Enter with one row highlighted moves to the next.
    connect(artist_, &QLineEdit::returnPressed, this, [this] {
        const std::vector<size_t> rows = highlightedRows();
        if (rows.size() != 1 || tracks_->topLevelItemCount() == 0)
            return;
        // Wraps round: in a list of 12 rows, Enter on row 11 selects row 0.
        const int next = int(rows.front() + 1) % tracks_->topLevelItemCount();
        tracks_->setCurrentItem(tracks_->topLevelItem(next));
        artist_->selectAll();
    });
    // Titles typed one after another: a confirmed edit starts the next row's.
    connect(tracks_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Only an edit confirmed with Enter moves on; Escape or leaving the editor ends
                // the chain.
                if (hint != QAbstractItemDelegate::SubmitModelCache)
                    return;
                const int row = FocusedRow();
                if (row < 0 || tracks_->topLevelItemCount() == 0)
                    return;
                const int next = (row + 1) % tracks_->topLevelItemCount();
                tracks_->setCurrentItem(tracks_->topLevelItem(next));
                // The closing editor is still being torn down, so the next edit starts on the next
                // loop pass; the item is looked up again by index in case the list changed in
                // between.
                QTimer::singleShot(0, tracks_, [this, next] {
                    if (QTreeWidgetItem* item = tracks_->topLevelItem(next))
                        tracks_->editItem(item, kTitle);
                });
            });
    // The list's context menu is made of the actions added to the tree.
    tracks_->setContextMenuPolicy(Qt::ActionsContextMenu);

    buildEditActions();

    auto* memos = new QHBoxLayout;
    auto* trackBox = new QGroupBox(QStringLiteral("Extended track information"), left);
    trackMemoBox_ = trackBox;
    auto* tl = new QVBoxLayout(trackBox);
    trackMemo_ = new QPlainTextEdit(trackBox);
    trackMemo_->setObjectName(QStringLiteral("trackMemo"));
    trackMemo_->setMaximumHeight(70);
    tl->addWidget(trackMemo_);
    auto* discBox = new QGroupBox(QStringLiteral("Extended disc information"), left);
    discMemoBox_ = discBox;
    auto* dl = new QVBoxLayout(discBox);
    discMemo_ = new QPlainTextEdit(discBox);
    discMemo_->setObjectName(QStringLiteral("discMemo"));
    discMemo_->setMaximumHeight(70);
    dl->addWidget(discMemo_);
    memos->addWidget(trackBox);
    memos->addWidget(discBox);
    leftLayout->addLayout(memos);

    // enablingChanged refreshes the Copy button; a template change reruns readListEdits, which
    // updates the first-name preview.
    options_ = new RipOptionsPanel(ctx_.settings, ctx_.encoders, ctx_.systemCodecs, this);
    connect(options_, &RipOptionsPanel::enablingChanged, this, &RipperPage::updateExtractButton);
    connect(options_, &RipOptionsPanel::fileTemplateChanged, this, [this] { readListEdits(); });
    connect(options_, &RipOptionsPanel::previewWanted, this, &RipperPage::ShowNamePreview);
    // The options panel keeps its width as the window grows; the list takes the rest.
    options_->setFixedWidth(kOptionsPanelWidth);
    middle->addWidget(left, 1);
    middle->addWidget(options_);
    root->addLayout(middle, 1);

    playerSlot_ = new QWidget(this);
    playerSlot_->setObjectName(QStringLiteral("playerPanel"));
    auto* playerLayout = new QHBoxLayout(playerSlot_);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(playerSlot_);

    auto* status = new QHBoxLayout;
    status->setObjectName(QStringLiteral("RIP_Statusbar"));
    // Panel 3 is the wide, stretching one; SaveDiscData writes its error text there.
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
        statusPanels_[i]->setMinimumWidth(i == 3 ? 200 : 110);
        status->addWidget(statusPanels_[i], i == 3 ? 1 : 0);
    }
    root->addLayout(status);
}

void RipperPage::applyListLook() {
    ShowListLook(ReadListLook(ctx_.settings));
}

// Whether rows show check boxes changes how readListEdits reads their selection (check state or
// highlight). So on a switch the rows are read under the old look before look_ changes, and the
// list is rebuilt under the new one; the disc fields take the list's font.
void RipperPage::ShowListLook(const ListLook& look) {
    const bool checksChanged = look.checkBoxes != look_.checkBoxes;
    if (checksChanged)
        readListEdits(); // the rows' choices, read the old way, before the list is rebuilt
    look_ = look;
    const std::initializer_list<QWidget*> fields = {artist_, album_,     genre_,
                                                    year_,   trackMemo_, discMemo_};
    ApplyListLook(*tracks_, look, QWidget::font(), QWidget::palette());
    for (QWidget* w : fields)
        w->setFont(tracks_->font());
    if (checksChanged)
        fillList();
}

// Called once from the constructor, after buildControls, so every widget it touches exists.
void RipperPage::restoreState() {
    const TSettings& s = ctx_.settings;
    applyListLook();
    for (int i = 0; i < kColumns; ++i)
        tracks_->setColumnWidth(i, s.Read(*kColumnWidths[size_t(i)]));
    tracks_->setUniformRowHeights(true);
    options_->Restore();
}

// Stores pending disc edits first, then the column widths; the last drive is written only when
// there are drives and one is chosen.
void RipperPage::SaveState() {
    SaveDiscData();
    TSettings& s = ctx_.settings;
    for (int i = 0; i < kColumns; ++i)
        s.Write(*kColumnWidths[size_t(i)], tracks_->columnWidth(i));
    if (!ctx_.drives.empty() && device_->currentIndex() >= 0)
        s.Write(codes::LastDrive, device_->currentText());
    options_->Save();
}

void RipperPage::StartPolling() {
    if (!ctx_.drives.empty())
        pollTimer_->start();
}

void RipperPage::pollTick() {
    // One poll at a time, and none while a job or the player uses the drive.
    if (pollBusy_ || driveBusy_ || JobRunning() || driveInUse_)
        return;
    // Set before the call is queued and cleared by pollDone, so a slow poll is never queued twice.
    pollBusy_ = true;
    onDriveThread([](DriveWorker& w) { w.Poll(); });
}

// An out-of-range panel updates no label but is still passed on through statusChanged.
void RipperPage::setStatus(int panel, const QString& text) {
    if (panel >= 0 && size_t(panel) < statusPanels_.size())
        statusPanels_[size_t(panel)]->setText(text);
    emit statusChanged(panel, text);
}

QString RipperPage::StatusText(int panel) const {
    return panel >= 0 && size_t(panel) < statusPanels_.size() ? statusPanels_[size_t(panel)]->text()
                                                              : QString();
}

int RipperPage::CurrentDriveIndex() const {
    return device_->currentIndex();
}

// Null when nothing is chosen or the index lies past ctx_.drives.
CDR* RipperPage::CurrentDrive() const {
    const int i = device_->currentIndex();
    return i >= 0 && size_t(i) < ctx_.drives.size() ? ctx_.drives[size_t(i)] : nullptr;
}

int RipperPage::FocusedRow() const {
    QTreeWidgetItem* item = tracks_->currentItem();
    return item ? tracks_->indexOfTopLevelItem(item) : -1;
}

// The lookup is cancelled and unsaved edits stored before the list and both tables of contents are
// emptied; memoRow_ -1 means no row's memo is shown, and discChanged gives the player an empty
// disc.
void RipperPage::clearDisc() {
    CancelFreedbWork();
    SaveDiscData();
    combined_ = false;
    dirty_ = false;
    list_.Clear();
    std::memset(&toc_, 0, sizeof toc_);
    std::memset(&discToc_, 0, sizeof discToc_);
    memoRow_ = -1;
    fillList();
    emit discChanged();
}

// Saved under discToc_, the table as loaded, not toc_. A combined list is never saved. On failure
// dirty_ stays set, so a later call tries again.
void RipperPage::SaveDiscData() {
    // Only what the user changed or looked up is kept: placeholder titles of an unknown disc
    // would hide it from later lookups.
    if (!dirty_ || combined_ || list_.rows.empty())
        return;
    readListEdits();
    QString error;
    if (!vx::SaveDiscData(discToc_, list_, std::nullopt, &error)) {
        setStatus(3, error);
        QMessageBox::warning(this, QStringLiteral("Message"),
                             QStringLiteral("The disc data could not be saved: %1").arg(error));
        return;
    }
    dirty_ = false;
}

// Both toc_ and discToc_ start as the loaded table; revision_ restarts at 0 for the new disc.
void RipperPage::showDisc(std::shared_ptr<const LoadedDiscView> disc) {
    SaveDiscData(); // the disc shown before, if it was changed
    dirty_ = false; // what the load found (CD-Text) it has saved itself
    list_ = disc->list;
    toc_ = disc->toc;
    discToc_ = disc->toc;
    combined_ = false;
    memoRow_ = -1;
    cdTextFound_ = disc->cdTextFound;
    revision_ = 0;
    fillList();
    emit discChanged();
    if (disc->freedbWanted)
        StartFreedbQuery();
}

// Rebuilds the tree from list_ with filling_ set, so the itemChanged and editTextChanged handlers
// ignore it; readListEdits then runs once to sync list_ and the preview.
void RipperPage::fillList() {
    filling_ = true;
    const bool checks = look_.checkBoxes;
    tracks_->clear();
    for (const TrackRow& row : list_.rows) {
        auto* item = new QTreeWidgetItem(
            QStringList{row.caption, row.artist, row.number, row.start, row.length});
        // Each item keeps its trackIndex so readListEdits can find its row after sorting or
        // moving.
        item->setData(kTitle, kRowData, row.trackIndex);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (checks)
            item->setCheckState(kTitle, row.selected ? Qt::Checked : Qt::Unchecked);
        if (row.image == kTrackImageData)
            item->setIcon(kTitle, style()->standardIcon(QStyle::SP_DriveCDIcon));
        else
            item->setIcon(kTitle, style()->standardIcon(QStyle::SP_MediaVolume));
        tracks_->addTopLevelItem(item);
    }
    artist_->setText(list_.disc.artist);
    album_->setText(list_.disc.album);
    genre_->setCurrentText(list_.disc.genre);
    year_->setText(list_.disc.year);
    discMemo_->setPlainText(list_.disc.extendedText);
    // The disc's own codes beside what the user writes, never in it.
    discMemoBox_->setTitle(list_.disc.codes.mcn.isEmpty()
                               ? QStringLiteral("Extended disc information")
                               : QStringLiteral("Extended disc information (catalogue number %1)")
                                     .arg(list_.disc.codes.mcn));
    filling_ = false;
    readListEdits();
}

// Rebuilds list_.rows in the tree's order, finding each row by its stored trackIndex and taking
// its title, artist and selection. The new rows replace the old only when every item found its
// row; otherwise the old rows stay, but the disc fields are still read.
void RipperPage::readListEdits() {
    // What the user typed or checked goes back into the list the rip reads.
    const bool checks = look_.checkBoxes;
    std::vector<TrackRow> rows;
    for (int i = 0; i < tracks_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tracks_->topLevelItem(i);
        const uint32_t index = item->data(kTitle, kRowData).toUInt();
        TrackRow* row = list_.RowOfTrackIndex(index);
        if (!row)
            continue;
        TrackRow r = *row;
        r.caption = item->text(kTitle);
        r.artist = item->text(kArtist);
        // With check boxes a row is selected by its check; without them, by being highlighted.
        r.selected = checks ? item->checkState(kTitle) == Qt::Checked : item->isSelected();
        rows.push_back(r);
    }
    if (rows.size() == list_.rows.size())
        list_.rows = rows;
    // The multiple-items placeholder in the artist field is not stored as the disc's artist.
    if (artist_->text() != QLatin1String(kMultipleItems))
        list_.disc.artist = artist_->text();
    list_.disc.album = album_->text();
    list_.disc.genre = genre_->currentText();
    list_.disc.year = year_->text();
    list_.disc.extendedText = discMemo_->toPlainText();
    // The track memo is stored only for a row in range whose trackIndex fits extendedTrackText.
    if (memoRow_ >= 0 && size_t(memoRow_) < list_.rows.size() &&
        list_.rows[size_t(memoRow_)].trackIndex < CDDA_MAX_TRACKS)
        list_.disc.extendedTrackText[list_.rows[size_t(memoRow_)].trackIndex] =
            trackMemo_->toPlainText();
    // The name the first track will get, as the rip makes it.
    if (list_.rows.empty()) {
        options_->ShowFirstName(QString());
        return;
    }
    const TrackRow& first = list_.rows.front();
    // The first row as a song, numbered firstTrack plus its trackIndex, as the rip numbers it.
    const CSongInfo song = SongOfRow(list_.disc, first, list_.firstTrack + first.trackIndex);
    // Shown in the template's notation, with a backslash between folders.
    QString name =
        TrackRelativePath(options_->FileTemplate(), song, LoadNamingOptions(ctx_.settings));
    options_->ShowFirstName(QStringLiteral("e.g. ") +
                            name.replace(QLatin1Char('/'), QLatin1Char('\\')));
}

// Ignored while a job runs, without a drive or rows, or while Copy is disabled. Edits are read
// first, the player stopped so the drive is free, and pending disc data saved before the job is
// built.
void RipperPage::Copy() {
    CDR* drive = CurrentDrive();
    if (JobRunning() || !drive || list_.rows.empty() || !extract_->isEnabled())
        return;
    readListEdits();
    stopPlayback();
    SaveDiscData();
    const RipOptions options = options_->ForRip();
    RipSetup setup = BuildRipJob(list_, toc_, options, ctx_.settings, drive->Name());
    // The list may have had its selection changed (data tracks, everything when none).
    fillList();
    if (setup.outcome == RipSetup::Outcome::Nothing)
        return;
    if (setup.outcome == RipSetup::Outcome::Refused) {
        QMessageBox::warning(this, QStringLiteral("Message"), setup.message);
        return;
    }
    const QString extension = options.fileFormatName;
    const bool trackAtOnce = options.copyMode == CopyMode::TrackAtOnce;
    // The job is held through a shared_ptr so the copyable lambda can carry it; makeJob moves it
    // out, so it yields the job once.
    auto job = std::make_shared<std::unique_ptr<RipJob>>(std::move(setup.job));
    const auto makeJob = [this, drive, job, extension](CopyJobObserver& observer) {
        return MakeCopyJob(std::move(*job),
                           {*drive, ctx_.encoders, observer, ctx_.settings, ctx_.sound}, extension);
    };
    dialog_ = new CopyProgressDialog(trackAtOnce ? CopyProgressDialog::Kind::TrackAtOnce
                                                 : CopyProgressDialog::Kind::OnTheFly,
                                     window(), makeJob);
    // The dialog deletes itself on close, and its destroyed signal runs jobEnded.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QObject::destroyed, this, &RipperPage::jobEnded);
    // The page is disabled for the whole job; jobEnded turns it back on.
    setControlsEnabled(false);
    dialog_->show();
}

void RipperPage::jobEnded() {
    dialog_ = nullptr;
    setControlsEnabled(true);
    // Copy is enabled again only if the chosen format still allows a rip.
    updateExtractButton();
    emit jobFinished();
}

void RipperPage::updateExtractButton() {
    extract_->setEnabled(options_->ExtractAllowed() && !JobRunning());
}

// Disabling a direct child also disables everything inside it, so one pass covers the page; the
// isWindow check skips the progress dialog.
void RipperPage::setControlsEnabled(bool enabled) {
    // The page's own controls, not the progress dialog, which may be a child window of it.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            w->setEnabled(enabled);
    controlsEnabled_ = enabled;
}

// Used by the Read Table Of Contents menu with the mode chosen there; ignored while a job runs.
void RipperPage::refresh(int mode) {
    if (!JobRunning())
        onDriveThread([=](DriveWorker& w) { w.Refresh(mode); });
}

void RipperPage::AddMenus(QMenuBar* bar) {
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addActions(EditActions());
    QMenu* disc = bar->addMenu(QStringLiteral("D&isc"));
    disc->addAction(QStringLiteral("&Copy selected track(s)\tF8"), this, &RipperPage::Copy);
    QMenu* toc = disc->addMenu(QStringLiteral("Read Table Of Contents"));
    toc->addAction(QStringLiteral("Auto\tF5"), this, [this] { refresh(int(TocReadMode::Auto)); });
    toc->addAction(QStringLiteral("Normal"), this, [this] { refresh(int(TocReadMode::Normal)); });
    toc->addAction(QStringLiteral("Session Analyze"), this,
                   [this] { refresh(int(TocReadMode::SessionAnalyze)); });
    toc->addAction(QStringLiteral("Sub-Code Analyze"), this,
                   [this] { refresh(int(TocReadMode::SubCodeAnalyze)); });
    disc->addAction(QStringLiteral("Read CD-&Text information"), this, [this] {
        if (!JobRunning())
            onDriveThread([](DriveWorker& w) { w.ReadCdText(); });
    });
    disc->addAction(QStringLiteral("&Save disc data"), this, [this] {
        // A save asked for from the menu still skips a combined or empty list.
        dirty_ = true; // asked for: saved as it stands
        SaveDiscData();
    });
    disc->addSeparator();
    disc->addAction(QStringLiteral("E&ject"), this, &RipperPage::Eject);
    disc->addAction(QStringLiteral("C&lose Tray"), this, &RipperPage::CloseTray);
    QMenu* freedb = bar->addMenu(QStringLiteral("f&reedb"));
    freedb->addAction(QStringLiteral("&Retrieve"), this, [this] {
        if (freedbRunning_)
            CancelFreedbWork();
        else
            StartFreedbQuery();
    });
    freedb->addAction(QStringLiteral("&Submit"), this, &RipperPage::SubmitDisc);
    freedb->addAction(QStringLiteral("&Homepage"), this, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://gnudb.org/")));
    });
}

void RipperPage::Eject() {
    if (!JobRunning())
        onDriveThread([](DriveWorker& w) { w.Eject(); });
}

void RipperPage::CloseTray() {
    if (!JobRunning())
        onDriveThread([](DriveWorker& w) { w.CloseTray(); });
}

// Asks the running job to stop and blocks until it has; deleting the dialog emits destroyed, which
// runs jobEnded and clears dialog_.
void RipperPage::StopJob() {
    if (!dialog_)
        return;
    dialog_->Job()->RequestStop();
    dialog_->Job()->Wait();
    delete dialog_;
}

} // namespace vx
