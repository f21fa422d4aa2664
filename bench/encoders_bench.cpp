// Ten minutes of CD audio through the encoder plug-ins (whole-file encode through the
// host, reading the temporary WAV) and through the codecs' own command-line tools at the
// same settings, in the same run. Real time; one iteration each.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sys/resource.h>

#include "encode/encoder_host.h"
#include "encode/wave_writer.h"

namespace {

// 10 minutes gives 26460000 frames, which at 4 bytes per frame is 105840000 bytes of audio.
constexpr size_t kFrames = 10 * 60 * 44100;

// Shared by every benchmark; the folder and what is left in it are deleted at exit.
QTemporaryDir& work() {
    static QTemporaryDir dir;
    return dir;
}

// Music-like material: a few tones, a sweep and some deterministic noise.
const QString& sourceWave() {
    // Built once, on first use. plugin calls it while timing is paused and tool calls it before
    // its loop, so generation is never timed.
    static const QString path = [] {
        const QString p = work().path() + "/source.wav";
        std::vector<int16_t> pcm(kFrames * 2);
        uint32_t noise = 12345;
        for (size_t i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            noise = noise * 1664525u + 1013904223u;
            // Reading the state as int32 and dividing by 2^31 gives a value in [-1, 1), scaled to
            // ±0.03.
            const double n = (static_cast<int32_t>(noise) / 2147483648.0) * 0.03;
            // A 220 Hz tone plus a sweep whose phase 300t + 3t² gives an instantaneous frequency
            // of 300 + 6t Hz, which reaches 3900 Hz at 600 s.
            const double base = 0.2 * std::sin(6.2831853 * 220.0 * t) +
                                0.1 * std::sin(6.2831853 * (300.0 * t + 3.0 * t * t));
            // The left channel adds 554 Hz and the right 659 Hz, with the noise of opposite sign.
            // The peak is at most 0.2 + 0.1 + 0.1 + 0.03 = 0.43 of full scale, about 14090, so no
            // sample overflows.
            pcm[i * 2] =
                static_cast<int16_t>(32767 * (base + 0.1 * std::sin(6.2831853 * 554.0 * t) + n));
            pcm[i * 2 + 1] =
                static_cast<int16_t>(32767 * (base + 0.1 * std::sin(6.2831853 * 659.0 * t) - n));
        }
        vx::CWaveWriter w(p.toUtf8().constData(), true);
        const vx::tWAVEFORMATEX cd = vx::CdAudioFormat();
        w.WriteHeader(&cd);
        // The length is in bytes: 52920000 samples × 2 = 105840000, which fits in unsigned.
        w.WriteData(pcm.data(), static_cast<unsigned>(pcm.size() * 2));
        w.Close();
        return p;
    }();
    return path;
}

// CPU seconds (user + system) of this process or of its finished children: the load of
// other work on the machine does not change them, unlike the real time.
double cpuSeconds(int who) {
    // u is zeroed, so a failed getrusage yields 0 rather than garbage.
    rusage u{};
    getrusage(who, &u);
    // The microsecond parts may add up past 1e6; dividing the sum still gives the right total.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

vx::EncoderHost& host() {
    // Created on first use with the plug-ins loaded, and kept for the whole run.
    static vx::EncoderHost* h = [] {
        auto* made = new vx::EncoderHost;
        made->LoadEncoderPlugins();
        return made;
    }();
    return *h;
}

void plugin(benchmark::State& state, const char* file, int subformat) {
    const auto& names = host().LoadedNames();
    // The plug-in is found by file name, and its position in LoadedNames is the index
    // EncodeWaveFile expects.
    const auto it = std::find(names.begin(), names.end(), std::string(file));
    if (it == names.end()) {
        state.SkipWithError("plug-in not loaded");
        return;
    }
    const uint32_t index = static_cast<uint32_t>(it - names.begin());
    const QString base = work().path() + "/plugin-" + file;
    for (auto _ : state) {
        state.PauseTiming();
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        // Both steps run while timing is paused.
        QFile::remove(base);
        QFile::copy(sourceWave(), base); // the whole-file encode consumes its source
        state.ResumeTiming();
        // RUSAGE_SELF takes in every thread of this process, so work the plug-in does on its own
        // threads counts too.
        const double cpu = cpuSeconds(RUSAGE_SELF);
        QString output;
        const int rc = host().EncodeWaveFile(index, base, 0, subformat, 0, {}, 0, false, &output,
                                             false, nullptr);
        if (rc != 0)
            state.SkipWithError("encode failed");
        state.PauseTiming();
        // Each iteration overwrites the counters; with one iteration they describe that single
        // encode.
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_SELF) - cpu;
        state.counters["bytes_out"] = static_cast<double>(QFileInfo(output).size());
        QFile::remove(output);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrames * 4));
}

void tool(benchmark::State& state, const QString& program, QStringList args, const char* ext) {
    const QString out = work().path() + "/tool" + ext;
    // replaceInStrings swaps the case-sensitive substrings "IN" and "OUT" in every argument, so
    // only the uppercase placeholders are replaced, never the lowercase options.
    args.replaceInStrings("IN", sourceWave());
    args.replaceInStrings("OUT", out);
    for (auto _ : state) {
        // RUSAGE_CHILDREN grows only when a child is reaped, so the difference taken after
        // waitForFinished is this tool's CPU time.
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError(("tool failed: " + p.readAllStandardError().left(200)).constData());
        state.PauseTiming();
        state.counters["cpu_s"] = cpuSeconds(RUSAGE_CHILDREN) - cpu;
        state.counters["bytes_out"] = static_cast<double>(QFileInfo(out).size());
        QFile::remove(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrames * 4));
}

// Each pairing is registered as fn/name, with one iteration, in wall time and in seconds.
#define VX_ENCODER_BENCH(name, fn, ...)                                                            \
    BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond)

// The plug-in and the command-line tool share a name, so each codec's two results appear side by
// side.
VX_ENCODER_BENCH(mp3_v2, plugin, "xa_mp3.so", 2);
VX_ENCODER_BENCH(mp3_v2, tool, "lame", {"--quiet", "-V2", "IN", "OUT"}, ".mp3");
VX_ENCODER_BENCH(flac_5, plugin, "xa_flacenc.so", 5);
// With -f, flac overwrites an existing output, and --verify makes it decode and compare what it
// wrote.
VX_ENCODER_BENCH(flac_5, tool, "flac", {"--silent", "-5", "--verify", "-f", "-o", "OUT", "IN"},
                 ".flac");
VX_ENCODER_BENCH(vorbis_q5, plugin, "xa_vorbis.so", 5);
VX_ENCODER_BENCH(vorbis_q5, tool, "oggenc", {"--quiet", "-q", "5", "-o", "OUT", "IN"}, ".ogg");
VX_ENCODER_BENCH(opus_128k, plugin, "xa_opus.so", 2);
VX_ENCODER_BENCH(opus_128k, tool, "opusenc", {"--quiet", "--bitrate", "128", "IN", "OUT"}, ".opus");

} // namespace

BENCHMARK_MAIN();
