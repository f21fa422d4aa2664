/*
 * Helpers for the info dialogs' lists: a flat list with titled columns, its rows, a first column
 * wide enough for them and a height that fits them.
 */
#include "writer/ui/info_list.h"

#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>

namespace vx {

QTreeWidget* MakeInfoList(QWidget* parent, const QString& name,
                          const std::vector<std::pair<QString, int>>& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const auto& c : columns)
        titles << c.first;
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(true);
    for (int i = 0; i < int(columns.size()); ++i)
        list->setColumnWidth(i, columns[size_t(i)].second);
    return list;
}

void FillInfoList(QTreeWidget* list, const InfoRows& rows) {
    // Clears first, so a second call replaces the rows.
    list->clear();
    for (const auto& [property, value] : rows)
        new QTreeWidgetItem(list, QStringList{property, value});
}

void FitFirstColumn(QTreeWidget* list) {
    const int set = list->columnWidth(0);
    list->resizeColumnToContents(0);
    // This never narrows the column: a set width of 220 with contents of 180 stays 220, and
    // contents of 260 give 260.
    list->setColumnWidth(0, std::max(set, list->columnWidth(0)));
}

int InfoListHeight(const QTreeWidget* list) {
    const int rows = list->topLevelItemCount();
    // Every row is taken at row 0's height, plus the header, both frames and 4 pixels of slack.
    const int wanted = list->header()->sizeHint().height() + 2 * list->frameWidth() +
                       (rows > 0 ? rows * list->sizeHintForRow(0) : 0) + 4;
    const QScreen* screen = list->screen();
    // The height is capped at three quarters of the screen's available height, 750 on a 1000-pixel
    // screen; with no screen it is uncapped.
    return screen ? std::min(wanted, screen->availableGeometry().height() * 3 / 4) : wanted;
}

} // namespace vx
