#pragma once
// The library's drives, in the order the host sees them: extra drives the host asked for,
// physical drives, the images of the user's drive list, and the demo disc.

#include <memory>
#include <string>
#include <vector>

#include "drive.h"

namespace xacdda {

// A drive for a device name: "sim:IMAGE?OPTIONS", a path to an image, or a device node.
// Null (with a reason) when the name cannot become a drive.
std::unique_ptr<Drive> OpenDriveByName(const std::string& name, std::string* error);

// Builds the list. Problems with listed entries go to stderr; the entry is left out.
std::vector<std::unique_ptr<Drive>> BuildDeviceList();

} // namespace xacdda
