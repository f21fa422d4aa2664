#pragma once
// "--tracks 1,3-5": which disc tracks a command works on.

#include <QString>
#include <set>

namespace vx::cli {

// Track numbers 1-99 from a comma-separated list of numbers and ranges. Returns an empty
// set and sets error when the text is not such a list.
std::set<uint32_t> ParseTrackSelection(const QString& text, QString& error);

} // namespace vx::cli
