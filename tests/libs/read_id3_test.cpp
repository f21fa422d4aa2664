// ReadID3: the ten values the converter reads, from tags the reference tools wrote into
// each kind, and the record's bounds.

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "libs/decoder_consumer.h"
#include "libs/decoder_fixtures.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace vx::test {
namespace {

// Greek letters, an en dash and CJK characters make the title a multi-byte UTF-8 round trip.
const QString kTitle = QStringLiteral("Ωμέγα – 東京");

// One folder for the whole test process, made on first use and shared by every test.
const QString& folder() {
    static const QString f = MakeTempFolder(QStringLiteral("tags"));
    return f;
}

// Written once, on first call. It is the input every tool below encodes from.
const QString& signalWav() {
    static const QString path = [] {
        const QString p = folder() + QStringLiteral("signal.wav");
        WriteFileBytes(p, WavFile(1, 2, 44100, 16, PcmBytes(ToPcm16(DecoderTestSignal(1.0)))));
        return p;
    }();
    return path;
}

// Converting to QString turns invalid sequences into U+FFFD, so the bytes come back unchanged only
// when they were well-formed.
bool validUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// null stays true when ReadID3 gives no record. values keeps only the last value of a repeated
// key, while order and raw keep one entry per pair in record order.
struct Tags {
    bool null = true;
    bool hasTags = false;
    QMap<QString, QString> values;
    QStringList order;
    QList<QByteArray> raw; // the values as bytes
};

// Reads the record as the converter does, checking its layout on the way.
Tags readTags(const QString& path) {
    Tags t;
    // The record's buffer holds length bytes of pairs, each a NUL-terminated key followed by a
    // NUL-terminated value.
    XaTagRecord* record = Decoders().ReadID3(path.toUtf8().constData());
    if (!record)
        return t;
    t.null = false;
    t.hasTags = record->hasTags != 0;
    EXPECT_NE(record->buffer, nullptr);
    EXPECT_LE(record->length, XA_TAG_BUFFER_LIMIT);
    // An empty buffer must go together with hasTags being zero, and a non-empty one with it being
    // set.
    EXPECT_EQ(record->length == 0, !t.hasTags);
    const char* p = record->buffer;
    const char* end = p + record->length;
    while (p < end) {
        // QByteArray(p) stops at the NUL, so skipping size()+1 bytes moves past the terminator.
        const QByteArray key(p);
        p += key.size() + 1;
        EXPECT_LT(p, end) << "a key without value";
        // A key that ends at the buffer's end has no value, and reading on would leave the buffer.
        if (p >= end)
            break;
        const QByteArray value(p);
        p += value.size() + 1;
        // The value's terminator must lie inside length.
        EXPECT_LE(p, end);
        EXPECT_FALSE(value.isEmpty()) << key.toStdString();
        EXPECT_LE(value.size(), XA_TAG_VALUE_LIMIT);
        EXPECT_TRUE(validUtf8(value)) << key.toStdString();
        t.values.insert(QString::fromUtf8(key), QString::fromUtf8(value));
        t.order << QString::fromUtf8(key);
        t.raw << value;
    }
    // The checks above are EXPECTs, which do not return, so the record is freed even when they
    // fail.
    Decoders().FreeID3(record);
    return t;
}

// Runs the tool with the placeholders replaced. A failed run is recorded, but the path is returned
// anyway, so the later read sees a missing or partial file.
QString made(const QString& name, const QString& program, const QStringList& arguments) {
    const QString out = folder() + name;
    QStringList args;
    for (const QString& a : arguments)
        args << (a == "IN" ? signalWav() : a == "OUT" ? out : a);
    EXPECT_TRUE(RunTool(program, args));
    return out;
}

// Arguments in order: quiet, overwrite, the input, the codec arguments, ten metadata pairs, and
// the output last.
QStringList ffmpegTags(const QStringList& codec) {
    return QStringList{"-v", "error", "-y", "-i", "IN"} + codec +
           QStringList{
               "-metadata", "title=" + kTitle,           "-metadata", "track=3/12",
               "-metadata", "artist=The Testers",        "-metadata", "album=Round Trips",
               "-metadata", "date=2003-05-01",           "-metadata", "genre=Rock",
               "-metadata", "comment=synthesized",       "-metadata", "copyright=(c) 2003 Nobody",
               "-metadata", "url=https://example.org/x", "-metadata", "encoded_by=A Person",
               "OUT"};
}

// The record keeps the part of track=3/12 before the slash and the year at the start of
// date=2003-05-01.
const QMap<QString, QString> kAllTen = {
    {"Title", kTitle},
    {"Number", "3"},
    {"Artist", "The Testers"},
    {"Album", "Round Trips"},
    {"Year", "2003"},
    {"Category", "Rock"},
    {"Comment", "synthesized"},
    {"Copyright", "(c) 2003 Nobody"},
    {"URL", "https://example.org/x"},
    {"EncodedBy", "A Person"},
};

// Records list the keys in this order.
const QStringList kOrder = {"Title",    "Number",  "Artist",    "Album", "Year",
                            "Category", "Comment", "Copyright", "URL",   "EncodedBy"};

// Both containers must give all ten values in the record's key order.
TEST(ReadId3, FfmpegWrittenTagsOfWmaAndWavPack) {
    for (const auto& [name, codec] :
         {std::pair{QStringLiteral("tagged.wma"), QStringList{"-c:a", "wmav2"}},
          std::pair{QStringLiteral("tagged.wv"), QStringList{"-c:a", "wavpack"}}}) {
        SCOPED_TRACE(name.toStdString());
        const Tags t = readTags(made(name, "ffmpeg", ffmpegTags(codec)));
        ASSERT_FALSE(t.null);
        EXPECT_TRUE(t.hasTags);
        EXPECT_EQ(t.values, kAllTen);
        EXPECT_EQ(t.order, kOrder);
    }
}

// MP4 keeps no URL or encoded-by atom from ffmpeg; its "encoder" (the writing software)
// must not pass for the person who encoded.
TEST(ReadId3, FfmpegWrittenTagsOfM4a) {
    // Only the values are compared here, since two keys are absent.
    const Tags t = readTags(made("tagged.m4a", "ffmpeg", ffmpegTags({"-c:a", "aac"})));
    QMap<QString, QString> expected = kAllTen;
    expected.remove("URL");
    expected.remove("EncodedBy");
    EXPECT_EQ(t.values, expected);
}

TEST(ReadId3, VorbisCommentsOfOggWithAlbumArtistAsArtist) {
    const QString ogg = made("tagged.ogg", "oggenc", {"-Q", "-o", "OUT", "IN"});
    // -w replaces the comments oggenc wrote. Only ALBUMARTIST is set, with no ARTIST, and it must
    // fill Artist.
    ASSERT_TRUE(RunTool("vorbiscomment", {"-R", "-w",
                                          "-t", "TITLE=" + kTitle,
                                          "-t", "TRACKNUMBER=3/12",
                                          "-t", "ALBUMARTIST=The Band",
                                          "-t", "ALBUM=Round Trips",
                                          "-t", "DATE=2003-05-01",
                                          "-t", "GENRE=Rock",
                                          "-t", "COMMENT=synthesized",
                                          "-t", "COPYRIGHT=(c) 2003 Nobody",
                                          "-t", "URL=https://example.org/x",
                                          "-t", "ENCODED-BY=A Person",
                                          ogg}));
    QMap<QString, QString> expected = kAllTen;
    expected["Artist"] = "The Band";
    EXPECT_EQ(readTags(ogg).values, expected);
}

TEST(ReadId3, OpusTagsWithDescriptionAsComment) {
    // Opus gets no plain comment field here. DESCRIPTION must be read as Comment, and the date and
    // track are reduced as for the other formats.
    const QString opus = made("tagged.opus", "opusenc",
                              {"--quiet",
                               "--title",
                               kTitle,
                               "--artist",
                               "The Testers",
                               "--album",
                               "Round Trips",
                               "--date",
                               "2003-05-01",
                               "--tracknumber",
                               "3/12",
                               "--genre",
                               "Rock",
                               "--comment",
                               "DESCRIPTION=synthesized",
                               "--comment",
                               "COPYRIGHT=(c) 2003 Nobody",
                               "--comment",
                               "URL=https://example.org/x",
                               "--comment",
                               "ENCODEDBY=A Person",
                               "IN",
                               "OUT"});
    EXPECT_EQ(readTags(opus).values, kAllTen);
}

TEST(ReadId3, FlacTagsWithAYearKey) {
    const QString flac = made("tagged.flac", "flac", {"-s", "-f", "-o", "OUT", "IN"});
    ASSERT_TRUE(RunTool(
        "metaflac", {"--no-utf8-convert", "--set-tag=TITLE=" + kTitle, "--set-tag=TRACKNUMBER=7",
                     "--set-tag=ARTIST=The Testers", "--set-tag=YEAR=1999", "--set-tag=GENRE=Jazz",
                     "--set-tag=URL=https://example.org/x", "--set-tag=ENCODEDBY=A Person", flac}));
    const QMap<QString, QString> expected = {
        {"Title", kTitle},         {"Number", "7"},      {"Artist", "The Testers"},
        {"Year", "1999"},          {"Category", "Jazz"}, {"URL", "https://example.org/x"},
        {"EncodedBy", "A Person"},
    };
    EXPECT_EQ(readTags(flac).values, expected);
}

TEST(ReadId3, FilesWithoutTagsGiveAnEmptyRecord) {
    const QString flac = made("plain.flac", "flac", {"-s", "-f", "-o", "OUT", "IN"});
    // Both files give a record with no pairs, not a null record, which separates "no tags" from
    // "not readable".
    for (const QString& path : {flac, signalWav()}) {
        SCOPED_TRACE(path.toStdString());
        const Tags t = readTags(path);
        ASSERT_FALSE(t.null);
        EXPECT_FALSE(t.hasTags);
        EXPECT_TRUE(t.values.isEmpty());
    }
}

// Empty values are left out; a value of spaces counts as empty.
TEST(ReadId3, EmptyValuesAreLeftOut) {
    const QString flac = made("blank.flac", "flac", {"-s", "-f", "-o", "OUT", "IN"});
    // TITLE is empty and ARTIST holds only spaces, so both are dropped. ALBUM is kept.
    ASSERT_TRUE(RunTool(
        "metaflac", {"--set-tag=TITLE=", "--set-tag=ARTIST=   ", "--set-tag=ALBUM=Kept", flac}));
    const Tags t = readTags(flac);
    EXPECT_EQ(t.values, (QMap<QString, QString>{{"Album", "Kept"}}));
}

TEST(ReadId3, AnOverlongValueIsCutWithinItsBoundAtACharacter) {
    // 5000 characters of three bytes make 15000 bytes. Within 4096 bytes, 1365 whole characters
    // fit (4095 bytes), while 1366 would need 4098.
    const QString longTitle = QString(5000, QChar(0x6771)); // 東: three bytes each
    const QString flac = made("long.flac", "flac", {"-s", "-f", "-o", "OUT", "IN"});
    ASSERT_TRUE(RunTool("metaflac", {"--no-utf8-convert", "--set-tag=TITLE=" + longTitle,
                                     "--set-tag=ALBUM=After", flac}));
    const Tags t = readTags(flac);
    ASSERT_TRUE(t.values.contains("Title"));
    const QByteArray title = t.values["Title"].toUtf8();
    EXPECT_EQ(title.size(), 4095); // the most whole characters within 4096 bytes
    // A prefix match shows the cut falls at the end, between characters, with nothing before it
    // altered.
    EXPECT_TRUE(longTitle.toUtf8().startsWith(title));
    EXPECT_EQ(t.values["Album"], "After");
}

TEST(ReadId3, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const QString wv = folder() + QStringLiteral("badbytes.wv");
    // The title's bytes cannot be passed through a QString argument, so a shell printf builds
    // them. The value holds two sequences that are not valid UTF-8, one inside it and one at its
    // end.
    ASSERT_TRUE(RunTool("sh", {"-c",
                               "ffmpeg -v error -y -i \"$1\" -c:a wavpack -metadata "
                               "\"title=$(printf 'ab\\377cd\\303')\" \"$2\"",
                               "sh", signalWav(), wv}));
    const Tags t = readTags(wv);
    // The title must be the only pair, with each invalid sequence replaced by U+FFFD (EF BF BD).
    ASSERT_EQ(t.raw.size(), 1);
    EXPECT_EQ(t.raw[0], QByteArray("ab\xEF\xBF\xBD"
                                   "cd\xEF\xBF\xBD"));
}

TEST(ReadId3, NoRecordForWhatIsNoReadableFile) {
    const QString fifo = folder() + QStringLiteral("pipe.flac");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString dir = folder() + QStringLiteral("dir.ogg");
    QDir().mkpath(dir);
    const QString unknown = folder() + QStringLiteral("signal.xyz");
    QFile::copy(signalWav(), unknown);
    const QString junk = folder() + QStringLiteral("junk.wma");
    WriteFileBytes(junk, QByteArray(3000, 'j'));
    // The cases are a missing file, a FIFO, a directory, valid WAV content under an unknown
    // extension, and junk bytes under a known extension. Each must give no record.
    for (const QString& path :
         {folder() + QStringLiteral("missing.ogg"), fifo, dir, unknown, junk}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(readTags(path).null);
    }
    // A null path must give no record, and FreeID3 must accept a null record.
    EXPECT_EQ(Decoders().ReadID3(nullptr), nullptr);
    Decoders().FreeID3(nullptr);
}

} // namespace
} // namespace vx::test
