// What the decoder entry points make of files that are not what they seem: refused at
// once when they cannot be opened as a file of a known kind, one error message (or an end
// after what could be read) for damaged contents, and names that are plain file names
// however they look.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "libs/decoder_consumer.h"
#include "libs/decoder_fixtures.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace vx::test {
namespace {

const QString& folder() {
    static const QString f = MakeTempFolder(QStringLiteral("faults"));
    return f;
}

const QByteArray& signalPcm() {
    static const QByteArray pcm = PcmBytes(ToPcm16(DecoderTestSignal(2.0)));
    return pcm;
}

const QString& signalWav() {
    static const QString path = [] {
        const QString p = folder() + QStringLiteral("signal.wav");
        WriteFileBytes(p, WavFile(1, 2, 44100, 16, signalPcm()));
        return p;
    }();
    return path;
}

// The signal in a kind made by the ffmpeg program (name: "k.EXT").
QString encoded(const QString& extension, const QStringList& codec) {
    const QString out = folder() + QStringLiteral("k.") + extension;
    if (!QFile::exists(out)) {
        EXPECT_TRUE(RunTool("ffmpeg", QStringList{"-v", "error", "-i", signalWav()} + codec +
                                          QStringList{out}));
    }
    return out;
}

QString signalMp3() {
    return encoded("mp3", {"-c:a", "libmp3lame"});
}

QByteArray noise(int size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = static_cast<char>(random());
    return b;
}

// --- Refused at once: the entry returns 0 and nothing is ever posted.

struct Refusal {
    const char* what;
    QString (*make)();
    XaDecodeFn (*entry)();
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.what;
}

const Refusal kRefusals[] = {
    {"a missing file", [] { return folder() + QStringLiteral("missing.mp3"); },
     [] { return Decoders().MP3Decode; }},
    {"a FIFO named x.mp3",
     [] {
         const QString p = folder() + QStringLiteral("x.mp3");
         if (!QFile::exists(p)) {
             EXPECT_EQ(::mkfifo(p.toUtf8().constData(), 0600), 0);
         }
         return p;
     },
     [] { return Decoders().MP3Decode; }},
    {"a folder named d.flac",
     [] {
         const QString p = folder() + QStringLiteral("d.flac");
         QDir().mkpath(p);
         return p;
     },
     [] { return Decoders().Decode; }},
    {"/dev/null behind a link named null.wav",
     [] {
         const QString p = folder() + QStringLiteral("null.wav");
         QFile::link(QStringLiteral("/dev/null"), p);
         return p;
     },
     [] { return Decoders().WaveDecode; }},
    {"an unknown extension",
     [] {
         const QString p = folder() + QStringLiteral("sound.xyz");
         QFile::copy(signalWav(), p);
         return p;
     },
     [] { return Decoders().Decode; }},
    {"an MP3 given to Decode", [] { return signalMp3(); }, [] { return Decoders().Decode; }},
    {"a WAV without extension given to Decode",
     [] {
         const QString p = folder() + QStringLiteral("noextension");
         QFile::copy(signalWav(), p);
         return p;
     },
     [] { return Decoders().Decode; }},
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, EntryReturnsZeroAndPostsNothing) {
    const Decoding d = Consume(GetParam().entry(), GetParam().make());
    EXPECT_EQ(d.outcome, Decoding::Outcome::NotStarted);
    EXPECT_EQ(d.postedWhenRefused, 0);
}

INSTANTIATE_TEST_SUITE_P(DecoderFaults, Refused, ::testing::ValuesIn(kRefusals));

// --- Entries decode other names as their own kind.

TEST(DecoderFaults, MpegAndWaveEntriesTakeAnyNameAsTheirKind) {
    const QString dat = folder() + QStringLiteral("audio.dat");
    const QString bin = folder() + QStringLiteral("AUDIO.BIN");
    const QString upper = folder() + QStringLiteral("LOUD.WAV");
    QFile::copy(signalMp3(), dat);
    QFile::copy(signalWav(), bin);
    QFile::copy(signalWav(), upper);

    const Decoding mp3 = Consume(Decoders().MP3Decode, dat);
    ASSERT_EQ(mp3.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(mp3.pcm == FfmpegPcm(signalMp3()));
    for (const QString& wav : {bin, upper}) {
        const Decoding d = Consume(Decoders().WaveDecode, wav);
        ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
        EXPECT_TRUE(d.pcm == signalPcm());
    }
}

// --- Damaged contents: exactly one error message, or an end after what could be read.

struct Damage {
    const char* extension;
    QStringList codec;
};

const Damage kDamages[] = {
    {"mp3", {"-c:a", "libmp3lame"}}, {"flac", {"-c:a", "flac"}}, {"ogg", {"-c:a", "libvorbis"}},
    {"opus", {"-c:a", "libopus"}},   {"m4a", {"-c:a", "aac"}},   {"wma", {"-c:a", "wmav2"}},
    {"wv", {"-c:a", "wavpack"}},     {"aac", {"-c:a", "aac"}},   {"wav", {"-c:a", "pcm_s16le"}},
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.extension;
}

XaDecodeFn entryFor(const QString& extension) {
    if (extension == "mp3")
        return Decoders().MP3Decode;
    if (extension == "wav")
        return Decoders().WaveDecode;
    return Decoders().Decode;
}

class Damaged : public ::testing::TestWithParam<Damage> {};

TEST_P(Damaged, EndsOnceAndNeverHangs) {
    const QString ext = QString::fromLatin1(GetParam().extension);
    const QByteArray whole = ReadFileBytes(encoded(ext, GetParam().codec));
    ASSERT_GT(whole.size(), 2000);
    struct Variant {
        const char* name;
        QByteArray bytes;
    };
    QByteArray overwritten = whole;
    overwritten.replace(whole.size() / 3, whole.size() / 3,
                        noise(static_cast<int>(whole.size() / 3), 7));
    QByteArray sprinkled = whole;
    std::mt19937 random(11);
    for (int i = 0; i < 200; ++i)
        sprinkled[static_cast<qsizetype>(random() % static_cast<unsigned>(whole.size()))] =
            static_cast<char>(random());
    const Variant variants[] = {
        {"truncated", whole.left(whole.size() * 6 / 10)},
        {"cut inside the header", whole.left(40)},
        {"a third overwritten", overwritten},
        {"bytes changed all over", sprinkled},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const QString path = folder() + QStringLiteral("damaged-%1.%2").arg(v.name).arg(ext);
        WriteFileBytes(path, v.bytes);
        const Decoding d = Consume(entryFor(ext), path);
        EXPECT_TRUE(d.outcome == Decoding::Outcome::Ended || d.outcome == Decoding::Outcome::Failed)
            << static_cast<int>(d.outcome);
        EXPECT_TRUE(d.threadSignalled);
        EXPECT_EQ(d.messagesAfterwards, 0);
        EXPECT_LE(d.pcm.size(), signalPcm().size() * 2);
    }
}

INSTANTIATE_TEST_SUITE_P(DecoderFaults, Damaged, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.extension);
                         });

// No encoder for Monkey's Audio or TwinVQ exists on Debian, so only their failure is
// tested: junk under those names, and empty files of every kind, end in an error message.
TEST(DecoderFaults, JunkAndEmptyFilesEndInAnErrorMessage) {
    const QStringList junk = {"ape", "vqf", "flac", "m4a", "wma", "ogg"};
    const QStringList empty = {"ape", "vqf", "flac", "m4a", "wma", "ogg", "opus", "wv", "aac"};
    for (const QString& ext : junk) {
        SCOPED_TRACE("junk " + ext.toStdString());
        const QString path = folder() + QStringLiteral("junk.") + ext;
        WriteFileBytes(path, noise(20000, 3));
        const Decoding d = Consume(Decoders().Decode, path);
        EXPECT_EQ(d.outcome, Decoding::Outcome::Failed);
        EXPECT_TRUE(d.pcm.isEmpty());
        EXPECT_NE(d.thread, 0u) << "the error message names the decoder's thread";
        EXPECT_TRUE(d.threadSignalled);
        EXPECT_EQ(d.messagesAfterwards, 0);
    }
    for (const QString& ext : empty) {
        SCOPED_TRACE("empty " + ext.toStdString());
        const QString path = folder() + QStringLiteral("empty.") + ext;
        WriteFileBytes(path, QByteArray());
        const Decoding d = Consume(Decoders().Decode, path);
        EXPECT_EQ(d.outcome, Decoding::Outcome::Failed);
        EXPECT_EQ(d.messagesAfterwards, 0);
    }
}

// A stream the converter cannot take (a rate or a channel count out of bounds) ends in the
// error message, not in a conversion that runs away with memory.
TEST(DecoderFaults, StreamsOutsideTheConverterBoundsFail) {
    struct Shape {
        int channels;
        int rate;
    };
    for (const Shape& shape : {Shape{2, 500}, Shape{2, 1000000}, Shape{70, 44100}}) {
        SCOPED_TRACE(std::to_string(shape.channels) + " channels at " + std::to_string(shape.rate));
        const QString path =
            folder() + QStringLiteral("shape-%1-%2.wav").arg(shape.channels).arg(shape.rate);
        WriteFileBytes(path, WavFile(1, shape.channels, shape.rate, 16,
                                     QByteArray(shape.channels * 2 * 4000, '\x11')));
        const Decoding d = Consume(Decoders().WaveDecode, path);
        EXPECT_EQ(d.outcome, Decoding::Outcome::Failed);
        EXPECT_TRUE(d.pcm.isEmpty());
    }
}

// --- Names are names: nothing in them reaches a protocol or an option parser.

class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path) : old_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

TEST(DecoderFaults, HostileNamesArePlainFiles) {
    const QString names[] = {"-x.mp3",   "http:x.mp3", "file:x.mp3", "concat:x.mp3|y.mp3",
                             "a\nb.mp3", "--help.mp3"};
    const QString hostile = MakeTempFolder(QStringLiteral("hostile"));
    const QByteArray reference = FfmpegPcm(signalMp3());
    ASSERT_FALSE(reference.isEmpty());
    WorkingFolder here(hostile);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFile::copy(signalMp3(), hostile + name));
        // Relative, as given: "http:x.mp3" would be a URL to FFmpeg's own opening.
        const Decoding d = Consume(Decoders().MP3Decode, name);
        ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
        EXPECT_TRUE(d.pcm == reference);
    }
    // A name like a URL with no such file is a missing file, not a download.
    const Decoding d = Consume(Decoders().MP3Decode, QStringLiteral("http:missing.mp3"));
    EXPECT_EQ(d.outcome, Decoding::Outcome::NotStarted);
}

} // namespace
} // namespace vx::test
