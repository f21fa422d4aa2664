#pragma once
// One drive of the library: a physical drive, a disc image or a simulated drive. Every
// call returns a CDDA_* result.

#include <cstdint>
#include <string>
#include <vector>

#include "cd/cdda_api.h"

namespace xacdda {

class Drive {
public:
    virtual ~Drive() = default;

    virtual int TestUnitReady() = 0;
    virtual int ReadToc(CDDA_TOC& toc) = 0;
    virtual int ReadFullToc(CDDA_FULLTOC& toc) = 0;
    virtual int ReadCdText(CDDA_CDTEXT& text) = 0;
    virtual int ReadCapacity(uint32_t& leadOut) = 0;
    virtual int Seek(uint32_t lba) = 0;
    virtual int ReadCurrentPos(CDDA_CURRENTPOS& pos) = 0;
    virtual int Start(bool spinUp) = 0;
    virtual int SetSpeed(int index) = 0;
    virtual int PrepareCdda() = 0;
    // Reads whole sectors of audio; fails rather than return fewer than asked for.
    virtual int ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) = 0;
    virtual int Eject() = 0;
    virtual int Load() = 0;
    virtual int Lock(bool locked) = 0;
    // The catalogue number and the ISRCs; a drive that cannot tell fails.
    virtual int ReadDiscCodes(CDDA_DISC_CODES& codes) {
        (void)codes;
        return CDDA_ERR_FAILED;
    }

    int speedIndex = 0;
    std::string devicePath; // as the drive was opened

    // The record the host sees; labels point into speedLabels.
    CDDA_DEVICE* Record();
    void SetIdentity(const std::string& name, std::vector<std::string> labels);

private:
    CDDA_DEVICE record_{};
    std::vector<std::string> speedLabels_;
};

// Largest transfer one read may ask for.
inline constexpr uint32_t kMaxTransferBytes = 255 * CDDA_SECTOR_BYTES;

} // namespace xacdda
