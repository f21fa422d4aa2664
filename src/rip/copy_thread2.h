#pragma once
// The single-file extraction job: the selected tracks, one after another, into one file
// named and tagged after the first of them. Always encoded on the fly, never normalised.

#include "rip/copy_job_core.h"

namespace vx {

class TCopyThread2 : public CopyJobCore {
public:
    using CopyJobCore::CopyJobCore;
    ~TCopyThread2() override;

protected:
    void Execute() override;

private:
    // Reader thread: every track into the one lane.
    void readTracks();
    // The track's audio into the lane; the status when the reading itself failed.
    uint32_t readTrack(TrackWork& w, bool first, bool last);

    Output out_; // one encoder and one fader across the tracks
};

} // namespace vx
