#pragma once
// A disc image behind a seeded fault injector: read errors, wrong samples, jitter, slow
// reads, drive states and a wrong TOC, for testing what the reader does with them.

#include <map>

#include "image_drive.h"
#include "sim_options.h"

namespace xacdda {

class SimDrive : public ImageDrive {
public:
    explicit SimDrive(SimOptions options);

    int TestUnitReady() override;
    int ReadToc(CDDA_TOC& toc) override;
    int ReadFullToc(CDDA_FULLTOC& toc) override;
    int PrepareCdda() override;
    int ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) override;
    int Eject() override;
    int Load() override;
    int Lock(bool lock) override;

private:
    bool failsNow(uint32_t start, uint32_t count);
    void garble(uint32_t start, uint32_t count, uint8_t* buffer);
    // XORs the sectors of ranges within the read; differently: other bytes on every read.
    static void spoil(const std::vector<SimErrorRange>& ranges, std::map<uint32_t, uint32_t>& tries,
                      uint32_t start, uint32_t count, uint8_t* buffer, bool differently);
    void logTray(const char* what) const;
    int32_t nextShift();
    int readShifted(uint32_t start, uint32_t count, int32_t shiftFrames, uint8_t* buffer);

    SimOptions options_;
    uint32_t polls_ = 0;
    uint32_t readsThisReading_ = 0;
    uint64_t rng_;
    std::map<uint32_t, uint32_t> tries_;       // unreadable sector -> reads so far
    std::map<uint32_t, uint32_t> garbleTries_; // garbled sector -> reads so far
    std::map<uint32_t, uint32_t> noiseTries_;
};

} // namespace xacdda
