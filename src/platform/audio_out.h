#pragma once
// Sound output for 16-bit interleaved PCM: a PortAudio output device, or a null backend
// that consumes buffers at a chosen pace (for tests and machines without sound).
// Plain C++ without Qt, so run-time libraries can use it.
//
// The environment chooses when the caller asks for Backend::Auto:
//   VEXCORD_AUDIO_OUT=null|portaudio   force a backend (default: PortAudio, else null);
//                                      an output named in the Format goes first
//   VEXCORD_NULL_AUDIO_PACE=x          null backend speed: 1 real time (default), 0 at once
//   VEXCORD_NULL_AUDIO_CAPTURE=path    null backend appends what it consumes to the file

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class AudioOut {
public:
    enum class Backend { Auto, PortAudio, Null };
    struct Format {
        int sampleRate = 44100;
        int channels = 2;
        // An output by the name ListOutputs gives; empty for the system's default. "null"
        // is the null backend.
        std::string device;
    };

    // Null when no backend can be opened; error says why.
    static std::unique_ptr<AudioOut> Open(Backend backend, const Format& format,
                                          std::string* error = nullptr);
    // The null backend with explicit settings (pace as above; capture may be empty).
    static std::unique_ptr<AudioOut> OpenNull(const Format& format, double pace,
                                              const std::string& capturePath);
    // The outputs a Format may name: the sound system's output devices, then "null".
    static std::vector<std::string> ListOutputs();
    static constexpr const char* kNullOutput = "null";

    virtual ~AudioOut() = default;
    // Queues whole frames, waiting while the device is busy. False on a device error.
    // After Stop or Drain the device starts again with the next write.
    virtual bool Write(const void* data, size_t bytes) = 0;
    // Waits until everything written has been played.
    virtual bool Drain() = 0;
    // Drops what is still queued and stops at once.
    virtual void Stop() = 0;
    // Holds the device: nothing is played and nothing queued is lost until Resume.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Frames the device has played so far (not those still queued in it); dropped frames
    // never count.
    virtual uint64_t FramesPlayed() const = 0;
    virtual const char* BackendName() const = 0;
};

} // namespace vx
