#pragma once
// A CD reader on what a recorder has just written, for reading a recording back: the image
// of a virtual recorder, the block device of a physical one.

#include <QString>
#include <memory>

namespace vx {

class CDevice;
class CDR;

QString ReadBackDeviceOf(const CDevice& recorder);

// Null with the reason in error when no reader opens on it.
std::unique_ptr<CDR> OpenReadBackReader(const CDevice& recorder, QString* error);

} // namespace vx
