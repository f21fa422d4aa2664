#pragma once
// The user's recorder list file ($XDG_CONFIG_HOME/Quillbent/recorders.txt): one
// "virtual:..." recorder a line; blank lines and lines starting with "#" are skipped.

#include <string>
#include <vector>

namespace vx {

inline constexpr size_t kMaxRecorderListBytes = 64 * 1024;
inline constexpr size_t kMaxRecorderLineLength = 4096;

struct RecorderList {
    std::vector<std::string> names;
    std::vector<std::string> problems; // "recorders.txt line N: ..." for lines left out
};

// Reads the text of a recorder list: at most 32 names, lines of at most 4096 characters,
// each a "virtual:" name (a device path there would open whatever the file names).
RecorderList ParseRecorderList(const std::string& text);

// The list file's path.
std::string RecorderListPath();

// Reads the file at path (missing is an empty list; more than 64 KiB is a problem).
RecorderList ReadRecorderList(const std::string& path);

} // namespace vx
