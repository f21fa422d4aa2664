#pragma once
// A disc opened through libcdio (an image or a physical drive): its layout, CD-Text and
// audio reads with the checks libcdio leaves out.

#include <cdio/cdio.h>

#include <string>

#include "disc_layout.h"

namespace xacdda {

struct CdioCloser {
    void operator()(CdIo_t* p) const { cdio_destroy(p); }
};

// Reads the layout; false (with a reason) when the disc has no usable track list.
bool ReadLayout(CdIo_t* cdio, DiscLayout& layout, std::string* why);

// CD-Text of the disc as UTF-8 into the two tables. False when the disc has none.
bool ReadCdioCdText(CdIo_t* cdio, const DiscLayout& layout, CDDA_CDTEXT& text);

// Audio sectors [start, start + count): zero-filled before reading, the range checked
// against the lead-out, the read done in pieces libcdio handles.
int ReadAudioChecked(CdIo_t* cdio, const DiscLayout& layout, uint32_t start, uint32_t count,
                     uint8_t* buffer);

// Silences libcdio's own messages (they go to stderr otherwise).
void QuietCdioLog();

// The disc's MCN and ISRCs as libcdio reads them (sub-channel Q of a drive, CATALOG and
// ISRC of an image), kept only where they have the form the standard gives them.
void ReadCdioDiscCodes(CdIo_t* cdio, const DiscLayout& layout, CDDA_DISC_CODES& codes);

} // namespace xacdda
