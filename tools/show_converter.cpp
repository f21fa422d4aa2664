// Shows the converter page alone in a window with its menus, for looking at it: sample
// files listed, or ("run") a conversion going with several files at once. Not installed.
//   show_converter [run|empty] [tab number]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <cstdint>

#include "app/settings.h"
#include "convert/ui/converter_page.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "platform/folders.h"

namespace {

// A stereo tone as a plain 16-bit WAV file.
void writeTone(const QString& path, int seconds, double hz) {
    // Each second is 44100 frames of 4 bytes, so a 300-second tone needs 52,920,000 bytes, which
    // still fits the int that QByteArray takes.
    const uint32_t frames = uint32_t(seconds) * 44100;
    QByteArray data(int(frames * 4), Qt::Uninitialized);
    auto* s = reinterpret_cast<int16_t*>(data.data());
    for (uint32_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * hz * i / 44100.0));
    // The four dots hold the place of the RIFF size, which is only known once the header is
    // complete and is patched in by replace below.
    QByteArray h("RIFF....WAVEfmt ");
    auto u32 = [&h](uint32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&h](uint16_t v) { h.append(reinterpret_cast<const char*>(&v), 2); };
    // These are the fmt chunk fields in order: chunk size 16, PCM, 2 channels, 44100 Hz, 176400
    // bytes per second (44100 × 4), block align 4, and 16 bits.
    u32(16), u16(1), u16(2), u32(44100), u32(176400), u16(4), u16(16);
    h.append("data");
    u32(uint32_t(data.size()));
    // The RIFF size leaves out the 8 bytes of the "RIFF" tag and the size field itself; with a
    // 44-byte header it comes to 36 plus the data size.
    const uint32_t riff = uint32_t(h.size() + data.size() - 8);
    h.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&riff), 4));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(h + data);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // "run" makes each tone 300 s long, so the conversion stays busy long enough to look at;
    // otherwise the files last 1 s.
    const bool run = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("run");
    const QString base = QDir::temp().filePath(QStringLiteral("vexcord-show-converter/"));
    // Clearing the folder first means each start shows the same six files, with no converted
    // output left over from an earlier start.
    QDir(base).removeRecursively();
    QDir().mkpath(base + "Album/CD 2");
    QDir().mkpath(base + "out");
    const char* names[] = {"01 Morning Arpeggios.wav", "02 Quiet Caf\u00e9.wav",
                           "03 Full Scale.wav",        "04 Long Evening.wav",
                           "CD 2/01 Second Wind.wav",  "CD 2/02 Last Light.wav"};
    int n = 0;
    for (const char* name : names)
        writeTone(base + "Album/" + QString::fromUtf8(name), run ? 300 : 1, 220 + 55 * n++);

    vx::TSettings settings(base + "Vexcord 6.conf");
    vx::EncoderHost encoders;
    encoders.LoadEncoderPlugins(vx::ProgramFolder(), false);
    // If no encoder resolves for "mp3", encoder 0 is stored instead.
    settings.Write(vx::codes::ConverterEncoder,
                   int(vx::ResolveEncoder(encoders, "mp3").value_or(0)));
    settings.Write(vx::codes::ConverterUseOutputFolder, true);
    settings.Write(vx::codes::ConverterOutputFolder, base + "out");
    settings.Write(vx::codes::ConverterFolder, base + "Album");
    settings.Write(vx::codes::PlaySound, false);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vexcord 6 - converter"));
    auto* page = new vx::ConverterPage({settings, encoders, nullptr, nullptr}, &window);
    page->AddMenus(window.menuBar());
    window.setCentralWidget(page);
    window.resize(1024, 738);
    if (QString::fromLocal8Bit(argc > 1 ? argv[1] : "") != QLatin1String("empty"))
        page->AddDroppedPaths({base + "Album"});
    page->SetWorkerCount(3);
    if (argc > 2)
        if (auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("optionTabs")))
            tabs->setCurrentIndex(QString::fromLocal8Bit(argv[2]).toInt());
    window.show();
    if (run)
        QTimer::singleShot(300, page, &vx::ConverterPage::Start);
    const int result = app.exec();
    // After the window closes, this waits for the conversion to stop before page, settings and
    // encoders are destroyed.
    page->StopAndWait();
    return result;
}
