/*
 * Lists a recorder's write speeds and watches its disc. Tick remembers the recorder it last probed
 * and whether a disc was seen, so the full probe runs only when a disc appears or the recorder
 * changes, and a removed disc is reported once. Reset forgets both, so the next tick probes again.
 */
#include "writer/writer_disc_watch.h"

#include "cd/c_device.h"
#include "writer/device_recording.h"

namespace vx {

std::vector<WriteSpeedEntry> WriteSpeedEntries(CDevice& device) {
    std::vector<WriteSpeedEntry> speeds;
    // Speeds are queried only when speed 0 answers non-zero. Then every n from 255 down with a
    // positive rate gives one entry, fastest first; with none, a single "Default" entry at 0 is
    // used.
    if (device.GetWriteSpeed(0) != 0)
        for (int n = 255; n >= 1; --n)
            if (const int kBps = device.GetWriteSpeed(n); kBps > 0)
                speeds.push_back(
                    {QString::asprintf("%u X (%ukBps)", unsigned(n), unsigned(kBps)), kBps});
    if (speeds.empty())
        speeds.push_back({QStringLiteral("Default"), 0});
    return speeds;
}

DiscWatchReport WriterDiscWatch::Tick(CDevice& device, int recorder,
                                      const std::function<void()>& beforeProbe) {
    DiscWatchReport report;
    report.recorder = recorder;
    bool changed = false;
    if (recorder != probed_) {
        probed_ = recorder;
        present_ = false;
        changed = true;
    }
    const bool ready = device.TestUnitReady();
    // Example: a new recorder with no disc still gets its speeds probed and reports noDisc. The
    // same recorder with its disc still in reports nothing.
    if ((ready || changed) && !present_) {
        present_ = ready;
        if (beforeProbe)
            beforeProbe();
        device.DetectWriteSpeeds();
        report.probed = true;
        report.canTestWrite = device.CanTestWrite();
        report.speeds = WriteSpeedEntries(device);
        if (ready) {
            const DiscProbe probe = ProbeDisc(device);
            report.discRead = true;
            report.capacity = probe.capacity;
            report.recordable = probe.recordable;
        }
    }
    if (!ready && (present_ || changed)) {
        present_ = false;
        report.noDisc = true;
    }
    return report;
}

void WriterDiscWatch::Reset() {
    probed_ = -1;
    present_ = false;
}

} // namespace vx
