/*
 * Resolves command-line text to a subformat index or to a system codec format. Subformat text goes
 * through pick, which takes a plain number as an index and otherwise matches the start of each
 * name, or of the name after its first space, ignoring case, and needs exactly one match. The
 * system codec choice first loads the saved format into the codecs; a "system:" prefix then
 * replaces it with the first listed format whose "tag: format" text starts with the rest.
 */
#include "cli/encoder_choice.h"

#include <QStringList>

#include "encode/format_selection.h"
#include "encode/system_codec_formats.h"
#include "encode/system_codecs.h"

namespace vx::cli {
namespace {

// Picks the one entry whose text starts with the given text; an exact match wins.
std::optional<uint32_t> pick(const QStringList& names, const QString& text, const char* what,
                             QString& error) {
    // A number is only ever read as an index, never as a name prefix: "3" with four names returns
    // 3, and with three names it is an error.
    bool isIndex = false;
    const uint32_t index = text.toUInt(&isIndex);
    if (isIndex) {
        if (index < uint32_t(names.size()))
            return index;
        error = QStringLiteral("there is no %1 %2 (0 to %3)")
                    .arg(what)
                    .arg(index)
                    .arg(names.size() - 1);
        return std::nullopt;
    }
    std::vector<uint32_t> found;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(text, Qt::CaseInsensitive) == 0)
            return uint32_t(i);
        // The second test lets "v2" find "VBR V2 (…)", whose text after the first space is "V2
        // (…)".
        if (names[i].startsWith(text, Qt::CaseInsensitive) ||
            names[i].section(QLatin1Char(' '), 1).startsWith(text, Qt::CaseInsensitive))
            found.push_back(uint32_t(i));
    }
    // Two or more prefix matches with no exact match are refused rather than picking one.
    if (found.size() == 1)
        return found[0];
    error = found.empty()
                ? QStringLiteral("no %1 matches '%2'").arg(what, text)
                : QStringLiteral("'%1' matches several %2s; be more precise").arg(text, what);
    return std::nullopt;
}

} // namespace

std::optional<uint32_t> ChooseSubformat(const EncoderHost& host, uint32_t encoder,
                                        const QString& text, QString& error) {
    return pick(SubformatNames(host, encoder), text, "subformat", error);
}

bool ChooseSystemCodecFormat(const QString& choice, const TSettings& settings, SystemCodecs& codecs,
                             QString& error) {
    codecs.LoadAcmFormat(settings);
    if (choice.startsWith(QLatin1String("system:"))) {
        const QString wanted = choice.mid(7);
        bool found = false;
        for (const SystemCodecFormat& format : EnumerateSystemCodecFormats()) {
            if ((format.tagName + QStringLiteral(": ") + format.formatName)
                    .startsWith(wanted, Qt::CaseInsensitive)) {
                found = codecs.UseAcmFormat(format);
                break;
            }
        }
        if (!found) {
            error = QStringLiteral("no system codec format starts with '%1' (see "
                                   "'vexcord-cli encoders --system-formats')")
                        .arg(wanted);
            return false;
        }
    }
    // Plain "system" also reaches this check, relying on the format LoadAcmFormat took from the
    // settings.
    if (!codecs.IsAcmFormatChosen()) {
        error = QStringLiteral("no system codec format is chosen; give one with "
                               "-e system:NAME (see 'vexcord-cli encoders --system-formats')");
        return false;
    }
    return true;
}

} // namespace vx::cli
