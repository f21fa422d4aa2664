// Shows the writer page with sample tracks on a virtual recorder in a temporary folder, and
// optionally its recording dialog in the middle of a recording (the virtual drive keeps
// saying "long write in progress"), for looking at them. Not installed.
//   show_writer page|cdtext|form|form-test [seconds]

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/settings.h"
#include "cd/device_table.h"
#include "encode/wave_format.h"
#include "encode/wave_writer.h"
#include "writer/ui/writer_form.h"
#include "writer/ui/writer_page.h"

namespace {

// This writes a stereo tone of the given length through the program's own WAV writer, using the
// format that CdAudioFormat returns.
void writeTone(const QString& path, double seconds, double hz) {
    const uint32_t frames = uint32_t(seconds * 44100);
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * hz * i / 44100.0));
    vx::CWaveWriter wav(path.toUtf8().constData(), true);
    const vx::tWAVEFORMATEX format = vx::CdAudioFormat();
    wav.WriteHeader(&format);
    // WriteData takes a byte count: two bytes per sample, and samples already counts both
    // channels.
    wav.WriteData(samples.data(), unsigned(samples.size() * 2));
    wav.Close();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("page");
    // This is the time in seconds before any recording dialog is cancelled and the program quits,
    // 60 by default; atoi turns text that is not a number into 0, which quits at once.
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    // QTemporaryDir deletes the folder and everything in it when main returns, and that includes
    // the virtual disc.
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    vx::TSettings settings(base + "Vexcord 6.conf");
    QFile list(base + "recorders.txt");
    if (list.open(QIODevice::WriteOnly))
        list.write(("virtual:" + base + "disc?media=cdrw&minutes=80&not-ready=1000\n").toUtf8());
    list.close();
    vx::DeviceTable table;
    vx::DeviceSources sources;
    // devFolder points at a folder that this program never creates, so the virtual recorder from
    // the list is what the table is given to find.
    sources.devFolder = (base + "nodev/").toStdString();
    sources.recorderList = (base + "recorders.txt").toStdString();
    vx::DetectDevices(table, {}, sources);

    const char* titles[] = {"Morning Arpeggios", "Quiet Caf\u00e9", "Full Scale", "Slow Fade"};
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString path = base + QStringLiteral("%1 track.wav").arg(i + 1, 2, 10, QChar('0'));
        // Track i lasts 6 + 3i seconds (6, 9, 12 and 15 s) at 220, 440, 660 and 880 Hz.
        writeTone(path, 6 + 3 * i, 220.0 * (i + 1));
        files << path;
    }

    vx::WriterPage page({settings, table});
    page.setWindowTitle(QStringLiteral("Audio CD Creator"));
    page.resize(1024, 738);
    page.SetBrowserFolder(base);
    page.show();
    page.PageActivated();
    page.AddPaths(files);
    auto* tracks = page.findChild<QTreeWidget*>("CDW_Tracklist");
    auto* title = page.findChild<QLineEdit*>("CDTextTitle");
    // Each track is made current in turn so its CD-Text fields are filled; textEdited is emitted
    // by hand because setText does not emit it.
    for (int i = 0; i < 4; ++i) {
        tracks->clearSelection();
        tracks->setCurrentItem(tracks->topLevelItem(i));
        title->setText(QString::fromUtf8(titles[i]));
        emit title->textEdited(title->text());
        auto* artist = page.findChild<QLineEdit*>("CDTextArtist");
        artist->setText(QStringLiteral("Vexcord Demo"));
        emit artist->textEdited(artist->text());
    }
    // The album fields are set without emitting textEdited.
    page.findChild<QLineEdit*>("CDTextAlbumTitle")->setText("Demo Disc");
    page.findChild<QLineEdit*>("CDTextAlbumArtist")->setText("Vexcord Demo");
    page.findChild<QCheckBox*>("WriteCDText")->setChecked(true);

    if (what == "cdtext")
        page.findChild<QTabWidget*>("optionTabs")->setCurrentIndex(1);
    if (what.startsWith("form")) {
        // This checks every 100 ms until the first recorder's status reads "Blank disc", then
        // stops the timer before BeginRecording, so recording starts only once.
        auto* timer = new QTimer(&page);
        QObject::connect(timer, &QTimer::timeout, &page, [&page, &what, timer] {
            if (page.StatusText(0) != QLatin1String("Blank disc"))
                return;
            timer->stop();
            // "form-test" ticks test mode, and plain "form" clears it.
            page.findChild<QCheckBox*>("testModeCheck")->setChecked(what == "form-test");
            page.BeginRecording();
        });
        timer->start(100);
    }
    // After the given time, any open recording dialog is cancelled, with its confirmation replaced
    // by one that agrees at once, and the program quits half a second later.
    QTimer::singleShot(seconds * 1000, &app, [&page] {
        if (vx::TWriterForm* f = page.WriterForm()) {
            f->confirmCancel = [] { return true; };
            f->Button()->click();
        }
        QTimer::singleShot(500, qApp, &QApplication::quit);
    });
    return app.exec();
}
