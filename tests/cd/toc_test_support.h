#pragma once
// TOC blocks for tests, built from track start addresses.

#include <cstring>
#include <vector>

#include "cd/cdda_layout.h"
#include "cd/toc_block.h"

namespace vx::test {

// Tracks numbered from `first`, starting at the given LBAs, with the lead-out at leadOut.
inline CDDA_TOC MakeToc(const std::vector<uint32_t>& starts, uint32_t leadOut, uint32_t first = 1,
                        const std::vector<uint32_t>& dataTracks = {}) {
    CDDA_TOC toc;
    std::memset(&toc, 0, sizeof toc);
    toc.firstTrack = first;
    toc.lastTrack = first + uint32_t(starts.size()) - 1;
    for (size_t i = 0; i < starts.size(); ++i) {
        CDDA_TOC_ENTRY& e = toc.entries[first + i];
        SetTocEntryStart(e, starts[i]);
        const uint32_t end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
        SetTocEntryLength(e, end - starts[i]);
        for (uint32_t d : dataTracks)
            if (d == first + i)
                e.flags = CDDA_TRACK_FLAG_DATA;
    }
    SetTocEntryStart(toc.entries[0], leadOut);
    return toc;
}

} // namespace vx::test
