// The writer page's task list: adding files, moves, removal and the CD-Text of the tasks.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>

#include "decode/audio_file_types.h"
#include "naming/path_helpers.h"
#include "writer/ui/task_list_view.h"
#include "writer/ui/writer_page.h"

namespace vx {
namespace {

// The file types a folder adds, WAV files first.
QStringList folderOrder() {
    // Removing ".wav" and then prepending it leaves it in the list exactly once, at the front, so
    // a folder adds its WAV files before any other type, with each type sorted by name.
    QStringList exts = ConverterExtensions(true);
    exts.removeAll(QStringLiteral(".wav"));
    exts.prepend(QStringLiteral(".wav"));
    return exts;
}

} // namespace

// Does nothing while recording. The wait cursor spans the whole loop, and addFile lifts it only
// around its message boxes. The list, album text and time panels are rebuilt only when the task
// count changed, so a drop whose files were all refused leaves the current selection alone.
void WriterPage::AddPaths(const QStringList& paths) {
    if (Recording())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int before = tasks_.Count();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // Not recursive: the folder's own files, one type after another.
            const QDir dir(info.absoluteFilePath());
            for (const QString& ext : folderOrder())
                for (const QString& name :
                     dir.entryList({QLatin1Char('*') + ext}, QDir::Files, QDir::Name))
                    addFile(dir.absoluteFilePath(name));
        } else if (ConverterTypeCode(path) >= 0) {
            addFile(info.absoluteFilePath());
        }
    }
    QApplication::restoreOverrideCursor();
    if (tasks_.Count() != before) {
        fillList({}, -1);
        refreshAlbumText();
        updateTimePanels();
    }
}

void WriterPage::addFile(const QString& path) {
    // Once the list is full, every further file returns here, so a large drop stops adding at the
    // limit without telling the user.
    if (tasks_.Full())
        return; // the 100th file is left out quietly
    list_->NoteRowsAdded();
    list_->setToolTip(QStringLiteral("Right-click here to open a popup-menu"));
    AddedFile added = OpenRecordingTask(path);
    if (!added.task) {
        // The message box needs the normal cursor. The wait cursor is set again afterwards so that
        // the single restore in AddPaths still pairs up.
        QApplication::restoreOverrideCursor();
        message(added.message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // A task that opened with a message (a note, not a refusal) shows it in status panel 4 and is
    // still added.
    if (!added.message.isEmpty())
        setStatus(4, added.message);
    tasks_.Add(std::move(*added.task));
}

// Rebuilds every row from tasks_. While filling_ is set, selectionChanged ignores the item
// signals, and the single call at the end refreshes the track edits. The current row is set with
// NoUpdate so it is not selected by itself; only the rows in selected are selected. A row that is
// out of range gives a null item and is skipped.
void WriterPage::fillList(const std::vector<int>& selected, int current) {
    filling_ = true;
    const int keepCurrent = current;
    list_->clear();
    for (int i = 0; i < tasks_.Count(); ++i) {
        const RecordingTask& t = tasks_.Task(i);
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QFileInfo(t.path).fileName());
        item->setText(1, t.reader->artist);
        item->setText(2, t.reader->title);
        item->setText(3, BlocksLengthText(t.blocks));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, t.path);
    }
    if (keepCurrent >= 0 && keepCurrent < tasks_.Count())
        list_->setCurrentItem(list_->topLevelItem(keepCurrent), 0, QItemSelectionModel::NoUpdate);
    for (int row : selected)
        if (QTreeWidgetItem* item = list_->topLevelItem(row))
            item->setSelected(true);
    filling_ = false;
    selectionChanged();
}

std::vector<int> WriterPage::selectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// move is a WriterTaskList member that moves the given rows and returns their new indexes in the
// same order. Example: rows {2,3} are selected, the current row is 3, and a move up returns {1,2};
// the current row matches before[1], so focus becomes 2. When the current row is not among the
// selected rows, focus goes to the first moved row.
void WriterPage::moveRows(std::vector<int> (WriterTaskList::*move)(std::vector<int>)) {
    if (Recording())
        return;
    const std::vector<int> before = selectedRows();
    if (before.empty())
        return;
    const int current =
        list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    const std::vector<int> after = (tasks_.*move)(before);
    // The focus follows its row.
    int focus = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] == current)
            focus = after[i];
    fillList(after, focus >= 0 ? focus : after.front());
}

void WriterPage::rowDropped(int from, int target) {
    if (Recording())
        return;
    // A negative result means nothing moved, and the list is left as it is.
    const int at = tasks_.MoveOnto(from, target);
    if (at >= 0)
        fillList({at}, at);
}

void WriterPage::removeSelected() {
    if (Recording())
        return;
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    tasks_.Remove(rows);
    fillList({}, -1);
    updateTimePanels();
}

void WriterPage::clearList() {
    if (Recording())
        return;
    tasks_.Clear();
    fillList({}, -1);
    updateTimePanels();
}

// With nothing selected, row 0 becomes current and selected so the track edits have a row to show.
// The album fields then take the text the tasks share.
void WriterPage::refreshAlbumText() {
    if (selectedRows().empty() && list_->topLevelItemCount() > 0) {
        list_->setCurrentItem(list_->topLevelItem(0));
        list_->topLevelItem(0)->setSelected(true);
    }
    albumTitle_->setText(tasks_.CommonAlbum());
    albumArtist_->setText(tasks_.CommonArtist());
}

// Picks the row the same way trackTextEdited does: the current item if it is selected, otherwise
// the first selected row. With no such row, both edits are cleared.
void WriterPage::selectionChanged() {
    if (filling_)
        return;
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) {
        const auto rows = selectedRows();
        item = rows.empty() ? nullptr : list_->topLevelItem(rows.front());
    }
    const int row = item ? list_->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= tasks_.Count()) {
        artist_->clear();
        title_->clear();
        return;
    }
    artist_->setText(tasks_.Task(row).reader->artist);
    title_->setText(tasks_.Task(row).reader->title);
}

void WriterPage::trackTextEdited(int column, const QString& text) {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) {
        const auto rows = selectedRows();
        item = rows.empty() ? nullptr : list_->topLevelItem(rows.front());
    }
    const int row = item ? list_->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= tasks_.Count())
        return;
    // The text is cut to the CD-Text field length before it is stored. Column 1 is the artist,
    // matching the columns fillList writes, and any other column is the title.
    const QString cut = text.left(kCdTextFieldLength);
    CDWCWaveReader& reader = *tasks_.Task(row).reader;
    (column == 1 ? reader.artist : reader.title) = cut;
    item->setText(column, cut);
}

void WriterPage::nextRowFromEdit(QLineEdit* edit) {
    const int count = list_->topLevelItemCount();
    if (count == 0)
        return;
    const int current =
        list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    // Wraps around: with 4 rows, current row 3 goes to row 0, and no current row (-1) also gives
    // row 0.
    const int next = (current + 1) % count;
    list_->clearSelection();
    list_->setCurrentItem(list_->topLevelItem(next));
    list_->topLevelItem(next)->setSelected(true);
    list_->scrollToItem(list_->topLevelItem(next));
    // Focus goes back to the edit with its text selected, so typing replaces the next track's
    // field.
    edit->setFocus();
    edit->selectAll();
}

void WriterPage::updateTimePanels() {
    const uint32_t used = tasks_.UsedBlocks();
    setStatus(2, PanelTimeText("Used", used));
    // The Free panel is written only once status panel 1 has text, because capacity_ comes from
    // the disc watch.
    if (!StatusText(1).isEmpty())
        setStatus(3, PanelTimeText("Free", FreeBlocks(capacity_, used)));
}

} // namespace vx
