#pragma once
// A CD device reached through a SCSI transport. The base class answers every operation of
// a recorder with failure ("Base"); CMMCDevice implements them with MMC commands. The
// result codes of the transport (0 good, 1 failed, 2 CHECK CONDITION) and the sense of the
// last command are kept here, refreshed after every command.
//
// Threads: commands of one device are serialised by its transport; the cached replies of a
// device are read by the thread that issued the command that filled them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cd/cue_sheet_block.h"
#include "platform/scsi_transport.h"
#include "platform/volume_lock.h"

namespace vx {

class CDevice {
public:
    // blockDevice: the drive's /dev/srN for the volume lock; empty when it has none.
    CDevice(std::unique_ptr<ScsiTransport> transport, std::string blockDevice = {});
    virtual ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // Transport: 0 success, 1 failure, 2 CHECK CONDITION with sense. Each command has the
    // time-out of its opcode. ExecCommandIn copies only the bytes the drive returned;
    // LastTransferred says how many.
    int ExecCommand(const uint8_t* cdb, size_t cdbLength);
    int ExecCommandIn(const uint8_t* cdb, size_t cdbLength, uint8_t* destination, size_t length);
    int ExecCommandOut(const uint8_t* cdb, size_t cdbLength, const uint8_t* source, size_t length);
    size_t LastTransferred() const { return lastTransferred_; }
    // Why the last command failed with 1 (not delivered, timed out ...), else empty.
    const std::string& LastError() const { return lastError_; }

    // INQUIRY: true when it succeeds and reports a CD device (type 5); fills the strings.
    bool Inquiry();

    // The sense of the last command: byte 2 unmasked, ASC (byte 12), ASCQ (byte 13).
    const SenseBytes& GetSenseData() const { return sense_; }
    uint8_t GetSenseKeyByte() const { return sense_[2]; }
    uint8_t GetSenseKey() const { return sense_[2] & 0x0F; }
    uint8_t GetASC() const { return sense_[12]; }
    uint8_t GetASCQ() const { return sense_[13]; }

    const std::array<uint8_t, 96>& GetInquiryData() const { return inquiry_; }
    const std::string& GetVendor() const { return vendor_; }
    const std::string& GetProduct() const { return product_; }
    const std::string& GetRevision() const { return revision_; }
    const std::string& GetDescription() const { return description_; }
    // The name the device was opened with: a device path or a "virtual:" name.
    const std::string& GetName() const { return transport_->Name(); }
    const std::string& GetBlockDevice() const { return blockDevice_; }
    bool IsVirtual() const { return transport_->IsVirtual(); }

    // Keeps the system off the disc while recording (an exclusive open of the block
    // device); true without one. The reason of a failure is in LastError.
    bool LockVolume();
    // A flag that ends the wait for a drive that says it is not ready (a cancelled
    // recording); null for none. The flag must outlive its use here.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }
    bool CancelRequested() const { return cancel_ && cancel_->load(); }
    bool UnlockVolume();

    // Recorder operations, in this order.
    virtual const char* GetTypeName() { return "Base"; }
    virtual bool TestUnitReady() { return false; }
    virtual bool Eject() { return false; }
    virtual bool ReadCapacity(uint32_t& /*lastLba*/) { return false; }
    virtual bool ReadTrackInfo(int32_t& /*nextWritable*/, uint32_t& /*freeBlocks*/) {
        return false;
    }
    virtual bool SetCueSheet(bool /*testWrite*/, const CueSheetBlock& /*cueSheet*/) {
        return false;
    }
    virtual bool SendCueSheet() { return false; }
    virtual bool WriteAudio(int32_t /*lba*/, int /*blocks*/, const uint8_t* /*data*/) {
        return false;
    }
    virtual bool WriteSubcode(int32_t /*lba*/, int /*blocks*/, const uint8_t* /*data*/) {
        return false;
    }
    virtual bool SynchronizeCache() { return false; }
    virtual bool ReadBufferCapacity(uint32_t& bufferLength, uint32_t& blankLength) {
        bufferLength = blankLength = 1;
        return false;
    }
    virtual bool BlankDisc() { return false; }
    virtual bool BlankMinimal() { return false; }
    virtual bool SetWriteSpeed(int /*kBps*/) { return false; }

    virtual bool CanReadCDR() { return false; }
    virtual bool CanReadCDRW() { return false; }
    virtual bool CanReadMethod2() { return false; }
    virtual bool CanReadDVDROM() { return false; }
    virtual bool CanReadDVDR() { return false; }
    virtual bool CanReadDVDRAM() { return false; }
    virtual bool CanWriteCDR() { return false; }
    virtual bool CanWriteCDRW() { return false; }
    virtual bool CanTestWrite() { return false; }
    virtual bool CanWriteDVDR() { return false; }
    virtual bool CanWriteDVDRAM() { return false; }
    virtual bool CanPlayAudio() { return false; }
    virtual bool HasComposite() { return false; }
    virtual bool HasDigitalPort1() { return false; }
    virtual bool HasDigitalPort2() { return false; }
    virtual bool CanReadMode2Form1() { return false; }
    virtual bool CanReadMode2Form2() { return false; }
    virtual bool CanReadMultiSession() { return false; }
    virtual bool HasBurnProof() { return false; }
    virtual bool CanReadCDDA() { return false; }
    virtual bool IsCDDAStreamAccurate() { return false; }
    virtual bool CanReadRW() { return false; }
    virtual bool CanReadRWCorrected() { return false; }
    virtual bool HasC2Pointers() { return false; }
    virtual bool CanReadISRC() { return false; }
    virtual bool CanReadUPC() { return false; }
    virtual bool CanReadBarCode() { return false; }
    virtual bool CanLock() { return false; }
    virtual bool IsLocked() { return false; }
    virtual bool HasPreventJumper() { return false; }
    virtual bool CanEject() { return false; }
    virtual int GetLoadingMechanism() { return 0; }
    virtual bool HasSeparateVolume() { return false; }
    virtual bool HasSeparateChannelMute() { return false; }
    virtual bool SupportsDiscPresent() { return false; }
    virtual bool HasSoftwareSlotSelection() { return false; }
    virtual bool CanChangeSides() { return false; }
    virtual bool CanReadRWInLeadIn() { return false; }

    virtual int GetMaxReadSpeed() { return 0; }
    virtual int GetMaxWriteSpeed() { return 0; }
    virtual int GetBufferSize() { return 0; }
    virtual int GetVolumeLevels() { return 0; }
    virtual int GetWriteSpeed(int /*index*/) { return 0; }

    virtual bool ReadDiscInfo() { return false; }
    virtual int GetDiscStatus() { return 0; }
    virtual int GetLastSessionState() { return 0; }
    virtual bool IsErasable() { return false; }
    virtual int GetFirstTrack() { return 0; }
    virtual int GetSessionCount() { return 0; }
    virtual int GetFirstTrackInLastSession() { return 0; }
    virtual int GetLastTrackInLastSession() { return 0; }
    virtual bool IsUnrestrictedUse() { return false; }
    virtual bool IsBarCodeValid() { return false; }
    virtual bool IsDiscIdValid() { return false; }
    virtual int GetDiscType() { return 0; }
    virtual uint32_t GetDiscId() { return 0; }
    virtual uint32_t GetLastLeadInStart() { return 0; }
    virtual uint32_t GetLastLeadOutStart() { return 0; }
    virtual uint64_t GetBarCode() { return 0; }

    virtual bool ReadToc() { return false; }
    virtual int GetTocFirstTrack() { return 0; }
    virtual int GetTocLastTrack() { return 0; }
    virtual int GetTrackControl(int /*track*/) { return 0; }
    virtual int GetTrackAdr(int /*track*/) { return 0; }
    virtual int32_t GetTrackStart(int /*track*/) { return 0; }

    virtual bool ReadFullToc() { return false; }
    virtual int GetFirstSession() { return 0; }
    virtual int GetLastSession() { return 0; }
    virtual int GetFullTocCount() { return 0; }
    virtual int GetFullTocSession(int /*i*/) { return 0; }
    virtual int GetFullTocControl(int /*i*/) { return 0; }
    virtual int GetFullTocAdr(int /*i*/) { return 0; }
    virtual int GetFullTocTno(int /*i*/) { return 0; }
    virtual int GetFullTocPoint(int /*i*/) { return 0; }
    virtual int GetFullTocMin(int /*i*/) { return 0; }
    virtual int GetFullTocSec(int /*i*/) { return 0; }
    virtual int GetFullTocFrame(int /*i*/) { return 0; }
    virtual int GetFullTocZero(int /*i*/) { return 0; }
    virtual int GetFullTocPMin(int /*i*/) { return 0; }
    virtual int GetFullTocPSec(int /*i*/) { return 0; }
    virtual int GetFullTocPFrame(int /*i*/) { return 0; }
    virtual void FreeFullToc() {}

    virtual bool SetWriteParameters(int /*mode*/) { return false; }
    virtual int DetectWriteSpeeds() { return 0; }

protected:
    // Hands transport, block device, inquiry and strings on to a device of a richer kind.
    explicit CDevice(CDevice&& base);

private:
    const std::atomic<bool>* cancel_ = nullptr;
    int finish(const ScsiResult& result);

    std::unique_ptr<ScsiTransport> transport_;
    std::string blockDevice_;
    std::unique_ptr<VolumeLock> volumeLock_;
    std::array<uint8_t, 96> inquiry_{};
    SenseBytes sense_{};
    size_t lastTransferred_ = 0;
    std::string lastError_;
    std::string vendor_, product_, revision_, description_;
};

} // namespace vx
