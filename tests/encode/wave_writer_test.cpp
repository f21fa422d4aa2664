/*
 * Reads back the bytes CWaveWriter puts on disk and compares them field by field. The cases are
 * the 44-byte PCM header with its sizes and pad, longer fmt chunks that carry cbSize extra bytes,
 * raw mode that writes samples only, folder creation, and XWaveWriter error codes. The tests
 * expect code 1 when the target cannot be created, and 2 when writing fails or data comes before
 * the header. Each writer is closed, by Close or by leaving its scope, before its file is read.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "encode/wave_writer.h"
#include "support/temp_home.h"
#include "wav_fixtures.h"

namespace {

using namespace vx;
using vx::test::Le32;
using vx::test::ReadFileBytes;

// Little-endian read that walks from the highest byte down, shifting left each time; bytes 10 00
// 00 00 give 16.
uint32_t At32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

// Runs f and returns the XWaveWriter code it throws, or 0 when nothing is thrown.
int WriterCode(auto&& f) {
    try {
        f();
    } catch (const XWaveWriter& e) {
        return e.code;
    }
    return 0;
}

TEST(WaveWriter, PcmHeaderIsTheClassic44BytesWithSizesAndPad) {
    const QString path = test::MakeTempFolder("ww") + "a.wav";
    const tWAVEFORMATEX cd = CdAudioFormat();
    // For 5 bytes the pad makes the file 44 + 5 + 1 = 50 bytes and the RIFF size 42, while the
    // data size field stays 5.
    for (unsigned dataBytes : {0u, 8u, 5u}) {
        {
            CWaveWriter w(path.toUtf8().constData(), true);
            w.WriteHeader(&cd);
            const QByteArray data(int(dataBytes), '\x5a');
            w.WriteData(data.constData(), dataBytes);
            w.Close();
        }
        const QByteArray b = ReadFileBytes(path);
        const unsigned pad = dataBytes & 1;
        ASSERT_EQ(b.size(), qsizetype(44 + dataBytes + pad)) << dataBytes;
        EXPECT_EQ(b.left(4), "RIFF");
        // The RIFF size counts "WAVE" (4), the fmt chunk (8 + 16) and the data header (8), then
        // the data and its pad.
        EXPECT_EQ(At32(b, 4), 36 + dataBytes + pad);
        EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(At32(b, 16), 16u);
        EXPECT_EQ(b.mid(20, 16), test::FormatBody(cd, 16));
        EXPECT_EQ(b.mid(36, 4), "data");
        EXPECT_EQ(At32(b, 40), dataBytes);
        EXPECT_EQ(b.mid(44, int(dataBytes)), QByteArray(int(dataBytes), '\x5a'));
        if (pad) {
            EXPECT_EQ(b.back(), '\0');
        }
    }
}

TEST(WaveWriter, CodecFormatKeepsCbSizeAndItsExtraBytes) {
    const QString path = test::MakeTempFolder("ww") + "adpcm.wav";
    struct {
        tWAVEFORMATEX f;
        uint8_t extra[3];
    } codec{{0x11, 2, 44100, 44359, 2048, 4, 2}, {0xAB, 0xCD, 0xEF}};
    {
        CWaveWriter w(path.toUtf8().constData(), true);
        w.WriteHeader(&codec.f);
        w.WriteData("xyz!", 4);
    }
    QByteArray b = ReadFileBytes(path);
    EXPECT_EQ(At32(b, 16), 20u);
    EXPECT_EQ(uint8_t(b[20 + 18]), 0xAB);
    EXPECT_EQ(uint8_t(b[20 + 19]), 0xCD);
    // With a 20-byte fmt body the data header starts at 20 + 20 = 40.
    EXPECT_EQ(b.mid(40, 8), "data" + Le32(4));
    EXPECT_EQ(At32(b, 4), uint32_t(b.size() - 8));

    // An odd format length gets its pad byte before "data".
    codec.f.cbSize = 3;
    {
        CWaveWriter w(path.toUtf8().constData(), true);
        w.WriteHeader(&codec.f);
        w.WriteData("xyz!", 4);
    }
    b = ReadFileBytes(path);
    // cbSize 3 makes an odd 21-byte body. Its pad byte sits at 20 + 21 = 41, the data header moves
    // to 42, and the file ends at 42 + 8 + 4 = 54.
    EXPECT_EQ(At32(b, 16), 21u);
    EXPECT_EQ(uint8_t(b[20 + 20]), 0xEF);
    EXPECT_EQ(b[41], '\0');
    EXPECT_EQ(b.mid(42, 8), "data" + Le32(4));
    EXPECT_EQ(b.size(), 54);
}

TEST(WaveWriter, RawModeWritesOnlyTheSamplesAndReplacesTheFile) {
    const QString path = test::MakeTempFolder("ww") + "out.mp3";
    // A 1000-byte file is already there; raw mode must leave only the six bytes written, so the
    // old content is cut off.
    test::WriteFileBytes(path, QByteArray(1000, 'o'));
    {
        CWaveWriter w(path.toUtf8().constData(), false);
        const tWAVEFORMATEX cd = CdAudioFormat();
        w.WriteHeader(&cd);
        w.WriteData("abc", 3);
        w.WriteData("zz", 0);
        w.WriteData("def", 3);
        w.Close();
        w.Close(); // closing twice is harmless
    }
    EXPECT_EQ(ReadFileBytes(path), "abcdef");
}

TEST(WaveWriter, CreatesMissingFoldersAndReportsWhatCannotBeCreated) {
    const QString base = test::MakeTempFolder("ww");
    { CWaveWriter w((base + "Artist/Album/01.wav").toUtf8().constData(), true); }
    EXPECT_TRUE(QFile::exists(base + "Artist/Album/01.wav"));
    // A folder, an empty path and a path under a plain file each fail to open with code 1.
    EXPECT_EQ(WriterCode([&] { CWaveWriter w(base.toUtf8().constData(), true); }), 1);
    EXPECT_EQ(WriterCode([&] { CWaveWriter w("", false); }), 1);
    test::WriteFileBytes(base + "file", "x");
    EXPECT_EQ(
        WriterCode([&] { CWaveWriter w((base + "file/sub.wav").toUtf8().constData(), true); }), 1);
}

TEST(WaveWriter, AFullDiskIsReportedNeverSwallowed) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const QByteArray block(28224, 'a');
    // RIFF mode: the buffered data meets the full disk while streaming.
    EXPECT_EQ(WriterCode([&] {
                  CWaveWriter w("/dev/full", true);
                  const tWAVEFORMATEX cd = CdAudioFormat();
                  w.WriteHeader(&cd);
                  for (int i = 0; i < 100; ++i)
                      w.WriteData(block.constData(), unsigned(block.size()));
                  w.Close();
              }),
              2);
    // Raw mode: the last buffered bytes fail at Close.
    CWaveWriter raw("/dev/full", false);
    raw.WriteData("abc", 3);
    EXPECT_EQ(WriterCode([&] { raw.Close(); }), 2);
    EXPECT_FALSE(raw.IsOpen());
}

TEST(WaveWriter, MisuseFailsInsteadOfWritingACorruptFile) {
    const QString path = test::MakeTempFolder("ww") + "m.wav";
    CWaveWriter w(path.toUtf8().constData(), true);
    // In RIFF mode, data sent before WriteHeader throws 2 and closes the writer; Delete still
    // removes the file it created.
    EXPECT_EQ(WriterCode([&] { w.WriteData("abcd", 4); }), 2); // data before the header
    EXPECT_FALSE(w.IsOpen());
    w.Delete();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
