/*
 * Runs disc-watch ticks for the recorders of a DeviceTable and reports each one through signals.
 */
#include "writer/ui/disc_watch_worker.h"

#include "cd/device_table.h"

namespace vx {

DiscWatchWorker::DiscWatchWorker(DeviceTable& recorders) : recorders_(recorders) {
    qRegisterMetaType<DiscWatchReport>();
}

void DiscWatchWorker::Tick(int recorder) {
    DiscWatchReport report;
    report.recorder = recorder;
    // An unknown recorder still gets a report, with only its number set.
    if (CDevice* device = recorders_.Get(recorder))
        report = watch_.Tick(*device, recorder, [this, recorder] { emit detecting(recorder); });
    emit tickDone(report);
}

} // namespace vx
