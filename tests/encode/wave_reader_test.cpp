/*
 * Opens WAV files with CWaveReader and CDWCWaveReader and checks what they deliver. Files from
 * CWaveWriter read back sample for sample, and hand-built layouts from wav_fixtures.h cover
 * rejection, tolerated extra chunks, truncation and short format records. Failures arrive as
 * exceptions whose code the tests compare. The cases here expect 1 when the path cannot be opened
 * as a file, 2 for reading beyond the data or a fmt chunk reaching past the file's end, 3 when the
 * file is not a RIFF WAVE, 4 for a missing or misplaced fmt or data chunk, 5 for an oversized
 * format and 6 for empty data.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "encode/cdw_wave_reader.h"
#include "encode/wave_reader.h"
#include "encode/wave_writer.h"
#include "support/temp_home.h"
#include "wav_fixtures.h"

namespace {

using namespace vx;
using namespace vx::test;

// The first 16 bytes of the CD audio format record, which is the body of a plain PCM fmt chunk.
const QByteArray kFmt = FormatBody(CdAudioFormat());

// Constructs a reader and drops it at once, returning the thrown exception's code, or 0 when the
// file opens; the template lets both reader classes run the same cases.
template <class Reader, class Error> int OpenCode(const QString& path) {
    try {
        Reader r(path.toUtf8().constData());
    } catch (const Error& e) {
        return e.code;
    }
    return 0;
}

QByteArray ReadAll(CWaveReader& r) {
    QByteArray out(int(r.GetLength()), '\0');
    r.Read(out.data(), r.GetLength());
    return out;
}

TEST(WaveReader, ReadsBackWhatTheWriterWrote) {
    const QString path = MakeTempFolder("wr") + "a.wav";
    std::vector<int16_t> samples;
    for (int i = 0; i < 2000; ++i)
        samples.push_back(int16_t(i * 37 - 30000));
    const QByteArray pcm = Pcm(samples);
    {
        CWaveWriter w(path.toUtf8().constData(), true);
        const tWAVEFORMATEX cd = CdAudioFormat();
        w.WriteHeader(&cd);
        w.WriteData(pcm.constData(), unsigned(pcm.size()));
    }
    CWaveReader r(path.toUtf8().constData());
    tWAVEFORMATEX* f = nullptr;
    // GetWaveFormat points f at the format record and returns the fmt chunk's stored size.
    EXPECT_EQ(r.GetWaveFormat(f), 16);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->nSamplesPerSec, 44100u);
    EXPECT_EQ(f->wBitsPerSample, 16);
    EXPECT_EQ(f->cbSize, 0) << "a 16-byte chunk reads as a whole record with cbSize 0";
    EXPECT_EQ(r.GetLength(), unsigned(pcm.size()));
    QByteArray got(pcm.size(), '\0');
    // Two reads, split at byte 1000 of the 4000, check that the read position carries over between
    // calls.
    r.Read(got.data(), 1000);
    r.Read(got.data() + 1000, unsigned(pcm.size() - 1000));
    EXPECT_EQ(got, pcm);
    char more;
    try {
        r.Read(&more, 1);
        ADD_FAILURE() << "read past the data";
    } catch (const XWaveReader& e) {
        EXPECT_EQ(e.code, 2);
    }
}

struct BadFile {
    const char* what;
    QByteArray bytes;
    int code;
};

// Each code is what both readers must throw. In the last case the RIFF size 4 + 24 covers only
// "WAVE" and the 24-byte fmt chunk, so the data chunk after it lies outside the RIFF and counts as
// missing.
std::vector<BadFile> BadFiles() {
    const QByteArray data = Chunk("data", "abcd");
    return {
        {"text file", "This is just some text, not audio.\n", 3},
        {"empty file", "", 3},
        {"RIFF of another form", Chunk("RIFF", "AVI " + Chunk("fmt ", kFmt) + data), 3},
        {"data before fmt", Riff(data + Chunk("fmt ", kFmt)), 4},
        {"no fmt", Riff(data), 4},
        {"no data", Riff(Chunk("fmt ", kFmt)), 4},
        {"empty data", Riff(Chunk("fmt ", kFmt) + Chunk("data", "")), 6},
        {"fmt past the end", Riff(Chunk("fmt ", kFmt, 4000)), 2},
        {"fmt beyond any format", Riff(Chunk("fmt ", kFmt, 0x7FFFFFF0)), 5},
        {"RIFF header cut", QByteArray("RIFF\x10\0\0\0WA", 10), 3},
        {"data outside a short RIFF", Riff(Chunk("fmt ", kFmt), 4 + 24) + data, 4},
    };
}

TEST(WaveReader, RejectsBadFilesWithTheirCodes) {
    const QString base = MakeTempFolder("wr");
    EXPECT_EQ((OpenCode<CWaveReader, XWaveReader>(base + "missing.wav")), 1);
    EXPECT_EQ((OpenCode<CWaveReader, XWaveReader>(base)), 1) << "a folder";
    for (const BadFile& c : BadFiles()) {
        WriteFileBytes(base + "bad.wav", c.bytes);
        EXPECT_EQ((OpenCode<CWaveReader, XWaveReader>(base + "bad.wav")), c.code) << c.what;
        // CDWCWaveReader must report the same code as CWaveReader for every layout.
        EXPECT_EQ((OpenCode<CDWCWaveReader, CDWXWaveReader>(base + "bad.wav")), c.code) << c.what;
    }
}

TEST(WaveReader, ToleratesWhatRealFilesCarry) {
    const QString path = MakeTempFolder("wr") + "real.wav";
    const QByteArray pcm = Pcm({1, -1, 2, -2, 3, -3});
    // An 18-byte LIST body (INFO, INAM, a length and six name bytes), placed both before fmt and
    // after data.
    const QByteArray info = Chunk("LIST", "INFOINAM" + Le32(5) + QByteArray("Song\0\0", 6));
    const QByteArray odd = Chunk("junk", "abc"); // odd size with its pad byte
    WriteFileBytes(path, Riff(info + odd + Chunk("fmt ", kFmt) + Chunk("fact", Le32(3)) + odd +
                              Chunk("data", pcm) + info));
    CWaveReader r(path.toUtf8().constData());
    // 12 bytes: the six samples of the data chunk, with nothing taken from the fact, junk or LIST
    // chunks around it.
    EXPECT_EQ(r.GetLength(), 12u);
    EXPECT_FALSE(r.IsTruncated());
    EXPECT_EQ(ReadAll(r), pcm);
    // The tag after the data is not audio.
    char c;
    EXPECT_THROW(r.Read(&c, 1), XWaveReader);
}

TEST(WaveReader, ATruncatedFileDeliversTheAudioItHolds) {
    const QString path = MakeTempFolder("wr") + "cut.wav";
    const QByteArray pcm = Pcm({100, -100, 200, -200});
    // The sizes claim 1000 bytes of data; the file ends after 8. Streams written without
    // sizes carry all bits set.
    for (uint32_t claimed : {1000u, 0xFFFFFFFFu}) {
        // The RIFF size and the data size both claim the same value, while only the 8 bytes of pcm
        // follow; the reader reports the bytes actually present.
        const QByteArray file = Riff(Chunk("fmt ", kFmt) + Chunk("data", pcm, claimed), claimed);
        WriteFileBytes(path, file);
        CWaveReader r(path.toUtf8().constData());
        EXPECT_TRUE(r.IsTruncated());
        EXPECT_EQ(r.GetLength(), 8u);
        EXPECT_EQ(ReadAll(r), pcm);
    }
}

TEST(WaveReader, ShortFormatChunkAndMissingFinalPadAreReadable) {
    const QString path = MakeTempFolder("wr") + "s.wav";
    // A 14-byte format chunk (older files), and an odd data chunk without its pad byte.
    QByteArray file = Riff(Chunk("fmt ", kFmt.left(14)) + Chunk("data", "abc"));
    // Chunk added a pad byte after the odd "abc"; chopping it off leaves the file ending right
    // after the data.
    file.chop(1);
    WriteFileBytes(path, file);
    CWaveReader r(path.toUtf8().constData());
    tWAVEFORMATEX* f = nullptr;
    EXPECT_EQ(r.GetWaveFormat(f), 14);
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->wBitsPerSample, 0) << "beyond the chunk the record reads as zeros";
    EXPECT_EQ(ReadAll(r), "abc");
}

TEST(WaveReader, DeleteRemovesTheFile) {
    const QString path = MakeTempFolder("wr") + "d.wav";
    WriteFileBytes(path, Riff(Chunk("fmt ", kFmt) + Chunk("data", "abcd")));
    CWaveReader r(path.toUtf8().constData());
    // Delete removes the file from disk, and the reader cannot read afterwards.
    r.Delete();
    EXPECT_FALSE(QFile::exists(path));
    char c;
    EXPECT_THROW(r.Read(&c, 1), XWaveReader);
}

TEST(CdwWaveReader, ReadsRewindsStopsAndDeletes) {
    const QString path = MakeTempFolder("cdw") + "t.wav";
    const QByteArray pcm = Pcm({1, 2, 3, 4, 5, 6, 7, 8});
    WriteFileBytes(path, Riff(Chunk("fmt ", kFmt) + Chunk("LIST", "INFO") + Chunk("data", pcm)));
    CDWCWaveReader r(path.toUtf8().constData());
    // Eight samples make 16 bytes; the bare LIST/INFO chunk before the data carries no tags, so
    // artist stays empty.
    EXPECT_EQ(r.GetLength(), 16u);
    EXPECT_TRUE(r.artist.isEmpty());
    QByteArray got(16, '\0');
    r.Read(got.data(), 6);
    // The stop request passes no buffer and does not move the position, so the next read continues
    // at byte 6.
    r.Read(nullptr, CDWCWaveReader::kStopRead); // stopping reads nothing
    r.Read(got.data() + 6, 10);
    EXPECT_EQ(got, pcm);
    try {
        r.Read(got.data(), 1);
        ADD_FAILURE() << "read past the data";
    } catch (const CDWXWaveReader& e) {
        EXPECT_EQ(e.code, 2);
    }
    r.Rewind();
    QByteArray again(16, '\0');
    r.Read(again.data(), 16);
    EXPECT_EQ(again, pcm);
    r.Delete();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
