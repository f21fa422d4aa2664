/*
 * Terminal pieces for playback. PlayKeyReader turns raw input bytes into keys and carries an
 * unfinished escape sequence in pending_ to the next Feed. The time helpers convert between CD
 * sectors, at 75 per second, and minute:second text. RawTerminal switches a terminal to unbuffered
 * input without echo and restores the saved settings when it is destroyed.
 */
#include "cli/play_terminal.h"

#include <QRegularExpression>
#include <unistd.h>

namespace vx::cli {
namespace {
constexpr char kEscape = '\x1b';
constexpr size_t kLongestSequence = 8;
} // namespace

std::vector<PlayKey> PlayKeyReader::Feed(const char* data, size_t size) {
    // Bytes left from the previous call go first, so a sequence split across two reads is parsed
    // whole.
    std::vector<char> bytes = std::move(pending_);
    pending_.clear();
    bytes.insert(bytes.end(), data, data + size);
    std::vector<PlayKey> keys;
    size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != kEscape) {
            switch (c) {
            case ' ':
                keys.push_back(PlayKey::PauseResume);
                break;
            case 'n':
            case 'N':
                keys.push_back(PlayKey::Next);
                break;
            case 'p':
            case 'P':
                keys.push_back(PlayKey::Previous);
                break;
            case '+':
            case '=':
                keys.push_back(PlayKey::VolumeUp);
                break;
            case '-':
            case '_':
                keys.push_back(PlayKey::VolumeDown);
                break;
            case 'q':
            case 'Q':
                keys.push_back(PlayKey::Quit);
                break;
            default:
                break;
            }
            ++i;
            continue;
        }
        // CSI: ESC [ (or ESC O) parameters, then a final byte from @ to ~.
        if (i + 1 >= bytes.size()) {
            // A lone ESC at the end may be the start of a sequence that is still arriving, so it
            // is kept for the next call.
            pending_.assign(bytes.begin() + static_cast<ptrdiff_t>(i), bytes.end());
            break;
        }
        // ESC followed by any other byte drops only the ESC; that byte is then read as a key on
        // its own, so ESC then q still quits.
        if (bytes[i + 1] != '[' && bytes[i + 1] != 'O') {
            ++i; // a lone escape
            continue;
        }
        size_t end = i + 2;
        while (end < bytes.size() && end - i < kLongestSequence &&
               !(bytes[end] >= '@' && bytes[end] <= '~'))
            ++end;
        if (end >= bytes.size()) {
            if (end - i < kLongestSequence)
                pending_.assign(bytes.begin() + static_cast<ptrdiff_t>(i), bytes.end());
            break;
        }
        // Eight bytes without a final byte: the ESC and the bracket are skipped, and the rest is
        // read as ordinary bytes.
        if (end - i >= kLongestSequence) { // not a sequence we know: skip its start
            i += 2;
            continue;
        }
        // Only a bare ESC [ D or ESC [ C (or ESC O D, ESC O C) counts; a sequence with parameters,
        // such as ESC [ 1 ; 5 D, is consumed but gives no key.
        if (end == i + 2 && bytes[end] == 'D')
            keys.push_back(PlayKey::Back);
        else if (end == i + 2 && bytes[end] == 'C')
            keys.push_back(PlayKey::Forward);
        i = end + 1;
    }
    return keys;
}

QString PlayStatusLine(int track, uint32_t playedSectors, uint32_t lengthSectors) {
    const auto mmss = [](uint32_t sectors) {
        // At 75 sectors per second, 9000 sectors are 120 seconds, shown as 02:00.
        const uint32_t seconds = sectors / 75;
        return QString::asprintf("%02u:%02u", seconds / 60, seconds % 60);
    };
    return QString::asprintf("Track %02d  ", track) + mmss(playedSectors) + QStringLiteral(" / ") +
           mmss(lengthSectors);
}

std::optional<uint32_t> ParsePlayTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const uint32_t minutes = m.captured(1).toUInt();
    const uint32_t seconds = m.captured(2).toUInt();
    if (seconds >= 60)
        return std::nullopt;
    // "1:30" gives (60 + 30) * 75 = 6750 sectors.
    return (minutes * 60 + seconds) * 75;
}

RawTerminal::RawTerminal(int fd) : fd_(fd) {
    if (!isatty(fd) || tcgetattr(fd, &saved_) != 0)
        return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With VMIN and VTIME at zero, a read returns at once with whatever is there, which may be
    // nothing.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal() {
    if (active_)
        tcsetattr(fd_, TCSANOW, &saved_);
}

} // namespace vx::cli
