/*
 * Shows the conversion list as a two-column tree whose Status cell is drawn as a progress bar
 * whenever the item carries a progress value. Drops from outside become local paths handed to
 * pathsDropped. A row dragged within the list reports its from and onto rows to moved, and Delete
 * calls deletePressed. All three are refused while editable_ is false. An empty-list hint is
 * painted over the view when HintShown says so.
 */
#include "convert/ui/converter_file_list.h"

#include "app/ui/dropped_paths.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace vx {
namespace {

constexpr const char* kHintText = "Drag audio files here";

// The status cell of a converting file: its progress as a bar, the status over it.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Room for the bar around the text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The height is at least the font height plus 8 pixels, so the bar, inset 1 pixel top and
        // bottom, still holds the text.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant progress = index.data(ConverterFileList::kProgressRole);
        // Cells without a progress value are painted as ordinary items.
        if (!progress.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The item background is drawn without its text, because the bar draws the status text
        // centred over itself.
        item.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, w);
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 1, -2, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        // Out-of-range progress is clamped, so 130 is drawn as a full bar.
        bar.progress = qBound(0, progress.toInt(), 100);
        bar.text = index.data().toString();
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        bar.state = option.state | QStyle::State_Horizontal;
        bar.palette = option.palette;
        bar.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, w);
    }
};

} // namespace

ConverterFileList::ConverterFileList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("FC_Filelist"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Status")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setItemDelegateForColumn(1, new StatusDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Interactive);
    setColumnWidth(1, 130);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Returns true once the event is settled here: it is ignored while editing is off, or accepted
// when it comes from outside with URLs. False leaves in-list row drags, and outside drags without
// URLs, to QTreeWidget.
bool ConverterFileList::handledDrag(QDragMoveEvent* event) {
    if (!editable_) {
        event->ignore();
        return true;
    }
    if (event->source() != this && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return true;
    }
    return false; // a row moved within the list
}

void ConverterFileList::dragEnterEvent(QDragEnterEvent* event) {
    if (!handledDrag(event))
        QTreeWidget::dragEnterEvent(event);
}

void ConverterFileList::dragMoveEvent(QDragMoveEvent* event) {
    if (!handledDrag(event))
        QTreeWidget::dragMoveEvent(event);
}

void ConverterFileList::dropEvent(QDropEvent* event) {
    if (!editable_) {
        event->ignore();
        return;
    }
    if (event->source() != this) {
        const QStringList paths = LocalPathsOf(event->mimeData());
        if (paths.isEmpty()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        if (pathsDropped)
            pathsDropped(paths);
        return;
    }
    // With no row under the drop point, as below the last row, the target is null and the entry
    // goes to the last index; with 5 rows that is moved(from, 4).
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    if (!dragged || target == dragged) {
        event->ignore();
        return;
    }
    // The page rebuilds the list in its new order; the view itself moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    const int from = indexOfTopLevelItem(dragged);
    const int onto = target ? indexOfTopLevelItem(target) : topLevelItemCount() - 1;
    // The callback runs on a zero-delay timer, so the page's rebuild of the items happens after
    // this drop handler has returned.
    QTimer::singleShot(0, this, [this, from, onto] {
        if (moved)
            moved(from, onto);
    });
}

void ConverterFileList::keyPressEvent(QKeyEvent* event) {
    // Delete is consumed while editable even when no callback is set; otherwise the key goes to
    // QTreeWidget.
    if (event->key() == Qt::Key_Delete && editable_) {
        if (deletePressed)
            deletePressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ConverterFileList::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (!HintShown())
        return;
    QPainter painter(viewport());
    QFont font = this->font();
    font.setBold(true);
    // The loop stops at the first size whose text fits 16 pixels inside the viewport's width; if
    // none fits, the font stays at 10 points.
    const int room = viewport()->width() - 16;
    // The largest size that fits, 18 points down to 10.
    for (int points = 18; points >= 10; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(QLatin1String(kHintText)) <= room)
            break;
    }
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.drawText(viewport()->rect(), Qt::AlignCenter, QLatin1String(kHintText));
}

} // namespace vx
