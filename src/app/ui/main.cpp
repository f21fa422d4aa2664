#include <QApplication>

#include "app/settings.h"
#include "app/ui/main_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexcord 6"));
    QApplication::setApplicationVersion(QStringLiteral(VEXCORD_VERSION));
    auto settings = vx::TSettings::OpenForProgramStart();
    vx::TMainform window(*settings);
    window.show();
    return app.exec();
}
