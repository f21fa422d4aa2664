/*
 * Loads the user's recorder list. The file is opened without blocking, checked to be a regular
 * file within the size limit, read in one call and passed to the parser. The parser walks the text
 * line by line, trims it, skips blank and comment lines, and keeps only virtual recorder names.
 * Each line it rejects adds a problem carrying its line number.
 */
#include "cd/recorder_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cd/virtual_recorder_options.h"
#include "platform/folders.h"

namespace vx {

namespace {
constexpr size_t kMaxNames = 32;
}

RecorderList ParseRecorderList(const std::string& text) {
    RecorderList list;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Moves past the newline; when no newline was found, end is text.size() and the loop ends.
        start = end + 1;
        ++lineNumber;
        // Every line is counted, blank and comment lines too, so the numbers match the file.
        const std::string where = "recorders.txt line " + std::to_string(lineNumber) + ": ";
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        line = line.substr(first, last - first + 1);
        if (line.size() > kMaxRecorderLineLength) {
            list.problems.push_back(where + "longer than 4096 characters");
            continue;
        }
        if (!IsVirtualRecorderName(line)) {
            list.problems.push_back(where + "only virtual: recorders can be listed");
            continue;
        }
        // The 33rd valid name stops parsing, and the lines after it are neither read nor reported.
        if (list.names.size() == kMaxNames) {
            list.problems.push_back(where + "more than 32 recorders");
            break;
        }
        list.names.push_back(line);
    }
    return list;
}

std::string RecorderListPath() {
    return UserConfigFolder() + "recorders.txt";
}

RecorderList ReadRecorderList(const std::string& path) {
    RecorderList list;
    // With O_NONBLOCK, opening a FIFO does not wait for a writer; fstat then turns away anything
    // that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            list.problems.push_back(path + ": " + std::strerror(errno));
        return list;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > off_t(kMaxRecorderListBytes)) {
        ::close(fd);
        list.problems.push_back(path + ": not a text file of at most 64 KiB");
        return list;
    }
    std::string text(size_t(st.st_size), '\0');
    // A single read; if it returns fewer bytes, the text is cut to what arrived.
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got < 0) {
        list.problems.push_back(path + ": " + std::strerror(errno));
        return list;
    }
    text.resize(size_t(got));
    return ParseRecorderList(text);
}

} // namespace vx
