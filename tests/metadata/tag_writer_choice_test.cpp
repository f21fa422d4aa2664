/*
 * Table tests of the pure choices about where tags go. They cover which ID3 versions the two check
 * boxes turn on, what an encoder is handed, and which writer tags a finished file after ripping,
 * converting or running a command. Each case passes flags, encoder capabilities and a path or
 * song, then compares the returned enum or variant; no file is written.
 */
#include <gtest/gtest.h>

#include "metadata/id3_tags.h"
#include "metadata/tag_writer_choice.h"

namespace {

using vx::FileTagWriter;
using vx::TagCheckBox;

// The rows are named after which of TagCheckBox's three fields is false: on, off, disabled,
// hidden.
TEST(TagWriterChoice, FlagsFromTheCheckBoxes) {
    const TagCheckBox on{true, true, true};
    const TagCheckBox off{false, true, true};
    const TagCheckBox disabled{true, false, true};
    const TagCheckBox hidden{true, true, false};
    const TagCheckBox hiddenOff{false, true, false};
    // Traced through the rows, a hidden V2 box is ignored and id3v2 follows whether V1 is checked
    // and enabled, while id3v1 also needs V1 visible. So {hidden, hiddenOff} gives version 2 only,
    // and {off, hidden} gives nothing.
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
    // The two booleans after the flags behave like acceptsBlock and acceptsFields in
    // ChooseEncoderTags below. The block needs the version-2 flag and block support; otherwise the
    // fields go out under either flag if they are taken.
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({false, true}, true, true), H::Id3v2Block);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({true, false}, true, true), H::Fields);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({false, true}, false, true), H::Fields);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({true, true}, false, false), H::None);
    EXPECT_EQ(vx::ChooseEncoderTagHandOver({false, false}, true, true), H::None);
}

// The one decision both copy modes take for the open and the whole-file encode: every
// combination of the flags, the plug-in's entries and whether the song builds a block.
TEST(TagWriterChoice, EncoderTagsForEveryFlagEntryAndSong) {
    using H = vx::EncoderTagHandOver;
    // Four values are enough for BuildId3v2Block to succeed; rows with blockBuilds false use blank
    // instead to force the fallback.
    vx::CSongInfo song;
    song.title = QStringLiteral("Quiet");
    song.number = 3;
    song.artist = QStringLiteral("Test Band");
    song.album = QStringLiteral("Test Album");
    const vx::CSongInfo blank; // not one value: no ID3v2 block builds from it
    const struct {
        bool v1, v2, acceptsBlock, acceptsFields, blockBuilds;
        H expected;
    } rows[] = {
        // No flag: the encoder gets nothing, whatever it takes.
        {false, false, false, false, true, H::None},
        {false, false, false, true, true, H::None},
        {false, false, true, false, true, H::None},
        {false, false, true, true, true, H::None},
        {false, false, false, false, false, H::None},
        {false, false, false, true, false, H::None},
        {false, false, true, false, false, H::None},
        {false, false, true, true, false, H::None},
        // Version 1 only: never the block; the fields where they are taken.
        {true, false, false, false, true, H::None},
        {true, false, false, true, true, H::Fields},
        {true, false, true, false, true, H::None},
        {true, false, true, true, true, H::Fields},
        {true, false, false, false, false, H::None},
        {true, false, false, true, false, H::Fields},
        {true, false, true, false, false, H::None},
        {true, false, true, true, false, H::Fields},
        // Version 2, with or without version 1: the block when it is taken and builds,
        // else the fields.
        {false, true, false, false, true, H::None},
        {false, true, false, true, true, H::Fields},
        {false, true, true, false, true, H::Id3v2Block},
        {false, true, true, true, true, H::Id3v2Block},
        {false, true, false, false, false, H::None},
        {false, true, false, true, false, H::Fields},
        {false, true, true, false, false, H::None},
        {false, true, true, true, false, H::Fields},
        {true, true, false, false, true, H::None},
        {true, true, false, true, true, H::Fields},
        {true, true, true, false, true, H::Id3v2Block},
        {true, true, true, true, true, H::Id3v2Block},
        {true, true, false, false, false, H::None},
        {true, true, false, true, false, H::Fields},
        {true, true, true, false, false, H::None},
        {true, true, true, true, false, H::Fields},
    };
    // The block is built once up front; every row handed a block must carry exactly these bytes.
    QByteArray expectedBlock;
    ASSERT_TRUE(vx::BuildId3v2Block(song, expectedBlock));
    for (const auto& row : rows) {
        // For example, row {false, true, true, true, false} passes blank; no block builds, so
        // Fields is expected instead of the block.
        const vx::CSongInfo& given = row.blockBuilds ? song : blank;
        const vx::EncoderTags tags =
            vx::ChooseEncoderTags({row.v1, row.v2}, row.acceptsBlock, row.acceptsFields, given);
        // The table rows have no labels, so the five booleans are printed with each failure to
        // name the row.
        const std::string where = ::testing::PrintToString(std::vector<bool>{
            row.v1, row.v2, row.acceptsBlock, row.acceptsFields, row.blockBuilds});
        // ASSERT ends the test at the first wrong hand-over, so the variant checks below only see
        // the matching alternative.
        ASSERT_EQ(vx::HandOverOf(tags), row.expected) << where;
        if (const auto* block = std::get_if<vx::Id3v2Block>(&tags)) {
            EXPECT_EQ(block->bytes, expectedBlock) << where;
        }
        // Fields are compared with whichever song the row passed, so blank rows expect blank
        // fields.
        if (const auto* fields = std::get_if<vx::SongFields>(&tags)) {
            EXPECT_EQ(fields->song.title, given.title) << where;
            EXPECT_EQ(fields->song.number, given.number) << where;
            EXPECT_EQ(fields->song.album, given.album) << where;
        }
    }
}

TEST(TagWriterChoice, FileWritersByPathAndFlags) {
    // The rip writer gives a lower-case .mp3 an ID3v1 tag under the version-1 flag, and a .wav an
    // INFO block under the version-2 flag. The .MP3 row shows the extension check is
    // case-sensitive.
    EXPECT_EQ(vx::ChooseRipTagWriter({true, false}, "/m/a.mp3"), FileTagWriter::Id3v1Tag);
    EXPECT_EQ(vx::ChooseRipTagWriter({true, false}, "/m/a.MP3"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseRipTagWriter({false, true}, "/m/a.mp3"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseRipTagWriter({false, true}, "/m/a.wav"), FileTagWriter::WavInfoBlock);
    EXPECT_EQ(vx::ChooseRipTagWriter({false, false}, "/m/a.wav"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseRipTagWriter({true, true}, "/m/a.ogg"), FileTagWriter::None);

    // The converter takes no flags; for .mp3 its boolean picks ID3v1 alone over full ID3 tags.
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.wav", false), FileTagWriter::WavInfoBlock);
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.mp3", true), FileTagWriter::Id3v1Tag);
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.mp3", false), FileTagWriter::Id3Tags);
    EXPECT_EQ(vx::ChooseConverterTagWriter("/m/a.flac", false), FileTagWriter::None);

    // In these rows, command output gets ID3 tags only for .mp3 under the version-2 flag.
    EXPECT_EQ(vx::ChooseCommandOutputTagWriter({false, true}, "/m/a.mp3"), FileTagWriter::Id3Tags);
    EXPECT_EQ(vx::ChooseCommandOutputTagWriter({true, false}, "/m/a.mp3"), FileTagWriter::None);
    EXPECT_EQ(vx::ChooseCommandOutputTagWriter({false, true}, "/m/a.wav"), FileTagWriter::None);
}

} // namespace
