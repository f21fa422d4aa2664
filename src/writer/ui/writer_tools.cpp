#include "writer/ui/writer_tools.h"

#include <QEventLoop>

#include "writer/ui/disc_info_dialog.h"
#include "writer/ui/drive_info_dialog.h"
#include "writer/ui/erase_dialog.h"
#include "writer/ui/erasing_notice.h"
#include "writer/ui/writer_page.h"

namespace vx {

namespace {

// Holds the page's disc watch off the recorder for a dialog's life: a probe under way is
// let finish first, and the next tick after the dialog probes the disc afresh.
class WatchPause {
public:
    explicit WatchPause(WriterPage& page) : page_(page) {
        page_.SuspendWatch(true);
        if (page_.ProbeBusy()) {
            QEventLoop loop;
            QObject::connect(&page_, &WriterPage::probeFinished, &loop, &QEventLoop::quit);
            if (page_.ProbeBusy())
                loop.exec();
        }
    }
    ~WatchPause() {
        page_.ResetDiscState();
        page_.SuspendWatch(false);
    }
    WatchPause(const WatchPause&) = delete;
    WatchPause& operator=(const WatchPause&) = delete;

private:
    WriterPage& page_;
};

} // namespace

void ShowDiscInformation(WriterPage& page) {
    CDevice* recorder = page.CurrentRecorder();
    if (!recorder)
        return;
    bool erase = false;
    {
        WatchPause pause(page);
        TCDInfoForm info(*recorder, page.CurrentRecorderText(), &page);
        erase = info.exec() == TCDInfoForm::kEraseWanted;
    }
    if (erase)
        EraseRecorderDisc(page);
}

void ShowDriveInformation(WriterPage& page) {
    if (CDevice* recorder = page.CurrentRecorder())
        TDriveInfoForm(*recorder, page.CurrentRecorderText(), &page).exec();
}

void EraseRecorderDisc(WriterPage& page) {
    CDevice* recorder = page.CurrentRecorder();
    if (!recorder)
        return;
    WatchPause pause(page);
    TEraseDisc erase(*recorder, page.CurrentRecorderText(), &page);
    erase.exec();
}

} // namespace vx
