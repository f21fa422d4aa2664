#include "platform/audio_out.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <portaudio.h>
#include <thread>

namespace vx {
namespace {

class NullAudioOut : public AudioOut {
public:
    NullAudioOut(const Format& f, double pace, const std::string& capture)
        : format_(f), pace_(pace), start_(std::chrono::steady_clock::now()) {
        if (!capture.empty())
            capture_ = std::fopen(capture.c_str(), "ab");
    }
    ~NullAudioOut() override {
        if (capture_)
            std::fclose(capture_);
    }

    bool Write(const void* data, size_t bytes) override {
        if (capture_ && bytes && std::fwrite(data, 1, bytes, capture_) != bytes)
            return false;
        frames_ += bytes / (2 * static_cast<size_t>(format_.channels));
        if (pace_ > 0) {
            // Sleep until the device would have played everything written so far.
            const double seconds = static_cast<double>(frames_) / format_.sampleRate / pace_;
            std::this_thread::sleep_until(start_ + std::chrono::duration<double>(seconds));
        }
        return true;
    }
    bool Drain() override { return !capture_ || std::fflush(capture_) == 0; }
    void Stop() override {}
    size_t FramesPlayed() const override { return frames_; }
    const char* BackendName() const override { return "null"; }

private:
    Format format_;
    double pace_;
    std::chrono::steady_clock::time_point start_;
    FILE* capture_ = nullptr;
    size_t frames_ = 0;
};

class PortAudioOut : public AudioOut {
public:
    ~PortAudioOut() override {
        if (stream_) {
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
        Pa_Terminate();
    }

    static std::unique_ptr<AudioOut> Open(const Format& f, std::string* error) {
        if (Pa_Initialize() != paNoError) {
            if (error)
                *error = "the sound system could not be initialised";
            return nullptr;
        }
        std::unique_ptr<PortAudioOut> out(new PortAudioOut(f));
        const PaError rc = Pa_OpenDefaultStream(&out->stream_, 0, f.channels, paInt16, f.sampleRate,
                                                paFramesPerBufferUnspecified, nullptr, nullptr);
        if (rc != paNoError || Pa_StartStream(out->stream_) != paNoError) {
            if (error)
                *error = std::string("no sound output device: ") + Pa_GetErrorText(rc);
            return nullptr;
        }
        return out;
    }

    bool Write(const void* data, size_t bytes) override {
        const size_t frames = bytes / (2 * static_cast<size_t>(format_.channels));
        const PaError rc = Pa_WriteStream(stream_, data, static_cast<unsigned long>(frames));
        frames_ += frames;
        return rc == paNoError || rc == paOutputUnderflowed;
    }
    bool Drain() override { return Pa_StopStream(stream_) == paNoError; }
    void Stop() override { Pa_AbortStream(stream_); }
    size_t FramesPlayed() const override { return frames_; }
    const char* BackendName() const override { return "portaudio"; }

private:
    explicit PortAudioOut(const Format& f) : format_(f) {}
    Format format_;
    PaStream* stream_ = nullptr;
    size_t frames_ = 0;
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

std::unique_ptr<AudioOut> AudioOut::Open(Backend backend, const Format& format,
                                         std::string* error) {
    if (backend == Backend::Auto) {
        const std::string forced = env("VEXCORD_AUDIO_OUT");
        if (forced == "null")
            backend = Backend::Null;
        else if (forced == "portaudio")
            backend = Backend::PortAudio;
    }
    if (backend != Backend::Null) {
        if (auto out = PortAudioOut::Open(format, error); out || backend == Backend::PortAudio)
            return out;
    }
    const std::string pace = env("VEXCORD_NULL_AUDIO_PACE");
    return OpenNull(format, pace.empty() ? 1.0 : std::atof(pace.c_str()),
                    env("VEXCORD_NULL_AUDIO_CAPTURE"));
}

} // namespace vx
