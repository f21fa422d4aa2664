#pragma once
// The terminal side of `vexcord-cli play`: the keys it takes, the line it shows, the time
// it starts from, and the terminal's raw mode while it runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <termios.h>

namespace vx::cli {

enum class PlayKey { PauseResume, Next, Previous, Back, Forward, VolumeUp, VolumeDown, Quit };

// Turns the bytes a terminal sent into keys; bytes of other keys are skipped. An escape
// sequence cut at the end of the buffer is kept in `pending` for the next call (at most a
// few bytes are kept).
class PlayKeyReader {
public:
    std::vector<PlayKey> Feed(const char* data, size_t size);

private:
    std::vector<char> pending_;
};

// "Track 03  01:23 / 04:05" for sectors played of a track's length.
QString PlayStatusLine(int track, uint32_t playedSectors, uint32_t lengthSectors);

// "MM:SS" (or "M:SS", minutes up to 99, seconds below 60) as sectors; nothing when malformed.
std::optional<uint32_t> ParsePlayTime(const QString& text);

// Non-canonical input without echo for as long as it lives; nothing when fd is no terminal.
class RawTerminal {
public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    bool Active() const { return active_; }

private:
    int fd_;
    bool active_ = false;
    termios saved_{};
};

} // namespace vx::cli
