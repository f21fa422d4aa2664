// Replies come from the drive: a device whose every answer is these bytes must decode
// them without reading past what arrived.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cd/mmc_device.h"
#include "cd/mmc_replies.h"

namespace {

// Answers every command with the same input bytes, so each reply decoder inside the device sees
// the fuzzer's data whatever it asked for.
class ReplayTransport final : public vx::ScsiTransport {
public:
    ReplayTransport(const uint8_t* data, size_t size) : data_(data, data + size) {}
    vx::ScsiResult Execute(const uint8_t* cdb, size_t cdbLength, vx::ScsiDirection direction,
                           uint8_t* buffer, size_t length, unsigned) override {
        vx::ScsiResult r;
        // A request that fails the check returns at once with its error, leaving status and
        // transferred count at their defaults.
        r.error = vx::CheckScsiRequest(cdb, cdbLength, direction, buffer, length);
        if (!r.error.empty())
            return r;
        r.status = vx::kScsiGood;
        // Only reads get data: a 100-byte read against 20 input bytes transfers 20 and leaves the
        // other 80 untouched; writes are accepted with nothing read.
        if (direction == vx::ScsiDirection::In) {
            r.transferred = std::min(length, data_.size());
            std::memcpy(buffer, data_.data(), r.transferred);
        }
        return r;
    }
    const std::string& Name() const override { return name_; }
    bool IsVirtual() const override { return true; }

private:
    std::string data_;
    std::string name_ = "replay";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoders run on the raw bytes first, without the device's own length handling in
    // between.
    uint8_t page[64];
    vx::ExtractModePage(data, size, page, sizeof page);
    int32_t next = 0;
    uint32_t free = 0, a = 0, b = 0;
    vx::DecodeTrackInformation(data, size, next, free);
    vx::DecodeBufferCapacity(data, size, a, b);
    vx::DecodeInquiry(data, size);
    if (vx::TocDescriptorCount(data, size) > 100)
        __builtin_trap();

    vx::CMMCDevice device(std::make_unique<ReplayTransport>(data, size));
    device.Inquiry();
    device.ReadCapabilities();
    device.ReadDiscInfo();
    device.ReadTrackInfo(next, free);
    device.ReadBufferCapacity(a, b);
    // Track numbers from one below the first to 101 above it are probed, so lookups past both ends
    // of the TOC are exercised.
    if (device.ReadToc())
        for (int t = -1; t < 102; ++t)
            device.GetTrackStart(device.GetTocFirstTrack() + t);
    if (device.ReadFullToc()) {
        const int count = device.GetFullTocCount();
        // (55004 - 4) / 11 is 5000, the most descriptors allowed.
        if (count > int((55004 - 4) / 11))
            __builtin_trap();
        // Indexes -1 and count are one past each end.
        for (int i = -1; i <= count; ++i)
            device.GetFullTocPFrame(i);
    }
    if (size < 4) // keeps the probe loop short for most inputs
        device.DetectWriteSpeeds();
    return 0;
}
