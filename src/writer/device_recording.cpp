#include "writer/device_recording.h"

#include "cd/mmc_device.h"

namespace vx {

DiscInfoReplies QueryDiscInformation(CDevice& device) {
    DiscInfoReplies r;
    r.canWrite = device.CanWriteCDR() || device.CanWriteCDRW();
    if (!r.canWrite)
        return r;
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

std::vector<uint8_t> CapabilitiesPageOf(CDevice& device) {
    if (auto* mmc = dynamic_cast<CMMCDevice*>(&device)) {
        const auto& page = mmc->GetCapabilitiesPage();
        return std::vector<uint8_t>(page.begin(), page.end());
    }
    return {};
}

} // namespace vx
