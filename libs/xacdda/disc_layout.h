#pragma once
// A disc's track layout as libcdio sees it, and the records a drive answers from it.

#include <cstdint>
#include <vector>

#include "cd/cdda_api.h"

namespace xacdda {

struct TrackLayout {
    uint8_t number = 0;
    uint32_t start = 0;  // LBA of INDEX 01
    uint8_t control = 0; // Q control nibble
    uint8_t session = 1;
};

struct DiscLayout {
    std::vector<TrackLayout> tracks; // in track order
    uint32_t leadOut = 0;

    void FillToc(CDDA_TOC& toc) const;
    // Sessions as the layout has them; each session gets A0, A1, A2 and its tracks.
    void FillFullToc(CDDA_FULLTOC& toc) const;
    // Sub-channel Q at an address, as a drive reports it. False past the lead-out.
    bool PositionAt(uint32_t lba, CDDA_CURRENTPOS& pos) const;
};

} // namespace xacdda
