#pragma once
// The session a virtual recorder is writing: from an accepted cue sheet to SYNCHRONIZE
// CACHE. Only the recorder uses it.

#include <memory>
#include <vector>

#include "cd/virtual_recorder.h"

namespace vx {

struct VirtualRecorder::Session {
    DiscLayout layout;
    bool testWrite = false;
    int32_t nextAudio = -150; // audio is written in order from the pregap on
    int32_t leadInStart = 0;
    int32_t nextLeadIn = 0; // raw P-W lead-in blocks, in order, before -150
    std::vector<uint8_t> leadIn;
    std::unique_ptr<SafeFile> bin; // none for a test write
    bool written = false;          // a WRITE was accepted
    bool failed = false;           // a WRITE failed: the session cannot close
};

} // namespace vx
