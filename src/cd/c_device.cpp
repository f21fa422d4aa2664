/*
 * Wraps a ScsiTransport for one drive. Every command goes through one of three Exec methods that
 * differ only in transfer direction, and each passes a timeout chosen from the command's opcode.
 * finish then records the sense bytes, the byte count and the error of that call, so
 * LastTransferred and the sense reflect only the latest command. Inquiry relies on this to decode
 * just the bytes received. An optional volume lock on the block device sits alongside the
 * commands.
 */
#include "cd/c_device.h"

#include "cd/mmc_commands.h"
#include "cd/mmc_replies.h"

namespace vx {

CDevice::CDevice(std::unique_ptr<ScsiTransport> transport, std::string blockDevice)
    : transport_(std::move(transport)), blockDevice_(std::move(blockDevice)) {}

CDevice::CDevice(CDevice&& base)
    : transport_(std::move(base.transport_)), blockDevice_(std::move(base.blockDevice_)),
      volumeLock_(std::move(base.volumeLock_)), inquiry_(base.inquiry_), sense_(base.sense_),
      vendor_(std::move(base.vendor_)), product_(std::move(base.product_)),
      revision_(std::move(base.revision_)), description_(std::move(base.description_)) {}

CDevice::~CDevice() = default;

int CDevice::finish(const ScsiResult& result) {
    // Sense is kept only for a check condition; any other status clears it, so older sense data
    // never outlives the command that produced it.
    sense_ = result.status == kScsiCheckCondition ? result.sense : SenseBytes{};
    lastTransferred_ = result.transferred;
    lastError_ = result.error;
    return result.status;
}

int CDevice::ExecCommand(const uint8_t* cdb, size_t cdbLength) {
    return finish(transport_->Execute(cdb, cdbLength, ScsiDirection::None, nullptr, 0,
                                      CommandTimeoutMs(cdb[0])));
}

int CDevice::ExecCommandIn(const uint8_t* cdb, size_t cdbLength, uint8_t* destination,
                           size_t length) {
    return finish(transport_->Execute(cdb, cdbLength, ScsiDirection::In, destination, length,
                                      CommandTimeoutMs(cdb[0])));
}

int CDevice::ExecCommandOut(const uint8_t* cdb, size_t cdbLength, const uint8_t* source,
                            size_t length) {
    // The transport only reads an outgoing buffer.
    return finish(transport_->Execute(cdb, cdbLength, ScsiDirection::Out,
                                      const_cast<uint8_t*>(source), length,
                                      CommandTimeoutMs(cdb[0])));
}

bool CDevice::Inquiry() {
    const Cdb cdb = CdbInquiry();
    // Zeroed first, so bytes the drive does not send are zero.
    inquiry_.fill(0);
    if (ExecCommandIn(cdb.bytes.data(), cdb.length, inquiry_.data(), inquiry_.size()) != 0)
        return false;
    // Decoded over the transferred length rather than the full buffer.
    const InquiryText text = DecodeInquiry(inquiry_.data(), LastTransferred());
    vendor_ = text.vendor;
    product_ = text.product;
    revision_ = text.revision;
    description_ = text.description;
    return text.deviceType == 5;
}

bool CDevice::LockVolume() {
    // With no block device there is nothing to lock, and this counts as success.
    if (blockDevice_.empty())
        return true;
    if (!volumeLock_)
        volumeLock_ = std::make_unique<VolumeLock>();
    return volumeLock_->Lock(blockDevice_, &lastError_);
}

bool CDevice::UnlockVolume() {
    if (volumeLock_)
        volumeLock_->Unlock();
    // Reports success whether or not a lock was ever taken.
    return true;
}

} // namespace vx
