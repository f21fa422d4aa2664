#pragma once
// A recorder of the device table as the recording job and the write ring use it, and the
// replies the information dialogs decode.

#include <vector>

#include "cd/c_device.h"
#include "writer/disc_information.h"
#include "writer/recording_device.h"

namespace vx {

class DeviceRecording : public RecordingDevice {
public:
    explicit DeviceRecording(CDevice& device) : device_(device) {}

    bool SendCueSheet() override { return device_.SendCueSheet(); }
    bool ReadTrackInfo(int32_t& next, uint32_t& free) override {
        return device_.ReadTrackInfo(next, free);
    }
    bool WriteAudio(int32_t lba, int blocks, const void* data) override {
        return device_.WriteAudio(lba, blocks, static_cast<const uint8_t*>(data));
    }
    bool WriteSubcode(int32_t lba, int blocks, const void* data) override {
        return device_.WriteSubcode(lba, blocks, static_cast<const uint8_t*>(data));
    }
    bool SynchronizeCache() override { return device_.SynchronizeCache(); }
    uint32_t GetBufferSize() override { return uint32_t(std::max(0, device_.GetBufferSize())); }
    bool SetWriteSpeed(uint16_t kBps) override { return device_.SetWriteSpeed(kBps); }
    void SetCueSheet(bool testWrite, const CueSheetBlock& cueSheet) override {
        device_.SetCueSheet(testWrite, cueSheet);
    }
    bool ReadDiscInfo() override { return device_.ReadDiscInfo(); }
    void GetLastLeadInStart(uint8_t& m, uint8_t& s, uint8_t& f) override {
        const uint32_t v = device_.GetLastLeadInStart();
        m = uint8_t(v >> 16);
        s = uint8_t(v >> 8);
        f = uint8_t(v);
    }
    bool LockVolume() override { return device_.LockVolume(); }
    bool UnlockVolume() override { return device_.UnlockVolume(); }
    bool Eject() override { return device_.Eject(); }
    void SetCancelFlag(const std::atomic<bool>* flag) override { device_.SetCancelFlag(flag); }

private:
    CDevice& device_;
};

// What the writer page's disc watch learns of a disc in the recorder.
struct DiscProbe {
    bool ready = false;
    uint32_t capacity = 0;   // blocks the disc can take
    bool recordable = false; // a blank disc ("Blank disc"), else "Non-recordable Disc"
};
DiscProbe ProbeDisc(CDevice& device);

// Asks the recorder for what the disc information shows (each reply only when it came).
DiscInfoReplies QueryDiscInformation(CDevice& device);
// The full TOC as the recorder replied it (header and descriptors); empty when unread.
std::vector<uint8_t> QueryFullToc(CDevice& device);
// The cached capabilities page (no command is sent).
std::vector<uint8_t> CapabilitiesPageOf(CDevice& device);

} // namespace vx
