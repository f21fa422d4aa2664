/*
 * Turns the two ID3 check boxes into TagFlags, then picks, from those flags, what the encoder
 * accepts and the output path, which tags the encoder gets and which writer tags the file
 * afterwards. ChooseEncoderTags builds on ChooseEncoderTagHandOver and asks it again, with the
 * block refused, when the ID3v2 block cannot be built. The ".mp3" test is a case-sensitive suffix
 * match.
 */
#include "metadata/tag_writer_choice.h"

#include "metadata/id3_tags.h"

namespace vx {
namespace {

bool IsMp3Path(const QString& path) {
    return path.endsWith(QLatin1String(".mp3"));
}

bool Counts(const TagCheckBox& box) {
    return box.checked && box.enabled && box.visible;
}

} // namespace

TagFlags TagFlagsFromCheckBoxes(const TagCheckBox& v1, const TagCheckBox& v2) {
    TagFlags flags;
    flags.id3v1 = Counts(v1);
    // A hidden V2 box follows the V1 box's checked and enabled state, whatever V1's visibility: V1
    // checked and enabled but hidden, with V2 hidden too, gives id3v1 false and id3v2 true.
    flags.id3v2 = Counts(v2) || (!v2.visible && v1.checked && v1.enabled);
    return flags;
}

EncoderTagHandOver ChooseEncoderTagHandOver(TagFlags flags, bool acceptsBlock, bool acceptsFields) {
    // The block is preferred over the fields, and ID3v1 alone never selects the block, only
    // Fields.
    if (flags.id3v2 && acceptsBlock)
        return EncoderTagHandOver::Id3v2Block;
    if ((flags.id3v1 || flags.id3v2) && acceptsFields)
        return EncoderTagHandOver::Fields;
    return EncoderTagHandOver::None;
}

EncoderTags ChooseEncoderTags(TagFlags flags, bool acceptsBlock, bool acceptsFields,
                              const CSongInfo& song) {
    EncoderTagHandOver choice = ChooseEncoderTagHandOver(flags, acceptsBlock, acceptsFields);
    if (choice == EncoderTagHandOver::Id3v2Block) {
        QByteArray block;
        if (BuildId3v2Block(song, block))
            return Id3v2Block{std::move(block)};
        // The choice is made again with the block refused, so an encoder that takes fields still
        // gets them; otherwise nothing is handed over.
        choice = ChooseEncoderTagHandOver(flags, false, acceptsFields);
    }
    if (choice == EncoderTagHandOver::Fields)
        return SongFields{song};
    return NoTagHandOver{};
}

FileTagWriter ChooseRipTagWriter(TagFlags flags, const QString& outputPath) {
    if (flags.id3v1 && IsMp3Path(outputPath))
        return FileTagWriter::Id3v1Tag;
    if ((flags.id3v1 || flags.id3v2) && IsWavPath(outputPath))
        return FileTagWriter::WavInfoBlock;
    return FileTagWriter::None;
}

FileTagWriter ChooseConverterTagWriter(const QString& outputPath, bool encoderGotId3v2Block) {
    if (IsWavPath(outputPath))
        return FileTagWriter::WavInfoBlock;
    // When the encoder already got an ID3v2 block, only the v1 tag is added afterwards; otherwise
    // Id3Tags writes the tags.
    if (IsMp3Path(outputPath))
        return encoderGotId3v2Block ? FileTagWriter::Id3v1Tag : FileTagWriter::Id3Tags;
    return FileTagWriter::None;
}

FileTagWriter ChooseCommandOutputTagWriter(TagFlags flags, const QString& producedPath) {
    return flags.id3v2 && IsMp3Path(producedPath) ? FileTagWriter::Id3Tags : FileTagWriter::None;
}

} // namespace vx
