/*
 * Builds the CD Database Editor dialog: a sorted tree of disc nodes with their track children,
 * beside fields that show the current node's entry. Each item stores its index into keepers_ and
 * its track number (-1 on a disc) as item data, so current() maps any node back to its loaded
 * entry. Every field edit goes through edited(), which showing_ mutes while showSelection fills
 * the fields; it marks the entry changed, enables Save and relabels the nodes. Deleting only flags
 * an entry. Nothing reaches the file before SaveChanges, and reject asks first while Save is
 * enabled.
 */
#include "metadata/ui/cd_database_editor.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/settings.h"
#include "app/ui/window_state.h"
#include "metadata/xmcd.h"

namespace vx {
namespace {

// keepers_ is filled once in the constructor and never resized in this class, so a stored index
// keeps pointing at the same entry however the tree re-sorts.
constexpr int kKeeperRole = Qt::UserRole;
constexpr int kTrackRole = Qt::UserRole + 1; // -1 on a disc node

// Alphabetical as the user reads it: "aardvark" before "Band".
class NodeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // The case-insensitive comparison decides first; only texts equal when case is ignored,
        // such as "band" and "Band", fall back to the locale-aware order.
        const int order = QString::compare(text(0), other.text(0), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }
};

// The file keeps CR LF after every line; the field shows plain lines.
QString shownText(QString text) {
    // Each CR LF becomes LF and one trailing newline is dropped, so "a\r\nb\r\n" shows as "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString boundedText(const QPlainTextEdit* field) {
    // Text past kMaxExtendedChars is left out of what is stored, although the field still shows
    // it.
    return field->toPlainText().left(kMaxExtendedChars);
}

QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

} // namespace

TBrowser::TBrowser(TSettings& settings, QWidget* parent, const QString& databasePath)
    : QDialog(parent), settings_(settings), path_(databasePath) {
    setWindowTitle(QStringLiteral("CD Database Editor"));
    setMinimumSize(410, 352);
    resize(660, 470);

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    // Save stays disabled until an edit or a deletion; its enabled state is what HasUnsavedChanges
    // reports.
    save_ = file->addAction(QStringLiteral("&Save changes"), this, [this] { SaveChanges(); });
    save_->setObjectName(QStringLiteral("SaveChanges"));
    save_->setEnabled(false);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("DiscTree"));
    tree_->setAccessibleName(QStringLiteral("Discs"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    // Delete sits in the tree's context menu and is enabled only while a disc node is current.
    delete_ = new QAction(QStringLiteral("Delete"), tree_);
    delete_->setObjectName(QStringLiteral("Delete"));
    delete_->setEnabled(false);
    tree_->addAction(delete_);
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The Delete key is caught in eventFilter so it goes through the same disc-only check as the
    // menu action.
    tree_->installEventFilter(this); // the Delete key
    connect(delete_, &QAction::triggered, this, &TBrowser::deleteDisc);

    artist_ = new QLineEdit(this);
    artist_->setObjectName(QStringLiteral("Artist"));
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("Title"));
    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("Category"));
    category_->setEditable(true);
    // Typed categories are not added to the list; the edit text alone is stored as the category.
    category_->setInsertPolicy(QComboBox::NoInsert);
    category_->addItems(FreedbCategories());
    discExtended_ = new QPlainTextEdit(this);
    discExtended_->setObjectName(QStringLiteral("ExtendedDiscData"));
    trackTitle_ = new QLineEdit(this);
    trackTitle_->setObjectName(QStringLiteral("TrackTitle"));
    trackExtended_ = new QPlainTextEdit(this);
    trackExtended_->setObjectName(QStringLiteral("ExtendedTrackData"));
    for (QPlainTextEdit* text : {discExtended_, trackExtended_})
        text->setTabChangesFocus(true);

    auto* fields = new QVBoxLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"Artist", artist_},          {"Title", title_},
        {"Category", category_},      {"Extended disc data", discExtended_},
        {"Track title", trackTitle_}, {"Extended track data", trackExtended_}};
    for (const auto& [text, field] : rows) {
        field->setAccessibleName(QString::fromLatin1(text));
        fields->addWidget(fieldLabel(QString::fromLatin1(text), field, this));
        // The two text areas get stretch 1 and share the spare height; the line edits and the
        // combo box keep their natural height.
        fields->addWidget(field, qobject_cast<QPlainTextEdit*>(field) ? 1 : 0);
    }
    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addLayout(body);

    // The line edits report through textEdited, which fires only on user input, so the setText
    // calls in showSelection are not taken as edits. The combo box and the text areas also signal
    // on programmatic changes, and showing_ drops those.
    connect(artist_, &QLineEdit::textEdited, this,
            [this](const QString& t) { edited([&](CDiscKeeper& k, int) { k.disc.artist = t; }); });
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& t) { edited([&](CDiscKeeper& k, int) { k.disc.title = t; }); });
    connect(category_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        edited([&](CDiscKeeper& k, int) { k.disc.category = t; });
    });
    connect(discExtended_, &QPlainTextEdit::textChanged, this, [this] {
        edited([&](CDiscKeeper& k, int) { k.extended.disc = boundedText(discExtended_); });
    });
    connect(trackTitle_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // On a disc node, track is -1 and a track change is ignored.
        edited([&](CDiscKeeper& k, int track) {
            if (track >= 0)
                k.disc.titles[size_t(track)] = t;
        });
    });
    connect(trackExtended_, &QPlainTextEdit::textChanged, this, [this] {
        edited([&](CDiscKeeper& k, int track) {
            if (track >= 0)
                k.extended.tracks[size_t(track)] = boundedText(trackExtended_);
        });
    });
    connect(trackTitle_, &QLineEdit::returnPressed, this, &TBrowser::nextTrack);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TBrowser::showSelection);

    // Entries that ListedInEditor rejects get no node but stay in keepers_, which is the vector
    // SaveChanges passes to SaveDiscKeepers.
    keepers_ = LoadDiscKeepers(path_);
    for (int i = 0; i < int(keepers_.size()); ++i)
        if (ListedInEditor(keepers_[size_t(i)]))
            addDiscNode(i);
    // Sorting is switched on after all nodes are added, so top-level item 0 is the first disc in
    // NodeItem order.
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    // Making it current fires currentItemChanged and so showSelection. With no discs that signal
    // never comes, so the fields are cleared and disabled directly.
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
    else
        showSelection();
    restoreWindowState();
}

// Geometry is saved under the same two settings codes that restoreWindowState reads at the end of
// the constructor.
TBrowser::~TBrowser() {
    saveWindowState();
}

// Disc and track nodes both store the keeper index, so current() resolves a track node without
// going to its parent.
QTreeWidgetItem* TBrowser::addDiscNode(int keeperIndex) {
    const CDiscKeeper& k = keepers_[size_t(keeperIndex)];
    auto* disc = new NodeItem(tree_, QStringList{DiscNodeLabel(k.disc)});
    disc->setData(0, kKeeperRole, keeperIndex);
    disc->setData(0, kTrackRole, -1);
    for (int t = 0; t < k.TrackCount(); ++t) {
        auto* track = new NodeItem(disc, QStringList{TrackNodeLabel(t, k.disc.titles[size_t(t)])});
        track->setData(0, kKeeperRole, keeperIndex);
        track->setData(0, kTrackRole, t);
    }
    return disc;
}

CDiscKeeper* TBrowser::current(int* trackIndex) {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return nullptr;
    if (trackIndex)
        *trackIndex = item->data(0, kTrackRole).toInt();
    return &keepers_[size_t(item->data(0, kKeeperRole).toInt())];
}

QTreeWidgetItem* TBrowser::currentDiscNode() {
    QTreeWidgetItem* item = tree_->currentItem();
    return item && item->parent() ? item->parent() : item;
}

void TBrowser::showSelection() {
    int track = -1;
    const CDiscKeeper* k = current(&track);
    // Both return paths reset showing_ to false, so edits made after filling count again.
    showing_ = true;
    if (!k) {
        clearFields();
        setDiscFieldsEnabled(false);
        setTrackFieldsEnabled(false);
        delete_->setEnabled(false);
        showing_ = false;
        return;
    }
    setDiscFieldsEnabled(true);
    artist_->setText(k->disc.artist);
    title_->setText(k->disc.title);
    category_->setEditText(k->disc.category);
    discExtended_->setPlainText(shownText(k->extended.disc));
    const bool onTrack = track >= 0;
    trackTitle_->setText(onTrack ? k->disc.titles[size_t(track)] : QString());
    trackExtended_->setPlainText(onTrack ? shownText(k->extended.tracks[size_t(track)])
                                         : QString());
    setTrackFieldsEnabled(onTrack);
    // Delete is offered only on a disc node, never on a track node.
    delete_->setEnabled(!onTrack);
    showing_ = false;
}

void TBrowser::setDiscFieldsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{artist_, title_, category_, discExtended_})
        w->setEnabled(on);
}

void TBrowser::setTrackFieldsEnabled(bool on) {
    trackTitle_->setEnabled(on);
    trackExtended_->setEnabled(on);
}

void TBrowser::clearFields() {
    artist_->clear();
    title_->clear();
    category_->setEditText(QString());
    discExtended_->clear();
    trackTitle_->clear();
    trackExtended_->clear();
}

void TBrowser::edited(const std::function<void(CDiscKeeper&, int)>& change) {
    if (showing_)
        return;
    int track = -1;
    CDiscKeeper* k = current(&track);
    if (!k)
        return;
    // The change runs on the entry of the current node, with track -1 when a disc node is current.
    change(*k, track);
    k->changed = true;
    save_->setEnabled(true);
    relabel();
}

// Labels follow the entry; the tree sorts itself again as they change.
void TBrowser::relabel() {
    int track = -1;
    QTreeWidgetItem* item = tree_->currentItem();
    const CDiscKeeper* k = current(&track);
    if (!k)
        return;
    if (track >= 0)
        item->setText(0, TrackNodeLabel(track, k->disc.titles[size_t(track)]));
    // The disc label is refreshed on every edit, track edits included, because currentDiscNode
    // gives a track node's parent.
    currentDiscNode()->setText(0, DiscNodeLabel(k->disc));
}

void TBrowser::deleteDisc() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item->parent())
        return;
    // The entry is only flagged, and its slot in keepers_ stays, so the indices stored in other
    // nodes remain valid.
    CDiscKeeper& k = keepers_[size_t(item->data(0, kKeeperRole).toInt())];
    k.deleted = true;
    k.changed = true;
    save_->setEnabled(true);
    delete item; // the next node becomes current, or none
    // Only when no disc is left does no current-item change follow, so the fields are cleared and
    // disabled here.
    if (tree_->topLevelItemCount() == 0)
        showSelection();
}

void TBrowser::nextTrack() {
    QTreeWidgetItem* item = tree_->currentItem();
    QTreeWidgetItem* disc = item ? item->parent() : nullptr;
    if (!disc)
        return;
    // Enter in the track title moves to the next track of the same disc and selects its title for
    // typing over. On the last track, or on a disc node, nothing happens.
    const int next = disc->indexOfChild(item) + 1;
    if (next >= disc->childCount())
        return;
    tree_->setCurrentItem(disc->child(next));
    trackTitle_->setFocus();
    trackTitle_->selectAll();
}

bool TBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (delete_->isEnabled())
            deleteDisc();
        // The key is consumed even while Delete is disabled on a track node, so the tree never
        // handles a Delete press itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TBrowser::HasUnsavedChanges() const {
    return save_->isEnabled();
}

bool TBrowser::SaveChanges() {
    QString error;
    // When the save fails, the Save action stays enabled, so HasUnsavedChanges still reports the
    // edits.
    if (!SaveDiscKeepers(keepers_, &error, path_)) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("The changes could not be saved to the CD database (%1): %2\n\nThey "
                           "are still here: make the file's folder writable and choose \"Save "
                           "changes\" again.")
                .arg(path_, error));
        return false;
    }
    save_->setEnabled(false);
    return true;
}

bool TBrowser::mayClose() {
    if (!HasUnsavedChanges())
        return true;
    const auto answer = QMessageBox::question(this, QStringLiteral("Save changes?"),
                                              QStringLiteral("Do you want to save changes?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // "No" closes without saving; "Yes" closes only if the save succeeds, so a failed save keeps
    // the dialog open.
    return answer != QMessageBox::Yes || SaveChanges();
}

void TBrowser::reject() {
    // The dialog stays open, with its edits, whenever mayClose returns false.
    if (mayClose())
        QDialog::reject();
}

void TBrowser::restoreWindowState() {
    RestoreWindowState(*this, settings_, codes::BrowserWindowState, codes::BrowserBounds,
                       minimumSize());
}

void TBrowser::saveWindowState() {
    SaveWindowState(*this, settings_, codes::BrowserWindowState, codes::BrowserBounds);
}

} // namespace vx
