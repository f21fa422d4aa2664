#pragma once
// Builds WAV files byte by byte, so tests can lay out exactly the chunks they need.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

#include "encode/wave_format.h"
#include "support/file_bytes.h"

namespace vx::test {

inline QByteArray Le32(uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// A chunk with its pad byte; size overrides the stored size field when given.
inline QByteArray Chunk(const char* id, const QByteArray& body, int64_t size = -1) {
    QByteArray c =
        QByteArray(id, 4) + Le32(size < 0 ? uint32_t(body.size()) : uint32_t(size)) + body;
    if (body.size() & 1)
        c.append('\0');
    return c;
}

inline QByteArray FormatBody(const tWAVEFORMATEX& f, int bytes = 16) {
    return QByteArray(reinterpret_cast<const char*>(&f), sizeof f).left(bytes);
}

inline QByteArray Riff(const QByteArray& chunks, int64_t size = -1) {
    return Chunk("RIFF", "WAVE" + chunks, size);
}

inline QByteArray Pcm(const std::vector<int16_t>& samples) {
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}

} // namespace vx::test
