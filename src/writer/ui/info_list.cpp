#include "writer/ui/info_list.h"

#include <QHeaderView>
#include <QTreeWidget>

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
    list->clear();
    for (const auto& [property, value] : rows)
        new QTreeWidgetItem(list, QStringList{property, value});
}

} // namespace vx
