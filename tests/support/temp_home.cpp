/*
 * Makes one temporary folder per test process on first use and points HOME and the XDG variables
 * into it, so settings and runtime files land there. Every path built from it has a trailing
 * slash, so suffixes are appended directly.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>

#include "platform/folders.h"

namespace vx::test {
namespace {
// A function-local static, so it is made on first call and removed with its contents at process
// exit.
QTemporaryDir& home() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexcord-test-XXXXXX"));
    return dir;
}
} // namespace

void PrepareTestEnvironment() {
    const QByteArray h = TempHome().toUtf8();
    setenv("HOME", h.constData(), 1);
    // h ends in "/", so this gives "<home>/.config".
    setenv("XDG_CONFIG_HOME", (h + ".config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + ".local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + ".cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "run").constData(), 1);
    unsetenv("XDG_MUSIC_DIR");
    QDir().mkpath(QString::fromUtf8(h + "run"));
    // A freedb lookup a test forgot to switch off goes to a closed port on this machine,
    // never out to the real service.
    QDir().mkpath(QString::fromUtf8(h + ".config/Quillbent"));
    QFile settings(QString::fromUtf8(h + ".config/Quillbent/Vexcord 6.conf"));
    // An existing settings file is left as it is.
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("ba1=\"127.0.0.1:9\"\n");
}

QString TempHome() {
    return home().path() + QLatin1Char('/');
}

QString MakeTempFolder(const QString& hint) {
    static std::atomic<int> counter{0};
    // The counter keeps folders apart: "work/t-0/", then "work/t-1/".
    const QString path = TempHome() + QStringLiteral("work/%1-%2/").arg(hint).arg(counter++);
    QDir().mkpath(path);
    return path;
}

QString ProgramFolderPath() {
    return QString::fromStdString(ProgramFolder());
}

} // namespace vx::test
