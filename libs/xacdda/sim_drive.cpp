/*
 * Puts configurable faults in front of an image drive, driven by counters and a seeded generator
 * so the same options replay the same way. Unit-ready polls walk through configured drive states,
 * TOC reads can be bent so track 3 precedes track 2, and tray calls are logged. An audio read may
 * sleep, fail for listed sectors, come back shifted by offset plus jitter, and have listed sectors
 * XORed, in that order. Per-sector try counts last for the drive's life.
 */
#include "sim_drive.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace xacdda {

// rng_ reads options_.seed, which is already set because options_ is declared before rng_; the
// parameter itself has been moved from by then.
SimDrive::SimDrive(SimOptions options)
    : ImageDrive(options.image), options_(std::move(options)), rng_(options_.seed) {}

// Tray operations leave a trace a test can read (the image drive has no tray).
void SimDrive::logTray(const char* what) const {
    if (options_.trayLog.empty())
        return;
    if (FILE* f = std::fopen(options_.trayLog.c_str(), "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

int SimDrive::Eject() {
    logTray("eject");
    return ImageDrive::Eject();
}

int SimDrive::Load() {
    logTray("load");
    return ImageDrive::Load();
}

int SimDrive::Lock(bool lock) {
    logTray(lock ? "lock" : "unlock");
    return ImageDrive::Lock(lock);
}

int SimDrive::TestUnitReady() {
    // With notready=2, nodisc=1, readingtoc=1: polls 0 and 1 report not ready, poll 2 no disc,
    // poll 3 reading TOC, poll 4 onward the image's answer.
    const uint32_t poll = polls_++;
    if (poll < options_.notReady)
        return CDDA_ERR_NOT_READY;
    if (poll < options_.notReady + options_.noDisc)
        return CDDA_ERR_NO_DISC;
    if (poll < options_.notReady + options_.noDisc + options_.readingToc)
        return CDDA_ERR_READING_TOC;
    return ImageDrive::TestUnitReady();
}

int SimDrive::ReadToc(CDDA_TOC& toc) {
    if (int rc = ImageDrive::ReadToc(toc))
        return rc;
    if (options_.badToc && toc.lastTrack >= 3 && toc.firstTrack <= 2) {
        // Track 3 claims to start before track 2.
        CDDA_TOC_ENTRY& t3 = toc.entries[3];
        const uint32_t lba = toc.entries[2].startLba > 10 ? toc.entries[2].startLba - 10 : 0;
        // The MSF fields count the pregap; 4500 is 60 × 75 frames a minute, so f = 1150 gives
        // 0:15:25.
        const uint32_t f = lba + CDDA_PREGAP_FRAMES;
        t3.startLba = lba;
        t3.startMinute = f / 4500;
        t3.startSecond = f / 75 % 60;
        t3.startFrame = f % 75;
    }
    return CDDA_OK;
}

int SimDrive::ReadFullToc(CDDA_FULLTOC& toc) {
    if (int rc = ImageDrive::ReadFullToc(toc))
        return rc;
    if (options_.badToc) {
        // The same fault in the full TOC: move track 3 before track 2.
        const size_t count = (toc.dataLength - 2u) / CDDA_FULLTOC_DESCRIPTOR_BYTES;
        const uint8_t* two = nullptr;
        for (size_t i = 0; i < count; ++i)
            if (toc.descriptors[i][CDDA_FTD_POINT] == 2)
                two = toc.descriptors[i];
        for (size_t i = 0; i < count && two; ++i)
            if (toc.descriptors[i][CDDA_FTD_POINT] == 3) {
                // Track 3 takes track 2's time with frame 0 and a second less, so it lands one
                // second plus track 2's frames earlier.
                std::memcpy(&toc.descriptors[i][CDDA_FTD_PMIN], &two[CDDA_FTD_PMIN], 3);
                toc.descriptors[i][CDDA_FTD_PFRAME] = 0;
                if (toc.descriptors[i][CDDA_FTD_PSEC] > 0)
                    --toc.descriptors[i][CDDA_FTD_PSEC];
            }
    }
    return CDDA_OK;
}

int SimDrive::PrepareCdda() {
    readsThisReading_ = 0;
    return ImageDrive::PrepareCdda();
}

bool SimDrive::failsNow(uint32_t start, uint32_t count) {
    bool fail = false;
    const uint64_t end = uint64_t(start) + count; // exclusive
    for (const SimErrorRange& r : options_.errors) {
        if (r.last < start || r.first >= end)
            continue;
        const uint32_t from = std::max(r.first, start);
        const uint32_t to = uint32_t(std::min<uint64_t>(r.last, end - 1));
        // Every sector inside the read counts a try, even once failure is decided: error=100-101:2
        // fails the first two reads covering 100 and passes the third; tries 0 fails always.
        for (uint32_t s = from; s <= to; ++s) {
            const uint32_t tried = ++tries_[s];
            if (r.tries == 0 || tried <= r.tries)
                fail = true;
        }
    }
    return fail;
}

void SimDrive::spoil(const std::vector<SimErrorRange>& ranges, std::map<uint32_t, uint32_t>& tries,
                     uint32_t start, uint32_t count, uint8_t* buffer, bool differently) {
    const uint64_t end = uint64_t(start) + count; // exclusive
    for (const SimErrorRange& r : ranges) {
        if (r.last < start || r.first >= end)
            continue;
        const uint32_t from = std::max(r.first, start);
        const uint32_t to = uint32_t(std::min<uint64_t>(r.last, end - 1));
        for (uint32_t s = from; s <= to; ++s) {
            const uint32_t tried = ++tries[s];
            if (r.tries != 0 && tried > r.tries)
                continue;
            // Never the right bytes, not even for silence: the same wrong ones on every
            // read (a scratch misread the same way each time), or others on each.
            uint8_t* sector = buffer + size_t(s - start) * CDDA_SECTOR_BYTES;
            // With differently the XOR depends on the try count, so two reads of one sector
            // differ; without it only on byte and sector number, so they match.
            for (size_t i = 0; i < CDDA_SECTOR_BYTES; ++i)
                sector[i] ^=
                    differently ? uint8_t(0x21 + i * 7 + tried * 131) : uint8_t(0x5A + i + s);
        }
    }
}

void SimDrive::garble(uint32_t start, uint32_t count, uint8_t* buffer) {
    spoil(options_.garbles, garbleTries_, start, count, buffer, false);
    spoil(options_.noises, noiseTries_, start, count, buffer, true);
}

int32_t SimDrive::nextShift() {
    // splitmix64: deterministic for a seed.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // jitter=3 gives span 7, so z % 7 in 0..6 becomes a shift in -3..3.
    const uint32_t span = 2 * options_.jitter + 1;
    return int32_t(z % span) - int32_t(options_.jitter);
}

int SimDrive::readShifted(uint32_t start, uint32_t count, int32_t shiftFrames, uint8_t* buffer) {
    // The bytes [start * 2352 + shift * 4, + count * 2352), silence outside the disc.
    const uint32_t leadOut = Layout().leadOut;
    const int64_t from = int64_t(start) * CDDA_SECTOR_BYTES + int64_t(shiftFrames) * 4;
    const int64_t bytes = int64_t(count) * CDDA_SECTOR_BYTES;
    // Floor division, so a negative byte offset falls in the sector before 0: from = -4 gives -1
    // rather than 0.
    const int64_t firstSector =
        (from >= 0 ? from : from - (CDDA_SECTOR_BYTES - 1)) / int64_t(CDDA_SECTOR_BYTES);
    // Start 10 shifted 3 frames gives from = 23532, so sectors 10 and 11 are read and the copy
    // starts 12 bytes in.
    const int64_t lastSector = (from + bytes - 1) / int64_t(CDDA_SECTOR_BYTES);
    const int64_t readFirst = std::max<int64_t>(firstSector, 0);
    const int64_t readLast = std::min<int64_t>(lastSector, int64_t(leadOut) - 1);
    std::vector<uint8_t> span(size_t(lastSector - firstSector + 1) * CDDA_SECTOR_BYTES, 0);
    if (readLast >= readFirst) {
        const int rc =
            ImageDrive::ReadCdda(uint32_t(readFirst), uint32_t(readLast - readFirst + 1),
                                 span.data() + size_t(readFirst - firstSector) * CDDA_SECTOR_BYTES);
        if (rc != CDDA_OK)
            return rc;
    }
    std::memcpy(buffer, span.data() + (from - firstSector * int64_t(CDDA_SECTOR_BYTES)),
                size_t(bytes));
    return CDDA_OK;
}

int SimDrive::ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) {
    if (options_.slowMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.slowMs));
    if (int rc = Open())
        return rc;
    if (uint64_t(start) + count > Layout().leadOut)
        return CDDA_ERR_FAILED;
    // Counted even when the read then fails, so only the very first attempt after PrepareCdda goes
    // unjittered.
    const bool first = readsThisReading_++ == 0;
    if (failsNow(start, count))
        return CDDA_ERR_FAILED;
    const int32_t jitter = options_.jitter == 0 || first ? 0 : nextShift();
    // offset 6 without jitter gives shift -6, returning audio six frames earlier; a zero shift
    // reads straight into the buffer.
    const int32_t shift = jitter - options_.offset;
    const int rc = shift == 0 ? ImageDrive::ReadCdda(start, count, buffer)
                              : readShifted(start, count, shift, buffer);
    // Only successful reads are garbled, so failed reads use up no garble or noise tries.
    if (rc == CDDA_OK)
        garble(start, count, buffer);
    return rc;
}

} // namespace xacdda
