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

} // namespace vx
