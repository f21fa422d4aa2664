#pragma once
// CD-format WAV (16-bit stereo 44.1 kHz PCM) written by the plug-in itself: the samples go
// to the file as they come, behind the classic 44-byte header whose sizes are filled in
// when the file is finished.

#include <cstdint>

#include "sink_encoder.h"

namespace vx::plugin {

class CdWaveEncoder : public SinkEncoder {
public:
    int Open(const OpenRequest& request) override;
    int Encode(const int16_t* frames, size_t frameCount) override;
    int Finish() override;

private:
    uint64_t dataBytes_ = 0;
};

} // namespace vx::plugin
