// Our WAV files against a real peer: what we write, ffmpeg reads; what ffmpeg writes
// (with its LIST/INFO chunk), we read.

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "encode/wave_reader.h"
#include "encode/wave_writer.h"
#include "support/temp_home.h"
#include "wav_fixtures.h"

namespace {

using namespace vx;
using namespace vx::test;

QByteArray RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QByteArray TestSignal() {
    std::vector<int16_t> s;
    for (int i = 0; i < 44102; ++i)
        s.push_back(static_cast<int16_t>((i * 7919) % 60001 - 30000));
    return Pcm(s);
}

TEST(WavePeer, FfmpegReadsWhatWeWriteAndWeReadWhatItWrites) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString base = MakeTempFolder("peer");
    const QByteArray pcm = TestSignal();

    const QString ours = base + "ours.wav";
    {
        CWaveWriter w(ours.toUtf8().constData(), true);
        const tWAVEFORMATEX cd = CdAudioFormat();
        w.WriteHeader(&cd);
        // An odd byte count: the data chunk gets its pad byte.
        w.WriteData(pcm.constData(), unsigned(pcm.size() - 1));
    }
    const QByteArray decoded = RunTool(
        ffmpeg, {"-v", "error", "-i", ours, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"});
    EXPECT_EQ(decoded, pcm.left(pcm.size() - 4)) << "ffmpeg delivers whole frames";

    const QString raw = base + "in.raw";
    WriteFileBytes(raw, pcm);
    const QString theirs = base + "theirs.wav";
    RunTool(ffmpeg, {"-v", "error", "-y", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw,
                     "-metadata", "title=Peer", theirs});
    ASSERT_TRUE(ReadFileBytes(theirs).contains("LIST")) << "ffmpeg writes an INFO chunk";
    CWaveReader r(theirs.toUtf8().constData());
    tWAVEFORMATEX* f = nullptr;
    r.GetWaveFormat(f);
    EXPECT_EQ(f->wFormatTag, kWaveFormatPcm);
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_FALSE(r.IsTruncated());
    QByteArray got(int(r.GetLength()), '\0');
    r.Read(got.data(), r.GetLength());
    EXPECT_EQ(got, pcm);
}

} // namespace
