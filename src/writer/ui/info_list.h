#pragma once
// The report lists of the information dialogs: fixed columns, one row a property.

#include <QString>
#include <utility>
#include <vector>

#include "writer/disc_information.h"

class QTreeWidget;
class QWidget;

namespace vx {

// Columns as title and width in pixels.
QTreeWidget* MakeInfoList(QWidget* parent, const QString& name,
                          const std::vector<std::pair<QString, int>>& columns);
void FillInfoList(QTreeWidget* list, const InfoRows& rows);
// Widens the first column to its longest text (never below its set width).
void FitFirstColumn(QTreeWidget* list);
// The height that shows every row without scrolling, within most of the screen.
int InfoListHeight(const QTreeWidget* list);

} // namespace vx
