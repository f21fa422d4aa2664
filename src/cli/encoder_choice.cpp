#include "cli/encoder_choice.h"

#include <QStringList>

#include "encode/format_selection.h"

namespace vx::cli {
namespace {

struct ShortId {
    const char* id;
    const char* file; // plug-in file name without its suffix
};

constexpr ShortId kShortIds[] = {
    {"mp3", "xa_mp3"},        {"mp3-shine", "xa_fhgmp3"},  {"mp4", "xa_mpeg4"},
    {"m4a", "xa_m4audio"},    {"aac", "xa_aacraw"},        {"wma8", "xa_winmedia8"},
    {"wma9", "xa_winmedia9"}, {"vorbis", "xa_vorbis"},     {"wav", "xa_pcmwav"},
    {"adpcm", "xa_adpcmwav"}, {"dualmono", "xa_dualmono"}, {"mp3wav", "xa_fhgwav"},
    {"aiff", "xa_aifffile"},  {"ape", "xa_ape"},           {"flac", "xa_flacenc"},
    {"twinvq", "xa_twinvq"},  {"soundcard", "xa_sndcard"}, {"opus", "xa_opus"},
};

// Picks the one entry whose text starts with the given text; an exact match wins.
std::optional<uint32_t> pick(const QStringList& names, const QString& text, const char* what,
                             QString& error) {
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
        if (names[i].startsWith(text, Qt::CaseInsensitive) ||
            names[i].section(QLatin1Char(' '), 1).startsWith(text, Qt::CaseInsensitive))
            found.push_back(uint32_t(i));
    }
    if (found.size() == 1)
        return found[0];
    error = found.empty()
                ? QStringLiteral("no %1 matches '%2'").arg(what, text)
                : QStringLiteral("'%1' matches several %2s; be more precise").arg(text, what);
    return std::nullopt;
}

} // namespace

QString EncoderShortId(const EncoderHost& host, uint32_t index) {
    if (index >= host.LoadedNames().size())
        return {};
    const QString file = QString::fromStdString(host.LoadedNames()[index]);
    for (const ShortId& s : kShortIds)
        if (file.startsWith(QLatin1String(s.file)) && (file.size() == qsizetype(qstrlen(s.file)) ||
                                                       file[qstrlen(s.file)] == QLatin1Char('.')))
            return QString::fromLatin1(s.id);
    return {};
}

std::optional<uint32_t> ChooseEncoder(const EncoderHost& host, const QString& text,
                                      QString& error) {
    const QStringList names = EncoderNames(host);
    for (uint32_t i = 0; i < uint32_t(names.size()); ++i)
        if (EncoderShortId(host, i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return pick(names, text, "encoder", error);
}

std::optional<uint32_t> ChooseSubformat(const EncoderHost& host, uint32_t encoder,
                                        const QString& text, QString& error) {
    return pick(SubformatNames(host, encoder), text, "subformat", error);
}

} // namespace vx::cli
