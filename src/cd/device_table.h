#pragma once
// The recorders of this run: physical CD recorders, then the virtual recorders of the
// user's list, then names the caller adds. A recorder is known everywhere by its index
// here; the table is filled once and kept for the life of the process.

#include <memory>
#include <string>
#include <vector>

#include "cd/c_device.h"

namespace vx {

inline constexpr int kMaxDevices = 32;

class DeviceTable {
public:
    int Count() const { return int(devices_.size()); }
    // Null for an index out of range.
    CDevice* Get(int index) const;
    CDevice* operator[](int index) const { return Get(index); }
    // False (and the device dropped) once 32 are in the table.
    bool Add(std::unique_ptr<CDevice> device);
    void Clear() { devices_.clear(); }

private:
    std::vector<std::unique_ptr<CDevice>> devices_;
};

// Where discovery looks; tests point it elsewhere.
struct DeviceSources {
    std::string devFolder = "/dev/";
    std::string recorderList; // empty: RecorderListPath()
};

struct DetectReport {
    int count = 0;
    // Why a listed or given recorder is missing: unreadable list lines, names that do not
    // open or are no CD recorder, CD drives the user may not use. Other physical nodes that
    // are no recorder are skipped quietly.
    std::vector<std::string> problems;
};

// A transport for a recorder name: "virtual:..." opens the virtual recorder, anything else
// is a device path for SG_IO. Null with the reason in error.
std::unique_ptr<ScsiTransport> OpenScsiTransport(const std::string& name, std::string* error);

// Opens one recorder by name (a device path or a "virtual:" name) and checks it: INQUIRY
// must report a CD device, and a capabilities page that can be read must say it writes
// CD-R. Null with the reason in error.
std::unique_ptr<CDevice> OpenRecorder(const std::string& name, const std::string& blockDevice,
                                      std::string* error);

// Fills table (cleared first) from sources and the extra names, at most 32 recorders.
DetectReport DetectDevices(DeviceTable& table, const std::vector<std::string>& extra,
                           const DeviceSources& sources = {});

// The process-wide table and its discovery.
DeviceTable& Devices();
int DetectDevices(const std::vector<std::string>& extra = {});

} // namespace vx
