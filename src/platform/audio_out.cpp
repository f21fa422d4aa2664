/*
 * Implements AudioOut with two backends picked in Open: a blocking PortAudio stream, and a null
 * device that paces itself on the steady clock and can append what it consumes to a file. Both
 * turn bytes into frames as bytes / (2 * channels), and both answer FramesPlayed from what they
 * reckon has left the device rather than from what was written. Environment variables steer Open
 * only for Backend::Auto with no output named.
 */
#include "platform/audio_out.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <portaudio.h>
#include <thread>

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

class NullAudioOut : public AudioOut {
public:
    NullAudioOut(const Format& f, double pace, const std::string& capture)
        : format_(f), pace_(pace), clockStart_(Clock::now()) {
        // The capture file is opened for appending; if it cannot be opened, capture_ stays null
        // and writes go on without capturing.
        if (!capture.empty())
            capture_ = std::fopen(capture.c_str(), "ab");
    }
    ~NullAudioOut() override {
        if (capture_)
            std::fclose(capture_);
    }

    bool Write(const void* data, size_t bytes) override {
        std::unique_lock lock(mutex_);
        // A paused device takes nothing in; the writer waits as it would on a full one.
        resumed_.wait(lock, [&] { return !paused_; });
        if (capture_ && bytes && std::fwrite(data, 1, bytes, capture_) != bytes)
            return false;
        // Whole frames only: with 2 channels, 4 bytes make one frame, so 4410 bytes add 1102.
        const uint64_t frames = frames_ + bytes / (2 * static_cast<size_t>(format_.channels));
        if (pace_ > 0) {
            // Until the device would have played everything written so far.
            const double seconds =
                static_cast<double>(frames - clockFrames_) / format_.sampleRate / pace_;
            const auto until = clockStart_ + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
            // The lock is released during the sleep so Pause, Stop and FramesPlayed are not held
            // up for the length of a chunk.
            lock.unlock();
            std::this_thread::sleep_until(until);
            lock.lock();
        }
        // Counted only after the sleep, so FramesPlayed does not run ahead of the simulated
        // playback.
        frames_ = frames;
        return true;
    }
    bool Drain() override {
        std::lock_guard lock(mutex_);
        restartClock();
        return !capture_ || std::fflush(capture_) == 0;
    }
    void Stop() override {
        {
            std::lock_guard lock(mutex_);
            paused_ = false;
            restartClock();
        }
        resumed_.notify_all();
    }
    void Pause() override {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    void Resume() override {
        {
            std::lock_guard lock(mutex_);
            paused_ = false;
            restartClock();
        }
        resumed_.notify_all();
    }
    uint64_t FramesPlayed() const override {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    const char* BackendName() const override { return "null"; }

private:
    // The pace counts from now: time spent idle or paused is not made up for later.
    void restartClock() {
        clockStart_ = Clock::now();
        clockFrames_ = frames_;
    }

    Format format_;
    double pace_;
    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    bool paused_ = false;
    Clock::time_point clockStart_;
    uint64_t clockFrames_ = 0;
    FILE* capture_ = nullptr;
    uint64_t frames_ = 0;
};

// Pa_Initialize and Pa_Terminate in pairs, as PortAudio counts them.
struct PortAudioSession {
    // Pa_Initialize runs as the member is built, and Pa_Terminate only follows a successful one.
    bool ok = Pa_Initialize() == paNoError;
    ~PortAudioSession() {
        if (ok)
            Pa_Terminate();
    }
};

class PortAudioOut : public AudioOut {
public:
    // Aborting discards queued audio instead of waiting for it; session_ is this class's first
    // member, so Pa_Terminate runs only after the stream is closed.
    ~PortAudioOut() override {
        if (stream_) {
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
    }

    static std::unique_ptr<AudioOut> Open(const Format& f, std::string* error) {
        std::unique_ptr<PortAudioOut> out(new PortAudioOut(f));
        if (!out->session_.ok) {
            if (error)
                *error = "the sound system could not be initialised";
            return nullptr;
        }
        PaStreamParameters params{};
        params.device = Pa_GetDefaultOutputDevice();
        if (!f.device.empty()) {
            params.device = paNoDevice;
            // Only devices with output channels count, and the loop does not stop at a match, so
            // the last device with that name wins.
            for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
                if (info && info->maxOutputChannels > 0 && f.device == info->name)
                    params.device = i;
            }
        }
        if (params.device == paNoDevice) {
            if (error)
                *error = f.device.empty() ? "no sound output device"
                                          : "no sound output named \"" + f.device + "\"";
            return nullptr;
        }
        params.channelCount = f.channels;
        params.sampleFormat = paInt16;
        params.suggestedLatency = Pa_GetDeviceInfo(params.device)->defaultHighOutputLatency;
        // No callback is given, so the stream works in blocking mode and Pa_WriteStream waits
        // while the device buffer is full.
        const PaError rc = Pa_OpenStream(&out->stream_, nullptr, &params, f.sampleRate,
                                         paFramesPerBufferUnspecified, paNoFlag, nullptr, nullptr);
        if (rc != paNoError || Pa_StartStream(out->stream_) != paNoError) {
            if (error)
                *error =
                    std::string("the sound output could not be opened: ") + Pa_GetErrorText(rc);
            return nullptr;
        }
        // The granted latency in frames: 0.1 s at 44100 Hz gives 4410; without stream info it
        // stays 0 and heard() counts everything written.
        if (const PaStreamInfo* info = Pa_GetStreamInfo(out->stream_))
            out->latencyFrames_ = static_cast<uint64_t>(info->outputLatency * f.sampleRate);
        return out;
    }

    bool Write(const void* data, size_t bytes) override {
        // running_ starts true because Open started the stream; after Drain or Stop the next write
        // starts it again.
        if (!running_) {
            if (Pa_StartStream(stream_) != paNoError)
                return false;
            running_ = true;
        }
        const size_t frames = bytes / (2 * static_cast<size_t>(format_.channels));
        const PaError rc = Pa_WriteStream(stream_, data, static_cast<unsigned long>(frames));
        frames_ += frames;
        // An underflow means the device ran dry before this write; the data was still taken, so
        // the write counts as done.
        return rc == paNoError || rc == paOutputUnderflowed;
    }
    bool Drain() override {
        if (!running_)
            return true;
        running_ = false;
        // Pa_StopStream returns after the buffered audio has played, so everything written counts
        // as played.
        played_ = frames_.load();
        return Pa_StopStream(stream_) == paNoError;
    }
    void Stop() override {
        if (!running_)
            return;
        Pa_AbortStream(stream_);
        running_ = false;
        // What the device still held is gone; it may have played part of it.
        played_ = heard();
        // Dropped frames leave the count: with 10000 written and 4410 of latency, both counters
        // become 5590.
        frames_ = played_.load();
    }
    // Stopping a stream plays what it holds first, so nothing is lost.
    void Pause() override { Drain(); }
    void Resume() override {}
    uint64_t FramesPlayed() const override { return running_ ? heard() : frames_.load(); }
    const char* BackendName() const override { return "portaudio"; }

private:
    explicit PortAudioOut(const Format& f) : format_(f) {}
    // The device plays what it holds within its latency.
    uint64_t heard() const {
        const uint64_t written = frames_;
        // Written frames minus latency, never below the count fixed at the last Drain or Stop:
        // after a Drain at 10000 and 1000 more frames, 11000 - 4410 = 6590, so 10000 is reported.
        return std::max<uint64_t>(played_, written > latencyFrames_ ? written - latencyFrames_ : 0);
    }
    PortAudioSession session_;
    Format format_;
    PaStream* stream_ = nullptr;
    // Written by the thread that writes, read by any.
    std::atomic<bool> running_{true};
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> played_{0};
    uint64_t latencyFrames_ = 0;
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

std::unique_ptr<AudioOut> AudioOut::OpenNull(const Format& format, double pace,
                                             const std::string& capturePath) {
    return std::make_unique<NullAudioOut>(format, pace, capturePath);
}

std::vector<std::string> AudioOut::ListOutputs() {
    std::vector<std::string> names;
    // The session lasts only for this listing; without one, the list holds only the null output.
    if (PortAudioSession session; session.ok) {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxOutputChannels > 0 && info->name)
                names.emplace_back(info->name);
        }
    }
    names.emplace_back(kNullOutput);
    return names;
}

std::unique_ptr<AudioOut> AudioOut::Open(Backend backend, const Format& format,
                                         std::string* error) {
    if (!format.device.empty()) {
        // An output asked for by name is that output or none.
        backend = format.device == kNullOutput ? Backend::Null : Backend::PortAudio;
    } else if (backend == Backend::Auto) {
        const std::string forced = env("VEXCORD_AUDIO_OUT");
        if (forced == "null")
            backend = Backend::Null;
        else if (forced == "portaudio")
            backend = Backend::PortAudio;
    }
    if (backend != Backend::Null) {
        // A PortAudio failure falls back to the null device only for Auto; a forced or named
        // PortAudio output returns null with its error.
        if (auto out = PortAudioOut::Open(format, error); out || backend == Backend::PortAudio)
            return out;
    }
    const std::string pace = env("VEXCORD_NULL_AUDIO_PACE");
    // A pace atof cannot read gives 0, so the null device never sleeps and consumes at once.
    return OpenNull(format, pace.empty() ? 1.0 : std::atof(pace.c_str()),
                    env("VEXCORD_NULL_AUDIO_CAPTURE"));
}

} // namespace vx
