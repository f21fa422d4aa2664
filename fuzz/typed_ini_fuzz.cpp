// The settings file is the user's to edit: any bytes must parse or be skipped.

#include <cstddef>
#include <cstdint>

#include "app/typed_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QSettings::SettingsMap map;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (vx::ParseTypedIni(bytes, map)) {
        // What we parsed must serialise and parse back to the same values.
        QSettings::SettingsMap again;
        vx::ParseTypedIni(vx::SerializeTypedIni(map), again);
        if (again != map)
            __builtin_trap();
    }
    return 0;
}
