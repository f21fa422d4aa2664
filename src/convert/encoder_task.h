#pragma once
// One conversion run: its options and the queue of files, as the converter page hands
// them to the queue.

#include <QString>
#include <cstdint>
#include <deque>

#include "cd/records.h"

namespace vx {

// One file of a run.
struct TEncoderTask {
    int decoderKind = 0; // 0 MPEG, 1 WAV, otherwise the general decoder
    QString sourcePath;
    uint32_t encoderIndex = 0;
    int subformatIndex = 0;
    int fileFormatIndex = 0;
    QString outputBase; // without extension
    CSongInfo song;     // tag values
    int typeCode = 0;
    int listKey = 0; // the file's 0-based place in the run
    bool tagsWritten = false;
    bool deleteSource = false;
    bool outputToFolder = false;
};

struct TEncoderTaskList {
    double normalizePercent = 0; // 0: off
    int fadeInTenths = 0;        // 0: off
    int fadeOutTenths = 0;       // 0: off
    bool stripSilence = false;
    std::deque<TEncoderTask> tasks;
};

} // namespace vx
