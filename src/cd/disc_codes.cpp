/*
 * Converts the library's raw disc-code record into DiscCodes, keeping an MCN or ISRC only when its
 * text has the standard's shape. The two shape checks are also available to other callers.
 */
#include "cd/disc_codes.h"

#include <cstring>

namespace vx {
namespace {

// A field of the record up to its NUL, which must lie within it.
QString field(const char* text, size_t bytes) {
    // A field with no NUL inside its bytes yields an empty string, which then fails both checks.
    const void* end = std::memchr(text, '\0', bytes);
    if (!end)
        return {};
    return QString::fromLatin1(text, static_cast<const char*>(end) - text);
}

bool isUpperLetter(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool DiscCodes::Empty() const {
    if (!mcn.isEmpty())
        return false;
    for (const QString& i : isrcs)
        if (!i.isEmpty())
            return false;
    return true;
}

bool IsValidMcn(const QString& text) {
    if (text.size() != 13)
        return false;
    // Thirteen zeros pass the digit test but are still rejected as no catalogue number.
    bool nonZero = false;
    for (QChar c : text) {
        if (!isDigit(c))
            return false;
        nonZero = nonZero || c != QLatin1Char('0');
    }
    return nonZero;
}

bool IsValidIsrc(const QString& text) {
    if (text.size() != 12)
        return false;
    for (int i = 0; i < 12; ++i) {
        const QChar c = text[i];
        // For AB1C23456789: A and B are letters; 1, C and 2 are letters or digits; 3456789 are
        // digits.
        const bool ok = i < 2 ? isUpperLetter(c) : i < 5 ? isUpperLetter(c) || isDigit(c) : isDigit(c);
        if (!ok)
            return false;
    }
    return true;
}

DiscCodes DiscCodesFrom(const CDDA_DISC_CODES& raw) {
    DiscCodes codes;
    const QString mcn = field(raw.mcn, sizeof raw.mcn);
    if (IsValidMcn(mcn))
        codes.mcn = mcn;
    // Slot 0 of isrcs stays empty because tracks are numbered from 1.
    for (size_t t = 1; t <= CDDA_MAX_TRACKS; ++t) {
        const QString isrc = field(raw.isrc[t], sizeof raw.isrc[t]);
        if (IsValidIsrc(isrc))
            codes.isrcs[t] = isrc;
    }
    return codes;
}

} // namespace vx
