/*
 * Tests ID3 tag writing, building and reading on a fresh untagged MP3 from MakeUntaggedMp3, or on
 * a block built in memory. Results are checked three ways: ProbeTags for what an independent
 * reader sees, Id3v23Frames for the raw ID3v2.3 frames and their order, and ReadId3v1 for the
 * 128-byte ID3v1 tag at the end. Further tests cover missing files, writes cut short by a
 * file-size limit, kept permissions, and reading tags that ffmpeg wrote.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "id3_test_support.h"
#include "metadata/id3_tags.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace {

using vx::test::DecodeFrameText;
using vx::test::Id3v23Frames;
using vx::test::ProbeTags;
using vx::test::ReadFileBytes;

// None of these characters fit in Latin-1, which forces UTF-16 frames and "?" replacements in
// ID3v1.
const QString kGreekTitle = QString::fromUtf8("Καλημέρα κόσμε – 日本語 Привет");

// Every field is set so every frame is written. The genre is lowercase to check its mapping to
// table entry 17, "Rock".
vx::CSongInfo FullSong() {
    vx::CSongInfo song;
    song.title = kGreekTitle;
    song.artist = QString::fromUtf8("Björk");
    song.album = "Album";
    song.year = "1999";
    song.genre = "rock";
    song.comment = "Extended disc info";
    song.number = 7;
    song.copyright = "(C) 1999 Label";
    song.url = "http://example.org/disc";
    song.encodedBy = "Vexcord";
    return song;
}

QStringList FrameIds(const QList<vx::test::RawFrame>& frames) {
    QStringList ids;
    for (const auto& frame : frames)
        ids << QString::fromLatin1(frame.id);
    return ids;
}

QByteArray FrameData(const QList<vx::test::RawFrame>& frames, const char* id) {
    for (const auto& frame : frames)
        if (frame.id == id)
            return frame.data;
    return {};
}

// The fields of an ID3v1.1 tag at the end of bytes.
struct Id3v1 {
    QByteArray title, artist, album, year, comment;
    int track = -1;
    int genre = -1;
};

// An ID3v1 tag is the last 128 bytes starting with "TAG": title at 3, artist at 33, album at 63
// (30 bytes each), year at 93 (4 bytes) and comment at 97 (28 bytes). Without "TAG" the fields
// stay empty and -1.
Id3v1 ReadId3v1(const QByteArray& bytes) {
    Id3v1 v1;
    const QByteArray tag = bytes.right(128);
    if (!tag.startsWith("TAG"))
        return v1;
    // Each field is cut at its first NUL and then trimmed of spaces.
    auto text = [&](int at, int size) {
        QByteArray t = tag.mid(at, size);
        const qsizetype nul = t.indexOf('\0');
        if (nul >= 0)
            t.truncate(nul);
        return t.trimmed();
    };
    v1.title = text(3, 30);
    v1.artist = text(33, 30);
    v1.album = text(63, 30);
    v1.year = text(93, 4);
    v1.comment = text(97, 28);
    // Byte 125 being zero marks ID3v1.1, where byte 126 holds the track; otherwise the track stays
    // -1.
    if (tag[125] == '\0')
        v1.track = static_cast<uint8_t>(tag[126]);
    v1.genre = static_cast<uint8_t>(tag[127]);
    return v1;
}

TEST(Id3Tags, FullWriterTagsBothVersionsAndKeepsTheAudio) {
    const QString path = vx::test::MakeUntaggedMp3();
    const QByteArray audio = ReadFileBytes(path);
    ASSERT_TRUE(vx::WriteId3Tags(path, FullSong()));
    const QByteArray bytes = ReadFileBytes(path);

    // An independent reader sees every field, Unicode intact.
    const QJsonObject tags = ProbeTags(path);
    EXPECT_EQ(tags["title"].toString(), kGreekTitle);
    EXPECT_EQ(tags["artist"].toString(), QString::fromUtf8("Björk"));
    EXPECT_EQ(tags["album"].toString(), "Album");
    EXPECT_EQ(tags["date"].toString(), "1999");
    EXPECT_EQ(tags["comment"].toString(), "Extended disc info");
    EXPECT_EQ(tags["genre"].toString(), "Rock");
    EXPECT_EQ(tags["track"].toString(), "7");
    EXPECT_EQ(tags["copyright"].toString(), "(C) 1999 Label");
    EXPECT_EQ(tags["encoded_by"].toString(), "Vexcord");

    const auto frames = Id3v23Frames(bytes);
    EXPECT_EQ(FrameIds(frames), QStringList({"TIT2", "TPE1", "TALB", "TYER", "COMM", "TCON", "TRCK",
                                             "TCOP", "WXXX", "TENC"}));
    // The full writer stores the genre as the number reference "(17)", while the bare block below
    // keeps the text.
    EXPECT_EQ(DecodeFrameText(FrameData(frames, "TCON")), "(17)");
    EXPECT_EQ(DecodeFrameText(FrameData(frames, "TIT2")), kGreekTitle);
    // The encoding byte is 1 (UTF-16) only when Latin-1 cannot hold the text. "Björk" fits, so it
    // gets 0.
    EXPECT_EQ(FrameData(frames, "TIT2")[0], '\x01'); // UTF-16
    EXPECT_EQ(FrameData(frames, "TPE1")[0], '\0');   // Latin-1 suffices
    // COMM starts with encoding 0, language "XXX" and an empty description ended by NUL.
    EXPECT_EQ(FrameData(frames, "COMM").left(5), QByteArray("\0XXX\0", 5));
    // WXXX holds encoding 0, an empty description ended by NUL, then the 23 bytes of the URL, for
    // 25 in all.
    EXPECT_EQ(FrameData(frames, "WXXX"), QByteArray("\0\0http://example.org/disc", 25));

    const Id3v1 v1 = ReadId3v1(bytes);
    EXPECT_EQ(v1.genre, 17);
    EXPECT_EQ(v1.track, 7);
    // Latin-1 stores "ö" as the single byte 0xF6.
    EXPECT_EQ(v1.artist, "Bj\xf6rk");
    EXPECT_EQ(v1.comment, "Extended disc info");
    EXPECT_EQ(v1.title, "???????? ????? ? ??? ??????"); // characters beyond Latin-1 replaced

    // The audio sits unchanged between the two tags.
    const qsizetype v2Size = bytes.indexOf(audio.left(64));
    ASSERT_GT(v2Size, 0);
    EXPECT_EQ(bytes.mid(v2Size, bytes.size() - v2Size - 128), audio);
}

TEST(Id3Tags, Id3v1WriterWritesOnlyTheVersion1Tag) {
    const QString path = vx::test::MakeUntaggedMp3();
    const qint64 before = QFile(path).size();
    vx::CSongInfo song = FullSong();
    song.title = "Plain title";
    ASSERT_TRUE(vx::WriteId3v1Tag(path, song));
    ASSERT_TRUE(vx::WriteId3v1Tag(path, song)); // replaces, does not add
    const QByteArray bytes = ReadFileBytes(path);
    // After two writes the file has grown by exactly 128 bytes, so the second tag overwrote the
    // first. No ID3v2 header was added.
    EXPECT_EQ(bytes.size(), before + 128);
    EXPECT_FALSE(bytes.startsWith("ID3"));
    const Id3v1 v1 = ReadId3v1(bytes);
    EXPECT_EQ(v1.title, "Plain title");
    EXPECT_EQ(v1.year, "1999");
    EXPECT_EQ(v1.genre, 17);
    EXPECT_EQ(v1.track, 7);

    const QJsonObject tags = ProbeTags(path);
    EXPECT_EQ(tags["title"].toString(), "Plain title");
    EXPECT_EQ(tags["genre"].toString(), "Rock");
    EXPECT_EQ(tags["track"].toString(), "7");
    EXPECT_FALSE(tags.contains("copyright"));
}

TEST(Id3Tags, EncoderBlockCarriesTheGenreTextAndTheFullFrameSet) {
    QByteArray block;
    ASSERT_TRUE(vx::BuildId3v2Block(FullSong(), block));
    const auto frames = Id3v23Frames(block);
    EXPECT_EQ(FrameIds(frames), QStringList({"TIT2", "TPE1", "TALB", "TYER", "COMM", "TCON", "TRCK",
                                             "TCOP", "WXXX", "TENC"}));
    // Unlike the full writer, the block keeps the genre text exactly as given.
    EXPECT_EQ(DecodeFrameText(FrameData(frames, "TCON")), "rock");
    EXPECT_EQ(FrameData(frames, "WXXX"), QByteArray("\0\0http://example.org/disc", 25));

    // An encoder puts the block in front of its output; ffprobe must read it there.
    const QString path = vx::test::MakeUntaggedMp3();
    const QByteArray audio = ReadFileBytes(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writing the block and then the audio over the file imitates an encoder's output.
        file.write(block + audio);
    }
    const QJsonObject tags = ProbeTags(path);
    EXPECT_EQ(tags["title"].toString(), kGreekTitle);
    EXPECT_EQ(tags["genre"].toString(), "rock");
    EXPECT_EQ(tags["copyright"].toString(), "(C) 1999 Label");
    EXPECT_EQ(tags["encoded_by"].toString(), "Vexcord");
}

TEST(Id3Tags, EmptyFieldsMakeNoFramesAndUnknownGenresNoGenre) {
    vx::CSongInfo song = FullSong();
    song.year.clear();
    song.number = 0;
    song.genre = "Hardcore Techno";
    song.url.clear();

    const QString path = vx::test::MakeUntaggedMp3();
    ASSERT_TRUE(vx::WriteId3Tags(path, song));
    const QByteArray bytes = ReadFileBytes(path);
    // An empty year, a zero number and an empty URL drop TYER, TRCK and WXXX. A genre outside the
    // table drops TCON in the full writer and sets the ID3v1 genre byte to 255.
    EXPECT_EQ(FrameIds(Id3v23Frames(bytes)),
              QStringList({"TIT2", "TPE1", "TALB", "COMM", "TCOP", "TENC"}));
    const Id3v1 v1 = ReadId3v1(bytes);
    EXPECT_EQ(v1.genre, 255);
    EXPECT_EQ(v1.track, 0); // no track
    EXPECT_FALSE(ProbeTags(path).contains("genre"));

    QByteArray block;
    ASSERT_TRUE(vx::BuildId3v2Block(song, block));
    const auto frames = Id3v23Frames(block);
    // The block still writes TCON, carrying the unknown genre's text.
    EXPECT_EQ(FrameIds(frames),
              QStringList({"TIT2", "TPE1", "TALB", "COMM", "TCON", "TCOP", "TENC"}));
    EXPECT_EQ(DecodeFrameText(FrameData(frames, "TCON")), "Hardcore Techno");
}

TEST(Id3Tags, UrlWithCharactersBeyondLatin1IsPercentEncoded) {
    vx::CSongInfo song;
    song.url = QString::fromUtf8("http://example.org/ä/日");
    QByteArray block;
    ASSERT_TRUE(vx::BuildId3v2Block(song, block));
    // "ä" fits Latin-1 and stays the single byte 0xE4, while the Japanese character becomes its
    // three UTF-8 bytes, percent-encoded. That gives 2 + 19 + 1 + 1 + 9 = 32 bytes.
    EXPECT_EQ(FrameData(Id3v23Frames(block), "WXXX"),
              QByteArray("\0\0http://example.org/\xe4/%E6%97%A5", 32));
}

TEST(Id3Tags, NothingToRenderAndMissingFilesFail) {
    QByteArray block = "untouched";
    // A song with no fields yields no block, and the output argument is left as it was.
    EXPECT_FALSE(vx::BuildId3v2Block(vx::CSongInfo{}, block));
    EXPECT_EQ(block, "untouched");

    const QString missing = vx::test::MakeTempFolder() + "/missing.mp3";
    EXPECT_FALSE(vx::WriteId3v1Tag(missing, FullSong()));
    EXPECT_FALSE(vx::WriteId3Tags(missing, FullSong()));
    // The writers fail on a missing file rather than create one.
    EXPECT_FALSE(QFile::exists(missing));
    vx::CSongInfo song;
    EXPECT_FALSE(vx::ReadId3Tags(missing, song));
}

TEST(Id3Tags, FullWriterKeepsTheFilesPermissions) {
    const QString path = vx::test::MakeUntaggedMp3();
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(vx::WriteId3Tags(path, FullSong()));
    // The mask drops Qt's "user" bits, which depend on the account running the test.
    EXPECT_EQ(QFile::permissions(path) & 0xF0FF, mode); // owner, group, other
    EXPECT_TRUE(ReadFileBytes(path).startsWith("ID3"));
}

TEST(Id3Tags, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        bool (*write)(const QString&, const vx::CSongInfo&);
        bool taggedBefore; // an ID3v1 tag is replaced in place of the old one
    };
    const Case cases[] = {
        {"ID3v1 only", vx::WriteId3v1Tag, false},
        {"ID3v1 only, over an older one", vx::WriteId3v1Tag, true},
        {"both versions", vx::WriteId3Tags, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = vx::test::MakeUntaggedMp3();
        if (c.taggedBefore) {
            ASSERT_TRUE(vx::WriteId3v1Tag(path, vx::CSongInfo{}));
        }
        const QByteArray before = ReadFileBytes(path);
        bool written = true;
        {
            // Room for the audio and half an ID3v1 tag, as on a disk that fills up meanwhile.
            const qsizetype audio = before.size() - (c.taggedBefore ? 128 : 0);
            // The limit makes any write past audio plus 64 bytes fail inside the writer.
            vx::test::FileSizeLimit limit(static_cast<rlim_t>(audio + 64));
            written = c.write(path, FullSong());
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(ReadFileBytes(path) == before);
        // Hidden files are listed too, so any temporary file left behind would show up here.
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"track.mp3"});
    }
}

TEST(Id3Tags, ReadsBackWhatTheFullWriterWrote) {
    const QString path = vx::test::MakeUntaggedMp3();
    ASSERT_TRUE(vx::WriteId3Tags(path, FullSong()));
    vx::CSongInfo read;
    read.copyright = "kept";
    ASSERT_TRUE(vx::ReadId3Tags(path, read));
    EXPECT_EQ(read.title, kGreekTitle);
    EXPECT_EQ(read.artist, QString::fromUtf8("Björk"));
    EXPECT_EQ(read.album, "Album");
    EXPECT_EQ(read.year, "1999");
    EXPECT_EQ(read.genre, "Rock");
    EXPECT_EQ(read.comment, "Extended disc info");
    EXPECT_EQ(read.number, 7u);
    EXPECT_EQ(read.copyright, "kept");
}

// Tags written by another program (ffmpeg), in both ID3v2 versions it writes.
TEST(Id3Tags, ReadsTagsOfAnotherWriter) {
    // ffmpeg writes ID3v2.3 and ID3v2.4 in turn. A track of "3/12" reads as 3, and the year, never
    // written, keeps its old value.
    for (const char* version : {"3", "4"}) {
        const QString path = vx::test::MakeTempFolder() + "/ff.mp3";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v",
                                "error",
                                "-f",
                                "lavfi",
                                "-i",
                                "anullsrc=r=44100:cl=stereo",
                                "-t",
                                "0.2",
                                "-c:a",
                                "libmp3lame",
                                "-id3v2_version",
                                version,
                                "-metadata",
                                "title=" + kGreekTitle,
                                "-metadata",
                                "album_artist=Band",
                                "-metadata",
                                "album=Άλμπουμ",
                                "-metadata",
                                "genre=Jazz",
                                "-metadata",
                                "track=3/12",
                                "-metadata",
                                "comment=Hi",
                                "-y",
                                path});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
        vx::CSongInfo song;
        song.year = "kept";
        ASSERT_TRUE(vx::ReadId3Tags(path, song)) << version;
        EXPECT_EQ(song.title, kGreekTitle) << version;
        EXPECT_EQ(song.artist, "Band") << version; // TPE2 when there is no TPE1
        EXPECT_EQ(song.album, QString::fromUtf8("Άλμπουμ")) << version;
        EXPECT_EQ(song.genre, "Jazz") << version;
        EXPECT_EQ(song.number, 3u) << version;
        EXPECT_EQ(song.year, "kept") << version;
    }
}

TEST(Id3Tags, ReadsAVersion1OnlyTagWithItsGenreByte) {
    const QString path = vx::test::MakeUntaggedMp3();
    vx::CSongInfo song = FullSong();
    song.genre = "Dance Hall";
    song.title = "Title";
    ASSERT_TRUE(vx::WriteId3v1Tag(path, song));
    vx::CSongInfo read;
    ASSERT_TRUE(vx::ReadId3Tags(path, read));
    EXPECT_EQ(read.title, "Title");
    EXPECT_EQ(read.artist, QString::fromUtf8("Björk"));
    // The genre byte 125 reads back as its table name.
    EXPECT_EQ(read.genre, "Dance Hall");
    EXPECT_EQ(read.number, 7u);
}

TEST(Id3Tags, UntaggedFileLeavesTheFieldsAndClearsTheNumber) {
    const QString path = vx::test::MakeUntaggedMp3();
    vx::CSongInfo song = FullSong();
    // With no tag at all the read still succeeds, leaves the text fields alone and resets the
    // number to 0.
    ASSERT_TRUE(vx::ReadId3Tags(path, song));
    EXPECT_EQ(song.title, kGreekTitle);
    EXPECT_EQ(song.genre, "rock");
    EXPECT_EQ(song.number, 0u);
}

} // namespace
