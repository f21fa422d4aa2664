#pragma once
// Everything the ripper page asks of its drive, on a thread of its own: the disc poll, the
// choice of drive and speed, table-of-contents reads with the disc load, CD-Text and the
// tray. A drive may take seconds to answer; the window never waits for it.

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "rip/disc_poll.h"
#include "rip/ripper_drive_control.h"

namespace vx {

class CDR;
class TSettings;

// A loaded disc as the page takes it over.
struct LoadedDiscView {
    TrackListModel list;
    CDDA_TOC toc{};
    bool cdTextFound = false;
    bool freedbWanted = false; // nothing knew the disc and the automatic query is on
};

class DriveWorker : public QObject {
    Q_OBJECT
public:
    DriveWorker(std::vector<CDR*> drives, TSettings& settings);
    ~DriveWorker() override;

public slots:
    // One tick of the disc poll on the current drive.
    void Poll();
    void SelectDrive(int driveIndex);
    void SelectSpeed(int speedIndex);
    // A table-of-contents read in the given TocReadMode (as int) and the disc load.
    void Refresh(int mode);
    void ReadCdText();
    void Eject();
    void CloseTray();

signals:
    void status(int panel, const QString& text);
    void discCleared();
    void speedsChanged(const QStringList& labels, int selected);
    void discLoaded(std::shared_ptr<const vx::LoadedDiscView> disc);
    void stopPlaybackWanted();
    void pollDone();
    void busyChanged(bool busy); // a read that takes long is under way

private:
    void emitLoaded();

    std::unique_ptr<RipperDriveControl> control_;
    DiscPoll poll_;
    bool freedbWanted_ = false;
};

} // namespace vx

Q_DECLARE_METATYPE(std::shared_ptr<const vx::LoadedDiscView>)
