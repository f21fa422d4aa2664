#pragma once
// What a fake AccurateRip server needs from a request: the disc it asks for.

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <string>

#include "metadata/accuraterip_db.h"

namespace vx::test {

// A pressing with the disc ids of a ".../dBAR-ttt-id1-id2-cddb.bin" target and no tracks
// yet; none for any other target.
inline std::optional<ArPressing> PressingAskedFor(const std::string& target) {
    static const QRegularExpression name(
        QStringLiteral("dBAR-\\d{3}-([0-9a-f]{8})-([0-9a-f]{8})-([0-9a-f]{8})\\.bin$"));
    const auto m = name.match(QString::fromStdString(target));
    if (!m.hasMatch())
        return std::nullopt;
    return ArPressing{m.captured(1).toUInt(nullptr, 16),
                      m.captured(2).toUInt(nullptr, 16),
                      m.captured(3).toUInt(nullptr, 16),
                      {}};
}

} // namespace vx::test
