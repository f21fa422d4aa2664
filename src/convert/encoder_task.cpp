/*
 * Maps a list type code to a decoder kind: 0 to wave, 1 to MP3, others unchanged.
 */
#include "convert/encoder_task.h"

#include "convert/decoder_library.h"

namespace vx {

int DecoderKindForType(int typeCode) {
    if (typeCode == 0)
        return kWaveDecoderKind;
    if (typeCode == 1)
        return kMp3DecoderKind;
    return typeCode;
}

} // namespace vx
