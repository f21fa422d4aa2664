/*
 * Builds the tag buffer that the header describes from FFmpeg's metadata, then wraps it in a
 * malloc'ed record. For each kFields entry in order, valueOf tries the field's FFmpeg names in
 * order of preference, shapes each matching value and keeps the first one that is not empty.
 * TagBuffer then repairs that value as UTF-8, cuts it to the value limit and appends key and
 * value, each followed by a NUL. It stops at the first pair that would pass the buffer limit.
 * NewTagRecord copies the finished buffer, and FreeTagRecord frees both allocations.
 */
#include "tag_record.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "utf8_text.h"

namespace vx::plugin {
namespace {

enum class Shape { Text, Number, Year };

// Unused names slots are null through aggregate initialization, so the scan stops at the first
// null or after the fourth entry.
struct Field {
    const char* key;
    const char* names[4]; // FFmpeg's names for it, preferred first; null-terminated
    Shape shape;
};

// "encoder" is left out on purpose: it names the software that wrote the file.
constexpr Field kFields[] = {
    {"Title", {"title"}, Shape::Text},
    {"Number", {"track"}, Shape::Number},
    {"Artist", {"artist", "album_artist", "albumartist"}, Shape::Text},
    {"Album", {"album"}, Shape::Text},
    {"Year", {"date", "year"}, Shape::Year},
    {"Category", {"genre"}, Shape::Text},
    {"Comment", {"comment", "description"}, Shape::Text},
    {"Copyright", {"copyright"}, Shape::Text},
    {"URL", {"url", "www"}, Shape::Text},
    {"EncodedBy", {"encoded_by", "encodedby", "encoded-by"}, Shape::Text},
};

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Number keeps what lies before the first slash, or all of it when there is none, so " 3/12 "
// gives "3". Year keeps four leading digits, so "2003-05-01" gives "2003", while "May 2003" stays
// whole.
std::string shaped(const std::string& value, Shape shape) {
    std::string v = trimmed(value);
    switch (shape) {
    case Shape::Number: // "3/12": the track, not the count
        return trimmed(v.substr(0, v.find('/')));
    case Shape::Year: { // "2003-05-01": the year
        const bool leadingYear = v.size() >= 4 && std::isdigit(static_cast<unsigned char>(v[0])) &&
                                 std::isdigit(static_cast<unsigned char>(v[1])) &&
                                 std::isdigit(static_cast<unsigned char>(v[2])) &&
                                 std::isdigit(static_cast<unsigned char>(v[3]));
        return leadingYear ? v.substr(0, 4) : v;
    }
    case Shape::Text:
        break;
    }
    return v;
}

// Name order wins over list order: for Artist, an "artist" entry anywhere beats an earlier
// "album_artist". A value that shapes to nothing, such as "  " or "/12", is passed over, so a
// later entry or a later name can supply it.
std::string valueOf(const Metadata& metadata, const Field& field) {
    for (const char* const* name = field.names; name < std::end(field.names) && *name; ++name)
        for (const auto& [key, value] : metadata)
            if (key == *name) {
                std::string v = shaped(value, field.shape);
                if (!v.empty())
                    return v;
            }
    return {};
}

} // namespace

std::string TagBuffer(const Metadata& metadata) {
    std::string buffer;
    for (const Field& field : kFields) {
        const std::string value = CutUtf8(ValidUtf8(valueOf(metadata, field)), XA_TAG_VALUE_LIMIT);
        if (value.empty())
            continue;
        // Key, NUL, value, NUL: "Title" with "Abc" takes 5 + 1 + 3 + 1 = 10 bytes.
        const size_t pair = std::strlen(field.key) + 1 + value.size() + 1;
        // The loop breaks instead of continuing, so no later field is appended after one that did
        // not fit.
        if (buffer.size() + pair > XA_TAG_BUFFER_LIMIT)
            break;
        buffer.append(field.key).push_back('\0');
        buffer.append(value).push_back('\0');
    }
    return buffer;
}

XaTagRecord* NewTagRecord(const std::string& buffer) {
    auto* record = static_cast<XaTagRecord*>(std::malloc(sizeof(XaTagRecord)));
    // One byte at least, so a record without tags still has a buffer to free.
    auto* bytes = static_cast<char*>(std::malloc(buffer.size() + 1));
    if (!record || !bytes) {
        std::free(record);
        std::free(bytes);
        return nullptr;
    }
    std::memcpy(bytes, buffer.data(), buffer.size());
    bytes[buffer.size()] = '\0';
    record->buffer = bytes;
    // hasTags is 0 for an empty buffer, whose single NUL byte is still allocated.
    record->hasTags = buffer.empty() ? 0 : 1;
    record->length = static_cast<uint32_t>(buffer.size());
    return record;
}

void FreeTagRecord(XaTagRecord* record) {
    if (!record)
        return;
    std::free(record->buffer);
    std::free(record);
}

} // namespace vx::plugin
