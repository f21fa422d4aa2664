#include <gtest/gtest.h>

#include "metadata/tag_writer_choice.h"

namespace {

using vx::FileTagWriter;
using vx::TagCheckBox;

TEST(TagWriterChoice, FlagsFromTheCheckBoxes) {
    const TagCheckBox on{true, true, true};
    const TagCheckBox off{false, true, true};
    const TagCheckBox disabled{true, false, true};
    const TagCheckBox hidden{true, true, false};
    const TagCheckBox hiddenOff{false, true, false};
    const struct {
        TagCheckBox v1, v2;
        bool id3v1, id3v2;
    } rows[] = {
        {on, on, true, true},
        {on, off, true, false},
        {off, on, false, true},
        {disabled, on, false, true},
        {on, hiddenOff, true, true},      // hidden V2 box: V1 sets both
        {hidden, hiddenOff, false, true}, // V1 hidden but checked and enabled
        {disabled, hiddenOff, false, false},
        {off, hidden, false, false},
    };
    for (const auto& row : rows) {
        const vx::TagFlags flags = vx::TagFlagsFromCheckBoxes(row.v1, row.v2);
        EXPECT_EQ(flags.id3v1, row.id3v1);
        EXPECT_EQ(flags.id3v2, row.id3v2);
    }
}

TEST(TagWriterChoice, EncoderGetsTheBlockOnlyWithTheVersion2Flag) {
    using H = vx::EncoderTagHandOver;
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({false, true}, true, true), H::Id3v2Block);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({true, false}, true, true), H::Fields);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({false, true}, false, true), H::Fields);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({true, true}, false, false), H::None);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({false, false}, true, true), H::None);
}

TEST(TagWriterChoice, FileWritersByPathAndFlags) {
    EXPECT_EQ(vx::ChooseRipTagWriter({true, false}, "/m/a.mp3"), FileTagWriter::Id3v1Tag);
    EXPECT_EQ(vx::ChooseRipTagWriter({true, false}, "/m/a.MP3"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseRipTagWriter({false, true}, "/m/a.mp3"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseRipTagWriter({false, true}, "/m/a.wav"), FileTagWriter::WavInfoBlock);
    EXPECT_EQ(vx::ChooseRipTagWriter({false, false}, "/m/a.wav"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseRipTagWriter({true, true}, "/m/a.ogg"), FileTagWriter::None);

    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.wav", false), FileTagWriter::WavInfoBlock);
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.mp3", true), FileTagWriter::Id3v1Tag);
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.mp3", false), FileTagWriter::Id3Tags);
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.flac", false), FileTagWriter::None);

    EXPECT_EQ(vx::ChooseCommandOutputTagWriter({false, true}, "/m/a.mp3"), FileTagWriter::Id3Tags);
    EXPECT_EQ(vx::ChooseCommandOutputTagWriter({true, false}, "/m/a.mp3"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseCommandOutputTagWriter({false, true}, "/m/a.wav"), FileTagWriter::None);
}

} // namespace
