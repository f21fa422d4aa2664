#pragma once
// Commands to a real drive through Linux's SG_IO pass-through, on a SCSI generic node
// (/dev/sgN) or the CD driver's block node (/dev/srN).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/scsi_transport.h"

namespace vx {

class SgIoTransport final : public ScsiTransport {
public:
    // Opens path read-write, non-blocking (no disc needed) and close-on-exec, and checks
    // that it takes SG_IO. Null with the reason in error for anything else: a missing
    // path, a regular file, a device of another kind.
    static std::unique_ptr<SgIoTransport> Open(const std::string& path, std::string* error);

    ~SgIoTransport() override;
    SgIoTransport(const SgIoTransport&) = delete;
    SgIoTransport& operator=(const SgIoTransport&) = delete;

    ScsiResult Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                       uint8_t* buffer, size_t length, unsigned timeoutMs) override;
    const std::string& Name() const override { return path_; }

private:
    SgIoTransport(std::string path, int fd);

    std::string path_;
    int fd_ = -1;
    std::mutex mutex_;            // one command at a time on this device
    std::vector<uint8_t> buffer_; // the transfer area; only returned bytes leave it
};

} // namespace vx
