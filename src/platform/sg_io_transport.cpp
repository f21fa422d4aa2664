/*
 * Sends commands to a Linux SCSI node through the SG_IO ioctl. Open accepts only a device file
 * that answers SG_GET_VERSION_NUM. Execute checks the request, stages its data in a 64 KiB buffer
 * that the transport owns, and turns the host, driver and target status into a ScsiResult.
 */
#include "platform/sg_io_transport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr uint8_t kHostTimeOut = 0x03;   // the host adapter gave up waiting
constexpr uint8_t kDriverTimeOut = 0x06; // the driver did
constexpr uint8_t kDriverSense = 0x08;   // sense data is valid
constexpr uint8_t kStatusCheckCondition = 0x02;

// Prints the low byte as two hex digits followed by 'h', for example 3 becomes "03h". The longest
// result, "FFh", fits in 8 chars.
std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

} // namespace

std::unique_ptr<SgIoTransport> SgIoTransport::Open(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot open the device: " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode))) {
        ::close(fd);
        *error = path + ": not a SCSI device (neither a character nor a block device)";
        return nullptr;
    }
    // Only SCSI generic and SCSI block drivers know this request; asking it first keeps
    // SG_IO away from devices that would read its number as something else.
    int version = 0;
    // Version 30000 and above is the sg driver that provides the sg_io_hdr interface used by
    // Execute.
    if (::ioctl(fd, SG_GET_VERSION_NUM, &version) != 0 || version < 30000) {
        const int code = errno;
        ::close(fd);
        *error = path + ": the device does not take SCSI commands (SG_IO)" +
                 (code != 0 ? std::string(": ") + std::strerror(code) : std::string());
        return nullptr;
    }
    return std::unique_ptr<SgIoTransport>(new SgIoTransport(path, fd));
}

SgIoTransport::SgIoTransport(std::string path, int fd)
    : path_(std::move(path)), fd_(fd), buffer_(kScsiMaxTransfer) {}

SgIoTransport::~SgIoTransport() {
    if (fd_ >= 0)
        ::close(fd_);
}

ScsiResult SgIoTransport::Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                                  uint8_t* buffer, size_t length, unsigned timeoutMs) {
    ScsiResult result;
    result.error = CheckScsiRequest(cdb, cdbLength, direction, buffer, length);
    if (!result.error.empty())
        return result;

    // The lock spans the whole command because buffer_ is shared by every call; this is what
    // serialises the commands.
    std::lock_guard lock(mutex_);
    // The caller's buffer is never handed to the kernel. Out data is copied in here, and In data
    // is copied out after the ioctl, up to the length already checked against 64 KiB.
    if (direction == ScsiDirection::Out && length != 0)
        std::memcpy(buffer_.data(), buffer, length);

    uint8_t cdbCopy[kScsiMaxCdb] = {};
    std::memcpy(cdbCopy, cdb, cdbLength);
    uint8_t sense[64] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = direction == ScsiDirection::In    ? SG_DXFER_FROM_DEV
                         : direction == ScsiDirection::Out ? SG_DXFER_TO_DEV
                                                           : SG_DXFER_NONE;
    // A zero-length In or Out is sent as a command without data, so the kernel never sees a
    // direction paired with a null pointer.
    if (length == 0)
        io.dxfer_direction = SG_DXFER_NONE;
    io.cmd_len = uint8_t(cdbLength);
    io.cmdp = cdbCopy;
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.dxfer_len = unsigned(length);
    io.dxferp = length != 0 ? buffer_.data() : nullptr;
    io.timeout = timeoutMs;

    // A failed ioctl means the command was not delivered, so status stays kScsiFailed.
    if (::ioctl(fd_, SG_IO, &io) != 0) {
        result.error = path_ + ": SG_IO failed: " + std::strerror(errno);
        return result;
    }

    // resid counts the requested bytes that were not moved. It is clamped to the range 0 to
    // length, so length 2048 with resid 2040 gives 8 transferred.
    const size_t resid = std::min(size_t(std::max(io.resid, 0)), length);
    result.transferred = direction == ScsiDirection::None ? 0 : length - resid;
    // Data is copied out before any status is examined, so a command that ends in a check
    // condition still returns the bytes it moved.
    if (direction == ScsiDirection::In && result.transferred != 0)
        std::memcpy(buffer, buffer_.data(), result.transferred);

    const size_t senseLength = std::min<size_t>(io.sb_len_wr, sizeof sense);
    if (io.host_status != 0) {
        result.error =
            io.host_status == kHostTimeOut
                ? path_ + ": the command timed out after " + std::to_string(timeoutMs) + " ms"
                : path_ + ": host adapter status " + hex(io.host_status);
        return result;
    }
    // The low nibble of driver_status holds the driver's own code; the upper bits are suggestions
    // and are ignored here.
    if ((io.driver_status & 0x0F) == kDriverTimeOut) {
        result.error = path_ + ": the command timed out after " + std::to_string(timeoutMs) + " ms";
        return result;
    }
    // The mask drops bits 0, 6 and 7 of the status byte before comparing it with check condition
    // (02h).
    const bool checkCondition = (io.status & 0x3E) == kStatusCheckCondition;
    // Valid sense reported by the driver counts as a check condition even when the status byte
    // does not show one.
    if (checkCondition || ((io.driver_status & kDriverSense) && senseLength != 0)) {
        result.status = kScsiCheckCondition;
        result.sense = NormalizeSense(sense, senseLength);
        return result;
    }
    // Any other nonzero status, such as busy (08h), fails with that byte shown in the message.
    if (io.status != 0) {
        result.error = path_ + ": target status " + hex(io.status);
        return result;
    }
    result.status = kScsiGood;
    return result;
}

} // namespace vx
