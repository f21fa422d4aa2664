// WAV files come from anywhere: any end of a file must be read or refused within bounds.

#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "metadata/wav_info_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);

    vx::CSongInfo song;
    if (!vx::ReadWavInfoBlock(file, song))
        return 0;
    // What was read, written again, reads back the same (unless it had to be cut).
    const QByteArray block = vx::BuildWavInfoBlock(song);
    vx::CSongInfo again;
    if (!vx::ParseWavInfoBlock(block, again))
        __builtin_trap();
    if (block.size() < vx::kWavInfoBlockLimit - 1 &&
        (again.title != song.title || again.comment != song.comment || again.number != song.number))
        __builtin_trap();
    return 0;
}
