/*
 * Implements the C entry points shared by every plug-in over a PluginDefinition. The first
 * describe call builds a description whose C records point into its own vectors; InitCompress uses
 * it to validate the indices, then creates and opens an Encoder and returns it inside a heap
 * Handle. Compress cuts the caller's byte stream into whole 4-byte stereo frames, carrying
 * leftover bytes to the next call. DeinitCompress finishes or abandons the encoder, reports the
 * output name and frees the handle. Exceptions stop at each entry point and become result codes.
 */
#include <cstring>
#include <mutex>
#include <new>

#include "plugin_kit.h"

namespace vx::plugin::glue {
namespace {

// The records live as long as the library: the host keeps pointers into them.
struct Description {
    EncoderInfo info{};
    FormatInfo format{};
    std::vector<SubformatInfo> subformats;
    // There is one list of file-format records per subformat, and subformats[i].fileFormats points
    // into fileFormats[i], so these vectors must not be resized once filled.
    std::vector<std::vector<FileFormatInfo>> fileFormats;
    std::vector<SubformatSpec> specs;
};

// Copies at most ACD_TEXT_SIZE - 1 bytes and zero-fills the rest, so the text is always
// terminated.
void copyText(char (&to)[ACD_TEXT_SIZE], const std::string& from) {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

Description& describe(const PluginDefinition& def) {
    // The record is built on the first call only; later calls return it unchanged, whatever def
    // they pass.
    static Description d;
    static std::once_flag once;
    std::call_once(once, [&] {
        d.specs = def.subformats();
        // Both vectors are sized before any data() pointer is taken from them, so the pointers
        // stored below stay valid.
        d.fileFormats.resize(d.specs.size());
        d.subformats.resize(d.specs.size());
        for (size_t i = 0; i < d.specs.size(); ++i) {
            for (const FileFormatSpec& f : d.specs[i].fileFormats) {
                FileFormatInfo ffi{};
                copyText(ffi.extension, f.extension);
                ffi.tagging = f.tagging ? 1 : 0;
                d.fileFormats[i].push_back(ffi);
            }
            copyText(d.subformats[i].name, d.specs[i].name);
            d.subformats[i].fileFormatCount = static_cast<uint32_t>(d.fileFormats[i].size());
            d.subformats[i].fileFormats = d.fileFormats[i].data();
        }
        copyText(d.format.reserved, def.name);
        d.format.subformatCount = static_cast<uint32_t>(d.subformats.size());
        d.format.subformats = d.subformats.data();
        copyText(d.info.name, def.name);
        d.info.format = &d.format;
    });
    return d;
}

// An open output: the encoder and the bytes of a frame split across two Compress calls.
struct Handle {
    std::unique_ptr<Encoder> encoder;
    // This holds 0 to 3 bytes of an incomplete frame left over from the previous call.
    uint8_t carry[4] = {};
    size_t carried = 0;
    // Scratch space, reused across calls, for frames that must be reassembled from carried and new
    // bytes.
    std::vector<int16_t> frames;
};

} // namespace

uint8_t Initialize(const PluginDefinition& def, EncoderInfo** info) {
    if (!info)
        return 0;
    try {
        if (def.usable && !def.usable())
            return 0;
        *info = &describe(def).info;
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t InitCompress(const PluginDefinition& def, const char* base, int32_t format,
                     int32_t subformat, int32_t fileFormat, const std::vector<uint8_t>* block,
                     const TagFields* fields, void** handle) {
    if (!handle)
        return ACD_INVALID_PARAMETERS;
    *handle = nullptr;
    try {
        const Description& d = describe(def);
        // A definition describes a single format, so only format 0 is accepted.
        if (!base || format != 0 || subformat < 0 ||
            static_cast<size_t>(subformat) >= d.specs.size() || fileFormat < 0 ||
            static_cast<size_t>(fileFormat) >= d.specs[subformat].fileFormats.size())
            return ACD_INVALID_PARAMETERS;
        auto h = std::make_unique<Handle>();
        h->encoder = def.create(subformat);
        if (!h->encoder)
            return ACD_ENCODER_ERROR;
        OpenRequest request;
        const std::string& ext = d.specs[subformat].fileFormats[fileFormat].extension;
        request.outputPath = ext.empty() ? std::string() : std::string(base) + ext;
        request.subformat = subformat;
        request.fileFormat = fileFormat;
        request.fields = fields;
        request.tagBlock = block;
        // On failure h is destroyed here, and *handle stays null.
        if (const int rc = h->encoder->Open(request); rc != ACD_OK)
            return rc;
        *handle = h.release();
        return ACD_OK;
    } catch (const std::bad_alloc&) {
        return ACD_OUT_OF_MEMORY;
    } catch (...) {
        return ACD_ENCODER_ERROR;
    }
}

int32_t Compress(const void* pcm, uint32_t byteCount, void* handle) {
    auto* h = static_cast<Handle*>(handle);
    if (!h || (!pcm && byteCount))
        return ACD_INVALID_PARAMETERS;
    try {
        const auto* in = static_cast<const uint8_t*>(pcm);
        size_t left = byteCount;
        // For example, 2 carried bytes plus 4098 new ones give 4100 bytes, which is 1025 whole
        // frames with nothing left over.
        const size_t whole = (h->carried + left) / 4;
        if (whole == 0) {
            // With fewer than 4 bytes in all, the bytes are kept and nothing is encoded.
            std::memcpy(h->carry + h->carried, in, left);
            h->carried += left;
            return ACD_OK;
        }
        // The caller's bytes can be read as int16_t only when no earlier bytes are pending and the
        // pointer is 2-byte aligned.
        if (h->carried == 0 && reinterpret_cast<uintptr_t>(in) % alignof(int16_t) == 0) {
            // The usual case: whole frames straight from the caller's block, without a copy.
            const size_t take = whole * 4;
            // The 0 to 3 trailing bytes of a partial frame are kept for the next call.
            std::memcpy(h->carry, in + take, left - take);
            h->carried = left - take;
            return h->encoder->Encode(reinterpret_cast<const int16_t*>(in), whole);
        }
        // The carried bytes and then the new bytes are packed into whole frames. For example, with
        // 3 carried and 10 new bytes, whole is 3, take is 9 and 1 byte is carried on.
        h->frames.resize(whole * 2);
        auto* out = reinterpret_cast<uint8_t*>(h->frames.data());
        std::memcpy(out, h->carry, h->carried);
        const size_t take = whole * 4 - h->carried;
        std::memcpy(out + h->carried, in, take);
        left -= take;
        std::memcpy(h->carry, in + take, left);
        h->carried = left;
        return h->encoder->Encode(h->frames.data(), whole);
    } catch (const std::bad_alloc&) {
        return ACD_OUT_OF_MEMORY;
    } catch (...) {
        return ACD_ENCODER_ERROR;
    }
}

int32_t DeinitCompress(int32_t finish, char* outputName, void* handle) {
    // Ownership is taken first, so the Handle is freed on every return.
    std::unique_ptr<Handle> h(static_cast<Handle*>(handle));
    if (!h)
        return ACD_INVALID_PARAMETERS;
    int32_t rc = ACD_OK;
    try {
        if (finish) {
            rc = h->encoder->Finish();
            // A failed Finish still removes the partial output.
            if (rc != ACD_OK)
                h->encoder->Abandon();
        } else {
            h->encoder->Abandon();
        }
    } catch (const std::bad_alloc&) {
        h->encoder->Abandon();
        rc = ACD_OUT_OF_MEMORY;
    } catch (...) {
        h->encoder->Abandon();
        rc = ACD_ENCODER_ERROR;
    }
    if (outputName) {
        // A name is reported only for an output that finished successfully; otherwise the caller
        // gets an empty string.
        const std::string name = finish && rc == ACD_OK ? h->encoder->OutputName() : "";
        // The name is cut to ACD_OUTPUT_NAME_SIZE - 1 bytes and is always terminated.
        const size_t n = std::min(name.size(), size_t{ACD_OUTPUT_NAME_SIZE - 1});
        std::memcpy(outputName, name.data(), n);
        outputName[n] = '\0';
    }
    return rc;
}

TagFields Fields(const char* title, int32_t track, const char* artist, const char* album,
                 const char* year, const char* genre, const char* comment, const char* copyright,
                 const char* url, const char* encodedBy) {
    // Null arguments become empty strings.
    auto s = [](const char* p) { return p ? std::string(p) : std::string(); };
    TagFields f;
    f.title = s(title);
    f.track = track;
    f.artist = s(artist);
    f.album = s(album);
    f.year = s(year);
    f.genre = s(genre);
    f.comment = s(comment);
    f.copyright = s(copyright);
    f.url = s(url);
    f.encodedBy = s(encodedBy);
    return f;
}

bool AddExtraTags(TagFields& fields, const char* const* keys, const char* const* values,
                  uint32_t count) {
    // Null key or value arrays are accepted only with a count of 0.
    if (count > 32 || (count > 0 && (!keys || !values)))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!keys[i] || !values[i])
            return false;
        // strnlen stops one byte past each limit, which is enough to reject an over-long string
        // without scanning all of it.
        const std::string key(keys[i], strnlen(keys[i], 65));
        const std::string value(values[i], strnlen(values[i], 1025));
        if (key.empty() || key.size() > 64 || value.size() > 1024)
            return false;
        for (char c : key)
            if (c < 0x20 || c > 0x7D || c == '=')
                return false;
        // Pairs accepted before a later rejection stay in fields, but the macros shown discard
        // fields when this returns false.
        fields.extra.emplace_back(key, value);
    }
    return true;
}

} // namespace vx::plugin::glue
