/*
 * Keeps the ripper page's current drive, its speed list, the TOC and the track list, and runs the
 * page's drive commands through a CDR. Each hook is optional and is checked before it is called.
 * DeviceChange chooses the drive and restores its stored speed through SpeedChange. RefreshToc
 * clears the display, reads the TOC and then loads the disc's data into list_, and
 * ReadCdTextCommand works on the list that RefreshToc loaded.
 */
#include "rip/ripper_drive_control.h"

#include <cstring>

#include "app/settings.h"
#include "cd/cdr.h"

namespace vx {

RipperDriveControl::RipperDriveControl(std::vector<CDR*> drives, TSettings& settings,
                                       RipperDriveHooks hooks)
    : drives_(std::move(drives)), settings_(settings), hooks_(std::move(hooks)) {}

// With no drive chosen (-1) or an index past the list, this is null, and the commands that need a
// drive do nothing.
CDR* RipperDriveControl::CurrentDrive() const {
    return current_ >= 0 && size_t(current_) < drives_.size() ? drives_[size_t(current_)] : nullptr;
}

void RipperDriveControl::status(int panel, const QString& text) {
    if (hooks_.status)
        hooks_.status(panel, text);
}

void RipperDriveControl::DeviceChange(int driveIndex) {
    // Playback stops even when the index turns out to be invalid.
    if (hooks_.stopPlayback)
        hooks_.stopPlayback();
    if (driveIndex < 0 || size_t(driveIndex) >= drives_.size())
        return;
    current_ = driveIndex;
    // For the drive the disc poll just read, the speed, TOC and list are left as they are.
    if (current_ == polledDrive_)
        return;
    CDR& drive = *drives_[size_t(current_)];
    speedLabels_ = drive.SpeedLabels();
    int stored = settings_.Read(drive.Name(), codes::ReadSpeed);
    // A stored speed outside the drive's speed list falls back to the first entry.
    if (stored < 0 || stored >= speedLabels_.size())
        stored = 0;
    SpeedChange(stored);
    std::memset(&toc_, 0, sizeof toc_);
    list_.Clear();
    if (hooks_.clearDiscDisplay)
        hooks_.clearDiscDisplay();
}

void RipperDriveControl::SpeedChange(int speedIndex) {
    CDR* drive = CurrentDrive();
    if (!drive)
        return;
    selectedSpeed_ = speedIndex;
    drive->SetSpeed(speedIndex);
    // The speed is stored under the drive's name, which is where DeviceChange reads it back.
    settings_.Write(drive->Name(), codes::ReadSpeed, speedIndex);
}

void RipperDriveControl::DeviceDropDown() {
    if (hooks_.saveDiscData)
        hooks_.saveDiscData();
}

bool RipperDriveControl::RefreshToc(TocReadMode mode) {
    CDR* drive = CurrentDrive();
    // The list and the display are cleared before the drive is checked, so a failed read leaves
    // them empty.
    list_.Clear();
    cdTextFound_ = false;
    if (hooks_.clearDiscDisplay)
        hooks_.clearDiscDisplay();
    if (!drive)
        return false;
    TocReadHooks tocHooks;
    tocHooks.status = [this](const QString& text) { status(0, text); };
    tocHooks.letMessagesRun = hooks_.letMessagesRun;
    if (!ReadTableOfContents(*drive, mode, toc_, tocHooks))
        return false;
    DiscLoadOptions options;
    options.autoCdText = settings_.Read(codes::AutoCdText);
    options.autoFreedb = settings_.Read(codes::AutoFreedb);
    DiscLoadHooks loadHooks = hooks_.discLoad;
    // When the page supplies no CD-Text reader, the current drive's own reader is used.
    if (!loadHooks.readCdText)
        loadHooks.readCdText = [drive](CDDA_CDTEXT& text) {
            return drive->ReadCDText(text) == CDDA_OK;
        };
    // cdTextFound_ is true only when the disc's data came from CD-Text and not from another
    // source.
    cdTextFound_ = LoadDisc(toc_, options, loadHooks, list_) == DiscDataSource::CdText;
    drive->ReadDiscCodes(list_.disc.codes); // most discs have none
    status(1, FormatDiscSummary(toc_));
    if (hooks_.discLoaded)
        hooks_.discLoaded();
    return true;
}

bool RipperDriveControl::ReadCdTextCommand() {
    CDR* drive = CurrentDrive();
    // It needs a list that is already loaded, because the CD-Text is applied to existing rows.
    if (!drive || list_.rows.empty())
        return false;
    DiscLoadHooks loadHooks = hooks_.discLoad;
    if (!loadHooks.readCdText)
        loadHooks.readCdText = [drive](CDDA_CDTEXT& text) {
            return drive->ReadCDText(text) == CDDA_OK;
        };
    if (!ReadAndApplyCdText(toc_, loadHooks, list_))
        return false;
    cdTextFound_ = true;
    return true;
}

void RipperDriveControl::Eject() {
    if (hooks_.stopPlayback)
        hooks_.stopPlayback();
    if (CDR* drive = CurrentDrive()) {
        // The tray is unlocked before the eject.
        drive->UnlockTray();
        drive->Eject();
    }
}

void RipperDriveControl::CloseTray() {
    if (CDR* drive = CurrentDrive())
        drive->Load();
}

} // namespace vx
