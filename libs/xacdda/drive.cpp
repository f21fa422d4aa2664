/*
 * Keeps the CDDA_DEVICE record a host reads; SetIdentity fills it from a name and speed labels.
 */
#include "drive.h"

#include <cstring>

namespace xacdda {

CDDA_DEVICE* Drive::Record() {
    return &record_;
}

void Drive::SetIdentity(const std::string& name, std::vector<std::string> labels) {
    speedLabels_ = std::move(labels);
    // Labels beyond CDDA_MAX_SPEEDS are dropped. record_ points into the kept strings, so those
    // pointers stay valid only until the next SetIdentity.
    if (speedLabels_.size() > CDDA_MAX_SPEEDS)
        speedLabels_.resize(CDDA_MAX_SPEEDS);
    std::memset(&record_, 0, sizeof record_);
    // Cut at 31 bytes without splitting a UTF-8 sequence.
    size_t n = std::min<size_t>(name.size(), CDDA_DEVICE_NAME_BYTES - 1);
    // Backs the cut off continuation bytes so it falls before a lead byte. The zeroed record
    // supplies the terminator.
    while (n > 0 && n < name.size() && (uint8_t(name[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(record_.name, name.data(), n);
    record_.speedCount = uint32_t(speedLabels_.size());
    for (size_t i = 0; i < speedLabels_.size(); ++i)
        record_.speedLabels[i] = speedLabels_[i].c_str();
}

} // namespace xacdda
