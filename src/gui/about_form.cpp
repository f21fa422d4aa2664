/*
 * Shows the About dialog at a fixed square size, painting the program picture with a version line.
 * A click anywhere accepts the dialog. OpenProgramManual opens the first manual file it finds, or
 * shows a message saying where the manual is.
 */
#include "gui/about_form.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QUrl>

#include "gui/loading_splash.h"
#include "platform/folders.h"

namespace vx {

namespace {
constexpr int kSide = 454;
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(kSide, kSide);
    setToolTip(QStringLiteral("Click to close"));
}

QString TAboutForm::VersionLine(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    // Missing or non-numeric parts count as 0: "6.1" gives "Version 6.1.0 (Build 0)".
    const auto part = [&](int i) { return i < parts.size() ? parts[i].toUInt() : 0u; };
    return QString::asprintf("Version %u.%u.%u (Build %u)", part(0), part(1), part(2), part(3));
}

void TAboutForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The version string is a build-time macro.
    PaintVexcordPicture(p, kSide, VersionLine(QStringLiteral(VEXCORD_VERSION)));
}

void TAboutForm::mousePressEvent(QMouseEvent*) {
    accept();
}

void OpenProgramManual(QWidget* parent) {
    const QString folder = QString::fromStdString(ProgramFolder());
    // Installed beside the shared files, or the source tree's copy when run from build/bin.
    for (const QString& candidate :
         {folder + "../share/doc/vexcord/README.md", folder + "../../README.md"}) {
        const QFileInfo file(candidate);
        // The canonical path resolves the ".." steps. If the desktop cannot open a file that
        // exists, the next candidate is tried.
        if (file.isFile() &&
            QDesktopServices::openUrl(QUrl::fromLocalFile(file.canonicalFilePath())))
            return;
    }
    // Reached when no candidate exists or none could be opened.
    QMessageBox::information(parent, QStringLiteral("Vexcord 6"),
                             QStringLiteral("The manual is the README that comes with Vexcord; "
                                            "\"vexcord-cli --help\" describes every command."));
}

} // namespace vx
