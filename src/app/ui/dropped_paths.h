#pragma once
// What a drop from a file manager brings, as local paths.

#include <QStringList>

class QMimeData;

namespace vx {

// Local paths of a drop's file URLs, in the order given, at most 100 000; other URLs are
// left out.
QStringList LocalPathsOf(const QMimeData* mime);

} // namespace vx
