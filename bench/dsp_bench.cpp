// Every block of every track passes these loops; they should run near memory speed.
// Blocks are the extraction job's 28224 bytes (12 sectors).

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

#include "encode/dsp_blocks.h"
#include "encode/fader.h"
#include "encode/silence_filter.h"

namespace {

// 12 sectors × 2352 bytes = 28224 bytes.
constexpr size_t kBlockBytes = 28224;
// 14112 samples, 7056 stereo frames.
constexpr size_t kBlockSamples = kBlockBytes / 2;

std::vector<int16_t> Music() {
    // The fixed seed gives every benchmark and every run the same block.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> d(-20000, 20000);
    std::vector<int16_t> s(kBlockSamples);
    for (auto& v : s)
        v = static_cast<int16_t>(d(rng));
    return s;
}

// Defaults to one block per iteration; the reference copies pass their own size.
void Bytes(benchmark::State& state, size_t perIteration = kBlockBytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

void BM_PeakLevel(benchmark::State& state) {
    const auto block = Music();
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::PeakLevel(block.data(), kBlockBytes));
    Bytes(state);
}
BENCHMARK(BM_PeakLevel);

void BM_ScanPeaks(benchmark::State& state) {
    const auto block = Music();
    for (auto _ : state) {
        // The peaks are reset every iteration so each call starts from zero.
        int16_t lo = 0, hi = 0;
        benchmark::DoNotOptimize(vx::ScanPeaks(block.data(), kBlockSamples, lo, hi));
        // Using both out-values keeps the scan's writes to them from being dropped.
        benchmark::DoNotOptimize(lo + hi);
    }
    Bytes(state);
}
BENCHMARK(BM_ScanPeaks);

void BM_ScaleBlockDouble(benchmark::State& state) {
    auto block = Music();
    for (auto _ : state) {
        // The block is scaled in place across iterations. ClobberMemory forces the stores to
        // happen even though nothing reads them.
        vx::ScaleBlock(block.data(), kBlockSamples, 1.0001);
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_ScaleBlockDouble);

void BM_ScaleBlockFloat(benchmark::State& state) {
    auto block = Music();
    for (auto _ : state) {
        // The float factor selects the float overload for comparison with the double one.
        vx::ScaleBlock(block.data(), kBlockSamples, 1.0001f);
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_ScaleBlockFloat);

void BM_CopyChannel(benchmark::State& state) {
    auto block = Music();
    int choice = 0;
    for (auto _ : state) {
        // choice ^= 1 alternates 1, 0, 1, 0 from the first iteration, so both choices are measured
        // evenly.
        vx::CopyChannel(block.data(), kBlockSamples, choice ^= 1);
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_CopyChannel);

void BM_SwapChannels(benchmark::State& state) {
    auto block = Music();
    for (auto _ : state) {
        // SwapChannels and SwapBytes take the length in bytes.
        vx::SwapChannels(block.data(), kBlockBytes);
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_SwapChannels);

void BM_SwapBytes(benchmark::State& state) {
    auto block = Music();
    for (auto _ : state) {
        vx::SwapBytes(block.data(), kBlockBytes);
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_SwapBytes);

// The silence walk at its longest: a whole block of quiet frames, before and after sound.
void BM_SilenceWalkBeforeSound(benchmark::State& state) {
    // A constant small value, 12, in every sample makes the whole block quiet.
    const std::vector<int16_t> quiet(kBlockSamples, 12);
    vx::SilenceFilter filter;
    for (auto _ : state) {
        // Reset puts the filter back before any sound, so each iteration repeats the same walk.
        // One Next call covers it.
        filter.Reset();
        filter.SetBlock(quiet.data(), kBlockBytes);
        int kind;
        const uint8_t* data;
        size_t bytes;
        benchmark::DoNotOptimize(filter.Next(kind, data, bytes));
    }
    Bytes(state);
}
BENCHMARK(BM_SilenceWalkBeforeSound);

void BM_SilenceWalkAfterSound(benchmark::State& state) {
    std::vector<int16_t> quiet(kBlockSamples, -12);
    // One loud sample at the start means sound has been seen, so the quiet rest is walked in the
    // after-sound state. The loop drains every piece Next hands out.
    quiet[0] = 5000;
    vx::SilenceFilter filter;
    for (auto _ : state) {
        filter.Reset();
        filter.SetBlock(quiet.data(), kBlockBytes);
        int kind;
        const uint8_t* data;
        size_t bytes;
        while (filter.Next(kind, data, bytes))
            benchmark::DoNotOptimize(bytes);
    }
    Bytes(state);
}
BENCHMARK(BM_SilenceWalkAfterSound);

// Fade-out of 2 s: every block goes through the ring.
void BM_FaderRing(benchmark::State& state) {
    auto block = Music();
    vx::Fader fader;
    // FadeFramesFromTenths(20) is 20 tenths, which is 2 s.
    fader.Init(0, vx::FadeFramesFromTenths(20));
    for (auto _ : state) {
        // Each block is fed once and drained until Next has nothing more, so every byte passes
        // through the ring.
        fader.Feed(block.data(), kBlockBytes);
        const uint8_t* data;
        size_t bytes;
        while (fader.Next(data, bytes))
            benchmark::DoNotOptimize(data);
    }
    Bytes(state);
}
BENCHMARK(BM_FaderRing);

// References: the same block copied (cache speed), and a copy far larger than the caches
// (memory bandwidth; bytes counted once for the read and once for the write).
void BM_MemcpyBlock(benchmark::State& state) {
    const auto block = Music();
    std::vector<int16_t> out(kBlockSamples);
    for (auto _ : state) {
        std::memcpy(out.data(), block.data(), kBlockBytes);
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_MemcpyBlock);

void BM_MemcpyLarge(benchmark::State& state) {
    // 64 MiB, 67108864 bytes per buffer.
    const size_t bytes = size_t(64) << 20;
    // Filling both vectors touches every page before timing, so page faults stay out of the copy.
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    // 2 × 64 MiB per iteration: the read and the write are both counted.
    Bytes(state, 2 * bytes);
}
BENCHMARK(BM_MemcpyLarge)->Unit(benchmark::kMillisecond);

} // namespace
