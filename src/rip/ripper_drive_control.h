#pragma once
// What the ripper page does with its drive: choosing a drive and its speed, reading the
// table of contents into the track list (with the database, CD-Text and freedb steps),
// reading CD-Text on demand, and the tray. The page only wires its controls to these.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "cd/disc_load.h"
#include "cd/toc_reader.h"
#include "cd/track_list.h"

namespace vx {

class CDR;
class TSettings;

struct RipperDriveHooks {
    std::function<void()> stopPlayback;     // sound-card playback
    std::function<void()> clearDiscDisplay; // memos, disc fields, track list
    std::function<void(int panel, const QString&)> status;
    std::function<void()> letMessagesRun;
    std::function<void()> saveDiscData; // the "Save disc data" command
    std::function<void()> discLoaded;   // player controls may run now
    DiscLoadHooks discLoad;             // database, CD-Text, freedb
};

class RipperDriveControl {
public:
    RipperDriveControl(std::vector<CDR*> drives, TSettings& settings, RipperDriveHooks hooks);

    // The drive chosen in the drive list. Unless it is the drive of the last disc poll,
    // its speed list is loaded, its stored speed set and the disc display cleared.
    void DeviceChange(int driveIndex);
    void SpeedChange(int speedIndex);
    // The drive list is about to open: the current disc's data is saved first.
    void DeviceDropDown();
    // The disc poll read the drive with this index.
    void NotePolledDrive(int driveIndex) { polledDrive_ = driveIndex; }

    // Reads the TOC in the given way and loads the disc. False when no TOC was read.
    bool RefreshToc(TocReadMode mode);
    // The "Read CD-Text information" command.
    bool ReadCdTextCommand();
    void Eject();
    void CloseTray();

    CDR* CurrentDrive() const;
    int CurrentDriveIndex() const { return current_; }
    const QStringList& SpeedLabels() const { return speedLabels_; }
    int SelectedSpeed() const { return selectedSpeed_; }
    const CDDA_TOC& Toc() const { return toc_; }
    TrackListModel& TrackList() { return list_; }
    bool CdTextFound() const { return cdTextFound_; }

private:
    void status(int panel, const QString& text);

    std::vector<CDR*> drives_;
    TSettings& settings_;
    RipperDriveHooks hooks_;
    int current_ = -1;
    int polledDrive_ = -1;
    QStringList speedLabels_;
    int selectedSpeed_ = 0;
    CDDA_TOC toc_{};
    TrackListModel list_;
    bool cdTextFound_ = false;
};

} // namespace vx
