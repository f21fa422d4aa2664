/*
 * Converts between a DiscLayout and the text of the image's cue file, and decides from the files
 * on disk what state the virtual disc is in. BuildImageCue writes times as file positions.
 * ParseImageCue reads that form back, gives track 1 its implied 150-frame pregap again and takes
 * the lead-out from the bin's size. ReadImage checks both files before handing the cue text to
 * ParseImageCue.
 */
#include "cd/virtual_disc_image.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr size_t kMaxLine = 1024;
constexpr int32_t kSectorBytes = 2352;

// LBA to MM:SS:FF; for example, 22350 gives 04:58:00.
std::string fileTime(int32_t lba) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", lba / 4500, (lba % 4500) / 75, lba % 75);
    return text;
}

// Takes exactly two digits per field, with colons at positions 2 and 5. Seconds over 59 or frames
// over 74 fail; minutes are not capped.
bool parseTime(std::string_view text, int32_t& lba) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    int m = 0, s = 0, f = 0;
    auto num = [](std::string_view t, int& v) {
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return ec == std::errc() && end == t.data() + t.size();
    };
    if (!num(text.substr(0, 2), m) || !num(text.substr(3, 2), s) || !num(text.substr(6, 2), f) ||
        s > 59 || f > 74)
        return false;
    lba = m * 4500 + s * 75 + f;
    return true;
}

// Returns everything after the last '/', or the whole path when there is none, since the cue names
// files that sit beside it.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

VirtualImagePaths ImagePathsFor(const std::string& path) {
    return {path + ".bin", path + ".cue", path + ".cdt"};
}

std::string BuildImageCue(const DiscLayout& layout, const std::string& binName,
                          const std::string& cdtName) {
    std::ostringstream cue;
    if (!cdtName.empty())
        cue << "CDTEXTFILE \"" << baseName(cdtName) << "\"\n";
    cue << "FILE \"" << baseName(binName) << "\" BINARY\n";
    for (const DiscTrack& track : layout.tracks) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", track.number);
        cue << "  TRACK " << number << " AUDIO\n";
        // Control bit 0x02 is written as DCP and 0x01 as PRE, the same bits ParseImageCue sets for
        // those flags.
        if (track.control & 0x03) {
            cue << "    FLAGS";
            if (track.control & 0x02)
                cue << " DCP";
            if (track.control & 0x01)
                cue << " PRE";
            cue << "\n";
        }
        // A pregap before LBA 0 is not in the file (track 1's standard two seconds).
        if (track.index0 && track.start > std::max(*track.index0, 0))
            cue << "    INDEX 00 " << fileTime(std::max(*track.index0, 0)) << "\n";
        // Track 1 as ParseImageCue builds it (index0 -150, start 0) gets only this line. With
        // start 150 it also gets INDEX 00 00:00:00, and this line reads 00:02:00.
        cue << "    INDEX 01 " << fileTime(track.start) << "\n";
    }
    return cue.str();
}

bool ParseImageCue(const std::string& text, int32_t binBlocks, DiscLayout& layout,
                   std::string* error) {
    layout = DiscLayout{};
    // error is written on every failure, so it must point to a string.
    if (text.size() > kMaxImageCueBytes)
        return *error = "the cue file is larger than 64 KiB", false;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool haveFile = false;
    // Times must rise across the whole file, not only within a track, so lastTime is shared by all
    // tracks.
    int32_t lastTime = -1;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string where = "cue line " + std::to_string(lineNumber) + ": ";
        if (line.size() > kMaxLine)
            return *error = where + "too long", false;
        // Strips the carriage return of CRLF files before the line is split into words.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        // These descriptive keywords are accepted and skipped; their values are not checked.
        if (keyword == "REM" || keyword == "CDTEXTFILE" || keyword == "TITLE" ||
            keyword == "PERFORMER" || keyword == "CATALOG" || keyword == "ISRC")
            continue;
        if (keyword == "FILE") {
            // Only the keyword's count is checked; the file's name and type are not read.
            if (haveFile)
                return *error = where + "more than one FILE", false;
            haveFile = true;
        } else if (keyword == "TRACK") {
            std::string number, mode;
            int n = 0;
            words >> number >> mode;
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
            const int expected = layout.tracks.empty() ? 1 : layout.tracks.back().number + 1;
            if (!haveFile || ec != std::errc() || end != number.data() + number.size() ||
                n != expected || n > 99 || mode != "AUDIO")
                return *error = where + "expected audio track " + std::to_string(expected), false;
            // A start of -1 marks a track whose INDEX 01 has not been seen yet.
            if (!layout.tracks.empty() && layout.tracks.back().start < 0)
                return *error = where + "the track before has no INDEX 01", false;
            DiscTrack track;
            track.number = n;
            track.start = -1;
            // Track 1 gets the 2-second pregap before LBA 0 that BuildImageCue leaves out; an
            // INDEX 00 line replaces it.
            if (n == 1)
                track.index0 = -150;
            layout.tracks.push_back(track);
        } else if (keyword == "FLAGS") {
            if (layout.tracks.empty())
                return *error = where + "FLAGS outside a track", false;
            std::string flag;
            while (words >> flag) {
                if (flag == "DCP")
                    layout.tracks.back().control |= 0x02;
                else if (flag == "PRE")
                    layout.tracks.back().control |= 0x01;
                else
                    return *error = where + "unknown flag " + flag, false;
            }
        } else if (keyword == "INDEX") {
            std::string index, time;
            words >> index >> time;
            int32_t lba = 0;
            if (layout.tracks.empty() || !parseTime(time, lba) || (index != "00" && index != "01"))
                return *error = where + "expected INDEX 00 or 01 with a time", false;
            if (lba <= lastTime)
                return *error = where + "times must increase", false;
            lastTime = lba;
            DiscTrack& track = layout.tracks.back();
            if (index == "00") {
                if (track.start >= 0)
                    return *error = where + "INDEX 00 after INDEX 01", false;
                track.index0 = lba;
            } else {
                if (track.start >= 0 || (track.index0 && lba < *track.index0))
                    return *error = where + "INDEX 01 out of order", false;
                track.start = lba;
            }
        } else {
            return *error = where + "unknown keyword " + keyword, false;
        }
    }
    if (layout.tracks.empty() || layout.tracks.back().start < 0)
        return *error = "the cue file lists no complete track", false;
    // The last track must hold at least one block: with its INDEX 01 at LBA 1000, binBlocks must
    // be 1001 or more.
    if (binBlocks <= layout.tracks.back().start)
        return *error = "the image ends before its last track starts", false;
    layout.leadOut = binBlocks;
    return true;
}

ImageState ReadImage(const VirtualImagePaths& paths, DiscLayout& layout, std::string* error) {
    layout = DiscLayout{};
    // O_NONBLOCK keeps the open from blocking on a FIFO or a device; the fstat below turns away
    // anything that is not a regular file.
    const int fd = ::open(paths.cue.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing cue file means a blank disc, and the bin file is not looked at then.
        if (errno == ENOENT)
            return ImageState::Blank;
        *error = paths.cue + ": " + std::strerror(errno);
        return ImageState::Unreadable;
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(kMaxImageCueBytes)) {
        ::close(fd);
        *error = paths.cue + ": not a cue file of at most 64 KiB";
        return ImageState::Unreadable;
    }
    text.resize(size_t(st.st_size));
    // One read must return the whole file; a short read counts as unreadable.
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got != ssize_t(text.size())) {
        *error = paths.cue + ": cannot read it";
        return ImageState::Unreadable;
    }
    struct stat bin {};
    // The bin must hold whole sectors (352800000 bytes is 150000 blocks), and the block count must
    // stay at or below INT32_MAX / 2 so it fits the int32 LBAs.
    if (::stat(paths.bin.c_str(), &bin) != 0 || !S_ISREG(bin.st_mode) ||
        bin.st_size % kSectorBytes != 0 || bin.st_size / kSectorBytes > INT32_MAX / 2) {
        *error = paths.bin + ": missing, or not whole 2352-byte sectors";
        return ImageState::Unreadable;
    }
    if (!ParseImageCue(text, int32_t(bin.st_size / kSectorBytes), layout, error)) {
        *error = paths.cue + ": " + *error;
        return ImageState::Unreadable;
    }
    return ImageState::Closed;
}

} // namespace vx
