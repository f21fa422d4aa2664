#pragma once
// The per-track extraction job: every selected track becomes one file, encoded on the fly
// or written to a temporary WAV first (track-at-once), then normalised and encoded.

#include "rip/copy_job_core.h"

namespace vx {

class TCopyThread : public CopyJobCore {
public:
    using CopyJobCore::CopyJobCore;
    ~TCopyThread() override;

protected:
    void Execute() override;

private:
    uint32_t ExtractTrack(CTRACKINFO& t);
    uint32_t scanPeak(Output& out, uint32_t start, uint32_t end);
    uint32_t encodeWaveFile(const Output& out, const CTRACKINFO& t, QString& outputName);
    uint32_t normalizeWaveFile(Output& out);
};

} // namespace vx
