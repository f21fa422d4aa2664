/*
 * Reads and writes a tag block appended at the end of a WAV file. The block holds six NUL-ended
 * UTF-8 texts (title, artist, album, year, genre, comment), then three little-endian or byte
 * fields: the track number, the block's total size and a four-byte signature. Readers work from
 * the end: signature in the last four bytes, size before it, texts from the block's start.
 * BuildWavInfoBlock keeps the block below kWavInfoBlockLimit by trimming the later texts first,
 * and ParseWavInfoBlock rejects any size outside the range a block can have.
 */
#include "metadata/wav_info_block.h"

#include <array>

#include <QFile>
#include <QStringDecoder>

namespace vx {
namespace {

constexpr char kSignature[4] = {'W', '3', 'D', 'I'};
constexpr qsizetype kTrailerSize = 12; // number, block size, signature
constexpr int kTextCount = 6;

void AppendLittleEndian32(QByteArray& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t LittleEndian32(const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}

QByteArray TextBytes(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // Embedded NULs are removed, since a NUL ends each text in the block.
    bytes.replace('\0', QByteArray());
    return bytes;
}

// Cuts UTF-8 bytes to at most maxBytes without splitting a character.
void CutUtf8(QByteArray& bytes, qsizetype maxBytes) {
    if (bytes.size() <= maxBytes)
        return;
    qsizetype end = maxBytes;
    // The cut backs off over continuation bytes (10xxxxxx) so it lands on a character's first
    // byte, which is dropped with the rest. Cutting "aé" (61 C3 A9) to 2 bytes leaves only 61.
    while (end > 0 && (static_cast<uint8_t>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
}

// Blocks written by older versions hold the system's 8-bit text, not UTF-8.
QString DecodeText(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence makes the whole text Latin-1.
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

QByteArray BuildWavInfoBlock(const CSongInfo& song) {
    std::array<QByteArray, kTextCount> texts = {
        TextBytes(song.title), TextBytes(song.artist), TextBytes(song.album),
        TextBytes(song.year),  TextBytes(song.genre),  TextBytes(song.comment),
    };
    qsizetype total = kTrailerSize;
    for (const QByteArray& text : texts)
        total += text.size() + 1;
    // The block must stay strictly below kWavInfoBlockLimit, the bound ParseWavInfoBlock checks.
    const qsizetype limit = kWavInfoBlockLimit - 1;
    // Texts are trimmed from the comment backwards, each by at most the remaining excess. With an
    // excess of 10 and a 4-byte comment, the comment is emptied and the genre is cut by 6. A text
    // is touched only once those after it are empty.
    for (int i = kTextCount - 1; i >= 0 && total > limit; --i) {
        const qsizetype before = texts[i].size();
        CutUtf8(texts[i], std::max<qsizetype>(0, before - (total - limit)));
        total -= before - texts[i].size();
    }

    QByteArray block;
    block.reserve(total);
    for (const QByteArray& text : texts) {
        block.append(text);
        block.append('\0');
    }
    AppendLittleEndian32(block, song.number);
    // The stored size covers the whole block: the bytes so far (texts and number) plus this field
    // and the signature, 8 more.
    AppendLittleEndian32(block, static_cast<uint32_t>(block.size() + 8));
    block.append(kSignature, sizeof kSignature);
    return block;
}

bool ParseWavInfoBlock(QByteArrayView fileTail, CSongInfo& song) {
    const qsizetype n = fileTail.size();
    if (n < kTrailerSize || fileTail.sliced(n - 4) != QByteArrayView(kSignature, 4))
        return false;
    // The size field sits in the 4 bytes just before the signature.
    const uint32_t blockSize = LittleEndian32(fileTail.data() + n - 8);
    // A block needs at least the trailer plus one NUL for each text. It must also stay below the
    // limit and fit in the bytes given.
    if (blockSize >= kWavInfoBlockLimit || blockSize < kTrailerSize + kTextCount ||
        blockSize > static_cast<uint64_t>(n))
        return false;

    const QByteArrayView block = fileTail.sliced(n - blockSize);
    // The texts end where the number begins, 12 bytes before the end, so a text that runs into the
    // trailer fails the NUL search.
    const QByteArrayView textArea = block.first(blockSize - kTrailerSize);
    std::array<QString, kTextCount> texts;
    qsizetype pos = 0;
    for (QString& text : texts) {
        const qsizetype nul = textArea.indexOf('\0', pos);
        if (nul < 0)
            return false;
        text = DecodeText(textArea.sliced(pos, nul - pos));
        pos = nul + 1;
    }
    song.title = texts[0];
    song.artist = texts[1];
    song.album = texts[2];
    song.year = texts[3];
    song.genre = texts[4];
    song.comment = texts[5];
    // The track number is the first trailer field, right after the last text's NUL.
    song.number = LittleEndian32(block.data() + blockSize - kTrailerSize);
    return true;
}

bool WriteWavInfoBlock(const QString& filePath, const CSongInfo& song) {
    QFile file(filePath);
    // ExistingOnly makes a missing file fail instead of being created; the block is then written
    // from the current end.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || !file.seek(file.size()))
        return false;
    const qint64 oldSize = file.size();
    const QByteArray block = BuildWavInfoBlock(song);
    if (file.write(block) != block.size() || !file.flush()) {
        file.resize(oldSize); // leave no half block behind
        return false;
    }
    file.close();
    // close() flushes what is left, and an error from that shows up only in error().
    return file.error() == QFileDevice::NoError;
}

bool ReadWavInfoBlock(QIODevice& file, CSongInfo& song) {
    const qint64 size = file.size();
    // Only the last kWavInfoBlockLimit bytes can hold a block, and a shorter file is read whole.
    const qint64 tailSize = std::min<qint64>(size, kWavInfoBlockLimit);
    if (!file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return false;
    return ParseWavInfoBlock(tail, song);
}

bool ReadWavInfoBlock(const QString& filePath, CSongInfo& song) {
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) && ReadWavInfoBlock(file, song);
}

} // namespace vx
