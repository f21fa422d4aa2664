#include <QApplication>

#include "app/settings.h"
#include "app/ui/main_form.h"
#include "encode/encoder_host.h"
#include "platform/folders.h"
#include "platform/memory_tuning.h"
#include "platform/process_signals.h"
#include "platform/thread_nice.h"

int main(int argc, char** argv) {
    vx::KeepLargeBlocksMapped();
    vx::IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    if (vx::AnotherInstanceWantsThisToEnd(QApplication::arguments()))
        return 0;
    QApplication::setApplicationName(QStringLiteral("Vexcord 6"));
    QApplication::setApplicationVersion(QStringLiteral(VEXCORD_VERSION));
    // Private plug-in copies a crashed run left behind.
    vx::DeleteStaleEncoderCopies(vx::UserRuntimeFolder());
    auto settings = vx::TSettings::OpenForProgramStart();
    // "High priority": asked for, and kept only where the system allows raising it.
    if (settings->Read(vx::codes::HighPriority))
        vx::SetProgramHighPriority(true);
    int rc = 0;
    {
        vx::TMainform window(*settings);
        window.show();
        rc = app.exec();
    }
    vx::DeleteStaleEncoderCopies(vx::UserRuntimeFolder());
    return rc;
}
