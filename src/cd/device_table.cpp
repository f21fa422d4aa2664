/*
 * Finds CD recorders and keeps them in one process-wide table. DetectDevices clears the table and
 * tries the SCSI device nodes under the device folder, then the recorder list's names, then the
 * extra names. Each goes through OpenRecorder, which opens a virtual or SG_IO transport, checks
 * INQUIRY and the capabilities page, and wraps the result as an MMC device. One shared name set
 * stops a drive from being tried twice under any of its names. List problems and failed opens go
 * into the report.
 */
#include "cd/device_table.h"

#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "cd/mmc_device.h"
#include "cd/recorder_list.h"
#include "cd/virtual_recorder.h"
#include "platform/scsi_devices.h"
#include "platform/sg_io_transport.h"

namespace vx {

CDevice* DeviceTable::Get(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return devices_[size_t(index)].get();
}

bool DeviceTable::Add(std::unique_ptr<CDevice> device) {
    if (Count() >= kMaxDevices || !device)
        return false;
    devices_.push_back(std::move(device));
    return true;
}

std::unique_ptr<ScsiTransport> OpenScsiTransport(const std::string& name, std::string* error) {
    if (IsVirtualRecorderName(name))
        return VirtualRecorder::Open(name, error);
    return SgIoTransport::Open(name, error);
}

std::unique_ptr<CDevice> OpenRecorder(const std::string& name, const std::string& blockDevice,
                                      std::string* error) {
    std::unique_ptr<ScsiTransport> transport = OpenScsiTransport(name, error);
    if (!transport)
        return nullptr;
    // With no block device given, a non-virtual name that is itself a block device becomes the
    // lock path; otherwise it stays empty.
    std::string lockPath = blockDevice;
    struct stat st {};
    if (lockPath.empty() && !transport->IsVirtual() && ::stat(name.c_str(), &st) == 0 &&
        S_ISBLK(st.st_mode))
        lockPath = name;
    CDevice base(std::move(transport), lockPath);
    if (!base.Inquiry()) {
        // Bytes transferred mean the drive answered, so the device type (low five bits of INQUIRY
        // byte 0) is what failed it; none means no answer, with the transport's last error added
        // when there is one.
        const bool answered = base.LastTransferred() != 0;
        *error = name + (answered ? ": not a CD device (INQUIRY reports device type " +
                                        std::to_string(base.GetInquiryData()[0] & 0x1F) + ")"
                                  : ": INQUIRY failed" + (base.LastError().empty()
                                                              ? std::string()
                                                              : ": " + base.LastError()));
        return nullptr;
    }
    auto device = std::make_unique<CMMCDevice>(std::move(base));
    // A drive whose page cannot be read may still record; one that says it cannot is out.
    if (device->ReadCapabilities() && !device->CanWriteCDR()) {
        *error = name + ": the drive does not write CD-R";
        return nullptr;
    }
    return device;
}

DetectReport DetectDevices(DeviceTable& table, const std::vector<std::string>& extra,
                           const DeviceSources& sources) {
    DetectReport report;
    table.Clear();
    std::set<std::string> names;
    auto add = [&](const std::string& name, const std::string& blockDevice, bool quiet) {
        // The table limit is checked before the name is recorded; quiet callers (scanned nodes)
        // drop silently, while listed and extra names report it.
        if (table.Count() >= kMaxDevices) {
            if (!quiet)
                report.problems.push_back(name + ": more than 32 recorders");
            return;
        }
        // A repeated name, or one already seen as another node of a scanned drive, is skipped
        // without a problem.
        if (!names.insert(name).second)
            return;
        std::string error;
        std::unique_ptr<CDevice> device = OpenRecorder(name, blockDevice, &error);
        if (device)
            table.Add(std::move(device));
        else if (!quiet)
            report.problems.push_back(error);
    };

    for (const ScsiDeviceNodes& nodes : ListScsiDeviceNodes(sources.devFolder)) {
        // Both nodes are marked seen so the list cannot reopen this drive under its other name,
        // and the command path is erased again so the add below accepts it.
        names.insert(nodes.generic);
        names.insert(nodes.block);
        names.erase(nodes.CommandPath());
        // Generic nodes of disks and readers are no business of ours; a CD drive the user
        // may not open is worth a word, or the recorder list would just be empty.
        if (!nodes.block.empty() && ::access(nodes.CommandPath().c_str(), R_OK | W_OK) != 0) {
            report.problems.push_back(nodes.CommandPath() +
                                      ": no permission to send the drive commands (read-write "
                                      "access is needed, usually through the cdrom group)");
            continue;
        }
        add(nodes.CommandPath(), nodes.block, true);
    }
    const RecorderList list =
        ReadRecorderList(sources.recorderList.empty() ? RecorderListPath() : sources.recorderList);
    report.problems.insert(report.problems.end(), list.problems.begin(), list.problems.end());
    for (const std::string& name : list.names)
        add(name, {}, false);
    for (const std::string& name : extra)
        add(name, {}, false);
    report.count = table.Count();
    return report;
}

DeviceTable& Devices() {
    // Built on first use and kept until the process ends.
    static DeviceTable table;
    return table;
}

int DetectDevices(const std::vector<std::string>& extra) {
    // Only the count is returned; the report's problems are dropped here.
    return DetectDevices(Devices(), extra).count;
}

} // namespace vx
