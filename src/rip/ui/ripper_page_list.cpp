// The ripper page's track list edits: the Edit menu, the artist field over rows, the
// per-track memo, track properties, Combine Tracks and the name preview.

#include "rip/ui/ripper_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <random>

#include "app/settings.h"
#include "metadata/track_list_edits.h"
#include "naming/output_paths.h"
#include "playback/ui/player_toolbar.h"
#include "rip/rip_setup.h"
#include "rip/track_properties.h"
#include "rip/ui/name_preview_dialog.h"
#include "rip/ui/rip_options_panel.h"
#include "rip/ui/track_list_columns.h"
#include "rip/ui/track_properties_dialog.h"

namespace vx {

// Each action is owned by and added to the track list, so EditActions can hand the same list to a
// menu. WidgetWithChildrenShortcut makes F2, F3 and the Ctrl keys fire only while focus is inside
// the track list.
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
    // readListEdits runs first so a title still being edited in the list reaches list_ before the
    // text is built.
    add(QStringLiteral("&Copy to clipboard"), {}, [this] {
        readListEdits();
        QGuiApplication::clipboard()->setText(ClipboardText(list_, toc_));
    });
    // Two passes. The first decides whether every row is already on: in check-box mode it reads
    // the title column's check state, otherwise the selection. Example: with 3 rows and 2 checked,
    // all is false and every row becomes checked; pressing again unchecks all three. An empty list
    // leaves all true and changes nothing.
    add(QStringLiteral("&Select all"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
        // Everything, or nothing when everything already was.
        const bool checks = look_.checkBoxes;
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
        // Called directly so the artist field and the status summary follow the new state.
        selectionChanged();
    });
    add(QStringLiteral("&Invert selection"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] {
        const bool checks = look_.checkBoxes;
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
    // Each use seeds a new generator from random_device, so repeated presses give different
    // orders.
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

// The order matters: pending in-list edits are read into list_, the edit runs on the model, and
// the widget is rebuilt from the result. Edits are ignored while a job runs.
void RipperPage::editList(const std::function<void(TrackListModel&)>& edit) {
    if (JobRunning())
        return;
    readListEdits();
    edit(list_);
    fillList();
    dirty_ = true;
    emit discChanged();
}

// The indices are ascending top-level positions. The callers use them as indices into list_.rows,
// so item i must show row i.
std::vector<size_t> RipperPage::highlightedRows() const {
    std::vector<size_t> rows;
    for (int i = 0; i < tracks_->topLevelItemCount(); ++i)
        if (tracks_->topLevelItem(i)->isSelected())
            rows.push_back(size_t(i));
    return rows;
}

// filling_ is set while the list is being rebuilt, and those item changes are skipped. With no
// highlighted rows the artist field keeps its text. The blocker stops setText from sending the
// field's signals back into the rows.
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

// The highlighted rows are taken before readListEdits. The refresh runs under filling_ so that
// changing item texts does not re-enter selectionChanged or currentRowChanged. The loop stops at
// the shorter of the item count and the row count.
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

// readListEdits must run before memoRow_ changes, because it stores the memo's text into the row
// memoRow_ still names.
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
    // The ISRC is looked up by disc track number, and the memo by track index. Example: with
    // firstTrack 1 and trackIndex 4, isrcs[5] is used and the title reads "Track 05".
    const uint32_t number = list_.firstTrack + row.trackIndex;
    const QString isrc = number <= CDDA_MAX_TRACKS ? list_.disc.codes.isrcs[number] : QString();
    trackMemoBox_->setTitle(
        QString::asprintf("Extended track information (Track %02u", row.trackIndex + 1) +
        (isrc.isEmpty() ? QString() : QStringLiteral(", ISRC ") + isrc) + QLatin1Char(')'));
    trackMemo_->setPlainText(row.trackIndex < CDDA_MAX_TRACKS
                                 ? list_.disc.extendedTrackText[row.trackIndex]
                                 : QString());
}

// SelectRowsForRip changes which rows of list_ are selected, and fillList shows that in the list.
// Only selected rows become songs. Template edits made in the preview are written back to the
// options panel.
void RipperPage::ShowNamePreview() {
    if (list_.rows.empty() || JobRunning())
        return;
    readListEdits();
    SelectRowsForRip(list_); // the tracks the rip command would take
    fillList();
    std::vector<CSongInfo> songs;
    for (const TrackRow& row : list_.rows)
        if (row.selected)
            songs.push_back(SongOfRow(list_.disc, row, list_.firstTrack + row.trackIndex));
    TPreview preview(std::move(songs), LoadNamingOptions(ctx_.settings), options_->FileTemplates(),
                     options_->FileTemplate(), window());
    preview.templateEdited = [this](const QString& text) { options_->SetFileTemplate(text); };
    preview.exec();
}

// At least two rows are needed. SaveDiscData runs before the TOC changes. If CombineTocTracks
// fails, list_ is left untouched.
void RipperPage::CombineTracks() {
    if (list_.rows.size() < 2 || JobRunning())
        return;
    readListEdits();
    SaveDiscData(); // the disc as it was, if it was changed
    if (!CombineTocTracks(toc_))
        return;
    // The rows are rebuilt from the combined TOC while the disc's metadata is kept. The single
    // remaining row takes the caption of track index 0.
    TrackListModel combined;
    FillTrackListFromToc(toc_, combined);
    combined.disc = list_.disc;
    if (const TrackRow* first = list_.RowOfTrackIndex(0))
        combined.rows.front().caption = first->caption;
    list_ = combined;
    combined_ = true;
    // -1 detaches the memo, so the next readListEdits writes its text to no row of the new list.
    memoRow_ = -1;
    fillList();
    emit discChanged();
}

// Play uses the disc track number firstTrack + trackIndex with the range the dialog's fields give.
void RipperPage::ShowTrackProperties() {
    const int row = FocusedRow();
    if (row < 0 || size_t(row) >= list_.rows.size() || JobRunning())
        return;
    readListEdits();
    TTrackPropertiesForm dialog(TrackPropertiesCaption(list_.rows[size_t(row)]),
                                PropertiesOfRow(list_, size_t(row)), window());
    const int track = int(list_.firstTrack + list_.rows[size_t(row)].trackIndex);
    dialog.play = [this, track](uint32_t start, uint32_t length) {
        player_->PlayRange(track, start, length);
    };
    dialog.stop = [this] { player_->StopPlayback(); };
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (ApplyTrackProperties(list_, toc_, size_t(row), dialog.Properties())) {
        // With memoRow_ at -1, the memo's older text cannot overwrite the extended text the dialog
        // just applied. The row is then made current again after the refill.
        memoRow_ = -1; // the dialog's text is the row's now
        fillList();
        tracks_->setCurrentItem(tracks_->topLevelItem(row));
        dirty_ = true;
        emit discChanged();
    }
}

} // namespace vx
