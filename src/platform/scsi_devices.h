#pragma once
// Finding CD devices on this machine.

#include <string>
#include <vector>

namespace vx {

// One physical SCSI device that has /dev/sgN and/or /dev/srN nodes.
struct ScsiDeviceNodes {
    std::string generic; // /dev/sgN, or empty
    std::string block;   // /dev/srN, or empty
    // The node commands go to: the CD driver's node when there is one, so the drive is
    // reached the way the rest of the system reaches it.
    const std::string& CommandPath() const { return block.empty() ? generic : block; }
};

// The sg* and sr* nodes of devFolder (normally "/dev/"), one entry per physical device:
// nodes whose sysfs device is the same are merged. Sorted by node name.
std::vector<ScsiDeviceNodes> ListScsiDeviceNodes(const std::string& devFolder);

} // namespace vx
