/*
 * Tests the info block that WAV tagging appends after the audio. The block holds six NUL-ended
 * texts (title, artist, album, year, genre, comment), then the track number and the block's own
 * byte size, both 4-byte little-endian, and finally the W3DI signature. Each write appends a fresh
 * block. The reader must therefore find the last block from its trailer and check the size before
 * it trusts any text, and a failed read must leave the song as it was.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"
#include "support/temp_home.h"

namespace {

// Writes content to a file named name in the folder from MakeTempFolder and returns the path. The
// QFile closes and flushes when it leaves scope, so the caller can read the file straight away.
QString MakeFile(const QString& name, const QByteArray& content) {
    const QString path = vx::test::MakeTempFolder() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

vx::CSongInfo SampleSong() {
    vx::CSongInfo song;
    song.title = QString::fromUtf8("Καλημέρα 日本");
    song.artist = "Artist";
    song.album = "Album";
    song.year = "1999";
    song.genre = "Rock";
    song.comment = "line one\nline two";
    song.number = 7;
    return song;
}

// Bytes that sit ahead of every block. Tests check that writing leaves them untouched, and that
// ReadAll(path).mid(kAudio.size()) gives exactly the appended block.
const QByteArray kAudio = QByteArray("RIFF....WAVEdata") + QByteArray(100, '\x11');

TEST(WavInfoBlock, LayoutIsTextsNumberSizeSignature) {
    vx::CSongInfo song;
    song.title = "T";
    song.artist = "Ar";
    song.year = "2001";
    song.number = 0x01020304;
    const QByteArray block = vx::BuildWavInfoBlock(song);
    // Worked layout: 'T', 'Ar', an empty album, '2001', an empty genre and an empty comment give
    // 13 text bytes. 0x01020304 is stored low byte first. The size is 0x19 = 25 = 13 + 4 + 4 + 4,
    // so it counts the texts, the number, the size field itself and the signature.
    const QByteArray expected = QByteArray("T\0Ar\0\0"
                                           "2001\0\0\0",
                                           13) +
                                QByteArray("\x04\x03\x02\x01", 4) + QByteArray("\x19\0\0\0", 4) +
                                "W3DI";
    EXPECT_EQ(block, expected);
}

TEST(WavInfoBlock, AppendsAfterTheAudioAndReadsBack) {
    const QString path = MakeFile("a.wav", kAudio);
    ASSERT_TRUE(vx::WriteWavInfoBlock(path, SampleSong()));
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith(kAudio)); // audio untouched
    EXPECT_TRUE(bytes.endsWith("W3DI"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("Καλημέρα 日本").toUtf8()));

    vx::CSongInfo read;
    read.copyright = "kept";
    ASSERT_TRUE(vx::ReadWavInfoBlock(path, read));
    const vx::CSongInfo song = SampleSong();
    EXPECT_EQ(read.title, song.title);
    EXPECT_EQ(read.artist, song.artist);
    EXPECT_EQ(read.album, song.album);
    EXPECT_EQ(read.year, song.year);
    EXPECT_EQ(read.genre, song.genre);
    EXPECT_EQ(read.comment, song.comment);
    EXPECT_EQ(read.number, 7u);
    EXPECT_EQ(read.copyright, "kept");
}

TEST(WavInfoBlock, TaggedTwiceCarriesTwoBlocksAndReadsTheSecond) {
    const QString path = MakeFile("twice.wav", kAudio);
    vx::CSongInfo first = SampleSong();
    vx::CSongInfo second = SampleSong();
    second.title = "Second";
    second.number = 8;
    ASSERT_TRUE(vx::WriteWavInfoBlock(path, first));
    ASSERT_TRUE(vx::WriteWavInfoBlock(path, second));
    // Each write appends another block instead of replacing the first one. The reader takes the
    // block whose signature ends the file.
    EXPECT_EQ(ReadAll(path).count("W3DI"), 2);
    vx::CSongInfo read;
    ASSERT_TRUE(vx::ReadWavInfoBlock(path, read));
    EXPECT_EQ(read.title, "Second");
    EXPECT_EQ(read.number, 8u);
}

TEST(WavInfoBlock, LongTextsAreCutSoTheBlockStaysReadable) {
    const QString path = MakeFile("long.wav", kAudio);
    vx::CSongInfo song = SampleSong();
    // U+65E5 is three UTF-8 bytes, so the comment alone is 9000 bytes, well past the 4096-byte
    // limit on a block.
    song.comment = QString(3000, QChar(0x65E5)); // 9000 bytes of UTF-8
    ASSERT_TRUE(vx::WriteWavInfoBlock(path, song));
    const QByteArray block = ReadAll(path).mid(kAudio.size());
    EXPECT_LT(block.size(), 4096);
    vx::CSongInfo read;
    ASSERT_TRUE(vx::ReadWavInfoBlock(path, read));
    EXPECT_EQ(read.title, song.title);
    EXPECT_FALSE(read.comment.isEmpty());
    EXPECT_TRUE(song.comment.startsWith(read.comment)); // cut on a character boundary
}

TEST(WavInfoBlock, NulCharactersCannotShiftTheFields) {
    const QString path = MakeFile("nul.wav", kAudio);
    vx::CSongInfo song = SampleSong();
    song.title = QString("a") + QChar(0) + "b";
    ASSERT_TRUE(vx::WriteWavInfoBlock(path, song));
    vx::CSongInfo read;
    ASSERT_TRUE(vx::ReadWavInfoBlock(path, read));
    EXPECT_EQ(read.title, "ab");
    EXPECT_EQ(read.artist, "Artist");
}

TEST(WavInfoBlock, BadBlocksLeaveTheSongUnchanged) {
    const QByteArray good = vx::BuildWavInfoBlock(SampleSong());
    // Copies a valid block and overwrites its little-endian size field, which sits 8 bytes from
    // the end, just before the signature.
    auto withSize = [&](uint32_t size) {
        QByteArray b = good;
        const qsizetype at = b.size() - 8;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return b;
    };
    // Each row breaks one check. The size must be below 4096, no larger than the file, and at
    // least the 12-byte trailer. In the 42-byte row, the 30 x bytes hold none of the NULs that the
    // texts need.
    const struct {
        const char* what;
        QByteArray content;
    } rows[] = {
        {"no signature", kAudio},
        {"wrong signature", kAudio + good.left(good.size() - 1) + "X"},
        {"size 4096", kAudio + QByteArray(4096, 'x') + withSize(4096)},
        {"size beyond the file", withSize(good.size() + 1)},
        {"size below the trailer", kAudio + withSize(11)},
        {"size zero", kAudio + withSize(0)},
        {"texts missing their NULs", kAudio + QByteArray(30, 'x') + withSize(42).right(12)},
        {"only the signature", "W3DI"},
        {"empty file", ""},
    };
    for (const auto& row : rows) {
        const QString path = MakeFile("bad.wav", row.content);
        vx::CSongInfo song;
        song.title = "unchanged";
        EXPECT_FALSE(vx::ReadWavInfoBlock(path, song)) << row.what;
        EXPECT_EQ(song.title, "unchanged") << row.what;
        EXPECT_EQ(song.number, 0u) << row.what;
    }
}

TEST(WavInfoBlock, BlockOfOlderVersionsInEightBitTextIsRead) {
    // The texts take ten bytes, and the title ends in 0xE9, which is not valid UTF-8; the reader
    // falls back to 8-bit text and gives é. The size is 0x16 = 22 = 10 + 4 + 4 + 4.
    QByteArray block = QByteArray("Caf\xe9\0\0\0\0\0\0", 10);
    block += QByteArray("\x01\0\0\0", 4) + QByteArray("\x16\0\0\0", 4) + "W3DI";
    const QString path = MakeFile("old.wav", kAudio + block);
    vx::CSongInfo song;
    ASSERT_TRUE(vx::ReadWavInfoBlock(path, song));
    EXPECT_EQ(song.title, QString::fromUtf8("Café"));
    EXPECT_EQ(song.number, 1u);
}

TEST(WavInfoBlock, WritingNeedsAnExistingWritableFile) {
    const QString folder = vx::test::MakeTempFolder();
    // Writing never creates a file: a missing path fails and stays missing.
    EXPECT_FALSE(vx::WriteWavInfoBlock(folder + "/missing.wav", SampleSong()));
    EXPECT_FALSE(QFile::exists(folder + "/missing.wav"));
    vx::CSongInfo song;
    EXPECT_FALSE(vx::ReadWavInfoBlock(folder + "/missing.wav", song));

    const QString path = MakeFile("ro.wav", kAudio);
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // The read-only bit only binds a process that cannot open the file, so the write check runs
    // only when this open fails.
    if (!QFile(path).open(QIODevice::WriteOnly)) { // root may write anyway
        EXPECT_FALSE(vx::WriteWavInfoBlock(path, SampleSong()));
    }
}

TEST(WavInfoBlock, TagWritersSendWavPathsToTheBlock) {
    // Both ID3 writers send a .wav path, in any of these letter cases, to the info block. Two
    // calls therefore leave two W3DI blocks, and neither an ID3v1 TAG trailer nor an ID3 header.
    for (const char* name : {"x.wav", "x.WAV", "x.Wav"}) {
        const QString path = MakeFile(name, kAudio);
        ASSERT_TRUE(vx::WriteId3v1Tag(path, SampleSong())) << name;
        ASSERT_TRUE(vx::WriteId3Tags(path, SampleSong())) << name;
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(bytes.count("W3DI"), 2) << name;
        EXPECT_FALSE(bytes.contains("TAG")) << name;
        EXPECT_FALSE(bytes.startsWith("ID3")) << name;
    }
    EXPECT_TRUE(vx::IsWavPath("a.wav"));
    // A bare '.wav' has no name before the extension, and '.wave' is a different extension.
    EXPECT_FALSE(vx::IsWavPath(".wav"));
    EXPECT_FALSE(vx::IsWavPath("a.wave"));
    EXPECT_FALSE(vx::IsWavPath("a.mp3"));
}

} // namespace
