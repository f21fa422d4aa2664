#pragma once
// The one way a command reaches a CD recorder: a command block, a direction, a data buffer
// and a time-out in, a result code, sense bytes and the bytes really moved out. Real drives
// answer through SG_IO, the virtual recorder in software; the MMC layer above does not
// know which.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

enum class ScsiDirection { None, In, Out };

// Result codes of every command.
inline constexpr int kScsiGood = 0;
inline constexpr int kScsiFailed = 1;         // not delivered, timed out, or the target refused
inline constexpr int kScsiCheckCondition = 2; // the target answered with sense data

// Every command's data moves through one 64 KiB transfer.
inline constexpr size_t kScsiMaxTransfer = 65536;
inline constexpr size_t kScsiMaxCdb = 16;

// Fixed-format sense data: key in byte 2 (low nibble), ASC in 12, ASCQ in 13.
inline constexpr size_t kSenseLength = 18;
using SenseBytes = std::array<uint8_t, kSenseLength>;

struct ScsiResult {
    int status = kScsiFailed;
    SenseBytes sense{};     // zero unless status is kScsiCheckCondition
    size_t transferred = 0; // data bytes the command really moved
    std::string error;      // why, when status is kScsiFailed
};

class ScsiTransport {
public:
    virtual ~ScsiTransport() = default;

    // Sends one command and waits for it. For ScsiDirection::In at most `length` bytes
    // land in buffer, and only the ones the target returned; for Out, `length` bytes are
    // sent from it. A length above kScsiMaxTransfer, a CDB of 0 or more than 16 bytes, or
    // a buffer that does not fit the direction fail with kScsiFailed before anything is
    // sent. Commands of one transport are serialised.
    virtual ScsiResult Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                               uint8_t* buffer, size_t length, unsigned timeoutMs) = 0;

    // The name it was opened with (a device path or a "virtual:" name).
    virtual const std::string& Name() const = 0;

    // True for the software recorder, whose waits need not last as long as a drive's.
    virtual bool IsVirtual() const { return false; }
};

// A sense key with its additional sense code and qualifier.
struct SenseCode {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    friend bool operator==(const SenseCode&, const SenseCode&) = default;
};

// Sense data for a key, ASC and ASCQ, as targets send it (current error, fixed format).
SenseBytes MakeSense(uint8_t key, uint8_t asc, uint8_t ascq);
inline SenseBytes MakeSense(SenseCode code) {
    return MakeSense(code.key, code.asc, code.ascq);
}

// The sense bytes a target returned, in fixed format: descriptor-format sense (72h/73h) has
// its key, ASC and ASCQ moved to the fixed places; anything shorter than given is zero.
SenseBytes NormalizeSense(const uint8_t* sense, size_t length);

// Checks the arguments every transport refuses alike; an empty string when they are fine.
std::string CheckScsiRequest(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                             const uint8_t* buffer, size_t length);

} // namespace vx
