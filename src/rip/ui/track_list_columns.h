#pragma once
// The ripper page's track list: its columns and where a row keeps its track index.

#include <Qt>

namespace vx {

enum TrackListColumn { kTitle, kArtist, kNumber, kStart, kLength, kColumns };
inline constexpr int kRowData = Qt::UserRole; // the row's track index

} // namespace vx
