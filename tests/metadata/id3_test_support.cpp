/*
 * Builds real test inputs by running ffmpeg and ffprobe as child processes, reads a file back as
 * raw bytes and walks an ID3v2.3 tag by hand. MakeUntaggedMp3 gives a path for the tag writers
 * under test to fill. ProbeTags and Id3v23Frames then read the result by two separate routes, and
 * DecodeFrameText turns one frame's data into text. Failures are reported through gtest EXPECT
 * checks, so a broken tool fails the test but still returns a value.
 */
#include "id3_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include "support/temp_home.h"

namespace vx::test {

QString MakeUntaggedMp3(const QString& name) {
    const QString path = MakeTempFolder() + "/" + name;
    QProcess ffmpeg;
    // -id3v2_version 0 and -write_xing 0 stop ffmpeg from adding its own ID3v2 tag and Xing frame,
    // so the file starts with plain audio frames.
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.3",
                            "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0",
                            "-write_xing", "0", "-y", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

QJsonObject ProbeTags(const QString& path) {
    QProcess ffprobe;
    // Only format-level tags are asked for, as JSON, so they sit under format.tags.
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    EXPECT_TRUE(ffprobe.waitForFinished(60000));
    const QJsonObject tags =
        QJsonDocument::fromJson(ffprobe.readAllStandardOutput())["format"]["tags"].toObject();
    // Keys are lower-cased so a test can look a tag up by one spelling; two keys that differ only
    // in case collapse to the last one inserted.
    QJsonObject lower;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    return lower;
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QList<RawFrame> Id3v23Frames(const QByteArray& bytes) {
    QList<RawFrame> frames;
    // Anything that is not a v2.3 header yields no frames; byte 3 is the major version.
    if (!bytes.startsWith("ID3") || bytes.size() < 10 || bytes[3] != 3)
        return frames;
    auto byte = [&](qsizetype i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    // Header bytes 6 to 9 are sync-safe, 7 bits each: 00 00 01 00 gives 128, so the frames end at
    // byte 138.
    const qsizetype end = 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9));
    qsizetype pos = 10;
    // Stops at a zero byte, where padding begins, or when a 10-byte frame header no longer fits.
    while (pos + 10 <= end && bytes[pos] != '\0') {
        // v2.3 frame sizes are plain big-endian, not sync-safe; mid() clamps a size that runs past
        // the array.
        const qsizetype size =
            byte(pos + 4) << 24 | byte(pos + 5) << 16 | byte(pos + 6) << 8 | byte(pos + 7);
        frames.append({bytes.mid(pos, 4), bytes.mid(pos + 10, size)});
        pos += 10 + size;
    }
    return frames;
}

QString DecodeFrameText(const QByteArray& data) {
    if (data.isEmpty())
        return {};
    QByteArray text = data.mid(1);
    // Encoding byte 0 is ISO-8859-1; any other value must be UTF-16 starting with the
    // little-endian BOM FF FE, else a marker string makes the comparison fail visibly.
    if (data[0] == '\0') {
        while (text.endsWith('\0'))
            text.chop(1);
        return QString::fromLatin1(text);
    }
    if (text.size() < 2 || !text.startsWith("\xff\xfe"))
        return QStringLiteral("<not UTF-16LE with BOM>");
    text.remove(0, 2);
    // Trailing terminators are stripped two bytes at a time, one UTF-16 NUL each.
    while (text.endsWith(QByteArray(2, '\0')))
        text.chop(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size() / 2);
}

} // namespace vx::test
