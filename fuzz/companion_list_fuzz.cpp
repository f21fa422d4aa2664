// History lists are files anyone may have put beside the program.

#include <cstddef>
#include <cstdint>

#include "naming/companion_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList entries = vx::ParseCompanionList(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (entries.size() > vx::kMaxCompanionListEntries)
        __builtin_trap();
    for (const QString& e : entries)
        if (e.size() > vx::kMaxCompanionEntryLength || e.trimmed().isEmpty())
            __builtin_trap();
    return 0;
}
