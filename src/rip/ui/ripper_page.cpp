#include "rip/ui/ripper_page.h"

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
#include "rip/copy_thread.h"
#include "rip/copy_thread2.h"
#include "rip/msf_field.h"
#include "rip/rip_options.h"
#include "rip/rip_setup.h"
#include "rip/track_properties.h"
#include "rip/ui/category_dialog.h"
#include "rip/ui/copy_dialog.h"
#include "rip/ui/name_preview_dialog.h"
#include "rip/ui/track_properties_dialog.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenuBar>
#include <QUrl>

namespace vx {
namespace {

enum Column { kTitle, kArtist, kNumber, kStart, kLength, kColumns };
constexpr int kOptionsPanelWidth = 330;
constexpr int kRowData = Qt::UserRole; // the row's track index

const std::array<const IntCode*, kColumns> kColumnWidths = {
    &codes::TrackColumn1Width, &codes::TrackColumn2Width, &codes::TrackColumn3Width,
    &codes::TrackColumn4Width, &codes::TrackColumn5Width};

// The track list: rows dragged inside it are dropped below the row they land on.
class TrackTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(int from, int onto)> moved;

protected:
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* dragged = currentItem();
        if (event->source() != this || !target || !dragged || target == dragged) {
            event->ignore();
            return;
        }
        // The list is rebuilt in order by the page, not moved by the view.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        const int from = indexOfTopLevelItem(dragged);
        const int onto = indexOfTopLevelItem(target);
        QTimer::singleShot(0, this, [this, from, onto] {
            if (moved)
                moved(from, onto);
        });
    }
};

QCheckBox* checkBox(const QString& text, QWidget* parent, const char* name) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

RipperPage::RipperPage(RipperPageContext context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("TabSheet1"));
    format_ = std::make_unique<RipperFormatSelection>(ctx_.encoders, ctx_.systemCodecs);
    buildControls();
    restoreState();

    worker_ = new DriveWorker(ctx_.drives, ctx_.settings);
    worker_->moveToThread(&driveThread_);
    connect(&driveThread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &DriveWorker::status, this, &RipperPage::setStatus);
    connect(worker_, &DriveWorker::discCleared, this, &RipperPage::clearDisc);
    connect(worker_, &DriveWorker::discLoaded, this, &RipperPage::showDisc);
    connect(worker_, &DriveWorker::stopPlaybackWanted, this, &RipperPage::stopPlaybackWanted);
    connect(worker_, &DriveWorker::pollDone, this, [this] { pollBusy_ = false; });
    connect(worker_, &DriveWorker::busyChanged, this, [this](bool busy) { driveBusy_ = busy; });
    connect(worker_, &DriveWorker::speedsChanged, this,
            [this](const QStringList& labels, int selected) {
                const QSignalBlocker block(speed_);
                speed_->clear();
                speed_->addItems(labels);
                speed_->setCurrentIndex(selected);
            });
    driveThread_.setObjectName(QStringLiteral("drive"));
    driveThread_.start();

    for (CDR* drive : ctx_.drives)
        device_->addItem(drive->Name());
    if (ctx_.drives.empty()) {
        // No reader: the drive controls are off (the player's too, by the main window).
        device_->setEnabled(false);
        speed_->setEnabled(false);
    } else {
        int selected = 0;
        const QString last = ctx_.settings.Read(codes::LastDrive);
        if (!last.isEmpty() && device_->findText(last) >= 0)
            selected = device_->findText(last);
        device_->setCurrentIndex(selected);
        QMetaObject::invokeMethod(worker_, "SelectDrive", Qt::QueuedConnection,
                                  Q_ARG(int, selected));
    }
    connect(device_, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit stopPlaybackWanted();
        QMetaObject::invokeMethod(worker_, "SelectDrive", Qt::QueuedConnection, Q_ARG(int, index));
    });
    connect(speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
        QMetaObject::invokeMethod(worker_, "SelectSpeed", Qt::QueuedConnection, Q_ARG(int, index));
    });
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMs);
    connect(pollTimer_, &QTimer::timeout, this, &RipperPage::pollTick);
}

RipperPage::~RipperPage() {
    StopJob();
    driveThread_.quit();
    driveThread_.wait();
}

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
    const auto refreshAuto = [this] {
        if (!JobRunning())
            QMetaObject::invokeMethod(worker_, "Refresh", Qt::QueuedConnection,
                                      Q_ARG(int, int(TocReadMode::Auto)));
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
    genre_->setObjectName(QStringLiteral("RIP_Category2"));
    genre_->setEditable(true);
    genre_->addItems(GenreNamesSorted());
    genre_->setCurrentText(QString());
    year_ = new QLineEdit(left);
    year_->setObjectName(QStringLiteral("RIP_Year"));
    year_->setMaxLength(4);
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
    discGrid->setColumnStretch(1, 3);
    discGrid->setColumnStretch(3, 1);
    leftLayout->addLayout(discGrid);

    auto* freedbRow = new QHBoxLayout;
    matches_ = new QComboBox(left);
    matches_->setObjectName(QStringLiteral("RIP_ComboBox1"));
    matches_->setAccessibleName(QStringLiteral("freedb matches"));
    matches_->addItem(QString::fromLatin1(kNoFreedbData));
    matches_->setEnabled(false);
    retrieve_ = new QPushButton(QStringLiteral("Retrieve"), left);
    retrieve_->setObjectName(QStringLiteral("RIP_SpeedButton1"));
    retrieve_->setToolTip(QStringLiteral("Look the disc up in the freedb"));
    freedbRow->addWidget(new QLabel(QStringLiteral("freedb:"), left));
    freedbRow->addWidget(matches_, 1);
    freedbRow->addWidget(retrieve_);
    leftLayout->addLayout(freedbRow);
    animation_ = new QTimer(this);
    animation_->setObjectName(QStringLiteral("RIP_Timer2"));
    animation_->setInterval(200);
    connect(animation_, &QTimer::timeout, this, [this] {
        matches_->setItemText(0, FreedbProgressText(animationTick_++));
        matches_->setCurrentIndex(0);
    });
    connect(retrieve_, &QPushButton::clicked, this, [this] {
        if (freedbRunning_)
            CancelFreedbWork();
        else
            StartFreedbQuery();
    });
    connect(matches_, &QComboBox::activated, this, &RipperPage::applyMatch);

    auto* tree = new TrackTree(left);
    tree->setDragDropMode(QAbstractItemView::InternalMove);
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
    connect(tracks_, &QTreeWidget::itemChanged, this, [this] {
        if (filling_)
            return;
        readListEdits();
        dirty_ = true;
    });
    for (QLineEdit* field : {album_, year_})
        connect(field, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
    connect(genre_, &QComboBox::editTextChanged, this, [this] {
        if (!filling_)
            dirty_ = true;
    });
    connect(tracks_, &QTreeWidget::itemSelectionChanged, this, &RipperPage::selectionChanged);
    connect(tracks_, &QTreeWidget::currentItemChanged, this, &RipperPage::currentRowChanged);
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
        const int next = int(rows.front() + 1) % tracks_->topLevelItemCount();
        tracks_->setCurrentItem(tracks_->topLevelItem(next));
        artist_->selectAll();
    });
    // Titles typed one after another: a confirmed edit starts the next row's.
    connect(tracks_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint != QAbstractItemDelegate::SubmitModelCache)
                    return;
                const int row = FocusedRow();
                if (row < 0 || tracks_->topLevelItemCount() == 0)
                    return;
                const int next = (row + 1) % tracks_->topLevelItemCount();
                tracks_->setCurrentItem(tracks_->topLevelItem(next));
                QTimer::singleShot(0, tracks_, [this, next] {
                    if (QTreeWidgetItem* item = tracks_->topLevelItem(next))
                        tracks_->editItem(item, kTitle);
                });
            });
    tracks_->setContextMenuPolicy(Qt::ActionsContextMenu);

    buildEditActions();

    auto* memos = new QHBoxLayout;
    auto* trackBox = new QGroupBox(QStringLiteral("Extended track information"), left);
    trackMemoBox_ = trackBox;
    auto* tl = new QVBoxLayout(trackBox);
    trackMemo_ = new QPlainTextEdit(trackBox);
    trackMemo_->setObjectName(QStringLiteral("RIP_Memo1"));
    trackMemo_->setMaximumHeight(70);
    tl->addWidget(trackMemo_);
    auto* discBox = new QGroupBox(QStringLiteral("Extended disc information"), left);
    auto* dl = new QVBoxLayout(discBox);
    discMemo_ = new QPlainTextEdit(discBox);
    discMemo_->setObjectName(QStringLiteral("RIP_Memo2"));
    discMemo_->setMaximumHeight(70);
    dl->addWidget(discMemo_);
    memos->addWidget(trackBox);
    memos->addWidget(discBox);
    leftLayout->addLayout(memos);

    auto* options = new QTabWidget(this);
    options->setObjectName(QStringLiteral("Panel1"));
    // Each tab scrolls, so the window may be smaller than the tallest tab.
    const auto scrolled = [](QWidget* tab) {
        auto* area = new QScrollArea;
        area->setWidget(tab);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return area;
    };
    options->addTab(scrolled(buildOutputTab()), QStringLiteral("Output"));
    options->addTab(scrolled(buildAdvancedTab()), QStringLiteral("Advanced"));
    // The options panel keeps its width as the window grows; the list takes the rest.
    options->setFixedWidth(kOptionsPanelWidth);
    middle->addWidget(left, 1);
    middle->addWidget(options);
    root->addLayout(middle, 1);

    playerSlot_ = new QWidget(this);
    playerSlot_->setObjectName(QStringLiteral("RIP_Panel7"));
    auto* playerLayout = new QHBoxLayout(playerSlot_);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(playerSlot_);

    auto* status = new QHBoxLayout;
    status->setObjectName(QStringLiteral("RIP_Statusbar"));
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
        statusPanels_[i]->setMinimumWidth(i == 3 ? 200 : 110);
        status->addWidget(statusPanels_[i], i == 3 ? 1 : 0);
    }
    root->addLayout(status);
}

QWidget* RipperPage::buildOutputTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* formatBox = new QGroupBox(QStringLiteral("Output Format"), tab);
    auto* fl = new QVBoxLayout(formatBox);
    formatTabs_ = new QTabWidget(formatBox);
    formatTabs_->setObjectName(QStringLiteral("FormatSelection"));
    auto* internal = new QWidget;
    auto* il = new QFormLayout(internal);
    driver_ = new QComboBox(internal);
    driver_->setObjectName(QStringLiteral("Driver"));
    subformat_ = new QComboBox(internal);
    subformat_->setObjectName(QStringLiteral("Subformat"));
    configure_ = new QPushButton(QStringLiteral("Configure"), internal);
    configure_->setObjectName(QStringLiteral("Configure"));
    il->addRow(QStringLiteral("Encoder:"), driver_);
    il->addRow(QStringLiteral("Format:"), subformat_);
    il->addRow(QString(), configure_);
    auto* acm = new QWidget;
    auto* al = new QFormLayout(acm);
    acmTag_ = new QLabel(acm);
    acmTag_->setObjectName(QStringLiteral("FormatTagName"));
    acmFormat_ = new QLabel(acm);
    acmFormat_->setObjectName(QStringLiteral("FormatName"));
    al->addRow(QStringLiteral("Format:"), acmTag_);
    al->addRow(QString(), acmFormat_);
    acmConfigure_ = new QPushButton(QStringLiteral("Select format..."), acm);
    acmConfigure_->setObjectName(QStringLiteral("ACMConfigure"));
    acmConfigure_->setToolTip(QStringLiteral("Select format"));
    al->addRow(QString(), acmConfigure_);
    connect(acmConfigure_, &QPushButton::clicked, this, &RipperPage::ChooseSystemFormat);
    formatTabs_->addTab(internal, QStringLiteral("Integrated formats"));
    formatTabs_->addTab(acm, QStringLiteral("Windows formats"));
    fl->addWidget(formatTabs_);
    id3v1_ = checkBox(QStringLiteral("Enable ID3 V1"), formatBox, "EnableID3V1");
    id3v2_ = checkBox(QStringLiteral("Enable ID3 V2"), formatBox, "EnableID3V2");
    m3u_ = checkBox(QStringLiteral("Create M3U Playlist"), formatBox, "EnableM3U");
    auto* tags = new QHBoxLayout;
    tags->addWidget(id3v1_);
    tags->addWidget(id3v2_);
    fl->addLayout(tags);
    fl->addWidget(m3u_);
    layout->addWidget(formatBox);

    auto* outBox = new QGroupBox(QStringLiteral("Output Folder and File Names"), tab);
    auto* ol = new QGridLayout(outBox);
    outputFolder_ = new QLineEdit(outBox);
    outputFolder_->setObjectName(QStringLiteral("OutputFolder"));
    outputFolder_->setMaxLength(128);
    browse_ = new QPushButton(QStringLiteral("Browse..."), outBox);
    browse_->setObjectName(QStringLiteral("Browse"));
    fileTemplate_ = new QComboBox(outBox);
    fileTemplate_->setObjectName(QStringLiteral("OutputFilename"));
    fileTemplate_->setEditable(true);
    fileTemplate_->addItems(ReadCompanionList(kFileNameHistory));
    fileTemplate_->setToolTip(
        QStringLiteral("Variables: <artist>, <album>, <title>, <year>, <number> and <genre>"));
    preview_ = new QLabel(outBox);
    preview_->setObjectName(QStringLiteral("FileNamePreview"));
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    auto* help = new QLabel(
        QStringLiteral("Use symbols <artist>, <album>, <number>, <title>, <year>, and <genre> "
                       "to create an unique filename for each track. You can also use "
                       "backslash (\\) to create folders."),
        outBox);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    ol->addWidget(new QLabel(QStringLiteral("Output folder:"), outBox), 0, 0, 1, 2);
    ol->addWidget(outputFolder_, 1, 0);
    ol->addWidget(browse_, 1, 1);
    ol->addWidget(new QLabel(QStringLiteral("File name:"), outBox), 2, 0, 1, 2);
    ol->addWidget(fileTemplate_, 3, 0);
    previewButton_ = new QPushButton(QStringLiteral("Preview..."), outBox);
    previewButton_->setObjectName(QStringLiteral("SpeedButton1"));
    previewButton_->setToolTip(QStringLiteral("Output filename preview"));
    ol->addWidget(previewButton_, 3, 1);
    connect(previewButton_, &QPushButton::clicked, this, &RipperPage::ShowNamePreview);
    ol->addWidget(help, 4, 0, 1, 2);
    ol->addWidget(preview_, 5, 0, 1, 2);
    layout->addWidget(outBox);
    layout->addStretch();

    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Output folder"), outputFolder_->text());
        if (!folder.isEmpty())
            outputFolder_->setText(folder);
    });
    connect(driver_, &QComboBox::currentIndexChanged, this, &RipperPage::encoderChanged);
    connect(subformat_, &QComboBox::currentIndexChanged, this, &RipperPage::subformatChanged);
    connect(formatTabs_, &QTabWidget::currentChanged, this, &RipperPage::formatTabChanged);
    connect(configure_, &QPushButton::clicked, this, [this] {
        const int subformat = subformat_->currentIndex();
        if (!format_->Configure(ctx_.encoders)) {
            // The plug-in cannot be loaded again: nothing can be encoded any more.
            QMessageBox::critical(this, QStringLiteral("Vexcord 6"),
                                  QString::fromLatin1(kFatalReinitText));
            QCoreApplication::exit(1);
            return;
        }
        encoderChanged(driver_->currentIndex());
        subformat_->setCurrentIndex(subformat); // kept across the plug-in's own settings
    });
    connect(fileTemplate_, &QComboBox::currentTextChanged, this, [this] { readListEdits(); });
    return tab;
}

QWidget* RipperPage::buildAdvancedTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* modeBox = new QGroupBox(QStringLiteral("Copy mode"), tab);
    auto* ml = new QVBoxLayout(modeBox);
    copyMode_ = new QComboBox(modeBox);
    copyMode_->setObjectName(QStringLiteral("Copymode"));
    copyMode_->addItems({QStringLiteral("on-the-fly"),
                         QStringLiteral("on-the-fly single file output"),
                         QStringLiteral("track-at-once")});
    ml->addWidget(copyMode_);
    auto* norm = new QHBoxLayout;
    normalize_ = checkBox(QStringLiteral("Normalize to"), modeBox, "Normalize");
    normPercent_ = new QSpinBox(modeBox);
    normPercent_->setObjectName(QStringLiteral("NormPercent"));
    normPercent_->setRange(1, 100);
    normPercent_->setSuffix(QStringLiteral(" %"));
    norm->addWidget(normalize_);
    norm->addWidget(normPercent_);
    norm->addStretch();
    ml->addLayout(norm);
    layout->addWidget(modeBox);

    auto* dspBox = new QGroupBox(QStringLiteral("Filters"), tab);
    auto* dl = new QGridLayout(dspBox);
    fadeIn_ = checkBox(QStringLiteral("Fade In"), dspBox, "FadeIn");
    fadeInValue_ = new QLineEdit(dspBox);
    fadeInValue_->setObjectName(QStringLiteral("FadeInValue"));
    fadeOut_ = checkBox(QStringLiteral("Fade Out"), dspBox, "FadeOut");
    fadeOutValue_ = new QLineEdit(dspBox);
    fadeOutValue_->setObjectName(QStringLiteral("FadeOutValue"));
    for (QLineEdit* e : {fadeInValue_, fadeOutValue_}) {
        e->setMaximumWidth(60);
        e->setToolTip(QStringLiteral("Seconds and tenths, 0.1 to 60.0"));
        connect(e, &QLineEdit::editingFinished, e,
                [e] { e->setText(FormatFadeTenths(FadeTenthsFromText(e->text()))); });
    }
    stripSilence_ =
        checkBox(QStringLiteral("Delete leading and trailing silence"), dspBox, "StripSilence");
    keepLeading_ = checkBox(QStringLiteral("Set leading silence to"), dspBox, "KeepLeading");
    keepTrailing_ = checkBox(QStringLiteral("Set trailing silence to"), dspBox, "KeepTrailing");
    const auto silenceSpin = [dspBox](const char* name) {
        // Seconds, "%0.1f", held in tenths.
        auto* spin = new QDoubleSpinBox(dspBox);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setDecimals(1);
        spin->setSingleStep(0.1);
        spin->setRange(kMinSilenceTenths / 10.0, kMaxSilenceTenths / 10.0);
        spin->setSuffix(QStringLiteral(" s"));
        return spin;
    };
    leadingSilence_ = silenceSpin("LeadingSilence");
    trailingSilence_ = silenceSpin("TrailingSilence");
    channel_ = checkBox(QStringLiteral("Copy only the"), dspBox, "Channel");
    whichChannel_ = new QComboBox(dspBox);
    whichChannel_->setObjectName(QStringLiteral("WhichChannel"));
    whichChannel_->addItems({QStringLiteral("left channel"), QStringLiteral("right channel")});
    dl->addWidget(fadeIn_, 0, 0);
    dl->addWidget(fadeInValue_, 0, 1);
    dl->addWidget(fadeOut_, 1, 0);
    dl->addWidget(fadeOutValue_, 1, 1);
    dl->addWidget(stripSilence_, 2, 0, 1, 2);
    dl->addWidget(keepLeading_, 3, 0);
    dl->addWidget(leadingSilence_, 3, 1);
    dl->addWidget(keepTrailing_, 4, 0);
    dl->addWidget(trailingSilence_, 4, 1);
    dl->addWidget(channel_, 5, 0);
    dl->addWidget(whichChannel_, 5, 1);
    layout->addWidget(dspBox);
    for (QCheckBox* box : {fadeIn_, fadeOut_, stripSilence_, keepLeading_, keepTrailing_, channel_})
        connect(box, &QCheckBox::toggled, this, &RipperPage::updateOptionEnabling);

    auto* rangeBox = new QGroupBox(tab);
    auto* rl = new QGridLayout(rangeBox);
    setRange_ = checkBox(QStringLiteral("Set track start and length"), rangeBox, "CheckBox4");
    rangeStart_ = new QLineEdit(rangeBox);
    rangeStart_->setObjectName(QStringLiteral("Start"));
    rangeStart_->setMaxLength(8);
    rangeLength_ = new QLineEdit(rangeBox);
    rangeLength_->setObjectName(QStringLiteral("Length"));
    rangeLength_->setMaxLength(8);
    rl->addWidget(setRange_, 0, 0, 1, 2);
    rl->addWidget(new QLabel(QStringLiteral("Start:"), rangeBox), 1, 0);
    rl->addWidget(rangeStart_, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Length:"), rangeBox), 2, 0);
    rl->addWidget(rangeLength_, 2, 1);
    layout->addWidget(rangeBox);

    auto* commandBox = new QGroupBox(tab);
    auto* cl = new QVBoxLayout(commandBox);
    runCommand_ =
        checkBox(QStringLiteral("Run external command for each track:"), commandBox, "CheckBox1");
    commands_ = new QComboBox(commandBox);
    commands_->setObjectName(QStringLiteral("Commands"));
    commands_->setEditable(true);
    commands_->addItems(ReadCompanionList(kCommandHistory));
    waitCommand_ = checkBox(QStringLiteral("Wait command to complete"), commandBox, "CheckBox2");
    deleteOutput_ = checkBox(QStringLiteral("Delete output file"), commandBox, "CheckBox3");
    cl->addWidget(runCommand_);
    cl->addWidget(commands_);
    cl->addWidget(waitCommand_);
    cl->addWidget(deleteOutput_);
    auto* commandHelp = new QLabel(
        QStringLiteral("<filename1>=Filename, <filename2>=Filename without .ext"), commandBox);
    commandHelp->setTextFormat(Qt::PlainText);
    commandHelp->setWordWrap(true);
    cl->addWidget(commandHelp);
    layout->addWidget(commandBox);
    layout->addStretch();

    connect(copyMode_, &QComboBox::currentIndexChanged, this, &RipperPage::updateOptionEnabling);
    connect(normalize_, &QCheckBox::toggled, this, &RipperPage::updateOptionEnabling);
    connect(setRange_, &QCheckBox::toggled, this, &RipperPage::updateOptionEnabling);
    connect(runCommand_, &QCheckBox::toggled, this, &RipperPage::updateOptionEnabling);
    const auto normaliseField = [](QLineEdit* edit) {
        connect(edit, &QLineEdit::editingFinished, edit,
                [edit] { edit->setText(NormalizeMsfFieldText(edit->text())); });
    };
    normaliseField(rangeStart_);
    normaliseField(rangeLength_);
    return tab;
}

void RipperPage::buildEditActions() {
    const auto add = [this](const QString& caption, const QKeySequence& key, auto slot) {
        auto* a = new QAction(caption, tracks_);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, slot);
        tracks_->addAction(a);
        return a;
    };
    add(QStringLiteral("Edit &track title"), QKeySequence(Qt::Key_F2), [this] {
        if (QTreeWidgetItem* item = tracks_->currentItem())
            tracks_->editItem(item, kTitle);
    });
    add(QStringLiteral("Track &properties"), QKeySequence(Qt::Key_F3),
        [this] { ShowTrackProperties(); });
    add(QStringLiteral("Combine Tracks"), {}, [this] { CombineTracks(); });
    add(QStringLiteral("&Copy to clipboard"), {}, [this] {
        readListEdits();
        QGuiApplication::clipboard()->setText(ClipboardText(list_, toc_));
    });
    add(QStringLiteral("&Select all"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
        // Everything, or nothing when everything already was.
        const bool checks = ctx_.settings.Read(codes::TrackCheckBoxes);
        bool all = true;
        for (int i = 0; i < tracks_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = tracks_->topLevelItem(i);
            all = all && (checks ? it->checkState(kTitle) == Qt::Checked : it->isSelected());
        }
        for (int i = 0; i < tracks_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = tracks_->topLevelItem(i);
            if (checks)
                it->setCheckState(kTitle, all ? Qt::Unchecked : Qt::Checked);
            else
                it->setSelected(!all);
        }
        selectionChanged();
    });
    add(QStringLiteral("&Invert selection"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] {
        const bool checks = ctx_.settings.Read(codes::TrackCheckBoxes);
        for (int i = 0; i < tracks_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = tracks_->topLevelItem(i);
            if (checks)
                it->setCheckState(kTitle, it->checkState(kTitle) == Qt::Checked ? Qt::Unchecked
                                                                                : Qt::Checked);
            else
                it->setSelected(!it->isSelected());
        }
        selectionChanged();
    });
    const std::pair<const char*, CaseChange> cases[] = {{"&UPPER CASE", CaseChange::Upper},
                                                        {"&lower case", CaseChange::Lower},
                                                        {"Se&ntence case", CaseChange::Sentence},
                                                        {"&Capitalize", CaseChange::Capitalize}};
    for (const auto& [caption, change] : cases)
        add(QString::fromLatin1(caption), {}, [this, change = change] {
            editList([change](TrackListModel& l) { ChangeCase(l, change); });
        });
    add(QStringLiteral("Swap Artist <-> Track Title"), {},
        [this] { editList([](TrackListModel& l) { SwapArtistAndTitle(l); }); });
    const std::pair<const char*, SortColumn> sorts[] = {
        {"Sort by track number", SortColumn::Number},
        {"Sort by track title", SortColumn::Title},
        {"Sort by track length", SortColumn::Length}};
    for (const auto& [caption, column] : sorts)
        add(QString::fromLatin1(caption), {}, [this, column = column] {
            editList([this, column](TrackListModel& l) { sorter_.Sort(l, toc_, column); });
        });
    add(QStringLiteral("&Randomize track order"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        editList([](TrackListModel& l) {
            std::mt19937 random(std::random_device{}());
            RandomizeRows(l, random);
        });
    });
}

QList<QAction*> RipperPage::EditActions() const {
    return tracks_->actions();
}

void RipperPage::editList(const std::function<void(TrackListModel&)>& edit) {
    if (JobRunning())
        return;
    readListEdits();
    edit(list_);
    fillList();
    dirty_ = true;
    emit discChanged();
}

std::vector<size_t> RipperPage::highlightedRows() const {
    std::vector<size_t> rows;
    for (int i = 0; i < tracks_->topLevelItemCount(); ++i)
        if (tracks_->topLevelItem(i)->isSelected())
            rows.push_back(size_t(i));
    return rows;
}

void RipperPage::selectionChanged() {
    if (filling_)
        return;
    readListEdits();
    const std::vector<size_t> rows = highlightedRows();
    if (!rows.empty()) {
        const QSignalBlocker block(artist_);
        artist_->setText(ArtistOfRows(list_, rows));
    }
    setStatus(3, SelectionSummary(list_, toc_));
}

void RipperPage::artistTyped(const QString& text) {
    std::vector<size_t> rows = highlightedRows();
    readListEdits();
    SetArtistOfRows(list_, rows, text);
    filling_ = true;
    for (int i = 0; i < tracks_->topLevelItemCount() && size_t(i) < list_.rows.size(); ++i)
        tracks_->topLevelItem(i)->setText(kArtist, list_.rows[size_t(i)].artist);
    filling_ = false;
    dirty_ = true;
}

void RipperPage::applyListLook() {
    const TSettings& s = ctx_.settings;
    const std::initializer_list<QWidget*> fields = {artist_, album_,     genre_,
                                                    year_,   trackMemo_, discMemo_};
    if (const auto spec = ReadListFont(s.Read(codes::ListFont))) {
        QFont font(spec->family);
        font.setPixelSize(spec->pixelHeight);
        font.setBold(spec->bold);
        font.setItalic(spec->italic);
        tracks_->setFont(font);
        for (QWidget* w : fields)
            w->setFont(font);
    }
    // Stored colours, unless they are the theme's (so dark themes keep working).
    QPalette palette = tracks_->palette();
    if (const auto text = ListColourRgb(s.Read(codes::ListFontColour)))
        palette.setColor(QPalette::Text, QColor::fromRgb(*text));
    if (const auto base = ListColourRgb(s.Read(codes::ListBackground))) {
        palette.setColor(QPalette::Base, QColor::fromRgb(*base));
        palette.setColor(QPalette::AlternateBase, QColor::fromRgb(*base).darker(105));
    }
    tracks_->setPalette(palette);
    if (s.Read(codes::GridLines))
        tracks_->setStyleSheet(
            QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight); "
                           "border-right: 1px solid palette(midlight); }"));
}

void RipperPage::restoreState() {
    const TSettings& s = ctx_.settings;
    applyListLook();
    for (int i = 0; i < kColumns; ++i)
        tracks_->setColumnWidth(i, s.Read(*kColumnWidths[size_t(i)]));
    tracks_->setUniformRowHeights(true);
    const QStringList encoders = EncoderNames(ctx_.encoders);
    {
        const QSignalBlocker block(driver_);
        driver_->addItems(encoders);
    }
    format_->Restore(s);
    {
        const QSignalBlocker b1(driver_), b2(formatTabs_);
        driver_->setCurrentIndex(format_->Encoder());
        formatTabs_->setCurrentIndex(static_cast<int>(format_->Tab()));
    }
    const int sub = format_->Subformat();
    encoderChanged(format_->Encoder());
    subformat_->setCurrentIndex(sub);
    acmTag_->setText(format_->AcmTagLabel());
    acmFormat_->setText(format_->AcmFormatLabel());
    id3v1_->setChecked(s.Read(codes::TagId3v1));
    id3v2_->setChecked(s.Read(codes::TagId3v2));
    m3u_->setChecked(s.Read(codes::CreatePlaylist));
    outputFolder_->setText(s.Read(codes::OutputFolder));
    fileTemplate_->setCurrentText(s.Read(codes::FileNameTemplate));
    fileTemplate_->lineEdit()->setCursorPosition(0); // the start of a long template shows
    copyMode_->setCurrentIndex(s.Read(codes::CopyMode));
    normalize_->setChecked(s.Read(codes::Normalize));
    normPercent_->setValue(s.Read(codes::NormalizePercent));
    fadeIn_->setChecked(s.Read(codes::FadeIn));
    fadeInValue_->setText(FormatFadeTenths(FadeTenthsFromText(s.Read(codes::FadeInLength))));
    fadeOut_->setChecked(s.Read(codes::FadeOut));
    fadeOutValue_->setText(FormatFadeTenths(FadeTenthsFromText(s.Read(codes::FadeOutLength))));
    stripSilence_->setChecked(s.Read(codes::StripSilence));
    keepLeading_->setChecked(s.Read(codes::SetLeadingSilence));
    keepTrailing_->setChecked(s.Read(codes::SetTrailingSilence));
    leadingSilence_->setValue(StartupSilenceTenths(s.Read(codes::LeadingSilence)) / 10.0);
    trailingSilence_->setValue(StartupSilenceTenths(s.Read(codes::TrailingSilence)) / 10.0);
    const int channel = s.Read(codes::ChannelWord);
    channel_->setChecked(ChannelCopyOn(uint8_t(channel)));
    whichChannel_->setCurrentIndex(ChannelChoice(uint8_t(channel)));
    setRange_->setChecked(s.Read(codes::SetTrackRange));
    rangeStart_->setText(s.Read(codes::TrackStart));
    rangeLength_->setText(s.Read(codes::TrackLength));
    runCommand_->setChecked(s.Read(codes::RunCommand));
    commands_->setCurrentText(s.Read(codes::ExternalCommand));
    waitCommand_->setChecked(s.Read(codes::WaitForCommand));
    deleteOutput_->setChecked(s.Read(codes::DeleteOutput));
    updateOptionEnabling();
}

void RipperPage::SaveState() {
    SaveDiscData();
    TSettings& s = ctx_.settings;
    for (int i = 0; i < kColumns; ++i)
        s.Write(*kColumnWidths[size_t(i)], tracks_->columnWidth(i));
    if (!ctx_.drives.empty() && device_->currentIndex() >= 0)
        s.Write(codes::LastDrive, device_->currentText());
    format_->Save(s);
    s.Write(codes::TagId3v1, id3v1_->isChecked());
    s.Write(codes::TagId3v2, id3v2_->isChecked());
    s.Write(codes::CreatePlaylist, m3u_->isChecked());
    s.Write(codes::OutputFolder, outputFolder_->text());
    s.Write(codes::FileNameTemplate, fileTemplate_->currentText());
    s.Write(codes::CopyMode, copyMode_->currentIndex());
    s.Write(codes::Normalize, normalize_->isChecked());
    s.Write(codes::NormalizePercent, normPercent_->value());
    s.Write(codes::FadeIn, fadeIn_->isChecked());
    s.Write(codes::FadeInLength, fadeInValue_->text());
    s.Write(codes::FadeOut, fadeOut_->isChecked());
    s.Write(codes::FadeOutLength, fadeOutValue_->text());
    s.Write(codes::StripSilence, stripSilence_->isChecked());
    s.Write(codes::SetLeadingSilence, keepLeading_->isChecked());
    s.Write(codes::SetTrailingSilence, keepTrailing_->isChecked());
    s.Write(codes::LeadingSilence, int(std::lround(leadingSilence_->value() * 10)));
    s.Write(codes::TrailingSilence, int(std::lround(trailingSilence_->value() * 10)));
    s.Write(codes::ChannelWord,
            int(ChannelOptionByte(channel_->isChecked(), whichChannel_->currentIndex())));
    s.Write(codes::SetTrackRange, setRange_->isChecked());
    s.Write(codes::TrackStart, rangeStart_->text());
    s.Write(codes::TrackLength, rangeLength_->text());
    s.Write(codes::RunCommand, runCommand_->isChecked());
    s.Write(codes::ExternalCommand, commands_->currentText());
    s.Write(codes::WaitForCommand, waitCommand_->isChecked());
    s.Write(codes::DeleteOutput, deleteOutput_->isChecked());
}

void RipperPage::StartPolling() {
    if (!ctx_.drives.empty())
        pollTimer_->start();
}

void RipperPage::pollTick() {
    // One poll at a time, and none while a job or the player uses the drive.
    if (pollBusy_ || driveBusy_ || JobRunning() || driveInUse_)
        return;
    pollBusy_ = true;
    QMetaObject::invokeMethod(worker_, "Poll", Qt::QueuedConnection);
}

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

CDR* RipperPage::CurrentDrive() const {
    const int i = device_->currentIndex();
    return i >= 0 && size_t(i) < ctx_.drives.size() ? ctx_.drives[size_t(i)] : nullptr;
}

int RipperPage::FocusedRow() const {
    QTreeWidgetItem* item = tracks_->currentItem();
    return item ? tracks_->indexOfTopLevelItem(item) : -1;
}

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

void RipperPage::fillList() {
    filling_ = true;
    const bool checks = ctx_.settings.Read(codes::TrackCheckBoxes);
    tracks_->clear();
    for (const TrackRow& row : list_.rows) {
        auto* item = new QTreeWidgetItem(
            QStringList{row.caption, row.artist, row.number, row.start, row.length});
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
    filling_ = false;
    readListEdits();
}

void RipperPage::readListEdits() {
    // What the user typed or checked goes back into the list the rip reads.
    const bool checks = ctx_.settings.Read(codes::TrackCheckBoxes);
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
        r.selected = checks ? item->checkState(kTitle) == Qt::Checked : item->isSelected();
        rows.push_back(r);
    }
    if (rows.size() == list_.rows.size())
        list_.rows = rows;
    if (artist_->text() != QLatin1String(kMultipleItems))
        list_.disc.artist = artist_->text();
    list_.disc.album = album_->text();
    list_.disc.genre = genre_->currentText();
    list_.disc.year = year_->text();
    list_.disc.extendedText = discMemo_->toPlainText();
    if (memoRow_ >= 0 && size_t(memoRow_) < list_.rows.size() &&
        list_.rows[size_t(memoRow_)].trackIndex < CDDA_MAX_TRACKS)
        list_.disc.extendedTrackText[list_.rows[size_t(memoRow_)].trackIndex] =
            trackMemo_->toPlainText();
    // The name the first track will get, as the rip makes it.
    if (list_.rows.empty()) {
        preview_->clear();
        return;
    }
    CSongInfo song;
    const TrackRow& first = list_.rows.front();
    song.title = first.caption;
    song.artist = first.artist;
    song.album = list_.disc.album;
    song.year = list_.disc.year;
    song.genre = list_.disc.genre;
    song.number = list_.firstTrack + first.trackIndex;
    // Shown in the template's notation, with a backslash between folders.
    QString name =
        TrackRelativePath(fileTemplate_->currentText(), song, LoadNamingOptions(ctx_.settings));
    preview_->setText(QStringLiteral("e.g. ") + name.replace(QLatin1Char('/'), QLatin1Char('\\')));
}

void RipperPage::encoderChanged(int item) {
    if (item < 0)
        return;
    format_->SelectEncoder(item);
    {
        const QSignalBlocker block(subformat_);
        subformat_->clear();
        subformat_->addItems(SubformatNames(ctx_.encoders, uint32_t(item)));
        subformat_->setCurrentIndex(0);
    }
    updateOptionEnabling();
}

void RipperPage::subformatChanged(int item) {
    if (item < 0)
        return;
    format_->SelectSubformat(item);
    updateOptionEnabling();
}

void RipperPage::formatTabChanged(int tab) {
    format_->SelectTab(static_cast<FormatTab>(tab));
    updateOptionEnabling();
}

void RipperPage::updateOptionEnabling() {
    configure_->setEnabled(format_->ConfigureEnabled());
    const bool outputs = format_->OutputControlsEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{outputFolder_, browse_, fileTemplate_,
                                                      runCommand_, waitCommand_, deleteOutput_})
        w->setEnabled(outputs);
    commands_->setEnabled(outputs && runCommand_->isChecked());
    extract_->setEnabled(format_->ExtractEnabled() && !JobRunning());
    const TagOptions tags = format_->Tagging();
    id3v1_->setText(tags.v1Caption.isEmpty() ? QStringLiteral("Enable ID3 V1") : tags.v1Caption);
    id3v1_->setEnabled(tags.enabled);
    id3v2_->setVisible(tags.v2Visible);
    id3v2_->setEnabled(tags.enabled);
    DspChecks checks;
    checks.normalize = normalize_->isChecked();
    checks.normalizeEnabled = NormalizeAllowed(copyMode_->currentIndex());
    checks.fadeIn = fadeIn_->isChecked();
    checks.fadeOut = fadeOut_->isChecked();
    checks.stripSilence = stripSilence_->isChecked();
    checks.keepLeading = keepLeading_->isChecked();
    checks.keepTrailing = keepTrailing_->isChecked();
    checks.channel = channel_->isChecked();
    const DspEnables en = DspControlEnables(checks);
    normalize_->setEnabled(checks.normalizeEnabled);
    normPercent_->setEnabled(en.normPercent);
    fadeInValue_->setEnabled(en.fadeInValue);
    fadeOutValue_->setEnabled(en.fadeOutValue);
    keepLeading_->setEnabled(en.keepBoxes);
    keepTrailing_->setEnabled(en.keepBoxes);
    leadingSilence_->setEnabled(en.leadingValue);
    trailingSilence_->setEnabled(en.trailingValue);
    whichChannel_->setEnabled(en.whichChannel);
    rangeStart_->setEnabled(setRange_->isChecked());
    rangeLength_->setEnabled(setRange_->isChecked());
}

RipOptions RipperPage::optionsFromControls() const {
    // What the page has no control for yet keeps its saved value.
    RipOptions o = LoadRipOptions(ctx_.settings);
    o.outputFolder = outputFolder_->text();
    o.fileTemplate = fileTemplate_->currentText();
    o.copyMode = static_cast<CopyMode>(copyMode_->currentIndex());
    o.normalize = normalize_->isEnabled() && normalize_->isChecked();
    o.normalizePercent = uint32_t(normPercent_->value());
    o.fadeInTenths = fadeIn_->isChecked() ? uint32_t(FadeTenthsFromText(fadeInValue_->text())) : 0;
    o.fadeOutTenths =
        fadeOut_->isChecked() ? uint32_t(FadeTenthsFromText(fadeOutValue_->text())) : 0;
    o.stripSilence = stripSilence_->isChecked();
    o.keepLeading = keepLeading_->isEnabled() && keepLeading_->isChecked();
    o.keepTrailing = keepTrailing_->isEnabled() && keepTrailing_->isChecked();
    o.leadingSilence = uint32_t(std::lround(leadingSilence_->value() * 10));
    o.trailingSilence = uint32_t(std::lround(trailingSilence_->value() * 10));
    o.copyOnlyChannel = channel_->isChecked();
    o.channelIndex = uint32_t(whichChannel_->currentIndex());
    o.setTrackRange = setRange_->isChecked();
    o.trackStart = rangeStart_->text();
    o.trackLength = rangeLength_->text();
    o.runCommand = runCommand_->isEnabled() && runCommand_->isChecked();
    o.command = commands_->currentText();
    o.waitForCommand = waitCommand_->isChecked();
    o.deleteOutput = deleteOutput_->isChecked();
    o.id3v1 = id3v1_->isEnabled() && id3v1_->isChecked();
    o.id3v2 = id3v2_->isEnabled() && id3v2_->isVisible() && id3v2_->isChecked();
    o.playlist = m3u_->isChecked();
    o.windowsFormat = format_->Tab() == FormatTab::System;
    const EncoderSelection sel = format_->Selection();
    o.encoderIndex = sel.plugin;
    o.subformatIndex = uint32_t(sel.subformat);
    o.encoderName = driver_->currentText();
    o.subformatName = subformat_->currentText();
    bool exists = false;
    o.fileFormatName = QString::fromUtf8(format_->CurrentFileFormat(&exists).extension);
    o.soundCard = !o.windowsFormat && IsSoundCardEncoder(ctx_.encoders, sel.plugin);
    return o;
}

void RipperPage::Copy() {
    CDR* drive = CurrentDrive();
    if (JobRunning() || !drive || list_.rows.empty() || !extract_->isEnabled())
        return;
    readListEdits();
    emit stopPlaybackWanted();
    SaveDiscData();
    const RipOptions options = optionsFromControls();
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
    const bool single = setup.job->save.singleFile;
    const bool trackAtOnce = options.copyMode == CopyMode::TrackAtOnce;
    auto job = std::make_shared<std::unique_ptr<RipJob>>(std::move(setup.job));
    const auto makeJob = [this, drive, job, extension, single](CopyJobObserver& observer) {
        CopyJobEnvironment env{*drive, ctx_.encoders, observer, ctx_.settings, ctx_.sound};
        std::unique_ptr<CopyJobCore> j;
        if (single)
            j = std::make_unique<TCopyThread2>(std::move(*job), env, extension);
        else
            j = std::make_unique<TCopyThread>(std::move(*job), env, extension);
        return j;
    };
    dialog_ = new CopyProgressDialog(trackAtOnce ? CopyProgressDialog::Kind::TrackAtOnce
                                                 : CopyProgressDialog::Kind::OnTheFly,
                                     window(), makeJob);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QObject::destroyed, this, &RipperPage::jobEnded);
    setControlsEnabled(false);
    dialog_->show();
}

void RipperPage::jobEnded() {
    dialog_ = nullptr;
    setControlsEnabled(true);
    updateOptionEnabling();
    emit jobFinished();
}

void RipperPage::setControlsEnabled(bool enabled) {
    // The page's own controls, not the progress dialog, which may be a child window of it.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            w->setEnabled(enabled);
    controlsEnabled_ = enabled;
}

// Hands what the query's thread reads to the window's thread.
class RipperPage::FreedbBridge : public FreedbQueryObserver {
public:
    explicit FreedbBridge(RipperPage* page) : page_(page) {}
    void MatchRead(const FreedbMatch& match, bool first) override {
        auto copy = std::make_shared<const FreedbMatch>(match);
        QMetaObject::invokeMethod(
            page_, [p = page_, copy, first] { p->matchRead(copy, first); }, Qt::QueuedConnection);
    }
    void QueryFinished(bool) override {
        QMetaObject::invokeMethod(
            page_, [p = page_] { p->queryFinished(); }, Qt::QueuedConnection);
    }

private:
    RipperPage* page_;
};

void RipperPage::StartFreedbQuery() {
    if (list_.rows.empty())
        return;
    CancelFreedbWork();
    matchList_.clear();
    matches_->clear();
    matches_->addItem(QString::fromLatin1(kNoFreedbData));
    matches_->setEnabled(false);
    animation_->start();
    freedbRunning_ = true;
    retrieve_->setText(QStringLiteral("Cancel"));
    setStatus(3, QString::fromLatin1(kRetrievingStatus));
    const FreedbDisc disc = FreedbDiscOf(discToc_);
    const FreedbServerSettings server = FreedbServerSettings::FromSettings(ctx_.settings);
    auto bridge = std::make_shared<FreedbBridge>(this);
    freedb_.Start([disc, server, bridge](const std::atomic<bool>& cancel) {
        RunFreedbQuery(disc, server, cancel, bridge.get());
    });
}

void RipperPage::CancelFreedbWork() {
    if (!freedbRunning_)
        return;
    // What the worker posted meanwhile is still handled: the window goes on while it waits.
    freedb_.Cancel([] { QCoreApplication::processEvents(); });
    queryFinished();
}

void RipperPage::matchRead(std::shared_ptr<const FreedbMatch> match, bool first) {
    if (!freedbRunning_)
        return;
    if (first) {
        animation_->stop();
        matches_->clear();
    }
    matchList_.push_back(match);
    matches_->addItem(match->ListText());
    if (first) {
        matches_->setCurrentIndex(0);
        applyMatch(0);
    }
}

void RipperPage::queryFinished() {
    if (!freedbRunning_)
        return;
    freedbRunning_ = false;
    if (!matchList_.empty())
        matches_->setEnabled(true);
    if (animation_->isActive()) {
        animation_->stop();
        matches_->clear();
        matches_->addItem(QString::fromLatin1(kNoFreedbData));
        matches_->setEnabled(false);
    }
    retrieve_->setText(QStringLiteral("Retrieve"));
    setStatus(3, QString());
}

void RipperPage::applyMatch(int item) {
    if (item < 0 || size_t(item) >= matchList_.size() || JobRunning())
        return;
    readListEdits();
    // A match read for another disc changes nothing.
    if (!ApplyFreedbMatch(*matchList_[size_t(item)], discToc_, list_, revision_))
        return;
    fillList();
    QString error;
    if (!vx::SaveDiscData(discToc_, list_, revision_, &error))
        QMessageBox::warning(this, QStringLiteral("Message"),
                             QStringLiteral("The disc data could not be saved: %1").arg(error));
    dirty_ = false;
    emit discChanged();
}

void RipperPage::currentRowChanged() {
    if (filling_)
        return;
    readListEdits(); // the memo's text goes back to the row it belonged to
    memoRow_ = FocusedRow();
    const bool any = memoRow_ >= 0 && size_t(memoRow_) < list_.rows.size();
    trackMemo_->setEnabled(any);
    if (!any) {
        trackMemoBox_->setTitle(QStringLiteral("Extended track information"));
        trackMemo_->clear();
        return;
    }
    const TrackRow& row = list_.rows[size_t(memoRow_)];
    trackMemoBox_->setTitle(
        QString::asprintf("Extended track information (Track %02u)", row.trackIndex + 1));
    trackMemo_->setPlainText(row.trackIndex < CDDA_MAX_TRACKS
                                 ? list_.disc.extendedTrackText[row.trackIndex]
                                 : QString());
}

void RipperPage::ShowNamePreview() {
    if (list_.rows.empty() || JobRunning())
        return;
    readListEdits();
    // The tracks the rip command would take: all when none is chosen, never a data track.
    bool any = false;
    for (const TrackRow& row : list_.rows)
        any = any || row.selected;
    for (TrackRow& row : list_.rows) {
        if (!any)
            row.selected = true;
        if (row.image == kTrackImageData)
            row.selected = false;
    }
    fillList();
    std::vector<CSongInfo> songs;
    for (const TrackRow& row : list_.rows) {
        if (!row.selected)
            continue;
        CSongInfo song;
        song.title = row.caption;
        song.artist = row.artist;
        song.album = list_.disc.album;
        song.year = list_.disc.year;
        song.genre = list_.disc.genre;
        song.number = list_.firstTrack + row.trackIndex;
        songs.push_back(song);
    }
    QStringList templates;
    for (int i = 0; i < fileTemplate_->count(); ++i)
        templates << fileTemplate_->itemText(i);
    TPreview preview(std::move(songs), LoadNamingOptions(ctx_.settings), templates,
                     fileTemplate_->currentText(), window());
    preview.templateEdited = [this](const QString& text) { fileTemplate_->setCurrentText(text); };
    preview.exec();
}

void RipperPage::ChooseSystemFormat() {
    if (!ctx_.systemCodecs)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<SystemCodecFormat> formats = EnumerateSystemCodecFormats();
    QApplication::restoreOverrideCursor();
    SystemCodecChooser chooser(std::move(formats), format_->AcmTagLabel(),
                               format_->AcmFormatLabel(), window());
    if (chooser.exec() != QDialog::Accepted)
        return;
    const std::optional<SystemCodecFormat> chosen = chooser.Chosen();
    if (!chosen || !ctx_.systemCodecs->ChooseAcmFormat(ctx_.settings, *chosen))
        return;
    acmTag_->setText(format_->AcmTagLabel());
    acmFormat_->setText(format_->AcmFormatLabel());
    updateOptionEnabling();
}

void RipperPage::CombineTracks() {
    if (list_.rows.size() < 2 || JobRunning())
        return;
    readListEdits();
    SaveDiscData(); // the disc as it was, if it was changed
    if (!CombineTocTracks(toc_))
        return;
    TrackListModel combined;
    FillTrackListFromToc(toc_, combined);
    combined.disc = list_.disc;
    if (const TrackRow* first = list_.RowOfTrackIndex(0))
        combined.rows.front().caption = first->caption;
    list_ = combined;
    combined_ = true;
    memoRow_ = -1;
    fillList();
    emit discChanged();
}

void RipperPage::ShowTrackProperties() {
    const int row = FocusedRow();
    if (row < 0 || size_t(row) >= list_.rows.size() || JobRunning())
        return;
    readListEdits();
    TTrackPropertiesForm dialog(TrackPropertiesCaption(list_.rows[size_t(row)]),
                                PropertiesOfRow(list_, size_t(row)), window());
    const int track = int(list_.firstTrack + list_.rows[size_t(row)].trackIndex);
    dialog.play = [this, track](uint32_t start, uint32_t length) {
        if (playRange)
            playRange(track, start, length);
    };
    dialog.stop = [this] {
        if (stopRange)
            stopRange();
    };
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (ApplyTrackProperties(list_, toc_, size_t(row), dialog.Properties())) {
        memoRow_ = -1; // the dialog's text is the row's now
        fillList();
        tracks_->setCurrentItem(tracks_->topLevelItem(row));
        dirty_ = true;
        emit discChanged();
    }
}

void RipperPage::SubmitDisc() {
    if (list_.rows.empty() || JobRunning())
        return;
    readListEdits();
    QString email = ctx_.settings.Read(codes::Email);
    FreedbSubmission submission;
    QString category;
    for (;;) {
        switch (PrepareSubmission(discToc_, list_, email, category, revision_ + 1, submission)) {
        case SubmitProblem::None:
            break;
        case SubmitProblem::NoEmail: {
            // Until the settings dialog exists, the address is asked for here.
            bool ok = false;
            email = QInputDialog::getText(this, QString::fromLatin1(kSubmitCaption),
                                          QString::fromLatin1(kSubmitNeedsEmail), QLineEdit::Normal,
                                          QString(), &ok)
                        .trimmed();
            if (!ok || email.isEmpty())
                return;
            ctx_.settings.Write(codes::Email, email);
            continue;
        }
        case SubmitProblem::EmptyData:
            QMessageBox::information(this, QString::fromLatin1(kSubmitCaption),
                                     QString::fromLatin1(kSubmitEmptyDataMessage));
            return;
        case SubmitProblem::NoCategory: {
            TCDDBSelectCategory choose(this);
            if (choose.exec() != QDialog::Accepted)
                return;
            category = choose.Category();
            continue;
        }
        }
        break;
    }
    CancelFreedbWork();
    ++revision_; // a second submission sends the next number
    QPointer<RipperPage> self(this);
    StartFreedbSubmit(
        freedb_, FreedbServerSettings::FromSettings(ctx_.settings), submission,
        [self](const QString& status) {
            QMetaObject::invokeMethod(
                self, [self, status] { self->setStatus(3, status); }, Qt::QueuedConnection);
        },
        [self](bool answered) {
            if (!answered)
                return;
            QMetaObject::invokeMethod(
                self,
                [self] {
                    QMessageBox::information(self, QStringLiteral("Vexcord 6"),
                                             QString::fromLatin1(kSubmitCompleted));
                },
                Qt::QueuedConnection);
        });
}

void RipperPage::refresh(int mode) {
    if (!JobRunning())
        QMetaObject::invokeMethod(worker_, "Refresh", Qt::QueuedConnection, Q_ARG(int, mode));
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
            QMetaObject::invokeMethod(worker_, "ReadCdText", Qt::QueuedConnection);
    });
    disc->addAction(QStringLiteral("&Save disc data"), this, [this] {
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
        QMetaObject::invokeMethod(worker_, "Eject", Qt::QueuedConnection);
}

void RipperPage::CloseTray() {
    if (!JobRunning())
        QMetaObject::invokeMethod(worker_, "CloseTray", Qt::QueuedConnection);
}

void RipperPage::StopJob() {
    if (!dialog_)
        return;
    dialog_->Job()->RequestStop();
    dialog_->Job()->Wait();
    delete dialog_;
}

} // namespace vx
