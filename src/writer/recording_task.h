#pragma once
// One file of a recording: its audio source, its CD-Text and its length. WAV files are read
// as they are (16-bit stereo 44.1 kHz PCM only), MPEG files and every other input the
// decoding library reads are decoded as the recording goes.

#include <QString>
#include <memory>
#include <optional>

#include "encode/cdw_wave_reader.h"

namespace vx {

inline constexpr int kCdTextFieldLength = 159;
// Tracks shorter than this are below what the audio CD standard allows.
inline constexpr uint32_t kMinTrackBlocks = 4 * 75;

struct RecordingTask {
    std::unique_ptr<CDWCWaveReader> reader; // holds artist, title and album
    QString path;
    uint32_t blocks = 0; // whole 2352-byte blocks
};

struct AddedFile {
    std::optional<RecordingTask> task; // empty when the file was refused
    QString message;                   // why it was refused, or a warning for the task
};

// Opens the file as a task, with its tags for CD-Text (each cut to 159 characters). The
// refusals carry the page's messages.
AddedFile OpenRecordingTask(const QString& path);

// "%02u:%02u.%02u" of minutes, seconds and frames of a block count.
QString BlocksLengthText(uint32_t blocks);

} // namespace vx
