/*
 * A fixed table maps lower-case extensions to libavformat demuxer names, and several extensions
 * share one demuxer: mp1, mp2 and mp3 use mp3; mp4 and m4a use mov; ogg and opus use ogg. The
 * lookup strips one leading dot, lowercases the rest and compares it against each entry.
 */
#include "input_formats.h"

#include <cctype>
#include <cstring>

namespace vx {
namespace {

struct Kind {
    const char* extension;
    const char* demuxer;
};

constexpr Kind kKinds[] = {
    {"wav", "wav"}, {"mp1", "mp3"},   {"mp2", "mp3"}, {"mp3", "mp3"}, {"wma", "asf"},
    {"ogg", "ogg"}, {"opus", "ogg"},  {"ape", "ape"}, {"mp4", "mov"}, {"m4a", "mov"},
    {"aac", "aac"}, {"flac", "flac"}, {"vqf", "vqf"}, {"wv", "wv"},
};

} // namespace

const char* DemuxerForExtension(const std::string& extension) {
    std::string e = extension.starts_with('.') ? extension.substr(1) : extension;
    // Longer names are rejected before any work. No entry in the table comes near 8 characters.
    if (e.size() > 8)
        return nullptr;
    // Casting to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Kind& k : kKinds)
        if (e == k.extension)
            return k.demuxer;
    return nullptr;
}

} // namespace vx
