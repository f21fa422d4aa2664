#pragma once
// A real drive reached through libcdio; the commands libcdio has no call for (full TOC,
// sub-channel position, seek, start/stop, tray lock) go out as raw MMC command blocks.

#include <memory>
#include <string>

#include "cdio_disc.h"
#include "drive.h"
#include "mmc_replies.h"

namespace xacdda {

class PhysicalDrive : public Drive {
public:
    // Opens the device; null when libcdio cannot open it.
    static std::unique_ptr<PhysicalDrive> Open(const std::string& device);

    int TestUnitReady() override;
    int ReadToc(CDDA_TOC& toc) override;
    int ReadFullToc(CDDA_FULLTOC& toc) override;
    int ReadCdText(CDDA_CDTEXT& text) override;
    int ReadCapacity(uint32_t& leadOut) override;
    int Seek(uint32_t lba) override;
    int ReadCurrentPos(CDDA_CURRENTPOS& pos) override;
    int Start(bool spinUp) override;
    int SetSpeed(int index) override;
    int PrepareCdda() override;
    int ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) override;
    int Eject() override;
    int Load() override;
    int Lock(bool locked) override;
    int ReadDiscCodes(CDDA_DISC_CODES& codes) override;

private:
    explicit PhysicalDrive(CdIo_t* cdio) : cdio_(cdio) {}
    int run(const uint8_t* cdb, size_t cdbLength, uint8_t* reply, uint32_t replyBytes,
            bool toDevice = false, unsigned timeoutMs = 30000);
    int readLayout();
    uint32_t fastestRead(); // kB/s; 0: the drive did not say

    std::vector<ReadSpeed> speeds_;

    std::unique_ptr<CdIo_t, CdioCloser> cdio_;
    DiscLayout layout_;
};

} // namespace xacdda
