#pragma once
// The disc's media catalogue number (its barcode) and its tracks' ISRCs, as the drive
// reads them from the Q sub-channel or an image holds them.

#include <QString>
#include <array>

#include "cd/cdda_layout.h"

namespace vx {

struct DiscCodes {
    QString mcn;                                    // 13 digits; empty: none
    std::array<QString, CDDA_MAX_TRACKS + 1> isrcs; // by track number; empty: none
    bool Empty() const;
};

// From the library's record: only what has the standard's form is taken (13 digits, not
// all zero; an ISRC of 2 letters, 3 letters or digits and 7 digits).
DiscCodes DiscCodesFrom(const CDDA_DISC_CODES& raw);

bool IsValidMcn(const QString& text);
bool IsValidIsrc(const QString& text);

} // namespace vx
