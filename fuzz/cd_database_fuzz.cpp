// CDPLAYER.INI may come from anywhere (another program, an old copy, a hand edit): every
// entry must parse within bounds, removing one must leave the rest intact, and what we
// write for an entry must read back as the same entry.

#include <cstddef>
#include <cstdint>

#include "metadata/cd_database.h"

using namespace vx;

namespace {

bool sameEntry(const CDISCDATA& a, const CDISCDATA& b, uint32_t tracks) {
    if (a.artist != b.artist || a.title != b.title || a.category != b.category ||
        a.year != b.year || a.revision != b.revision)
        return false;
    for (uint32_t i = 0; i < tracks; ++i)
        if (a.titles[i] != b.titles[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    uint32_t firstId = 0;
    cdplayer::ForEachSection(file, [&](const CDISCDATA& disc, const DiscExtendedData& ext) {
        if (disc.lastTrack >= static_cast<uint32_t>(kMaxDiscTracks) ||
            ext.disc.size() > kMaxExtendedChars)
            __builtin_trap();
        if (firstId == 0)
            firstId = disc.localId;
        // Values read from one line hold no line break, so they come back unchanged.
        const QByteArray section = cdplayer::FormatSection(disc, ext);
        CDISCDATA back;
        DiscExtendedData backExt;
        uint32_t count = 0;
        cdplayer::ReadSection(section, back, backExt, count);
        if (count != disc.lastTrack + 1 || !sameEntry(disc, back, count))
            __builtin_trap();
        return true;
    });
    if (firstId != 0) {
        QByteArray rest = file;
        if (!cdplayer::RemoveSections(rest, firstId))
            __builtin_trap();
        for (const auto& range : cdplayer::FindSections(rest))
            if (cdplayer::SectionHasId(
                    QByteArrayView(rest).sliced(range.begin, range.end - range.begin), firstId))
                __builtin_trap();
        if (rest.size() >= file.size())
            __builtin_trap();
    }
    return 0;
}
