/*
 * Scans a device folder for sgN and srN nodes and groups them by the sysfs device folder that each
 * one resolves to. Each group becomes one entry holding at most one block node and one generic
 * node. The sort order decides which node fills each slot and the order of the entries.
 */
#include "platform/scsi_devices.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vx {

namespace {

// The sysfs folder of the SCSI device behind a node, or the node itself when sysfs does
// not say.
std::string physicalKey(const std::string& node) {
    struct stat st {};
    // A node that cannot be stat'ed, or that is not a device file, is keyed by its own path, so it
    // forms an entry of its own.
    if (::stat(node.c_str(), &st) != 0)
        return node;
    const char* kind = S_ISBLK(st.st_mode) ? "block" : S_ISCHR(st.st_mode) ? "char" : nullptr;
    if (kind == nullptr)
        return node;
    // For example, block device 11:0 gives "/sys/dev/block/11:0/device". realpath follows that
    // link, so sr0 and the sg node of the same drive end at the same folder.
    const std::string link = std::string("/sys/dev/") + kind + "/" +
                             std::to_string(major(st.st_rdev)) + ":" +
                             std::to_string(minor(st.st_rdev)) + "/device";
    char resolved[PATH_MAX];
    if (::realpath(link.c_str(), resolved) == nullptr)
        return node;
    return resolved;
}

bool isNodeName(const std::string& name, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    // At least one digit must follow the prefix, so "sg" and "sg1a" are rejected. This ensures
    // stoul in the sort below only ever sees digits.
    return name.size() > n && name.compare(0, n, prefix) == 0 &&
           std::all_of(name.begin() + long(n), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<ScsiDeviceNodes> ListScsiDeviceNodes(const std::string& devFolder) {
    std::string folder = devFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (isNodeName(name, "sg") || isNodeName(name, "sr"))
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // sr before sg, then by number, so sr0 leads its device's entry.
        if (a.compare(0, 2, b, 0, 2) != 0)
            return a.compare(0, 2, "sr") == 0;
        // Compares numerically, so sg2 comes before sg10.
        return std::stoul(a.substr(2)) < std::stoul(b.substr(2));
    });
    std::vector<ScsiDeviceNodes> devices;
    std::map<std::string, size_t> byKey;
    for (const std::string& name : names) {
        const std::string node = folder + name;
        // try_emplace keeps the index of the first node seen for a key. A later node of the same
        // device reuses that entry.
        const auto [it, fresh] = byKey.try_emplace(physicalKey(node), devices.size());
        if (fresh)
            devices.emplace_back();
        ScsiDeviceNodes& d = devices[it->second];
        // name[1] is 'r' only for sr names.
        std::string& slot = name[1] == 'r' ? d.block : d.generic;
        // Only the first node of each kind is kept, which after the sort is the lowest-numbered
        // one.
        if (slot.empty())
            slot = node;
    }
    return devices;
}

} // namespace vx
