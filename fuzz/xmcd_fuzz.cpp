// Query and read replies from a CDDB server: every field reader must stay within the text,
// and what we write must read back as it was.

#include <cstddef>
#include <cstdint>

#include "metadata/freedb_protocol.h"
#include "metadata/xmcd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const vx::FreedbEntry& e : vx::ParseQueryReply(reply))
        if (e.category.isEmpty() || e.discId.isEmpty() || e.category.contains(QLatin1Char(' ')))
            __builtin_trap();
    vx::DiscArtistOf(reply);
    vx::DiscAlbumOf(reply);
    vx::XmcdRevision(reply);
    vx::GetXmcdField(reply, QStringLiteral("TTITLE0="));
    vx::GetXmcdField(reply, QStringLiteral("EXTD="));

    // A value without line breaks survives writing and reading unchanged.
    QString value = reply;
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    QString record;
    vx::WriteXmcdField(record, QStringLiteral("TTITLE7"), value);
    if (vx::GetXmcdField(record, QStringLiteral("TTITLE7=")) != value)
        __builtin_trap();
    return 0;
}
