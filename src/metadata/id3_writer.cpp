#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <id3/tag.h>
#include <id3/writer.h>

#include "app/qt_safe_file.h"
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

QByteArray Render(const CSongInfo& song, const Id3FrameChoice& choice, ID3_TagType type) {
    ID3_Tag tag;
    AddSongFrames(tag, song, choice);
    if (type == ID3TT_ID3V2 && tag.NumFrames() == 0)
        return {};
    ByteArrayWriter writer;
    tag.Render(writer, type);
    return writer.bytes;
}

QByteArray RenderId3v2(const CSongInfo& song, const Id3FrameChoice& choice) {
    return Render(song, choice, ID3TT_ID3V2);
}

QByteArray RenderId3v1(const CSongInfo& song) {
    Id3FrameChoice choice;
    choice.id3v1 = true;
    return Render(song, choice, ID3TT_ID3V1);
}

// Rewrites the file as front + its audio + an ID3v1 tag, which takes the place of one the
// file already ends with. The new file replaces the old one only once it is complete, so
// a full disk or a crash cannot cost the audio or leave half a tag.
bool RewriteWithTags(const QString& filePath, const QByteArray& front, const QByteArray& v1) {
    QFile source(filePath);
    if (v1.size() != kId3v1Size || !QFileInfo(filePath).isFile() ||
        !source.open(QIODevice::ReadOnly))
        return false;
    qint64 audioEnd = source.size();
    if (audioEnd >= kId3v1Size) {
        if (!source.seek(audioEnd - kId3v1Size))
            return false;
        if (source.read(3) == "TAG")
            audioEnd -= kId3v1Size;
        if (!source.seek(0))
            return false;
    }
    SafeFile target;
    if (!target.Create(LocalFilePath(filePath)) ||
        !target.Write(front.constData(), static_cast<size_t>(front.size())))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 left = audioEnd; left > 0;) {
        const qint64 n = source.read(chunk.data(), std::min<qint64>(chunk.size(), left));
        if (n <= 0 || !target.Write(chunk.constData(), static_cast<size_t>(n)))
            return false;
        left -= n;
    }
    return target.Write(v1.constData(), static_cast<size_t>(v1.size())) && target.Commit();
}

} // namespace

bool IsWavPath(const QString& filePath) {
    return filePath.size() >= 5 && filePath.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

bool WriteId3v1Tag(const QString& filePath, const CSongInfo& song) {
    if (IsWavPath(filePath))
        return WriteWavInfoBlock(filePath, song);
    return RewriteWithTags(filePath, {}, RenderId3v1(song));
}

bool WriteId3Tags(const QString& filePath, const CSongInfo& song) {
    if (IsWavPath(filePath))
        return WriteWavInfoBlock(filePath, song);
    Id3FrameChoice choice;
    choice.fullTag = true;
    return RewriteWithTags(filePath, RenderId3v2(song, choice), RenderId3v1(song));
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
