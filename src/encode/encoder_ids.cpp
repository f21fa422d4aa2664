/*
 * Maps encoder plug-in file names to the short ids the command line uses, and turns what a user
 * typed into an index in the host's encoder table. ResolveEncoder tries three readings in a fixed
 * order: a number used as a direct index, a case-insensitive short id matched against the loaded
 * file names, and a case-insensitive prefix of an encoder's display name that must fit exactly one
 * encoder. When it fails, it writes the reason to the optional error string.
 */
#include "encode/encoder_ids.h"

#include <utility>

namespace vx {

QString EncoderShortId(const std::string& fileName) {
    static const std::pair<const char*, const char*> ids[] = {
        {"xa_mp3", "mp3"},        {"xa_fhgmp3", "mp3-shine"},  {"xa_mpeg4", "mp4"},
        {"xa_m4audio", "m4a"},    {"xa_aacraw", "aac"},        {"xa_winmedia8", "wma8"},
        {"xa_winmedia9", "wma9"}, {"xa_vorbis", "vorbis"},     {"xa_pcmwav", "wav"},
        {"xa_adpcmwav", "adpcm"}, {"xa_dualmono", "dualmono"}, {"xa_fhgwav", "mp3wav"},
        {"xa_aifffile", "aiff"},  {"xa_ape", "ape"},           {"xa_flacenc", "flac"},
        {"xa_twinvq", "twinvq"},  {"xa_sndcard", "soundcard"}, {"xa_opus", "opus"}};
    // Everything from the last dot is dropped, so "xa_flacenc.so" gives "xa_flacenc". A name
    // without a dot makes rfind return npos, and substr then keeps the whole name. The match
    // against the table is exact and case-sensitive.
    const std::string stem = fileName.substr(0, fileName.rfind('.'));
    for (const auto& [file, id] : ids)
        if (stem == file)
            return QString::fromLatin1(id);
    return {};
}

std::optional<uint32_t> ResolveEncoder(const EncoderHost& host, const QString& text,
                                       QString* error) {
    const uint32_t count = static_cast<uint32_t>(host.Table().size());
    bool isNumber = false;
    const uint32_t number = text.toUInt(&isNumber);
    // Text that parses as a number is never tried as an id or a name. "7" with five encoders
    // loaded fails here, even if some name starts with "7".
    if (isNumber) {
        if (number < count)
            return number;
        if (error)
            *error = QStringLiteral("there is no encoder %1 (%2 loaded)").arg(number).arg(count);
        return std::nullopt;
    }
    // Short ids are checked before prefixes, so an exact id wins even when the same text also
    // begins several encoder names.
    for (uint32_t i = 0; i < count; ++i)
        if (EncoderShortId(host.LoadedNames()[i]).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    std::optional<uint32_t> found;
    for (uint32_t i = 0; i < count; ++i) {
        // The isEmpty test stops an empty text from counting as a prefix of every name.
        if (!text.isEmpty() && host.EncoderName(i).startsWith(text, Qt::CaseInsensitive)) {
            // A second match means the text is ambiguous, so the search stops at once instead of
            // picking one.
            if (found) {
                if (error)
                    *error = QStringLiteral("'%1' names more than one encoder").arg(text);
                return std::nullopt;
            }
            found = i;
        }
    }
    if (!found && error)
        *error = QStringLiteral("no encoder is called '%1' (see 'vexcord-cli encoders')").arg(text);
    return found;
}

} // namespace vx
