// Tags are written once per track and read for every file added to the converter: the
// cost that matters is the full writer's rewrite of the file and the guarded read.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"

namespace {

vx::CSongInfo Song() {
    vx::CSongInfo song;
    song.title = QString::fromUtf8("Καλημέρα κόσμε");
    song.artist = QStringLiteral("Artist");
    song.album = QStringLiteral("Album");
    song.year = QStringLiteral("1999");
    song.genre = QStringLiteral("Rock");
    song.comment = QString(400, QLatin1Char('c'));
    song.number = 7;
    song.copyright = QStringLiteral("(C) Label");
    song.url = QStringLiteral("http://example.org/");
    song.encodedBy = QStringLiteral("Vexcord");
    return song;
}

void BM_BuildId3v2Block(benchmark::State& state) {
    const vx::CSongInfo song = Song();
    QByteArray block;
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::BuildId3v2Block(song, block));
}
BENCHMARK(BM_BuildId3v2Block);

void BM_ParseId3Tags(benchmark::State& state) {
    QByteArray block;
    vx::BuildId3v2Block(Song(), block);
    for (auto _ : state) {
        vx::CSongInfo song;
        benchmark::DoNotOptimize(vx::ParseId3Tags(block, {}, song));
    }
}
BENCHMARK(BM_ParseId3Tags);

// A tagged file of the given size in MiB: the full writer copies it behind the new tag.
void BM_WriteId3Tags(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.mp3"));
    const QByteArray audio(state.range(0) << 20, '\x55');
    const vx::CSongInfo song = Song();
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(audio);
        file.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(vx::WriteId3Tags(path, song));
    }
    state.SetBytesProcessed(state.iterations() * audio.size());
}
BENCHMARK(BM_WriteId3Tags)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_WavInfoBlockRoundTrip(benchmark::State& state) {
    const vx::CSongInfo song = Song();
    for (auto _ : state) {
        vx::CSongInfo read;
        benchmark::DoNotOptimize(vx::ParseWavInfoBlock(vx::BuildWavInfoBlock(song), read));
    }
}
BENCHMARK(BM_WavInfoBlockRoundTrip);

} // namespace
