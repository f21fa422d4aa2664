/*
 * Accepts two kinds of drag into a report list: its own rows, which become a rowDropped(from,
 * target) signal, and URL drags, whose local paths go out through filesDropped. Neither kind
 * changes the rows here; whoever hears the signals rebuilds them. The Delete key becomes
 * deletePressed. Until NoteRowsAdded is called, an empty viewport shows a bold red hint whose size
 * is chosen to fit the width.
 */
#include "writer/ui/task_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include "app/ui/dropped_paths.h"

namespace vx {
namespace {

const char* const kHint = "Drag MP3 & WAV files here";

} // namespace

TaskListView::TaskListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Any internal drag and any URL drag are let in; whether the URLs give local paths is settled only
// at the drop.
void TaskListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskListView::dragMoveEvent(QDragMoveEvent* event) {
    // Inside the list a move is allowed only over an existing row, so a drop below the last row is
    // refused rather than read as an append.
    if (event->source() == this) {
        // Only onto a row.
        if (itemAt(event->position().toPoint()))
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskListView::dropEvent(QDropEvent* event) {
    if (event->source() == this) {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // The dragged row is taken to be the current item, so with several rows selected only that
        // row's index is reported.
        const int from = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
        // Handing IgnoreAction back to the drag stops the view's drag start from removing the
        // source rows, as it would after a finished move.
        event->setDropAction(Qt::IgnoreAction); // the page rebuilds the rows itself
        event->accept();
        if (target && from >= 0)
            emit rowDropped(from, indexOfTopLevelItem(target));
        return;
    }
    const QStringList paths = LocalPathsOf(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!paths.isEmpty())
        emit filesDropped(paths);
}

void TaskListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Steps down from 18 points until the bold hint fits the viewport less 16 pixels. Size 10 is never
// measured, so it is returned even if the text still overflows. Example: a 300-pixel viewport
// gives room 284, and the first size whose text is at most 284 wide is used.
int TaskListView::HintPointSize() const {
    QFont f = font();
    f.setBold(true);
    int size = 18;
    const int room = viewport()->width() - 16;
    for (; size > 10; --size) {
        f.setPointSize(size);
        if (QFontMetrics(f).horizontalAdvance(QString::fromLatin1(kHint)) <= room)
            break;
    }
    return size;
}

void TaskListView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    // The hint is not drawn while any row exists, and once NoteRowsAdded has run it stays gone
    // even if the list empties.
    if (hadRows_ || topLevelItemCount() > 0)
        return;
    QPainter painter(viewport());
    QFont f = font();
    f.setBold(true);
    f.setPointSize(HintPointSize());
    painter.setFont(f);
    painter.setPen(QColor(0xE0, 0, 0));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, QString::fromLatin1(kHint));
}

} // namespace vx
