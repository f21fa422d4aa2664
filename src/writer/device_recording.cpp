/*
 * Reads drive and disc state through a CDevice and returns it as plain values or raw bytes.
 * ProbeDisc decides whether a blank, writable disc is present and how many blocks it holds.
 * QueryDiscInformation collects whatever disc information, capacity and track information reads
 * succeed. The two remaining functions rebuild the full TOC reply as bytes and copy the
 * capabilities page from MMC devices.
 */
#include "writer/device_recording.h"

#include "cd/mmc_device.h"

namespace vx {

// On drives that write neither CD-R nor CD-RW, capacity stays 0, so the disc is never recordable.
DiscProbe ProbeDisc(CDevice& device) {
    DiscProbe probe;
    probe.ready = device.TestUnitReady();
    if (!probe.ready)
        return probe;
    int32_t next = 0;
    bool trackInfo = false;
    if (device.CanWriteCDR() || device.CanWriteCDRW()) {
        uint32_t free = 0;
        trackInfo = device.ReadTrackInfo(next, free);
        if (trackInfo)
            probe.capacity = free;
        if (device.ReadDiscInfo()) {
            // The lead-out start from disc information overrides the free-block count, unless a
            // byte reads FFh. Example: M 79, S 59, F 74 gives 79·4500 + 59·75 + 74 = 359999.
            const uint32_t leadOut = device.GetLastLeadOutStart(); // 0, M, S, F as stored
            const uint8_t m = uint8_t(leadOut >> 16), s = uint8_t(leadOut >> 8),
                          f = uint8_t(leadOut);
            if ((leadOut >> 24) != 0xFF && m != 0xFF && s != 0xFF)
                probe.capacity = uint32_t(m) * 4500 + uint32_t(s) * 75 + f;
        }
    }
    // Only a blank disc is recordable: a recorded one has its next writable address above 0
    // (a blank one says -150, which compared unsigned passes).
    const uint32_t nextUnsigned = uint32_t(next);
    probe.recordable =
        probe.capacity != 0 && !(trackInfo && nextUnsigned >= 1 && nextUnsigned <= 500000);
    return probe;
}

DiscInfoReplies QueryDiscInformation(CDevice& device) {
    DiscInfoReplies r;
    r.canWrite = device.CanWriteCDR() || device.CanWriteCDRW();
    if (!r.canWrite)
        return r;
    // The raw disc information block is kept only for MMC devices. Each field stays empty when its
    // read fails.
    if (device.ReadDiscInfo())
        if (auto* mmc = dynamic_cast<CMMCDevice*>(&device)) {
            const auto& block = mmc->GetDiscInfoBlock();
            r.discInfo = std::vector<uint8_t>(block.begin(), block.end());
        }
    uint32_t lastLba = 0;
    if (device.ReadCapacity(lastLba))
        r.lastLba = lastLba;
    int32_t next = 0;
    uint32_t free = 0;
    if (device.ReadTrackInfo(next, free))
        r.trackInfo = std::make_pair(next, free);
    return r;
}

std::vector<uint8_t> QueryFullToc(CDevice& device) {
    std::vector<uint8_t> toc;
    if (!device.ReadFullToc())
        return toc;
    const int count = std::max(0, device.GetFullTocCount());
    // The length counts the bytes after itself: the two session bytes and 11 per descriptor.
    // Example: 3 descriptors give 35, in a 37-byte result. A negative count is treated as 0.
    const size_t length = 2 + size_t(count) * 11;
    toc = {uint8_t(length >> 8), uint8_t(length), uint8_t(device.GetFirstSession()),
           uint8_t(device.GetLastSession())};
    for (int i = 0; i < count; ++i)
        toc.insert(toc.end(),
                   {uint8_t(device.GetFullTocSession(i)),
                    uint8_t(device.GetFullTocAdr(i) << 4 | (device.GetFullTocControl(i) & 0x0F)),
                    uint8_t(device.GetFullTocTno(i)), uint8_t(device.GetFullTocPoint(i)),
                    uint8_t(device.GetFullTocMin(i)), uint8_t(device.GetFullTocSec(i)),
                    uint8_t(device.GetFullTocFrame(i)), uint8_t(device.GetFullTocZero(i)),
                    uint8_t(device.GetFullTocPMin(i)), uint8_t(device.GetFullTocPSec(i)),
                    uint8_t(device.GetFullTocPFrame(i))});
    device.FreeFullToc();
    return toc;
}

// Devices that are not MMC give an empty page.
std::vector<uint8_t> CapabilitiesPageOf(CDevice& device) {
    if (auto* mmc = dynamic_cast<CMMCDevice*>(&device)) {
        const auto& page = mmc->GetCapabilitiesPage();
        return std::vector<uint8_t>(page.begin(), page.end());
    }
    return {};
}

} // namespace vx
