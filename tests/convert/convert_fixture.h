#pragma once
// Audio files for converter tests, made by the reference tools from synthesised PCM, and
// the reference decode (the ffmpeg program) to check outputs with.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace vx::test {

// Interleaved 16-bit stereo at 44.1 kHz: a tone per channel at the given peak.
inline std::vector<int16_t> Tone(double seconds, double leftHz, double rightHz, double peak) {
    const size_t frames = static_cast<size_t>(seconds * 44100);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        pcm[2 * i] = static_cast<int16_t>(std::lround(peak * std::sin(2 * M_PI * leftHz * t)));
        pcm[2 * i + 1] = static_cast<int16_t>(std::lround(peak * std::sin(2 * M_PI * rightHz * t)));
    }
    return pcm;
}

inline std::vector<int16_t> Silence(double seconds) {
    return std::vector<int16_t>(static_cast<size_t>(seconds * 44100) * 2, 0);
}

inline std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline QByteArray PcmBytes(const std::vector<int16_t>& pcm) {
    return QByteArray(reinterpret_cast<const char*>(pcm.data()),
                      static_cast<qsizetype>(pcm.size() * 2));
}

// A WAV file of any layout: the header says what it is, data is as many bytes as given.
inline void WriteRawWav(const QString& path, int channels, int rate, int bits,
                        const QByteArray& data) {
    QByteArray h;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        h.append(char(v & 0xff));
        h.append(char(v >> 8));
    };
    const int align = channels * bits / 8;
    h.append("RIFF");
    u32(uint32_t(36 + data.size()));
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * align));
    u16(uint16_t(align));
    u16(uint16_t(bits));
    h.append("data");
    u32(uint32_t(data.size()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + data);
}

// A canonical 44-byte-header WAV file, written byte by byte.
inline void WriteWav(const QString& path, const std::vector<int16_t>& pcm) {
    WriteRawWav(path, 2, 44100, 16, PcmBytes(pcm));
}

inline bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The file decoded by the ffmpeg program to 16-bit stereo 44.1 kHz. The name goes through
// the file protocol, so "http:x.mp3" is a file here as well.
inline QByteArray ReferenceDecode(const QString& path) {
    QByteArray out;
    RunTool("ffmpeg",
            {"-v", "error", "-i", "file:" + path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"},
            &out);
    return out;
}

// A file of the format the extension names, made by ffmpeg from a WAV file.
inline void Encode(const QString& wav, const QString& out, const QStringList& extra = {}) {
    RunTool("ffmpeg", QStringList{"-v", "error", "-y", "-i", wav} + extra + QStringList{out});
}

// Tags of a file as ffprobe reads them (lower-case keys, format and stream tags).
inline QString ProbeTag(const QString& path, const QString& key) {
    QByteArray out;
    RunTool("ffprobe",
            {"-v", "error", "-show_entries", "format_tags=" + key + ":stream_tags=" + key, "-of",
             "default=noprint_wrappers=1:nokey=1", path},
            &out);
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).value(0);
}

inline int16_t PeakOf(const QByteArray& pcm) {
    int peak = 0;
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return static_cast<int16_t>(std::min(peak, 32767));
}

} // namespace vx::test
