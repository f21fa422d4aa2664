/*
 * Reads and rewrites the minutes:seconds.frames text fields. ParseMsfField does the reading and
 * carrying, and the other two functions build on it.
 */
#include "rip/msf_field.h"

namespace vx {
namespace {

// Reads up to two digits, as the field's "%02u" does; false when there is no digit.
bool readNumber(const QString& text, qsizetype& pos, uint32_t& value) {
    value = 0;
    qsizetype digits = 0;
    // At most nine digits are read, so the value stays below 10^9 and fits in uint32_t.
    while (pos < text.size() && text[pos].isDigit() && digits < 9) {
        value = value * 10 + static_cast<uint32_t>(text[pos].digitValue());
        ++pos;
        ++digits;
    }
    return digits > 0;
}

} // namespace

std::optional<Msf> ParseMsfField(const QString& text) {
    const QString t = text.trimmed();
    qsizetype pos = 0;
    uint32_t m = 0, s = 0, f = 0;
    if (!readNumber(t, pos, m))
        return std::nullopt;
    // Each ++pos skips one separator character of any kind; missing seconds or frames stay 0.
    if (pos < t.size() && ++pos && readNumber(t, pos, s) && pos < t.size() && ++pos)
        readNumber(t, pos, f);
    // Example of the carrying: "1:75.80" gives frames 80 → seconds 76, frames 5, then minutes 2,
    // seconds 16, i.e. 02:16.05.
    s += f / 75;
    f %= 75;
    m += s / 60;
    s %= 60;
    return Msf{m, s, f};
}

QString NormalizeMsfFieldText(const QString& text) {
    const auto t = ParseMsfField(text);
    return t ? FormatMsf(*t) : text;
}

QString StepMsfFieldText(const QString& text, int frames) {
    // Unreadable text counts as zero, and a step below zero clamps to 0.
    const uint32_t now = MsfToFrames(ParseMsfField(text).value_or(Msf{}));
    const int64_t next = static_cast<int64_t>(now) + frames;
    return FormatMsf(FramesToMsf(static_cast<uint32_t>(next < 0 ? 0 : next)));
}

} // namespace vx
