// Names for a whole disc are computed on every preview keystroke: keep them cheap.

#include <benchmark/benchmark.h>

#include "naming/file_naming.h"
#include "naming/output_paths.h"

// The song fields contain '/', ':', '?' and parentheses, characters the expansion has to handle in
// file names.
static void BM_ExpandTemplate(benchmark::State& state) {
    vx::CSongInfo song;
    song.artist = QStringLiteral("AC/DC");
    song.album = QStringLiteral("Live: 1991");
    song.title = QStringLiteral("Why? (Remastered Version)");
    song.number = 7;
    const vx::NamingOptions options;
    // The backslash separates the folder part from the file name in the template.
    const QString tmpl = QStringLiteral("<artist> - <album>\\<number>. <title>");
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::ExpandFileNameTemplate(tmpl, song, options));
}
BENCHMARK(BM_ExpandTemplate);

static void BM_AssignDiscPaths(benchmark::State& state) {
    vx::CDISCINFO disc;
    // All 99 tracks are selected and given a number and title, for the largest disc.
    for (int i = 0; i < 99; ++i) {
        disc.tracks[i].selected = true;
        disc.tracks[i].song.number = i + 1;
        disc.tracks[i].song.title = QStringLiteral("Track title %1").arg(i + 1);
    }
    const vx::NamingOptions options;
    // Names for the whole disc are assigned anew in every iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::AssignTrackOutputPaths(
            disc, QStringLiteral("/music"), QStringLiteral("<artist>\\<number>. <title>"),
            vx::CopyMode::OnTheFly, options));
}
BENCHMARK(BM_AssignDiscPaths);
