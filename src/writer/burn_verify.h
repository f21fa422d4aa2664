#pragma once
// After a recording: reads the disc back through the CD reader and compares every track
// with its source, sample by sample.

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "writer/recording_task.h"

namespace vx {

class CDR;

struct TrackVerdict {
    int track = 0;
    bool verified = false;
    QString text; // "verified", "differs at MM:SS.FF", or why it could not be read
};

// Tasks in disc order; their readers are rewound first and afterwards. onTrack is told
// each verdict as it is known.
std::vector<TrackVerdict>
VerifyRecording(CDR& reader, std::vector<RecordingTask*> tasks,
                const std::function<void(const TrackVerdict&)>& onTrack = {},
                const std::atomic<bool>* stop = nullptr);

// The verdict of a track whose reading back was stopped.
inline constexpr const char* kReadBackStoppedText = "not checked: the read-back was stopped";

} // namespace vx
