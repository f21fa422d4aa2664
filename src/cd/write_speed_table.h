#pragma once
// The table of write speeds a recorder offers, found by asking for one speed after the
// other and reading back what the drive chose.

#include <array>
#include <cstdint>
#include <functional>

namespace vx {

// Entry 0: how many speeds were found; entry n: the speed in kB/s the drive chose for
// "n X" (n = its kB/s / 176.4, rounded), 0 when none.
using WriteSpeedTable = std::array<uint16_t, 256>;

// Sets the drive to request kB/s and returns the speed it then reports, 0 when the speed
// could not be set.
using WriteSpeedProbe = std::function<uint16_t(uint16_t request)>;

// Probes from 1 X up to 132 X, skipping the speeds a reply already covered; each speed
// the drive reports lands once, however often it comes back. A maximum of 0 probes
// nothing. Returns the count, also stored in entry 0.
int BuildWriteSpeedTable(uint16_t maxWriteSpeed, const WriteSpeedProbe& probe,
                         WriteSpeedTable& table);

} // namespace vx
