#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "encode/encoder_host.h"
#include "gui/main_form.h"
#include "platform/folders.h"
#include "platform/memory_tuning.h"
#include "platform/process_signals.h"
#include "platform/thread_nice.h"

namespace {

constexpr const char* kUsage =
    "Usage: vexcord [-NN]\n"
    "\n"
    "Rips audio CDs, converts audio files and records audio CDs, in one window.\n"
    "\n"
    "Options:\n"
    "  -NN        end at once when a Vexcord window is already open\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "The same jobs from a terminal: vexcord-cli --help.\n";

// Answered before any window exists, so they work without a display.
bool AnswerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vexcord %s\n", VEXCORD_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerInformationOption(argc, argv))
        return 0;
    vx::KeepLargeBlocksMapped();
    vx::IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    if (vx::AnotherInstanceWantsThisToEnd(QApplication::arguments()))
        return 0;
    QApplication::setApplicationName(QStringLiteral("Vexcord 6"));
    QApplication::setApplicationVersion(QStringLiteral(VEXCORD_VERSION));
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillbent.Vexcord"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexcord")));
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
