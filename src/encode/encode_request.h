#pragma once
// One encode as a job asks for it: which encoder writes where, the tags it writes into the
// output itself, and for a whole-file encode how progress, cancelling and failure go.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <variant>

#include "cd/records.h"

namespace vx {

// Receives the percentage done and the caller's value; false cancels.
using EncodeProgress = std::function<bool(float percent, intptr_t value)>;

enum class EncoderTagHandOver { None, Id3v2Block, Fields };

struct NoTagHandOver {};
// A ready ID3v2 tag the plug-in puts into its output (InitCompress2).
struct Id3v2Block {
    QByteArray bytes;
};
// The song's values, which the plug-in writes in its own tag format (InitCompress3).
struct SongFields {
    CSongInfo song;
};
using EncoderTags = std::variant<NoTagHandOver, Id3v2Block, SongFields>;

inline EncoderTagHandOver HandOverOf(const EncoderTags& tags) {
    if (std::holds_alternative<Id3v2Block>(tags))
        return EncoderTagHandOver::Id3v2Block;
    if (std::holds_alternative<SongFields>(tags))
        return EncoderTagHandOver::Fields;
    return EncoderTagHandOver::None;
}

struct EncodeRequest {
    uint32_t encoderIndex = 0;
    // The output path without its extension.
    QString basePath;
    int format = 0;
    int subformat = 0;
    int fileFormat = 0;
    EncoderTags tags;
    bool stripSilence = false;

    // Whole-file encodes only.
    // The WAV to encode; empty: basePath itself.
    QString sourcePath;
    // Zero bytes sent before and after the file's audio, past the silence filter: inserted
    // silence is wanted even where silence is stripped.
    uint32_t leadingZeroBytes = 0;
    uint32_t trailingZeroBytes = 0;
    EncodeProgress progress;
    intptr_t progressValue = 0;
    bool deleteSourceOnFailure = false;
    const std::atomic<bool>* cancel = nullptr; // the calling job's flag; may be null
    // Asked once the audio is encoded, before the output takes its final name; may wait.
    // False abandons the output as a cancel does. Unset: the output is finished at once.
    std::function<bool()> mayFinish;
};

// The request the design's positional entry points stand for.
inline EncodeRequest MakeEncodeRequest(uint32_t index, const QString& basePath, int format,
                                       int subformat, int fileFormat, EncoderTags tags) {
    EncodeRequest request;
    request.encoderIndex = index;
    request.basePath = basePath;
    request.format = format;
    request.subformat = subformat;
    request.fileFormat = fileFormat;
    request.tags = std::move(tags);
    return request;
}

} // namespace vx

namespace vx {

// The WAV a whole-file encode reads.
inline const QString& EncodeSource(const EncodeRequest& request) {
    return request.sourcePath.isEmpty() ? request.basePath : request.sourcePath;
}

} // namespace vx
