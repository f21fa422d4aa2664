#pragma once
// Private copies of run-time libraries ("tmp%08X.so" in the per-user runtime folder), so a
// job can load its own instance of a library beside the one the program already holds.

#include <string>

namespace vx {

// Copies library to a fresh, unused name in folder (mode 0700). Empty on failure.
std::string MakePrivateLibraryCopy(const std::string& library, const std::string& folder);

} // namespace vx
