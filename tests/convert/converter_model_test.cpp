/*
 * Tests the converter list model: type codes and dialog filters chosen by extension, folders
 * dropped into the list, tag editing across a selection, reordering, lookup by key, the encoder
 * task list built from options, status bar texts, and options kept in settings. The model tests
 * mostly pass a TagLog reader, so no real tags are read and each reader call can be checked. Keys
 * only exist after BuildTaskList, so a test calls it before RemoveKey or RowOfKey. Files on disk
 * are placeholders whose extension is all that matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/settings.h"
#include "convert/converter_model.h"
#include "decode/decoder_library.h"
#include "metadata/wav_info_block.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Parent folders are made first so nested paths like "sub/deeper/c.FLAC" can be written. An ASSERT
// failure here returns only from touch, not from the calling test.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("not audio");
}

// Records which files had their tags read, and how.
struct TagLog {
    // One pair per reader call, in call order: the path and the type code the model passed.
    std::vector<std::pair<QString, int>> reads;
    ConverterModel::TagReader reader() {
        // The reader captures this, so the TagLog must stay alive as long as the reader may be
        // called; the artist it sets differs per file name, which the grey-field test relies on.
        return [this](const QString& path, int type, CSongInfo& song) {
            reads.emplace_back(path, type);
            song.artist = QStringLiteral("artist of ") + QFileInfo(path).fileName();
        };
    }
};

// The cases cover mixed case, a path with a folder, an extension that is not the last suffix
// ("a.mp3.part"), a bare "mp3" without a dot and a near miss ("a.wave"), all of which give -1.
TEST(ConverterModel, TypeCodesByExtensionInAnyCase) {
    const std::pair<const char*, int> cases[] = {
        {"a.wav", 0},       {"a.MP1", 1},  {"a.mp2", 1},   {"b/a.Mp3", 1}, {"a.wma", 3},
        {"a.ogg", 4},       {"a.ape", 5},  {"a.mp4", 6},   {"a.aac", 7},   {"a.FLAC", 8},
        {"a.vqf", 9},       {"a.m4a", 10}, {"a.opus", 11}, {"a.wv", 12},   {"a.txt", -1},
        {"a.mp3.part", -1}, {"mp3", -1},   {"a.wave", -1},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(ConverterTypeCode(name), type) << name;
    // Types 0 and 1 map to named decoder kinds, while type 8 maps to the number 8 itself.
    EXPECT_EQ(DecoderKindForType(0), kWaveDecoderKind);
    EXPECT_EQ(DecoderKindForType(1), kMp3DecoderKind);
    EXPECT_EQ(DecoderKindForType(8), 8);
}

TEST(ConverterModel, FiltersWithAndWithoutWma) {
    EXPECT_EQ(ConverterNameFilter(false),
              "*.wav;*.mp1;*.mp2;*.mp3;*.mp4;*.ogg;*.aac;*.ape;*.flac;*.vqf;*.m4a;*.opus;*.wv");
    EXPECT_TRUE(ConverterNameFilter(true).contains("*.wma"));
    // A dialog filter is a description, a pipe, then the pattern in upper case; an empty extension
    // gives one "Audio" entry listing every pattern, without WMA when the flag is false.
    EXPECT_EQ(ConverterDialogFilter(".mp3", true), "MPEG Audio Layer-3 files (*.mp3)|*.MP3");
    EXPECT_EQ(ConverterDialogFilter(".ape", false), "Monkey's Audio files (*.ape)|*.APE");
    const QString all = ConverterDialogFilter("", false);
    EXPECT_TRUE(all.startsWith("Audio (*.wav;*.mp1;")) << all.toStdString();
    EXPECT_TRUE(all.contains("|*.WAV;*.MP1;"));
    EXPECT_FALSE(all.contains("WMA"));
}

// The captions are relative to the dropped folder with backslash separators; notes.txt and
// everything under .hidden are left out.
TEST(ConverterModel, FolderAddsSupportedFilesWithRelativeCaptionsAndSkipsDotFolders) {
    const QString root = test::MakeTempFolder("drop");
    touch(root + "a.mp3");
    touch(root + "notes.txt");
    touch(root + "sub/b.ogg");
    touch(root + "sub/deeper/c.FLAC");
    touch(root + ".hidden/d.mp3");
    TagLog log;
    ConverterModel model(log.reader());
    QString folder = root;
    // The temp folder ends in a separator (paths are built as root + name), so chop(1) drops it
    // and the folder is dropped as a plain path.
    folder.chop(1);
    model.AddDropped({folder});
    QStringList captions;
    for (const ConverterEntry& e : model.Entries())
        captions << e.displayName;
    EXPECT_EQ(captions, QStringList({"a.mp3", "sub\\b.ogg", "sub\\deeper\\c.FLAC"}));
    ASSERT_EQ(log.reads.size(), 3u);
    // The second read is sub/b.ogg, so the reader got type code 4 for ogg.
    EXPECT_EQ(log.reads[1].second, 4);
    EXPECT_EQ(model.Entries()[0].sourcePath, root + "a.mp3");
    EXPECT_EQ(model.Entries()[2].typeCode, 8);

    ConverterOptions options;
    options.useOutputFolder = true;
    options.outputFolder = "/out";
    // With an output folder, each base keeps its relative subfolders under "/out" and loses the
    // extension.
    const TEncoderTaskList list = model.BuildTaskList(options);
    ASSERT_EQ(list.tasks.size(), 3u);
    EXPECT_EQ(list.tasks[0].outputBase, "/out/a");
    EXPECT_EQ(list.tasks[1].outputBase, "/out/sub/b");
    EXPECT_EQ(list.tasks[2].outputBase, "/out/sub/deeper/c");
    EXPECT_TRUE(list.tasks[1].outputToFolder);
}

TEST(ConverterModel, UnsupportedFilesAreIgnoredAndDuplicatesAllowed) {
    TagLog log;
    ConverterModel model(log.reader());
    // An unsupported extension returns false and adds nothing, while the same path added twice
    // gives two entries.
    EXPECT_FALSE(model.AddConverterFile("/x/readme.txt", ""));
    EXPECT_TRUE(model.AddConverterFile("/x/a.wav", ""));
    EXPECT_TRUE(model.AddConverterFile("/x/a.wav", ""));
    EXPECT_EQ(model.Entries().size(), 2u);
    EXPECT_TRUE(model.CanStart());
    model.ClearList(false); // nothing selected: nothing happens
    EXPECT_EQ(model.Entries().size(), 2u);
    // The indices are unordered and repeated; afterwards CanStart is false.
    model.RemoveRows({1, 0, 1});
    EXPECT_FALSE(model.CanStart());
}

// The file holds only "not audio" plus the written block, and the model with its default readers
// still takes title and number from that block.
TEST(ConverterModel, WavTagsComeFromTheInformationBlock) {
    const QString dir = test::MakeTempFolder("wavtags");
    touch(dir + "t.wav");
    CSongInfo song;
    song.title = "Lied";
    song.number = 4;
    ASSERT_TRUE(WriteWavInfoBlock(dir + "t.wav", song));
    ConverterModel model; // the program's own readers
    ASSERT_TRUE(model.AddConverterFile(dir + "t.wav", ""));
    EXPECT_EQ(model.Entries()[0].song.title, "Lied");
    EXPECT_EQ(model.Entries()[0].song.number, 4u);
}

TEST(ConverterModel, MultiSelectionShowsTheFocusedValueGreyWhenTheyDiffer) {
    TagLog log;
    ConverterModel model(log.reader());
    model.AddConverterFile("/m/one.mp3", "");
    model.AddConverterFile("/m/two.mp3", "");
    model.AddConverterFile("/m/three.mp3", "");
    ASSERT_TRUE(model.SetField(TagField::Album, "Same", {0, 1, 2}));

    // Field shows the focused entry's text (row 1 here) and marks it grey when the selected
    // entries hold different values: the artists differ, but the album was set to "Same" on all
    // three.
    FieldView artist = model.Field(TagField::Artist, {0, 1}, 1);
    EXPECT_EQ(artist.text, "artist of two.mp3");
    EXPECT_TRUE(artist.grey);
    FieldView album = model.Field(TagField::Album, {0, 1}, 1);
    EXPECT_EQ(album.text, "Same");
    EXPECT_FALSE(album.grey);
    // A focus outside the selection shows the first selected entry.
    EXPECT_EQ(model.Field(TagField::Artist, {2}, 0).text, "artist of three.mp3");
    // An empty selection gives empty text.
    EXPECT_EQ(model.Field(TagField::Artist, {}, 0).text, "");

    // SetField changes only the selected rows, after which the two are equal and no longer grey.
    ASSERT_TRUE(model.SetField(TagField::Artist, "New", {0, 1}));
    EXPECT_EQ(model.Entries()[0].song.artist, "New");
    EXPECT_EQ(model.Entries()[1].song.artist, "New");
    EXPECT_EQ(model.Entries()[2].song.artist, "artist of three.mp3");
    EXPECT_FALSE(model.Field(TagField::Artist, {0, 1}, 0).grey);

    // The track number: shown empty at 0, stored only when it is an integer.
    EXPECT_EQ(model.Field(TagField::Number, {0}, 0).text, "");
    EXPECT_TRUE(model.SetField(TagField::Number, "7", {0}));
    EXPECT_EQ(model.Field(TagField::Number, {0}, 0).text, "7");
    // Each rejected text returns false and leaves the stored number at 7.
    for (const char* bad : {"", "x", "7a", "-1"})
        EXPECT_FALSE(model.SetField(TagField::Number, bad, {0})) << bad;
    EXPECT_EQ(model.Entries()[0].song.number, 7u);
}

TEST(ConverterModel, MovingAnEntryKeepsItsRecord) {
    TagLog log;
    ConverterModel model(log.reader());
    for (const char* n : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
        model.AddConverterFile(n, "");
    // Moving row 0 to 2 takes its tags along, and b.mp3 becomes row 0; a target of 5 is out of
    // range and changes nothing.
    model.MoveEntry(0, 2);
    EXPECT_EQ(model.Entries()[2].displayName, "a.mp3");
    EXPECT_EQ(model.Entries()[2].song.artist, "artist of a.mp3");
    model.MoveEntry(2, 5); // out of range: nothing
    EXPECT_EQ(model.Entries()[0].displayName, "b.mp3");
}

TEST(ConverterModel, TaskListCarriesTheOptionsKindsAndKeys) {
    TagLog log;
    ConverterModel model(log.reader());
    // The "?" in "a?b" is dropped from the output base, giving "/in/ab".
    model.AddConverterFile("/in/a?b.flac", "");
    model.AddConverterFile("/in/c.wav", "");
    model.AddConverterFile("/in/d.mp3", "");
    ConverterOptions o;
    o.encoder = 3;
    o.subformat = 2;
    o.deleteSource = true;
    o.normalize = true;
    o.normalizePercent = 95;
    o.fadeIn = true;
    o.fadeInText = "2.5";
    o.fadeOut = false;
    o.fadeOutText = "9.9";
    o.stripSilence = true;
    const TEncoderTaskList list = model.BuildTaskList(o);
    EXPECT_EQ(list.normalizePercent, 95);
    // The fade text is in seconds and becomes tenths: "2.5" gives 25; a fade that is off gives 0
    // whatever its text says.
    EXPECT_EQ(list.fadeInTenths, 25);
    EXPECT_EQ(list.fadeOutTenths, 0);
    EXPECT_TRUE(list.stripSilence);
    ASSERT_EQ(list.tasks.size(), 3u);
    EXPECT_EQ(list.tasks[0].decoderKind, 8);
    EXPECT_EQ(list.tasks[1].decoderKind, kWaveDecoderKind);
    EXPECT_EQ(list.tasks[2].decoderKind, kMp3DecoderKind);
    // Beside the source, its name cleaned of reserved characters.
    EXPECT_EQ(list.tasks[0].outputBase, "/in/ab");
    EXPECT_EQ(list.tasks[2].outputBase, "/in/d");
    for (int i = 0; i < 3; ++i) {
        // Keys are the row numbers at build time, every task gets the same encoder options, and
        // every entry is set to queued.
        EXPECT_EQ(list.tasks[i].listKey, i);
        EXPECT_EQ(list.tasks[i].encoderIndex, 3u);
        EXPECT_EQ(list.tasks[i].subformatIndex, 2);
        EXPECT_TRUE(list.tasks[i].deleteSource);
        EXPECT_FALSE(list.tasks[i].outputToFolder);
        EXPECT_EQ(model.Entries()[i].status, kStatusQueued);
    }
    // Fades are held to their range; an off normaliser is 0.
    o.normalize = false;
    o.fadeInText = "999";
    o.fadeOut = true;
    o.fadeOutText = "abc";
    // "999" seconds is held to 600 tenths, "abc" on an enabled fade out gives 1 tenth, and a
    // normaliser that is off gives 0 percent.
    const TEncoderTaskList clamped = model.BuildTaskList(o);
    EXPECT_EQ(clamped.normalizePercent, 0);
    EXPECT_EQ(clamped.fadeInTenths, 600);
    EXPECT_EQ(clamped.fadeOutTenths, 1);
}

TEST(ConverterModel, KeysFindEntriesAfterReordering) {
    TagLog log;
    ConverterModel model(log.reader());
    for (const char* n : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
        model.AddConverterFile(n, "");
    // Default options are enough to give the rows keys 0, 1 and 2.
    model.BuildTaskList({});
    model.RemoveKey(1);
    // After key 1 is removed, key 2 sits at row 1 and the removed key gives -1.
    EXPECT_EQ(model.RowOfKey(2), 1);
    EXPECT_EQ(model.RowOfKey(1), -1);
    model.SetStatus(model.RowOfKey(2), kStatusError);
    // MarkAllQueued turns the error status set just before back to queued.
    model.MarkAllQueued();
    EXPECT_EQ(model.Entries()[1].status, kStatusQueued);
}

TEST(ConverterModel, StatusBarsShowTheNameTheOutputWillEndUpWith) {
    // The measuring function counts characters, and the last argument is the width available in
    // those units.
    auto chars = [](const QString& t) { return static_cast<int>(t.size()); };
    // With the third argument true, the output shows the name without the "(2)" number; with it
    // false, the numbered name is shown.
    ConverterStatusTexts t = ConverterStatusBarTexts("/music/song.mp3", "/music/song (2).mp3", true,
                                                     ".mp3", false, chars, 1000);
    EXPECT_EQ(t.input, "Input: /music/song.mp3");
    EXPECT_EQ(t.output, "Output: /music/song.mp3");
    t = ConverterStatusBarTexts("/music/song.mp3", "/music/song (2).mp3", false, ".mp3", false,
                                chars, 1000);
    EXPECT_EQ(t.output, "Output: /music/song (2).mp3");
    // With the fifth argument true, the output line reads "Play via Soundcard"; a width of 12
    // shortens the input text while keeping the file name at its end.
    t = ConverterStatusBarTexts("/a/b/c/d/song.flac", "/x", false, ".wav", true, chars, 12);
    EXPECT_EQ(t.output, "Play via Soundcard");
    EXPECT_TRUE(t.input.endsWith("song.flac"));
    EXPECT_LT(t.input.size(), QString("Input: /a/b/c/d/song.flac").size());
}

TEST(ConverterModel, OptionsRoundTripThroughTheSettingsAndEnableTheirFields) {
    const QString path = test::MakeTempFolder("opts") + "settings.conf";
    ConverterOptions defaults;
    {
        TSettings s(path);
        // A fresh settings file gives the defaults, and since every option is off, no dependent
        // field is enabled.
        defaults = LoadConverterOptions(s);
    }
    EXPECT_EQ(defaults.normalizePercent, 100);
    EXPECT_EQ(defaults.fadeInText, "2.0");
    EXPECT_FALSE(defaults.deleteSource);
    ConverterEnables off = ConverterOptionEnables(defaults);
    EXPECT_FALSE(off.percent || off.outputFolder || off.fadeInValue || off.fadeOutValue);

    ConverterOptions o;
    o.encoder = 8;
    o.subformat = 3;
    o.useOutputFolder = true;
    o.outputFolder = "/srv/out";
    o.normalize = true;
    o.normalizePercent = 87;
    o.fadeOut = true;
    o.fadeOutText = "4.5";
    o.stripSilence = true;
    {
        TSettings s(path);
        SaveConverterOptions(s, o);
        // The values are synced before this TSettings goes out of scope, so the second TSettings
        // on the same path reads them back.
        s.Sync();
    }
    TSettings again(path);
    const ConverterOptions back = LoadConverterOptions(again);
    EXPECT_EQ(back.encoder, 8u);
    EXPECT_EQ(back.subformat, 3);
    EXPECT_EQ(back.outputFolder, "/srv/out");
    EXPECT_EQ(back.normalizePercent, 87);
    EXPECT_EQ(back.fadeOutText, "4.5");
    EXPECT_TRUE(back.useOutputFolder && back.normalize && back.fadeOut && back.stripSilence);
    EXPECT_FALSE(back.fadeIn);
    // Each field is enabled by its own flag, so fadeInValue stays off while fadeIn is false.
    const ConverterEnables on = ConverterOptionEnables(back);
    EXPECT_TRUE(on.percent && on.outputFolder && on.fadeOutValue);
    EXPECT_FALSE(on.fadeInValue);
}

} // namespace
} // namespace vx
