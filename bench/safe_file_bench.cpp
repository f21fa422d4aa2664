// What writing a user's file safely costs over a plain write: the temporary name, the fsync
// of the file and of its folder, the rename. Sizes: a playlist or settings file, one ripped
// track.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/safe_file.h"

namespace {

std::string ScratchFolder() {
    static std::string folder = [] {
        char pattern[] = "/var/tmp/vexcord-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/var/tmp") + "/";
    }();
    return folder;
}

void BM_PlainWrite(benchmark::State& state) {
    const std::vector<char> bytes(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = ScratchFolder() + "plain";
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SafeFileReplace(benchmark::State& state) {
    const std::vector<char> bytes(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = ScratchFolder() + "safe";
    for (auto _ : state) {
        vx::SafeFile file;
        if (!file.Create(path) || !file.Write(bytes.data(), bytes.size()) || !file.Commit())
            state.SkipWithError("the safe write failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A small file in a folder of many others (a collection's folder): what looking for stale
// temporary files beside the target costs each write.
void BM_SafeFileReplaceAmong(benchmark::State& state) {
    const std::string folder = ScratchFolder() + "crowd" + std::to_string(state.range(0)) + "/";
    ::mkdir(folder.c_str(), 0755);
    for (int64_t i = 0; i < state.range(0); ++i)
        std::ofstream(folder + "track " + std::to_string(i) + ".flac") << "x";
    const std::string bytes(4096, 'x');
    for (auto _ : state) {
        vx::SafeFile file;
        if (!file.Create(folder + "list.m3u") || !file.Write(bytes) || !file.Commit())
            state.SkipWithError("the safe write failed");
    }
}

// 4 KiB: a playlist or the settings file; 40 MiB: about four minutes of CD audio as WAV.
BENCHMARK(BM_PlainWrite)->Arg(4 << 10)->Arg(40 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeFileReplace)->Arg(4 << 10)->Arg(40 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeFileReplaceAmong)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
