#pragma once
// Fixtures for the tag tests: real MP3 files made by ffmpeg, the tags ffprobe reads from
// them, and a plain walk over ID3v2.3 frames to check bytes the readers normalise away.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace vx::test {

// A short MP3 without tags, made by ffmpeg in a fresh folder.
QString MakeUntaggedMp3(const QString& name = QStringLiteral("track.mp3"));

// The tags ffprobe reports for the file (keys as ffprobe names them, in lower case).
QJsonObject ProbeTags(const QString& path);

QByteArray ReadFileBytes(const QString& path);

struct RawFrame {
    QByteArray id;
    QByteArray data;
};

// The frames of the ID3v2.3 tag at the start of bytes.
QList<RawFrame> Id3v23Frames(const QByteArray& bytes);

// The text of a text frame's data (encoding byte, then ISO-8859-1 or UTF-16 with BOM).
QString DecodeFrameText(const QByteArray& data);

} // namespace vx::test
