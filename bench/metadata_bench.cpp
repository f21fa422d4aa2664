// The local database is read at every disc load and rewritten at every save; a large
// collection must keep both quick. Reading a freedb record happens once per match.

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "metadata/cd_database.h"
#include "metadata/xmcd.h"

namespace {

vx::CDISCDATA sampleDisc(uint32_t id) {
    vx::CDISCDATA d;
    d.localId = id;
    d.artist = QStringLiteral("Artist %1").arg(id);
    d.title = QStringLiteral("Album %1").arg(id);
    d.category = QStringLiteral("Rock");
    d.year = QStringLiteral("1999");
    d.firstTrack = 1;
    d.lastTrack = 14;
    for (int i = 0; i < 14; ++i)
        d.titles[i] = QStringLiteral("A reasonably long song title number %1").arg(i + 1);
    return d;
}

// A database of state.range(0) discs.
QString makeDatabase(QTemporaryDir& dir, int discs) {
    const QString path = dir.path() + QStringLiteral("/CDPLAYER.INI");
    QByteArray file;
    for (int i = 1; i <= discs; ++i)
        file += vx::cdplayer::FormatSection(sampleDisc(static_cast<uint32_t>(i)), {});
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(file);
    return path;
}

void BM_LoadDiscEntry(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, static_cast<int>(state.range(0)));
    vx::CDISCDATA d;
    d.localId = static_cast<uint32_t>(state.range(0)); // the last section: the worst case
    vx::DiscExtendedData ext;
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::LoadDiscEntry(d, ext, path));
}
BENCHMARK(BM_LoadDiscEntry)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SaveDiscEntry(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, static_cast<int>(state.range(0)));
    const vx::CDISCDATA d = sampleDisc(1); // the first section: everything after it moves
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::SaveDiscEntry(d, {}, nullptr, path));
}
BENCHMARK(BM_SaveDiscEntry)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ReadXmcdRecord(benchmark::State& state) {
    QString record =
        QStringLiteral("210 rock 12345678 follows\r\n# Revision: 2\r\nDTITLE=A / B\r\n");
    for (int i = 0; i < 99; ++i)
        record += QStringLiteral("TTITLE%1=A reasonably long song title number %1\r\n").arg(i);
    for (auto _ : state)
        for (int i = 0; i < 99; ++i)
            benchmark::DoNotOptimize(vx::GetXmcdField(record, QStringLiteral("TTITLE%1=").arg(i)));
}
BENCHMARK(BM_ReadXmcdRecord)->Unit(benchmark::kMicrosecond);

} // namespace
