#pragma once
// Reading the tag record of the decoding library's ReadID3: key/value pairs of
// zero-terminated texts in a buffer of a given length.

#include <QString>
#include <cstdint>

#include "cd/records.h"
#include "decode/decoder_abi.h"

namespace vx {

class DecoderLibrary;

// The value after the first key that equals key exactly; empty when the key is missing, the
// record is null or holds no tags. Never reads past the record's length.
QString FindTagValue(const XaTagRecord* record, const char* key);
// The value's leading decimal digits as a number; 0 when there are none.
uint32_t FindTagNumber(const XaTagRecord* record, const char* key);
// Hands the record back to the library that made it.
void FreeTagRecord(const DecoderLibrary& library, XaTagRecord* record);

// The ten values of a record into a song: "Title", "Number", "Artist", "Album", "Year",
// "Category" (the genre), "Comment", "Copyright", "URL", "EncodedBy".
void ApplyTagRecord(const XaTagRecord* record, CSongInfo& song);

// Reads a file's tags with the library's ReadID3 into song; false when there is no reader
// or the file gave no record.
bool ReadTagsWithLibrary(const DecoderLibrary& library, const QString& path, CSongInfo& song);

} // namespace vx
