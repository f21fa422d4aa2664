#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <id3/tag.h>
#include <id3/writer.h>

#include "metadata/id3_frames.h"
#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"

namespace vx {
namespace {

constexpr qint64 kId3v1Size = 128;

// Collects what id3lib renders. Rendering into a buffer of ID3_Tag::Size() bytes is not
// safe: id3lib writes the 10-byte header beyond it.
class ByteArrayWriter : public ID3_Writer {
public:
    void close() override {}
    void flush() override {}
    pos_type getCur() override { return static_cast<pos_type>(bytes.size()); }
    size_type writeChars(const char_type buf[], size_type len) override {
        bytes.append(reinterpret_cast<const char*>(buf), static_cast<qsizetype>(len));
        return len;
    }
    QByteArray bytes;
};

QByteArray RenderId3v2(const CSongInfo& song, const Id3FrameChoice& choice) {
    ID3_Tag tag;
    AddSongFrames(tag, song, choice);
    if (tag.NumFrames() == 0)
        return {};
    ByteArrayWriter writer;
    tag.Render(writer, ID3TT_ID3V2);
    return writer.bytes;
}

// Puts the tag in front of the file's bytes. The new file replaces the old one only once
// it is complete, so a full disk cannot cost the audio.
bool PrependToFile(const QString& filePath, const QByteArray& tag) {
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(filePath);
    if (!target.open(QIODevice::WriteOnly) || target.write(tag) != tag.size())
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (target.write(chunk.constData(), n) != n)
            return false;
    }
    return source.atEnd() && target.commit();
}

// id3lib writes the ID3v1 tag over an existing one or appends it, but does not say when
// the write fails: the file's end is checked afterwards.
bool UpdateId3v1(const QString& filePath, const CSongInfo& song) {
    if (!QFileInfo(filePath).isFile())
        return false;
    const QByteArray name = QFile::encodeName(filePath);
    {
        ID3_Tag tag;
        tag.Link(name.constData(), ID3TT_NONE);
        Id3FrameChoice choice;
        choice.id3v1 = true;
        AddSongFrames(tag, song, choice);
        if ((tag.Update(ID3TT_ID3V1) & ID3TT_ID3V1) == 0)
            return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kId3v1Size ||
        !file.seek(file.size() - kId3v1Size))
        return false;
    return file.read(3) == "TAG";
}

} // namespace

bool IsWavPath(const QString& filePath) {
    return filePath.size() >= 5 && filePath.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

bool WriteId3v1Tag(const QString& filePath, const CSongInfo& song) {
    if (IsWavPath(filePath))
        return WriteWavInfoBlock(filePath, song);
    return UpdateId3v1(filePath, song);
}

bool WriteId3Tags(const QString& filePath, const CSongInfo& song) {
    if (IsWavPath(filePath))
        return WriteWavInfoBlock(filePath, song);
    Id3FrameChoice choice;
    choice.fullTag = true;
    const QByteArray tag = RenderId3v2(song, choice);
    if (!tag.isEmpty() && !PrependToFile(filePath, tag))
        return false;
    return UpdateId3v1(filePath, song);
}

bool BuildId3v2Block(const CSongInfo& song, QByteArray& block) {
    Id3FrameChoice choice;
    choice.genreAsNumber = false;
    choice.fullTag = true;
    QByteArray rendered = RenderId3v2(song, choice);
    if (rendered.isEmpty())
        return false;
    block = std::move(rendered);
    return true;
}

} // namespace vx
