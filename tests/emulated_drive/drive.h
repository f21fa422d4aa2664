#pragma once
// The emulated CD-ROM drive: MMC commands in, data and sense out, over a DiscImage and
// the faults of its DriveConfig. Not thread-safe by itself; the preload holds a lock.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "disc_image.h"
#include "drive_config.h"

namespace vx::emu {

struct Sense {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    int64_t information = -1; // the failing LBA, or -1
};

constexpr size_t kSenseBytes = 18;

// The fixed-format sense data of a drive.
std::array<uint8_t, kSenseBytes> SenseBytes(const Sense& sense);

struct CommandResult {
    bool good = true;       // false: CHECK CONDITION with `sense`
    size_t transferred = 0; // bytes placed in the data-in buffer
    Sense sense;
    bool read = false; // a read command (the configured delay applies)
};

enum class Tray { Closed, Open };

class EmulatedDrive {
public:
    // disc may be null: an empty drive.
    EmulatedDrive(DriveConfig config, std::unique_ptr<DiscImage> disc);

    // One command. dataIn receives what the drive returns (at most its size), dataOut is
    // what the host sends.
    CommandResult Execute(std::span<const uint8_t> cdb, std::span<uint8_t> dataIn,
                          std::span<const uint8_t> dataOut);

    // For the classic ioctls, which the kernel answers from the same drive.
    const DiscImage* Disc() const { return Ready() ? disc_.get() : nullptr; }
    bool Ready() const { return disc_ && tray_ == Tray::Closed; }
    Tray TrayState() const { return tray_; }
    CommandResult ReadAudio(int32_t lba, int32_t frames, std::span<uint8_t> out);
    // false: the door is locked (PREVENT MEDIUM REMOVAL)
    bool Eject();
    void Load();
    void Lock(bool locked) { locked_ = locked; }
    bool Locked() const { return locked_; }
    void SelectSpeed(uint32_t kbPerSecond);
    uint32_t CurrentSpeed() const { return speed_; }
    uint32_t MaxSpeed() const;
    bool TakeMediaChanged() { return std::exchange(mediaChanged_, false); }
    int32_t Position() const { return position_; }
    uint64_t FailedReads() const { return failedReads_; }

    // What SG_SET_TIMEOUT and SG_SET_RESERVED_SIZE keep for SG_GET_*.
    int sgTimeout = 60 * 100; // jiffies
    int sgReserved = 32768;
    std::array<uint8_t, 4> volume{0xFF, 0xFF, 0, 0}; // CDROMVOLCTRL's channels

    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    CommandResult dispatch(std::span<const uint8_t> cdb, std::span<uint8_t> in,
                           std::span<const uint8_t> out, std::string& name);
    CommandResult readSectors(int32_t lba, int64_t count, uint8_t type, uint8_t fields, uint8_t sub,
                              std::span<uint8_t> in);
    CommandResult readBlocks(int32_t lba, int64_t count, std::span<uint8_t> in);
    CommandResult readToc(std::span<const uint8_t> cdb, std::span<uint8_t> in);
    CommandResult readSubChannel(std::span<const uint8_t> cdb, std::span<uint8_t> in);
    CommandResult modeSense(std::span<const uint8_t> cdb, std::span<uint8_t> in);
    CommandResult modeSelect(std::span<const uint8_t> cdb, std::span<const uint8_t> out);
    CommandResult getConfiguration(std::span<const uint8_t> cdb, std::span<uint8_t> in);
    CommandResult readTrackInformation(std::span<const uint8_t> cdb, std::span<uint8_t> in);
    CommandResult startStop(std::span<const uint8_t> cdb);
    CommandResult requestSense(std::span<const uint8_t> cdb, std::span<uint8_t> in);

    // The first faulty sector of a read, counting down a flaky one's failures.
    bool faulty(int32_t lba, int64_t count, int32_t& bad);
    void audio(int32_t lba, std::span<uint8_t, kSectorBytes> out, bool& ok);
    void subchannel(int32_t lba, uint8_t kind, std::span<uint8_t> out) const;
    CommandResult fail(Sense s);
    void countFailedRead();

    DriveConfig config_;
    std::unique_ptr<DiscImage> disc_;
    Tray tray_ = Tray::Closed;
    bool locked_ = false;
    bool mediaChanged_ = false;
    uint32_t speed_ = 0; // kB/s
    uint32_t blockBytes_ = 2048;
    int32_t position_ = 0;
    uint64_t failedReads_ = 0;
    uint64_t reads_ = 0;
    Sense pending_;
    std::map<int32_t, int> failuresLeft_;
    std::function<void(const std::string&)> log_;
};

} // namespace vx::emu
