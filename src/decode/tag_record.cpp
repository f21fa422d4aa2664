/*
 * Walks the library's tag buffer as alternating zero-terminated key and value texts, and stops at
 * the first text whose terminator does not come before the buffer's length. Matching values become
 * QStrings or numbers. ReadTagsWithLibrary is the usual path: it takes a record from the library,
 * fills the song's ten fields through ApplyTagRecord, then hands the record back through
 * FreeTagRecord, so the record is not used after that call.
 */
#include "decode/tag_record.h"

#include <cstring>

#include "decode/decoder_library.h"

namespace vx {
namespace {

// Length of the text at p, or -1 when it has no terminator before end.
qsizetype textLength(const char* p, const char* end) {
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    return zero ? static_cast<const char*>(zero) - p : -1;
}

} // namespace

QString FindTagValue(const XaTagRecord* record, const char* key) {
    if (!record || !record->hasTags || !record->buffer || !key)
        return {};
    const char* p = record->buffer;
    const char* const end = record->buffer + record->length;
    while (p < end) {
        const qsizetype keyLength = textLength(p, end);
        if (keyLength < 0)
            break;
        // The value starts after the key's terminator; a key ending on the last byte (buffer
        // "A\0", length 2) leaves value at end and stops the walk.
        const char* value = p + keyLength + 1;
        if (value >= end)
            break;
        const qsizetype valueLength = textLength(value, end);
        if (valueLength < 0)
            break;
        // strcmp stays inside the buffer because both terminators were found before end.
        if (std::strcmp(p, key) == 0)
            return QString::fromUtf8(value, valueLength);
        p = value + valueLength + 1;
    }
    return {};
}

uint32_t FindTagNumber(const XaTagRecord* record, const char* key) {
    const QString text = FindTagValue(record, key);
    uint64_t n = 0;
    for (QChar c : text) {
        // Only leading ASCII digits count: "12/14" gives 12, "007" gives 7.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + static_cast<uint64_t>(c.unicode() - '0');
        // Checked after every digit in 64 bits, so n never wraps before it is held at UINT32_MAX.
        if (n > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(n);
}

void FreeTagRecord(const DecoderLibrary& library, XaTagRecord* record) {
    library.FreeID3(record);
}

void ApplyTagRecord(const XaTagRecord* record, CSongInfo& song) {
    song.title = FindTagValue(record, "Title");
    song.number = FindTagNumber(record, "Number");
    song.artist = FindTagValue(record, "Artist");
    song.album = FindTagValue(record, "Album");
    song.year = FindTagValue(record, "Year");
    song.genre = FindTagValue(record, "Category");
    song.comment = FindTagValue(record, "Comment");
    song.copyright = FindTagValue(record, "Copyright");
    song.url = FindTagValue(record, "URL");
    song.encodedBy = FindTagValue(record, "EncodedBy");
}

bool ReadTagsWithLibrary(const DecoderLibrary& library, const QString& path, CSongInfo& song) {
    XaTagRecord* record = library.ReadID3(path);
    if (!record)
        return false;
    ApplyTagRecord(record, song);
    FreeTagRecord(library, record);
    return true;
}

} // namespace vx
