#pragma once
// Which tag writer runs for which file: the rules the extraction jobs and the converter
// worker share.

#include <QString>

#include "cd/records.h"
#include "encode/encode_request.h"

namespace vx {

struct TagFlags {
    bool id3v1 = false;
    bool id3v2 = false;
};

struct TagCheckBox {
    bool checked = false;
    bool enabled = false;
    bool visible = false;
};

// The job's flags from the "Enable ID3 V1" and "Enable ID3 V2" boxes: a box counts when
// checked, enabled and visible; with the V2 box hidden, a checked and enabled V1 box sets
// both flags.
TagFlags TagFlagsFromCheckBoxes(const TagCheckBox& v1, const TagCheckBox& v2);

// What the job hands to the encoder while encoding. A block that cannot be built falls
// back to the fields.
EncoderTagHandOver ChooseEncoderTagHandOver(TagFlags flags, bool acceptsBlock, bool acceptsFields);

// The tags the encoder gets for a song, in every copy mode and for the open and the
// whole-file encode alike: ChooseEncoderTagHandOver, where a block that does not build (a
// song without any value) counts as not accepted.
EncoderTags ChooseEncoderTags(TagFlags flags, bool acceptsBlock, bool acceptsFields,
                              const CSongInfo& song);

enum class FileTagWriter { None, Id3v1Tag, Id3Tags, WavInfoBlock };

// After encoding a track (unless the file is deleted after the external command).
FileTagWriter ChooseRipTagWriter(TagFlags flags, const QString& outputPath);

// After the converter encoded a file.
FileTagWriter ChooseConverterTagWriter(const QString& outputPath, bool encoderGotId3v2Block);

// After an external command that produced a file.
FileTagWriter ChooseCommandOutputTagWriter(TagFlags flags, const QString& producedPath);

} // namespace vx
