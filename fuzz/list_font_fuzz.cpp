// The lists' font block from the settings file: any bytes give a font within bounds or none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/list_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto font = vx::ReadListFont(block)) {
        if (font->pixelHeight <= 0 || font->pixelHeight > 500 || font->family.isEmpty() ||
            font->family.size() >= 32)
            std::abort();
        if (vx::ReadListFont(vx::WriteListFont(*font)) != font)
            std::abort();
    }
    return 0;
}
