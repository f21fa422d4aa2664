/*
 * Turns TagFields into Vorbis comment name and value pairs. The fixed fields come first, in the
 * order of the table below, and f.extra follows. Any pair whose value is empty is dropped.
 */
#include "vorbis_comments.h"

namespace vx::plugin {

std::vector<std::pair<std::string, std::string>> VorbisComments(const TagFields& f) {
    // The order of this table is the order of the output. A track of zero or less becomes an empty
    // string and is dropped like any other empty field; a track of 7 becomes "7".
    const std::pair<std::string, std::string> all[] = {
        {"TITLE", f.title},
        {"ARTIST", f.artist},
        {"ALBUM", f.album},
        {"DATE", f.year},
        {"GENRE", f.genre},
        {"COMMENT", f.comment},
        {"COPYRIGHT", f.copyright},
        {"CONTACT", f.url},
        {"ENCODEDBY", f.encodedBy},
        {"TRACKNUMBER", f.track > 0 ? std::to_string(f.track) : std::string()},
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& kv : all)
        if (!kv.second.empty())
            out.push_back(kv);
    // Extra pairs keep their own names and are not checked against the fixed ones, so a name such
    // as "TITLE" set in both places appears twice.
    for (const auto& kv : f.extra)
        if (!kv.second.empty())
            out.push_back(kv);
    return out;
}

} // namespace vx::plugin
