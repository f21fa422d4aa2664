/*
 * Checks the MP3 reader against a reference decode of a file that SetUp makes with lame. The tests
 * cover the reported format and length, byte-exact PCM across uneven read sizes, rewinding and
 * stopping, a length kept after the file is gone, and throwing or silence for bad files and reads
 * past the end.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "decode/mp3_reader.h"
#include "support/temp_home.h"
#include "tests/convert/convert_fixture.h"

namespace vx {
namespace {

class Mp3ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::MakeTempFolder("mp3r");
        test::WriteWav(dir + "src.wav", test::Tone(3, 440, 880, 16000));
        test::RunTool("lame", {"--silent", "-V", "4", dir + "src.wav", dir + "song.mp3"});
        reference = test::ReferenceDecode(dir + "song.mp3");
        // A large reference makes reads cross many decoded blocks.
        ASSERT_GT(reference.size(), 400000);
    }
    QByteArray name() const { return QFile::encodeName(dir + "song.mp3"); }

    QString dir;
    QByteArray reference;
};

TEST_F(Mp3ReaderTest, DeliversThePcmOfTheReferenceDecoderInAnyReadSizes) {
    CMP3Reader reader(name().constData());
    tWAVEFORMATEX* format = nullptr;
    EXPECT_EQ(reader.GetWaveFormat(format), 18);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->wBitsPerSample, 16);
    ASSERT_EQ(reader.GetLength(), static_cast<unsigned>(reference.size()));

    // Odd sizes end inside decoded blocks; the next read continues in the same block.
    QByteArray got;
    const unsigned sizes[] = {1, 3, 4096, 70001, 2, 123457};
    // Read sizes repeat in a cycle, and each is capped at what remains, so the last read ends
    // exactly at the reference length.
    for (size_t i = 0; got.size() < reference.size(); ++i) {
        const unsigned want = std::min<unsigned>(sizes[i % std::size(sizes)],
                                                 unsigned(reference.size() - got.size()));
        QByteArray part(want, '\0');
        reader.Read(part.data(), want);
        got += part;
    }
    EXPECT_EQ(got, reference);
}

TEST_F(Mp3ReaderTest, RewindStartsOverAndStopEndsTheDecoding) {
    CMP3Reader reader(name().constData());
    QByteArray first(100000, '\0');
    reader.Read(first.data(), 100000);
    reader.Rewind();
    QByteArray again(100000, '\0');
    reader.Read(again.data(), 100000);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, reference.left(100000));
    // A stop read needs no buffer and ends decoding; calling it twice must do no harm.
    reader.Read(nullptr, CDWCWaveReader::kStopRead);
    reader.Read(nullptr, CDWCWaveReader::kStopRead); // a second stop is harmless
    // After a stop the source starts over only when rewound.
    reader.Rewind();
    reader.Read(again.data(), 100000);
    EXPECT_EQ(again, first);
}

TEST_F(Mp3ReaderTest, LengthIsCountedOnce) {
    CMP3Reader reader(name().constData());
    const unsigned length = reader.GetLength();
    EXPECT_EQ(length, static_cast<unsigned>(reference.size()));
    // The file is gone: only a kept count can still answer.
    QFile::remove(dir + "song.mp3");
    EXPECT_EQ(reader.GetLength(), length);
    // A reader over a missing file reports length 0 instead of throwing.
    CMP3Reader missing(name().constData());
    EXPECT_EQ(missing.GetLength(), 0u);
}

TEST_F(Mp3ReaderTest, UndecodableFilesThrowAndReadsPastTheEndGiveSilence) {
    QFile junk(dir + "junk.mp3");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(3000, '\x55'));
    junk.close();
    CMP3Reader bad(QFile::encodeName(dir + "junk.mp3").constData());
    char buffer[4096];
    bool threw = false;
    try {
        bad.Read(buffer, sizeof buffer);
    } catch (const CDWXWaveReader& e) {
        threw = true;
        EXPECT_EQ(e.code, 2);
    }
    EXPECT_TRUE(threw);

    CMP3Reader none(QFile::encodeName(dir + "missing.mp3").constData());
    EXPECT_THROW(none.Read(buffer, sizeof buffer), CDWXWaveReader);

    CMP3Reader reader(name().constData());
    // Filling the buffer first means any byte the reader fails to write is still set; the 1000
    // bytes past the end must come back as zero.
    QByteArray all(reference.size() + 1000, '\x7f');
    reader.Read(all.data(), static_cast<unsigned>(all.size()));
    EXPECT_EQ(all.left(reference.size()), reference);
    EXPECT_EQ(all.mid(reference.size()), QByteArray(1000, '\0'));
}

} // namespace
} // namespace vx
