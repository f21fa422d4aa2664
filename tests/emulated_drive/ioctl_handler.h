#pragma once
// What the Linux CD-ROM and SCSI generic ioctls of a device node do, answered by an
// EmulatedDrive the way the kernel's sr driver would answer them for a real drive.

#include <string>

#include "drive.h"

namespace vx::emu {

struct IoctlOutcome {
    int result = 0; // the ioctl's return value; -1 with errno `error`
    int error = 0;
    bool read = false; // a read reached the drive (the configured delay applies)
};

// arg is the ioctl's third argument, pointing into the caller's memory as the kernel
// receives it (null pointers are refused with EFAULT).
IoctlOutcome HandleIoctl(EmulatedDrive& drive, unsigned long request, void* arg);

// The request's name for the log ("CDROMREADTOCHDR"), or its number in hex.
std::string IoctlName(unsigned long request);

} // namespace vx::emu
