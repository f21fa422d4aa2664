/*
 * Browses a folder's files through one QFileSystemModel shown in two views, a wrapping QListView
 * and a sortable QTreeView, stacked so only one is visible. Every folder change (the constructor,
 * the up button, a choice or typed path in the folder box, activating a folder) goes through
 * SetFolder. SetFolder resets the model root, both views' roots, the up button and the folder box
 * together. The two views share one selection model, so a selection survives a view switch. Filter
 * buttons narrow the model's name masks to one extension, and files that do not match are hidden
 * rather than greyed.
 */
#include "app/ui/folder_browser.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vx {
namespace {

QStringList masksFor(const QString& extension, const QStringList& extensions) {
    // One extension gives one mask, e.g. ".mp3" gives {"*.mp3"}; an empty extension means "all",
    // giving one mask per listed extension.
    if (!extension.isEmpty())
        return {QStringLiteral("*") + extension};
    QStringList masks;
    for (const QString& e : extensions)
        masks << QStringLiteral("*") + e;
    return masks;
}

void setUpView(QAbstractItemView* view) {
    // Extended selection with drag-only copy lets several files be dragged out at once while the
    // views never accept drops or rename files.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace

FolderBrowser::FolderBrowser(QStringList extensions, bool filterButtons, QWidget* parent)
    : QWidget(parent), extensions_(std::move(extensions)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    layout->addLayout(bar);

    folderBox_ = new QComboBox(this);
    folderBox_->setObjectName(QStringLiteral("folderBox"));
    folderBox_->setEditable(true);
    // NoInsert keeps typed text out of the item list; the items always come from updateFolderBox.
    folderBox_->setInsertPolicy(QComboBox::NoInsert);
    folderBox_->setMinimumContentsLength(24);
    folderBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(folderBox_, 1);

    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("upButton"));
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setToolTip(QStringLiteral("Up one level"));
    up_->setAutoRaise(true);
    bar->addWidget(up_);

    viewButton_ = new QToolButton(this);
    viewButton_->setObjectName(QStringLiteral("viewButton"));
    viewButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    viewButton_->setToolTip(QStringLiteral("View"));
    viewButton_->setAutoRaise(true);
    viewButton_->setPopupMode(QToolButton::InstantPopup);
    auto* popup = new QMenu(viewButton_);
    popup->setObjectName(QStringLiteral("viewMenu"));
    viewGroup_ = new QActionGroup(popup);
    QAction* listAction = popup->addAction(QStringLiteral("List"));
    QAction* detailsAction = popup->addAction(QStringLiteral("Details"));
    for (QAction* a : {listAction, detailsAction}) {
        a->setCheckable(true);
        viewGroup_->addAction(a);
    }
    // The list view is added to the stack first and is therefore shown first, so List starts
    // checked. SetListView relies on List being action 0 and Details action 1.
    listAction->setChecked(true);
    viewButton_->setMenu(popup);
    bar->addWidget(viewButton_);
    filters_ = new QButtonGroup(this);
    filters_->setExclusive(true);
    if (filterButtons)
        layout->addLayout(buildFilterRow());

    model_ = new QFileSystemModel(this);
    // Folders are listed alongside files so the user can step into them; NoDotAndDotDot leaves out
    // "." and "..".
    model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    model_->setNameFilterDisables(false);
    model_->setNameFilters(masksFor({}, extensions_));
    model_->setReadOnly(true);

    views_ = new QStackedWidget(this);
    list_ = new QListView(views_);
    list_->setObjectName(QStringLiteral("fileList"));
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    details_ = new QTreeView(views_);
    details_->setObjectName(QStringLiteral("fileDetails"));
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setSortingEnabled(true);
    details_->sortByColumn(0, Qt::AscendingOrder);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(details_)}) {
        v->setModel(model_);
        setUpView(v);
        views_->addWidget(v);
        connect(v, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            if (model_->isDir(index))
                SetFolder(model_->filePath(index));
            else
                emit fileActivated(model_->filePath(index));
        });
        auto* selectAll = new QAction(QStringLiteral("Select all"), v);
        selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
        // WidgetShortcut limits Ctrl+A to the focused view, and ActionsContextMenu also offers the
        // action on right-click.
        selectAll->setShortcutContext(Qt::WidgetShortcut);
        connect(selectAll, &QAction::triggered, this, &FolderBrowser::SelectAll);
        v->addAction(selectAll);
        v->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // The details view takes the list's selection model, so SelectedFiles can read a single model
    // whichever view is current.
    details_->setSelectionModel(list_->selectionModel());
    details_->header()->resizeSection(0, 260);
    layout->addWidget(views_, 1);

    connect(up_, &QToolButton::clicked, this, [this] {
        QDir dir(folder_);
        // cdUp fails at a root, leaving the folder as it is.
        if (dir.cdUp())
            SetFolder(dir.absolutePath());
    });
    connect(folderBox_, &QComboBox::activated, this,
            [this](int item) { SetFolder(folderBox_->itemData(item).toString()); });
    connect(folderBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString typed = QDir::fromNativeSeparators(folderBox_->currentText().trimmed());
        if (QFileInfo(typed).isDir())
            SetFolder(typed);
        else
            updateFolderBox();
    });
    connect(listAction, &QAction::triggered, this, [this] {
        SetListView(true);
        // viewChanged is emitted only on a user choice; SetListView itself emits nothing.
        emit viewChanged(true);
    });
    connect(detailsAction, &QAction::triggered, this, [this] {
        SetListView(false);
        emit viewChanged(false);
    });
    SetFolder(QDir::homePath());
}

QHBoxLayout* FolderBrowser::buildFilterRow() {
    // The filter buttons have a row of their own: with the folder box they do not fit a
    // narrow window.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Captions are "all" followed by "*" plus each extension, e.g. "*.mp3", whose object name
    // becomes "filterButton_mp3".
    QStringList captions{QStringLiteral("all")};
    for (const QString& e : extensions_)
        captions << QStringLiteral("*") + e;
    for (const QString& caption : captions) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        b->setObjectName(caption == QLatin1String("all")
                             ? QStringLiteral("filterButton_all")
                             : QStringLiteral("filterButton_") + caption.mid(2));
        b->setCheckable(true);
        b->setAutoRaise(true);
        // "all" starts checked to match the masks set in the constructor; the exclusive group then
        // keeps exactly one button checked.
        b->setChecked(caption == QLatin1String("all"));
        filters_->addButton(b);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, caption] {
            // "*.mp3" maps back to ".mp3"; "all" maps to an empty extension.
            setFilter(caption == QLatin1String("all") ? QString() : caption.mid(1));
        });
    }
    row->addStretch(1);
    return row;
}

void FolderBrowser::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return;
    // The path is stored absolute and cleaned so the up button, the folder box and Folder() all
    // see the same form.
    folder_ = QDir::cleanPath(info.absoluteFilePath());
    model_->setRootPath(folder_);
    // The root index is taken after setRootPath so it refers to the folder the model is now
    // loading.
    const QModelIndex root = model_->index(folder_);
    list_->setRootIndex(root);
    details_->setRootIndex(root);
    up_->setEnabled(!QDir(folder_).isRoot());
    updateFolderBox();
}

void FolderBrowser::updateFolderBox() {
    // The folder and the ones above it, nearest first.
    const QSignalBlocker block(folderBox_);
    folderBox_->clear();
    QDir dir(folder_);
    // For /home/u/music the items are /home/u/music, /home/u, /home and /. The guard caps the walk
    // at 256 levels.
    for (int guard = 0; guard < 256; ++guard) {
        folderBox_->addItem(QDir::toNativeSeparators(dir.absolutePath()), dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    folderBox_->setCurrentIndex(0);
}

void FolderBrowser::SetListView(bool list) {
    views_->setCurrentWidget(list ? static_cast<QWidget*>(list_) : details_);
    viewGroup_->actions().at(list ? 0 : 1)->setChecked(true);
}

bool FolderBrowser::IsListView() const {
    return views_->currentWidget() == list_;
}

QAbstractItemView* FolderBrowser::CurrentView() const {
    return IsListView() ? static_cast<QAbstractItemView*>(list_) : details_;
}

void FolderBrowser::SelectAll() {
    CurrentView()->selectAll();
}

QStringList FolderBrowser::SelectedFiles() const {
    QStringList files;
    // In the details view a selected row yields one index per column; taking column 0 lists each
    // file once.
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        if (index.column() == 0 && !model_->isDir(index))
            files << model_->filePath(index);
    return files;
}

void FolderBrowser::setFilter(const QString& extension) {
    extension_ = extension;
    model_->setNameFilters(masksFor(extension, extensions_));
    // Only the masks change here; the checked button was already set by the click that called
    // this.
    emit filterChanged(extension);
}

} // namespace vx
