// MP3 files come from anywhere: their tags go through our checks and then id3lib, and
// neither may crash or read out of bounds.

#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "metadata/id3_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);

    vx::CSongInfo song;
    vx::ReadId3Tags(file, song);
    return 0;
}
