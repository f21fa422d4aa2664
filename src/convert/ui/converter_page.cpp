/*
 * Builds the converter page's widgets, wires them to the page's model and format selection,
 * restores and saves the page's settings, and handles list editing. The constructor calls
 * buildControls and then restoreState, which fills the widgets buildControls created. Every list
 * change (add, remove, clear, drop, move) first edits model_ and then calls fillList, which
 * rebuilds the tree from model_.Entries() and refreshes the start controls and tag fields. While
 * running_ is set, every list-editing entry point returns at once. optionsFromControls collects
 * the option widgets into a ConverterOptions value for saving and for starting a run.
 */
#include "convert/ui/converter_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/list_font.h"
#include "app/settings.h"
#include "app/ui/dropped_paths.h"
#include "app/ui/folder_browser.h"
#include "app/ui/list_look_view.h"
#include "convert/ui/converter_file_list.h"
#include "encode/encoder_host.h"

namespace vx {
namespace {

// Open-dialog filters are written "Name (*.ext)|*.EXT"; Qt wants "Name (*.ext)" with
// spaces between the masks, and matches them in any case.
QString qtFilter(const QString& filter) {
    // With no '|' the filter is already in Qt form and is returned unchanged.
    const int bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QString name = filter.left(bar);
    // Drops any " (...)" already on the name so that it is not doubled; a " (" at position 0 is
    // left alone because the test is paren > 0.
    if (const int paren = name.indexOf(QStringLiteral(" (")); paren > 0)
        name.truncate(paren);
    // Example: "Audio (*.mp3)|*.MP3;*.WAV" gives the name "Audio" and the masks "*.mp3" and
    // "*.wav", so the result is "Audio (*.mp3 *.wav)"; empty pieces such as those from ";;" are
    // skipped.
    const QStringList masks =
        filter.mid(bar + 1).toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return name + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

// Lays the page out top to bottom: a vertical splitter with the folder browser above and, below
// it, a horizontal splitter with the file list and its buttons on the left and the option tabs on
// the right; then the total progress bar and the output and input status bars.
void ConverterPage::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    vertical_ = new QSplitter(Qt::Vertical, this);
    vertical_->setObjectName(QStringLiteral("browserSplitter"));
    vertical_->setChildrenCollapsible(false);
    // The browser's extension list depends on whether the WMA encoder is available.
    browser_ =
        new FolderBrowser(ConverterExtensions(ctx_.encoders.IsWmaAvailable()), true, vertical_);
    vertical_->addWidget(browser_);

    horizontal_ = new QSplitter(Qt::Horizontal, vertical_);
    horizontal_->setObjectName(QStringLiteral("listSplitter"));
    horizontal_->setChildrenCollapsible(false);
    auto* left = new QWidget(horizontal_);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    list_ = new ConverterFileList(left);
    leftLayout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("&Add files"), left);
    add_->setObjectName(QStringLiteral("addFilesButton"));
    remove_ = new QPushButton(QStringLiteral("&Remove selected"), left);
    remove_->setObjectName(QStringLiteral("removeButton"));
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    leftLayout->addLayout(buttons);
    horizontal_->addWidget(left);

    tabs_ = new QTabWidget(horizontal_);
    tabs_->setObjectName(QStringLiteral("optionTabs"));
    tabs_->addTab(buildOutputTab(), QStringLiteral("Output"));
    tabs_->addTab(buildTagTab(), QStringLiteral("ID3"));
    tabs_->addTab(buildOptionsTab(), QStringLiteral("Options"));
    horizontal_->addWidget(tabs_);
    // The list side (index 0) takes any extra width, and the lower part of the vertical splitter
    // (index 1) takes any extra height.
    horizontal_->setStretchFactor(0, 1);
    vertical_->addWidget(horizontal_);
    vertical_->setStretchFactor(1, 1);
    layout->addWidget(vertical_, 1);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("totalProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(12);
    layout->addWidget(progress_);
    outputBar_ = new QStatusBar(this);
    outputBar_->setObjectName(QStringLiteral("outputStatus"));
    inputBar_ = new QStatusBar(this);
    inputBar_->setObjectName(QStringLiteral("inputStatus"));
    outputText_ = new QLabel(outputBar_);
    inputText_ = new QLabel(inputBar_);
    // The output bar is added before the input bar. A minimum width of 1 lets each label shrink
    // below the width of its text, so a long file name cannot widen the page.
    for (auto [bar, text] :
         {std::pair{outputBar_, outputText_}, std::pair{inputBar_, inputText_}}) {
        bar->setSizeGripEnabled(false);
        text->setMinimumWidth(1);
        text->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        bar->addWidget(text, 1);
        layout->addWidget(bar);
    }

    // The list's pop-up menu.
    auto* addAction = new QAction(QStringLiteral("&Add"), list_);
    auto* removeAction = new QAction(QStringLiteral("&Remove selected"), list_);
    auto* clearAction = new QAction(QStringLiteral("&Clear list"), list_);
    list_->addActions({addAction, removeAction, clearAction});
    connect(addAction, &QAction::triggered, this, &ConverterPage::addFiles);
    connect(removeAction, &QAction::triggered, this, &ConverterPage::removeSelected);
    connect(clearAction, &QAction::triggered, this, &ConverterPage::clearList);
    connect(add_, &QPushButton::clicked, this, &ConverterPage::addFiles);
    connect(remove_, &QPushButton::clicked, this, &ConverterPage::removeSelected);
    // The list reports keys, drops and moves through plain callbacks, not signals.
    list_->deletePressed = [this] { removeSelected(); };
    list_->pathsDropped = [this](const QStringList& paths) { AddDroppedPaths(paths); };
    // The model is reordered first and the tree rebuilt from it. The moved entry is then made
    // current at its new row. This checks running_ again, although the list also refuses moves
    // while it is not editable.
    list_->moved = [this](int from, int onto) {
        if (running_)
            return;
        model_.MoveEntry(from, onto);
        fillList();
        list_->setCurrentItem(list_->topLevelItem(onto));
    };
    // Both signals lead to selectionChanged, so the tag fields follow either a selection change or
    // a current-item change.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &ConverterPage::selectionChanged);
    connect(list_, &QTreeWidget::currentItemChanged, this, &ConverterPage::selectionChanged);
    // The list/detail choice is stored as soon as it changes; PageActivated reads it back.
    connect(browser_, &FolderBrowser::viewChanged, this,
            [this](bool list) { ctx_.settings.Write(codes::ConverterListView, list); });
}

// The tab widget has no parent here; addTab in buildControls reparents it.
QWidget* ConverterPage::buildOutputTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout;
    driver_ = new QComboBox(tab);
    driver_->setObjectName(QStringLiteral("FC_Driver"));
    subformat_ = new QComboBox(tab);
    subformat_->setObjectName(QStringLiteral("FC_Format"));
    configure_ = new QPushButton(QStringLiteral("Configure"), tab);
    configure_->setObjectName(QStringLiteral("FC_Configure"));
    auto* encoderRow = new QHBoxLayout;
    encoderRow->addWidget(driver_, 1);
    encoderRow->addWidget(configure_);
    form->addRow(QStringLiteral("Encoder:"), encoderRow);
    form->addRow(QStringLiteral("Format:"), subformat_);
    layout->addLayout(form);

    useFolder_ = new QCheckBox(QStringLiteral("Output folder:"), tab);
    useFolder_->setObjectName(QStringLiteral("useOutputFolderCheck"));
    folder_ = new QLineEdit(tab);
    folder_->setObjectName(QStringLiteral("FC_Folder"));
    browse_ = new QPushButton(QStringLiteral("Browse..."), tab);
    browse_->setObjectName(QStringLiteral("FC_Browse"));
    layout->addWidget(useFolder_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    layout->addLayout(folderRow);

    auto* priorityRow = new QGridLayout;
    priorityRow->addWidget(new QLabel(QStringLiteral("Priority"), tab), 0, 0, 1, 3);
    priority_ = new QSlider(Qt::Horizontal, tab);
    priority_->setObjectName(QStringLiteral("prioritySlider"));
    // Three positions, 0 to 2, index both the marks below and the kNice table. The value is set to
    // 1 before the valueChanged connection is made, so building the tab does not call SetNice.
    priority_->setRange(0, 2);
    priority_->setValue(1);
    priority_->setPageStep(1);
    priority_->setTickPosition(QSlider::TicksBelow);
    priorityRow->addWidget(priority_, 1, 0, 1, 3);
    const char* marks[] = {"Idle", "Normal", "High"};
    for (int i = 0; i < 3; ++i) {
        auto* mark = new QLabel(QString::fromLatin1(marks[i]), tab);
        mark->setAlignment(i == 0 ? Qt::AlignLeft : i == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        priorityRow->addWidget(mark, 2, i);
    }
    layout->addLayout(priorityRow);
    layout->addStretch(1);

    start_ = new QPushButton(QStringLiteral("Start Co&nverter"), tab);
    start_->setObjectName(QStringLiteral("startButton"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), tab);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->hide();
    for (QPushButton* b : {start_, cancel_}) {
        b->setMinimumHeight(32);
        layout->addWidget(b);
    }

    connect(driver_, &QComboBox::currentIndexChanged, this, &ConverterPage::encoderChanged);
    connect(subformat_, &QComboBox::currentIndexChanged, this,
            [this](int item) { format_.SelectSubformat(item); });
    // The subformat index is saved first because encoderChanged refills the subformat box at index
    // 0; it is put back afterwards.
    connect(configure_, &QPushButton::clicked, this, [this] {
        const int subformat = subformat_->currentIndex();
        if (!format_.Configure(ctx_.encoders)) {
            // The plug-in cannot be loaded again: nothing can be encoded any more.
            QMessageBox::critical(this, QStringLiteral("Vexcord 6"),
                                  QString::fromLatin1(kFatalReinitText));
            // exit only asks the event loop to stop, so the handler must still return here.
            QCoreApplication::exit(1);
            return;
        }
        encoderChanged(driver_->currentIndex());
        subformat_->setCurrentIndex(subformat);
    });
    connect(useFolder_, &QCheckBox::toggled, this, &ConverterPage::updateOptionEnabling);
    connect(browse_, &QPushButton::clicked, this, [this] {
        // The dialog opens in the folder currently typed in. A cancelled dialog returns an empty
        // string, and the field is then left unchanged.
        const QString folder = QFileDialog::getExistingDirectory(
            this, QString::fromLatin1(kBrowseOutputTitle), folder_->text());
        if (!folder.isEmpty())
            folder_->setText(QDir::toNativeSeparators(folder));
    });
    connect(priority_, &QSlider::valueChanged, this, [this](int position) {
        // Idle, normal, high: the workers' niceness.
        static constexpr int kNice[] = {19, 0, -10};
        if (position >= 0 && position <= 2 && !run_->SetNice(kNice[position]))
            outputBar_->showMessage(QString::fromLatin1(kPriorityRefusedText), 5000);
    });
    connect(start_, &QPushButton::clicked, this, &ConverterPage::Start);
    connect(cancel_, &QPushButton::clicked, this, &ConverterPage::Cancel);
    return tab;
}

// Builds a grid of three columns. The stretch in column 3 keeps the controls packed to the left,
// and the stretch in row 5 keeps them at the top. The fade lengths are free text of at most 8
// characters, with a default of "2.0".
QWidget* ConverterPage::buildOptionsTab() {
    auto* tab = new QWidget;
    auto* layout = new QGridLayout(tab);
    deleteSource_ =
        new QCheckBox(QStringLiteral("Delete source file after successful conversion"), tab);
    deleteSource_->setObjectName(QStringLiteral("deleteSourceCheck"));
    layout->addWidget(deleteSource_, 0, 0, 1, 3);
    normalize_ = new QCheckBox(QStringLiteral("Normalize to"), tab);
    normalize_->setObjectName(QStringLiteral("normalizeCheck"));
    percent_ = new QSpinBox(tab);
    percent_->setObjectName(QStringLiteral("normalizePercent"));
    // The percent box accepts only 1 to 100 and starts at 100.
    percent_->setRange(1, 100);
    percent_->setValue(100);
    layout->addWidget(normalize_, 1, 0);
    layout->addWidget(percent_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("%"), tab), 1, 2);
    fadeIn_ = new QCheckBox(QStringLiteral("Fade In"), tab);
    fadeIn_->setObjectName(QStringLiteral("FC_FadeIn"));
    fadeInValue_ = new QLineEdit(QStringLiteral("2.0"), tab);
    fadeInValue_->setObjectName(QStringLiteral("FC_FadeInValue"));
    fadeOut_ = new QCheckBox(QStringLiteral("Fade Out"), tab);
    fadeOut_->setObjectName(QStringLiteral("FC_FadeOut"));
    fadeOutValue_ = new QLineEdit(QStringLiteral("2.0"), tab);
    fadeOutValue_->setObjectName(QStringLiteral("FC_FadeOutValue"));
    for (QLineEdit* e : {fadeInValue_, fadeOutValue_}) {
        e->setMaxLength(8);
        e->setMaximumWidth(80);
    }
    layout->addWidget(fadeIn_, 2, 0);
    layout->addWidget(fadeInValue_, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("[s]"), tab), 2, 2);
    layout->addWidget(fadeOut_, 3, 0);
    layout->addWidget(fadeOutValue_, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("[s]"), tab), 3, 2);
    deleteSilence_ = new QCheckBox(QStringLiteral("Delete leading and trailing silence"), tab);
    deleteSilence_->setObjectName(QStringLiteral("FC_DeleteSilence"));
    layout->addWidget(deleteSilence_, 4, 0, 1, 3);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(5, 1);
    for (QCheckBox* c : {normalize_, fadeIn_, fadeOut_})
        connect(c, &QCheckBox::toggled, this, &ConverterPage::updateOptionEnabling);
    return tab;
}

void ConverterPage::ShowListLook(const ListLook& look) {
    // The page's own font and palette are passed as the base to which the look is applied.
    ApplyListLook(*list_, look, QWidget::font(), QWidget::palette());
}

// Order matters here. Encoder names are added and the stored encoder is selected with the box's
// signals blocked, so encoderChanged runs once, explicitly, after format_ has restored its values.
void ConverterPage::restoreState() {
    const TSettings& s = ctx_.settings;
    ShowListLook(ReadListLook(s));
    {
        const QSignalBlocker block(driver_);
        driver_->addItems(EncoderNames(ctx_.encoders));
    }
    format_.Restore(s);
    {
        const QSignalBlocker block(driver_);
        driver_->setCurrentIndex(format_.Encoder());
    }
    // Read before encoderChanged, which calls SelectEncoder and resets the subformat box to 0. The
    // unblocked setCurrentIndex afterwards passes the stored index to format_ through the
    // currentIndexChanged handler.
    const int subformat = format_.Subformat();
    encoderChanged(format_.Encoder());
    subformat_->setCurrentIndex(subformat);

    const ConverterOptions o = LoadConverterOptions(s);
    useFolder_->setChecked(o.useOutputFolder);
    folder_->setText(o.outputFolder);
    deleteSource_->setChecked(o.deleteSource);
    normalize_->setChecked(o.normalize);
    percent_->setValue(o.normalizePercent);
    fadeIn_->setChecked(o.fadeIn);
    fadeInValue_->setText(o.fadeInText);
    fadeOut_->setChecked(o.fadeOut);
    fadeOutValue_->setText(o.fadeOutText);
    deleteSilence_->setChecked(o.stripSilence);

    browser_->SetFolder(s.Read(codes::ConverterFolder));
    browser_->SetListView(s.Read(codes::ConverterListView));
    const int top = s.Read(codes::ConverterSplitter1);
    const int left = s.Read(codes::ConverterSplitter2);
    // A stored 0 or a small value still leaves the browser at least 60 pixels high and the list at
    // least 120 wide. The second sizes are only starting values that the splitter rescales.
    vertical_->setSizes({std::max(top, 60), 400});
    horizontal_->setSizes({std::max(left, 120), 380});
    // Runs after the option values are set, because the enabling depends on them. listChanged then
    // sets the start controls and selectionChanged sets the tag fields.
    updateOptionEnabling();
    listChanged();
    selectionChanged();
}

void ConverterPage::SaveState() {
    TSettings& s = ctx_.settings;
    // The encoder and subformat come from format_, not from the combo boxes.
    SaveConverterOptions(s, optionsFromControls());
    format_.Save(s);
    s.Write(codes::ConverterFolder, browser_->Folder());
    s.Write(codes::ConverterListView, browser_->IsListView());
    const QList<int> v = vertical_->sizes();
    const QList<int> h = horizontal_->sizes();
    // A first pane size of 0, or a splitter without exactly two panes, is not written, so the
    // previous stored value stays.
    if (v.size() == 2 && v[0] > 0)
        s.Write(codes::ConverterSplitter1, v[0]);
    if (h.size() == 2 && h[0] > 0)
        s.Write(codes::ConverterSplitter2, h[0]);
}

QList<QMenu*> ConverterPage::AddMenus(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // The lambda's context is this page, so the connection ends when the page is deleted.
    file->addAction(QStringLiteral("E&xit"), this, [this] { window()->close(); });
    QMenu* action = bar->addMenu(QStringLiteral("&Action"));
    // Until this runs, startAction_ is null and updateStartAction does nothing. That is why it is
    // called right after the action exists.
    startAction_ = action->addAction(QStringLiteral("Start &Converter"));
    startAction_->setObjectName(QStringLiteral("FC_StartConverter"));
    startAction_->setShortcut(QKeySequence(Qt::Key_F8));
    updateStartAction();
    // F8 starts only when the page is visible and the Start button is both shown and enabled.
    // During a run, Cancel replaces the Start button, so F8 does nothing.
    connect(startAction_, &QAction::triggered, this, [this] {
        if (isVisible() && start_->isVisible() && start_->isEnabled())
            Start();
    });
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* online =
        help->addAction(QStringLiteral("Online &Help"), this, &ConverterPage::helpWanted);
    online->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(QStringLiteral("Home&page"), this, &ConverterPage::homepageWanted);
    help->addAction(QStringLiteral("&About..."), this, &ConverterPage::aboutWanted);
    return {file, action, help};
}

void ConverterPage::PageActivated() {
    // The stored view choice is applied again each time the page becomes current.
    browser_->SetListView(ctx_.settings.Read(codes::ConverterListView));
}

void ConverterPage::encoderChanged(int item) {
    // A negative index (an empty or cleared box) selects nothing.
    if (item < 0)
        return;
    format_.SelectEncoder(item);
    {
        // Blocking stops the refill and the reset to item 0 from reaching format_.SelectSubformat.
        const QSignalBlocker block(subformat_);
        subformat_->clear();
        subformat_->addItems(SubformatNames(ctx_.encoders, uint32_t(item)));
        subformat_->setCurrentIndex(0);
    }
    // Called again because whether an output folder is allowed comes from format_ and may change
    // with the encoder.
    updateOptionEnabling();
}

// Only the four checkboxes that gate other controls are copied into a ConverterOptions, and
// ConverterOptionEnables turns them into the enabled flags. The percent and output-folder controls
// are also disabled during a run. The fade value fields follow only their checkboxes.
void ConverterPage::updateOptionEnabling() {
    ConverterOptions o;
    o.normalize = normalize_->isChecked();
    o.useOutputFolder = useFolder_->isChecked();
    o.fadeIn = fadeIn_->isChecked();
    o.fadeOut = fadeOut_->isChecked();
    const ConverterEnables e = ConverterOptionEnables(o);
    const bool idle = !running_;
    const bool folderAllowed = format_.OutputFolderEnabled();
    percent_->setEnabled(idle && e.percent);
    useFolder_->setEnabled(idle && folderAllowed);
    folder_->setEnabled(idle && folderAllowed && e.outputFolder);
    browse_->setEnabled(idle && folderAllowed && e.outputFolder);
    fadeInValue_->setEnabled(e.fadeInValue);
    fadeOutValue_->setEnabled(e.fadeOutValue);
}

ConverterOptions ConverterPage::optionsFromControls() const {
    ConverterOptions o;
    o.encoder = static_cast<uint32_t>(format_.Encoder());
    o.subformat = format_.Subformat();
    o.useOutputFolder = useFolder_->isChecked();
    // The folder is trimmed; the fade texts are passed as typed.
    o.outputFolder = folder_->text().trimmed();
    o.deleteSource = deleteSource_->isChecked();
    o.normalize = normalize_->isChecked();
    o.normalizePercent = percent_->value();
    o.fadeIn = fadeIn_->isChecked();
    o.fadeInText = fadeInValue_->text();
    o.fadeOut = fadeOut_->isChecked();
    o.fadeOutText = fadeOutValue_->text();
    o.stripSilence = deleteSilence_->isChecked();
    return o;
}

// The list.

void ConverterPage::fillList() {
    // Signals are blocked so that clearing and refilling the tree does not call selectionChanged
    // once for each item. It is called once at the end instead.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const ConverterEntry& e : model_.Entries()) {
        auto* item = new QTreeWidgetItem({e.displayName, e.status});
        item->setToolTip(0, e.sourcePath);
        // Items do not accept drops, so a drag inside the list can only land between rows and
        // never nests an entry under another.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        list_->addTopLevelItem(item);
    }
    listChanged();
    selectionChanged();
}

void ConverterPage::listChanged() {
    // everFilled_ is set only once, so the hint does not return after the list is emptied again.
    if (list_->topLevelItemCount() > 0)
        list_->NoteFilled();
    const bool can = model_.CanStart();
    start_->setEnabled(can);
    updateStartAction();
    // Repaints the viewport so that the hint appears or disappears at once.
    list_->viewport()->update();
}

void ConverterPage::updateStartAction() {
    // Off while another page shows, so that its own F8 is the only one.
    if (startAction_)
        startAction_->setEnabled(model_.CanStart() && !running_ && !isHidden());
}

void ConverterPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateStartAction();
}

void ConverterPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateStartAction();
}

// Returns the selected rows in ascending order.
std::vector<int> ConverterPage::selectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void ConverterPage::AddDroppedPaths(const QStringList& paths) {
    if (running_)
        return;
    // Unlike addFiles, this always rebuilds the list, even when nothing was added.
    model_.AddDropped(paths);
    fillList();
}

void ConverterPage::addFiles() {
    if (running_)
        return;
    const bool wma = ctx_.encoders.IsWmaAvailable();
    // The filter comes from the browser's current filter extension and WMA availability, in the
    // '|' form that qtFilter converts.
    const QString filter = qtFilter(ConverterDialogFilter(browser_->FilterExtension(), wma));
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QString::fromLatin1(kAddFilesTitle), browser_->Folder(), filter);
    for (const QString& f : files)
        model_.AddConverterFile(f, QString());
    // A cancelled dialog returns no files, and the list is then left as it is.
    if (!files.isEmpty())
        fillList();
}

void ConverterPage::removeSelected() {
    if (running_)
        return;
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    model_.RemoveRows(rows);
    fillList();
}

void ConverterPage::clearList() {
    if (running_)
        return;
    // Passes true when at least one row is selected.
    model_.ClearList(!selectedRows().empty());
    fillList();
}

void ConverterPage::dragEnterEvent(QDragEnterEvent* event) {
    // QDragEnterEvent derives from QDragMoveEvent, so entering and moving share one rule.
    dragMoveEvent(event);
}

void ConverterPage::dragMoveEvent(QDragMoveEvent* event) {
    // Only URL drags are accepted, and only while idle. Whether they are local paths is checked at
    // the drop.
    if (!running_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConverterPage::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPathsOf(event->mimeData());
    // A drop is refused during a run or when LocalPathsOf returns no paths.
    if (running_ || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    AddDroppedPaths(paths);
}

QString ConverterPage::StatusText(int bar) const {
    // Any value other than 1 returns the input text, so both 2 and 0 give the input bar.
    return bar == 1 ? outputText_->text() : inputText_->text();
}

int ConverterPage::Progress() const {
    return progress_->value();
}

} // namespace vx
