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
    // Reader thread: every track in turn, as far as the job lets it run ahead.
    void readTracks();
    // Reads the track into its output and leaves the rest to the track's lane; the status
    // when the reading itself failed.
    uint32_t readTrack(TrackWork& w);
    uint32_t openTrackAtOnceWave(TrackWork& w);
    uint32_t scanPeak(TrackWork& w, uint32_t start, uint32_t end);
    // Lane: the end of an on-the-fly track.
    void finishOnTheFly(TrackWork& w, uint32_t status);
    // Lane: the temporary WAV normalised and encoded.
    uint32_t encodeTrack(TrackWork& w);
    uint32_t normalizeWaveFile(TrackWork& w);
    uint32_t encodeWaveFile(TrackWork& w);
};

} // namespace vx
