#pragma once
// Decodes the best audio stream of a file into 16-bit stereo 44.1 kHz interleaved frames,
// as `ffmpeg -i FILE -f s16le -ac 2 -ar 44100 -` does: libswresample with its defaults
// converts format, layout and rate in one step.
//
// What that means for sources of more than 16 bits (swr's defaults, no dither): 24- and
// 32-bit integer samples are cut to their upper 16 bits (an arithmetic shift right, which
// rounds towards minus infinity); float and double samples are scaled by 32768, rounded to
// the nearest integer and clipped to -32768..32767. More than two channels are mixed down
// by swr's standard matrix; any other rate is resampled.
//
// One departure: mono goes to both channels at full level. swr's standard matrix (and so
// the ffmpeg program's -ac 2) would lower it by 3 dB; ours equals `-ac 1` duplicated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "input_file.h"

namespace vx {

// The largest single allocation libavutil may make (av_max_alloc), set when the module is
// first used.
inline constexpr size_t kMaxAvAllocation = size_t{256} << 20;

class AvFileDecoder {
public:
    AvFileDecoder();
    ~AvFileDecoder();
    AvFileDecoder(const AvFileDecoder&) = delete;
    AvFileDecoder& operator=(const AvFileDecoder&) = delete;

    // Takes fd and opens the demuxer of the extension and the decoder of the best audio
    // stream. Returns an AcdResult code, with the reason in *error.
    int Open(InputFd fd, const std::string& extension, std::string* error);

    // Fills frames with up to maxFrames stereo frames; *got is 0 only at the end. A nonzero
    // result is a decoding error: the frames before it are in *got, and every later call
    // fails too.
    int Read(int16_t* frames, size_t maxFrames, size_t* got);

    // Percent of the file read: never decreasing, and 100 exactly when Read has handed
    // out the last frame.
    double Progress() const;

    // Why Open or Read failed.
    const std::string& ErrorText() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace vx
