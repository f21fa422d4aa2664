/*
 * Declares CMMCDevice, which implements CDevice over MMC and keeps the last replies in fixed
 * buffers. ReadCapabilities or DetectWriteSpeeds, ReadDiscInfo, ReadToc and ReadFullToc fill those
 * buffers. The inline accessors decode fixed bytes and bits of them without sending anything, so
 * their values reflect the most recent read. The write state (cue sheet, test-write flag, last
 * write-parameters mode, settle time) carries from SetCueSheet through SendCueSheet to the write
 * calls.
 */
#pragma once
// A recorder that speaks MMC: every operation of CDevice as MMC commands, with the
// replies cached for the accessors (capabilities page 2Ah, disc information, table of
// contents, full TOC).

#include <array>
#include <memory>

#include "cd/c_device.h"
#include "cd/mmc_commands.h"
#include "cd/write_speed_table.h"

namespace vx {

class CMMCDevice : public CDevice {
public:
    // The settle time starts at a second, or at 0 when the device is virtual.
    explicit CMMCDevice(std::unique_ptr<ScsiTransport> transport, std::string blockDevice = {});
    // Takes over a base device that has passed INQUIRY.
    explicit CMMCDevice(CDevice&& base);
    ~CMMCDevice() override;

    // MODE SENSE(10) of one page: `length` bytes of the page to destination (zero where
    // the reply ends early). False when the command fails or its block-descriptor length
    // points past the reply.
    bool ModeSense(uint8_t page, uint8_t* destination, size_t length);
    // MODE SELECT(10), and MODE SELECT(6) when that fails. Pages above 256 bytes fail.
    bool ModeSelect(const uint8_t* page, size_t length);
    // Page 2Ah into the cached capabilities; true when the page read is page 2Ah.
    bool ReadCapabilities();

    // How long SendCueSheet waits around SEND OPC, and SynchronizeCache after a refused
    // SYNCHRONIZE CACHE: a second (three) for drives, nothing for the virtual recorder.
    int SettleWaitMs() const { return settleMs_; }
    // Applies to the next SendCueSheet or SynchronizeCache; a value of 0 turns the pauses off.
    void SetSettleWaitMs(int ms) { settleMs_ = ms; }

    // The returned references show whatever the next read writes into the buffer.
    const std::array<uint8_t, 22>& GetCapabilitiesPage() const { return capabilities_; }
    const std::array<uint8_t, 43>& GetDiscInfoBlock() const { return discInfo_; }

    const char* GetTypeName() override { return "MMC"; }
    bool TestUnitReady() override;
    bool Eject() override;
    bool ReadCapacity(uint32_t& lastLba) override;
    bool ReadTrackInfo(int32_t& nextWritable, uint32_t& freeBlocks) override;
    bool SetCueSheet(bool testWrite, const CueSheetBlock& cueSheet) override;
    bool SendCueSheet() override;
    // WriteAudio sends 2352-byte blocks and WriteSubcode 96-byte blocks, both as WRITE(10),
    // retrying for up to 120 s while the drive is not ready.
    bool WriteAudio(int32_t lba, int blocks, const uint8_t* data) override;
    bool WriteSubcode(int32_t lba, int blocks, const uint8_t* data) override;
    // True when SYNCHRONIZE CACHE succeeds, or when the drive refused it as not ready and became
    // ready after any long write finished.
    bool SynchronizeCache() override;
    bool ReadBufferCapacity(uint32_t& bufferLength, uint32_t& blankLength) override;
    bool BlankDisc() override;
    bool BlankMinimal() override;
    bool SetWriteSpeed(int kBps) override;

    // Each flag is bit n of byte `byte` of the cached page 2Ah; CanWriteCDR, for example, is byte
    // 3 bit 0. Every flag reads false until the page is cached.
    bool CanReadCDR() override { return bit(2, 0); }
    bool CanReadCDRW() override { return bit(2, 1); }
    bool CanReadMethod2() override { return bit(2, 2); }
    bool CanReadDVDROM() override { return bit(2, 3); }
    bool CanReadDVDR() override { return bit(2, 4); }
    bool CanReadDVDRAM() override { return bit(2, 5); }
    bool CanWriteCDR() override { return bit(3, 0); }
    bool CanWriteCDRW() override { return bit(3, 1); }
    bool CanTestWrite() override { return bit(3, 2); }
    bool CanWriteDVDR() override { return bit(3, 4); }
    bool CanWriteDVDRAM() override { return bit(3, 5); }
    bool CanPlayAudio() override { return bit(4, 0); }
    bool HasComposite() override { return bit(4, 1); }
    bool HasDigitalPort1() override { return bit(4, 2); }
    bool HasDigitalPort2() override { return bit(4, 3); }
    bool CanReadMode2Form1() override { return bit(4, 4); }
    bool CanReadMode2Form2() override { return bit(4, 5); }
    bool CanReadMultiSession() override { return bit(4, 6); }
    bool HasBurnProof() override { return bit(4, 7); }
    bool CanReadCDDA() override { return bit(5, 0); }
    bool IsCDDAStreamAccurate() override { return bit(5, 1); }
    bool CanReadRW() override { return bit(5, 2); }
    bool CanReadRWCorrected() override { return bit(5, 3); }
    bool HasC2Pointers() override { return bit(5, 4); }
    bool CanReadISRC() override { return bit(5, 5); }
    bool CanReadUPC() override { return bit(5, 6); }
    bool CanReadBarCode() override { return bit(5, 7); }
    bool CanLock() override { return bit(6, 0); }
    bool IsLocked() override { return bit(6, 1); }
    bool HasPreventJumper() override { return bit(6, 2); }
    bool CanEject() override { return bit(6, 3); }
    // The top three bits of byte 6, a value from 0 to 7.
    int GetLoadingMechanism() override { return capabilities_[6] >> 5; }
    bool HasSeparateVolume() override { return bit(7, 0); }
    bool HasSeparateChannelMute() override { return bit(7, 1); }
    bool SupportsDiscPresent() override { return bit(7, 2); }
    bool HasSoftwareSlotSelection() override { return bit(7, 3); }
    bool CanChangeSides() override { return bit(7, 4); }
    bool CanReadRWInLeadIn() override { return bit(7, 5); }

    // Speeds and sizes come from byte offsets 8, 18, 12 and 10 of the cached page.
    int GetMaxReadSpeed() override { return word(8); }
    int GetMaxWriteSpeed() override { return word(18); }
    int GetBufferSize() override { return word(12); }
    int GetVolumeLevels() override { return word(10); }
    int GetWriteSpeed(int index) override;

    bool ReadDiscInfo() override;
    // Byte 2 of the disc information: a value of 0x1E gives status 2, last-session state 3 and
    // erasable.
    int GetDiscStatus() override { return discInfo_[2] & 0x03; }
    int GetLastSessionState() override { return (discInfo_[2] >> 2) & 0x03; }
    bool IsErasable() override { return discInfo_[2] & 0x10; }
    // Bytes 3 to 8 are read as single bytes; byte 7 also carries the three validity flags in bits
    // 5 to 7.
    int GetFirstTrack() override { return discInfo_[3]; }
    int GetSessionCount() override { return discInfo_[4]; }
    int GetFirstTrackInLastSession() override { return discInfo_[5]; }
    int GetLastTrackInLastSession() override { return discInfo_[6]; }
    bool IsUnrestrictedUse() override { return discInfo_[7] & 0x20; }
    bool IsBarCodeValid() override { return discInfo_[7] & 0x40; }
    bool IsDiscIdValid() override { return discInfo_[7] & 0x80; }
    int GetDiscType() override { return discInfo_[8]; }
    uint32_t GetDiscId() override;
    // As stored: 0, M, S, F from the most significant byte down.
    uint32_t GetLastLeadInStart() override;
    uint32_t GetLastLeadOutStart() override;
    uint64_t GetBarCode() override;

    bool ReadToc() override;
    // Header bytes 2 and 3 of the READ TOC reply; both are 0 before any read.
    int GetTocFirstTrack() override { return toc_[2]; }
    int GetTocLastTrack() override { return toc_[3]; }
    int GetTrackControl(int track) override;
    int GetTrackAdr(int track) override;
    int32_t GetTrackStart(int track) override;

    bool ReadFullToc() override;
    // Returns 0 while no full TOC buffer exists, that is before the first ReadFullToc or after
    // FreeFullToc.
    int GetFirstSession() override { return fullToc_ ? (*fullToc_)[2] : 0; }
    int GetLastSession() override { return fullToc_ ? (*fullToc_)[3] : 0; }
    int GetFullTocCount() override { return int(fullTocCount_); }
    // The descriptor getters read offsets 0 to 10 of descriptor i; byte 1 splits into control (low
    // nibble) and ADR (high nibble).
    int GetFullTocSession(int i) override { return fullTocByte(i, 0); }
    int GetFullTocControl(int i) override { return fullTocByte(i, 1) & 0x0F; }
    int GetFullTocAdr(int i) override { return fullTocByte(i, 1) >> 4; }
    int GetFullTocTno(int i) override { return fullTocByte(i, 2); }
    int GetFullTocPoint(int i) override { return fullTocByte(i, 3); }
    int GetFullTocMin(int i) override { return fullTocByte(i, 4); }
    int GetFullTocSec(int i) override { return fullTocByte(i, 5); }
    int GetFullTocFrame(int i) override { return fullTocByte(i, 6); }
    int GetFullTocZero(int i) override { return fullTocByte(i, 7); }
    int GetFullTocPMin(int i) override { return fullTocByte(i, 8); }
    int GetFullTocPSec(int i) override { return fullTocByte(i, 9); }
    int GetFullTocPFrame(int i) override { return fullTocByte(i, 10); }
    void FreeFullToc() override;

    // Sends page 05h for `mode` unless that mode is already set; SendCueSheet clears the cached
    // mode first.
    bool SetWriteParameters(int mode) override;
    // Refreshes page 2Ah and fills writeSpeeds_ through BuildWriteSpeedTable, using a probe that
    // sets each speed and reads back the drive's choice.
    int DetectWriteSpeeds() override;

private:
    bool bit(int byte, int n) const { return (capabilities_[size_t(byte)] >> n) & 1; }
    int word(int byte) const;
    const uint8_t* tocDescriptor(int track) const;
    int fullTocByte(int i, int offset) const;
    bool write(int32_t lba, int blocks, const uint8_t* data, size_t blockBytes);
    bool commandIn(const Cdb& cdb, uint8_t* destination, size_t length);
    bool command(const Cdb& cdb);

    // Filled by DetectWriteSpeeds.
    WriteSpeedTable writeSpeeds_{};
    std::array<uint8_t, 22> capabilities_{};
    std::array<uint8_t, 43> discInfo_{};
    // The sizes equal kTocLength and, for fullToc_, kFullTocLength, so one read fills at most the
    // buffer.
    std::array<uint8_t, 804> toc_{};
    size_t tocCount_ = 0;
    // Null until the first ReadFullToc and after FreeFullToc.
    std::unique_ptr<std::array<uint8_t, 55004>> fullToc_;
    size_t fullTocCount_ = 0;
    bool cueSheetSent_ = false;
    // Set by SetCueSheet and serialised by SendCueSheet.
    CueSheetBlock cueSheet_{};
    bool testWrite_ = false;
    // -1 means no write parameters page has been sent for the current cue sheet.
    int writeParametersMode_ = -1;
    int settleMs_ = 1000;
};

} // namespace vx
