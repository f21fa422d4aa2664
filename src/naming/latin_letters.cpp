/*
 * Classifies and upper-cases letters by UTF-16 code ranges alone, without any locale.
 */
#include "naming/latin_letters.h"

namespace vx {

bool IsLatinLetter(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    auto in = [u](char16_t lo, char16_t hi) { return u >= lo && u <= hi; };
    // The gaps leave out Ð, ×, Þ, ß, ð, ÷, þ and ÿ.
    return in(0xC0, 0xCF) || in(0xD1, 0xD6) || in(0xD8, 0xDD) || in(0xE0, 0xEF) || in(0xF1, 0xF6) ||
           in(0xF8, 0xFD);
}

QChar ToUpperLatin(QChar c) {
    const char16_t u = c.unicode();
    // Small and capital forms are 0x20 apart: à (0xE0) becomes À (0xC0).
    if ((u >= 0xE0 && u <= 0xEF) || (u >= 0xF1 && u <= 0xF6) || (u >= 0xF8 && u <= 0xFD))
        return QChar(static_cast<char16_t>(u - 0x20));
    if (u >= 'a' && u <= 'z')
        return QChar(static_cast<char16_t>(u - 0x20));
    return c;
}

} // namespace vx
