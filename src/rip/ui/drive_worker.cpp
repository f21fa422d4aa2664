/*
 * Wraps RipperDriveControl for use on a worker thread, turning its hook callbacks into Qt signals.
 * The constructor wires those hooks and the local database hooks, plus a freedb hook that only
 * raises a flag. emitLoaded snapshots the track list, TOC and CD-Text result into a shared const
 * view and hands the flag to it. Poll passes TestUnitReady to DiscPoll and acts on the change it
 * reports. Refresh and ReadCdText bracket their reads with busyChanged.
 */
#include "rip/ui/drive_worker.h"

#include <utility>

#include "cd/cdr.h"
#include "metadata/disc_metadata.h"

namespace vx {

DriveWorker::DriveWorker(std::vector<CDR*> drives, TSettings& settings) {
    // Registration lets the shared_ptr pass through queued signal connections between threads.
    qRegisterMetaType<std::shared_ptr<const LoadedDiscView>>();
    RipperDriveHooks hooks;
    hooks.stopPlayback = [this] { emit stopPlaybackWanted(); };
    hooks.clearDiscDisplay = [this] { emit discCleared(); };
    hooks.status = [this](int panel, const QString& text) { emit status(panel, text); };
    hooks.discLoaded = [this] { emitLoaded(); };
    // The startFreedbQuery assignment below comes after this call, so it replaces any
    // startFreedbQuery the call may set.
    SetLocalDatabaseHooks(hooks.discLoad);
    // The window runs the query once it shows the disc.
    hooks.discLoad.startFreedbQuery = [this](const CDDA_TOC&) { freedbWanted_ = true; };
    control_ = std::make_unique<RipperDriveControl>(std::move(drives), settings, std::move(hooks));
}

DriveWorker::~DriveWorker() = default;

void DriveWorker::emitLoaded() {
    auto view = std::make_shared<LoadedDiscView>();
    view->list = control_->TrackList();
    view->toc = control_->Toc();
    view->cdTextFound = control_->CdTextFound();
    // std::exchange gives the flag to this view and clears it, so one query request reaches
    // exactly one load.
    view->freedbWanted = std::exchange(freedbWanted_, false);
    emit discLoaded(std::move(view));
}

void DriveWorker::Poll() {
    CDR* drive = control_->CurrentDrive();
    if (drive) {
        const int index = control_->CurrentDriveIndex();
        const DiscPollAction a = poll_.Tick(index, drive->TestUnitReady());
        control_->NotePolledDrive(index);
        if (a.changed) {
            emit status(0, a.status);
            if (a.clearDisplay)
                emit discCleared();
            // The read runs here on the worker thread, within the tick and before pollDone is
            // emitted.
            if (a.readToc)
                Refresh(static_cast<int>(TocReadMode::Auto));
        }
    }
    emit pollDone();
}

void DriveWorker::SelectDrive(int driveIndex) {
    control_->DeviceChange(driveIndex);
    emit speedsChanged(control_->SpeedLabels(), control_->SelectedSpeed());
}

void DriveWorker::SelectSpeed(int speedIndex) {
    control_->SpeedChange(speedIndex);
}

void DriveWorker::Refresh(int mode) {
    emit busyChanged(true);
    control_->RefreshToc(static_cast<TocReadMode>(mode));
    emit busyChanged(false);
}

void DriveWorker::ReadCdText() {
    emit busyChanged(true);
    // A view is sent only when the CD-Text command succeeds; busyChanged(false) follows either
    // way.
    if (control_->ReadCdTextCommand())
        emitLoaded();
    emit busyChanged(false);
}

void DriveWorker::Eject() {
    control_->Eject();
    poll_.Forget();
}

void DriveWorker::CloseTray() {
    control_->CloseTray();
}

} // namespace vx
