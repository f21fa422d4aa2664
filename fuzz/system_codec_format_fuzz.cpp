// The stored system-codec format record ("b45") comes from the settings file: whatever it
// holds, reading it must not crash or read out of bounds.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "encode/system_codec_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray record(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)vx::IsValidFormatBlock(record);
    (void)vx::IsCdFormat(record);
    (void)vx::ContainersForFormat(record);
    (void)vx::SetupForFormat(record);
    return 0;
}
