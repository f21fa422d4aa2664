#pragma once
// A disc image in a reader, the null sound output capturing what it plays, and the events a
// player reports.

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "cd/reader_fixture.h"
#include "playback/sound_card_player.h"

namespace vx::test {

inline constexpr uint32_t kSector = 2352;

// What an output captured so far.
inline QByteArray Captured(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray Bytes(const std::vector<int16_t>& samples) {
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}

inline SoundCardPlayer::OutputOpener NullOutput(double pace, std::string capture) {
    return [pace, capture](std::string*) { return AudioOut::OpenNull({}, pace, capture); };
}

// Every event a player reported, and waiting for one.
class EventLog {
public:
    PlayerEventQueue queue;
    std::vector<PlayerNotification> seen;

    // Waits for an event of this kind (and value, when given); false after the time-out.
    bool WaitFor(PlayerEvent event, std::optional<uint32_t> value = std::nullopt,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            const auto n = queue.Next(std::chrono::milliseconds(20));
            if (!n)
                continue;
            seen.push_back(*n);
            if (n->event == event &&
                (!value ||
                 (event == PlayerEvent::Position ? n->value >= *value : n->value == *value)))
                return true;
        }
        return false;
    }
    // What was seen, position events left out.
    std::vector<std::pair<PlayerEvent, uint32_t>> Transitions() const {
        std::vector<std::pair<PlayerEvent, uint32_t>> out;
        for (const PlayerNotification& n : seen)
            if (n.event != PlayerEvent::Position)
                out.emplace_back(n.event, n.value);
        return out;
    }
};

} // namespace vx::test
