#pragma once
// Rips through vexcord-cli on generated disc images, and reads back what it wrote.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "cd_image/cue_image.h"
#include "encode/wave_reader.h"
#include "support/temp_home.h"

namespace vx::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    // The texts of the status, status-append, filter and done events of a --json run.
    QStringList texts() const {
        QStringList t;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o.contains("text"))
                t << o["text"].toString();
        }
        return t;
    }
};

inline CliRun RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QString CliPath() {
    return ProgramFolderPath() + "vexcord-cli";
}

inline CliRun Cli(const QStringList& args) {
    return RunProgram(CliPath(), args);
}

// A rip of device into out with encoder, files named by track number, no name lookups.
inline QStringList RipArgs(const QString& device, const QString& out, const QString& encoder) {
    return {"rip",      "-d", device,  "-o",          out,          "-t",
            "<number>", "-e", encoder, "--no-freedb", "--no-cdtext"};
}

// Stereo music-like samples of a given peak, different for every seed.
inline std::vector<int16_t> Music(uint32_t sectors, uint32_t seed, double peak) {
    std::vector<int16_t> out(size_t(sectors) * 588 * 2);
    uint32_t state = seed * 2654435761u + 7;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        state = state * 1664525u + 1013904223u;
        const double t = double(i) / 44100.0;
        const double v = 0.7 * std::sin(2 * M_PI * (200.0 + 40 * seed) * t) +
                         0.2 * std::sin(2 * M_PI * 523.0 * t) +
                         0.1 * ((int32_t(state >> 9) % 1000) / 1000.0);
        out[2 * i] = int16_t(v * peak);
        out[2 * i + 1] = int16_t(-0.6 * v * peak);
    }
    return out;
}

// Three tracks: loud music; music framed by 20 sectors of digital silence; quiet music.
inline image::ImageDisc ThreeTrackDisc() {
    image::ImageDisc disc;
    disc.title = "Test Album";
    disc.performer = "Test Band";
    image::ImageTrack a, b, c;
    a.samples = Music(150, 1, 30000);
    a.title = "Loud";
    b.samples = Music(120, 2, 20000);
    std::fill(b.samples.begin(), b.samples.begin() + 20 * 1176, 0);
    std::fill(b.samples.end() - 20 * 1176, b.samples.end(), 0);
    b.title = "Framed";
    c.samples = Music(90, 3, 8000);
    c.title = "Quiet";
    a.performer = b.performer = c.performer = "Test Band";
    disc.tracks = {a, b, c};
    return disc;
}

inline QString WriteDisc(const image::ImageDisc& disc) {
    const std::string path = (MakeTempFolder("disc") + "disc.cue").toStdString();
    std::string error;
    EXPECT_TRUE(image::WriteCueImage(path, disc, &error)) << error;
    return QString::fromStdString(path);
}

// The sample bytes of a WAV file's data chunk.
inline QByteArray WavData(const QString& path) {
    try {
        CWaveReader reader(path.toUtf8().constData());
        QByteArray data(qsizetype(reader.GetLength()), 0);
        if (!data.isEmpty())
            reader.Read(data.data(), unsigned(data.size()));
        return data;
    } catch (...) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
}

inline QByteArray TrackAudio(const image::ImageDisc& disc, int index) {
    const std::vector<uint8_t> bytes = image::TrackBytes(disc.tracks[size_t(index)]);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Every file below the folder, relative to it, sorted.
inline QStringList FilesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(folder.size());
    out.sort();
    return out;
}

inline int16_t SampleAt(const QByteArray& pcm, size_t index) {
    int16_t s;
    std::memcpy(&s, pcm.constData() + index * 2, 2);
    return s;
}

} // namespace vx::test
