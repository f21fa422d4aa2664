/*
 * Maps each supported audio extension to a type code and derives from that one table everything
 * else: the code for a path, whether a type's tags come from the decoding library, the extension
 * list and the two filter strings. The table order is the filter-button order, so every list built
 * by looping over it keeps that order. Type 3 (.wma) is dropped from the lists when WMA is
 * unavailable.
 */
#include "decode/audio_file_types.h"

namespace vx {
namespace {

// In the order of the filter buttons.
constexpr AudioFileType kTypes[] = {
    {".wav", 0}, {".mp1", 1},  {".mp2", 1}, {".mp3", 1}, {".mp4", 6},  {".ogg", 4},   {".aac", 7},
    {".ape", 5}, {".flac", 8}, {".vqf", 9}, {".wma", 3}, {".m4a", 10}, {".opus", 11}, {".wv", 12},
};

} // namespace

std::span<const AudioFileType> AudioFileTypes() {
    return kTypes;
}

// Matches the path's ending case-insensitively and returns the first hit, so "Song.MP3" gives 1
// and "a.m4a" gives 10. No match, including an empty path, gives -1.
int ConverterTypeCode(const QString& path) {
    for (const AudioFileType& t : kTypes)
        if (path.endsWith(QLatin1String(t.extension), Qt::CaseInsensitive))
            return t.type;
    return -1;
}

// Going by the table, these codes are .wma, .ogg, .ape, .mp4, .flac, .m4a, .opus and .wv. The WAV,
// MPEG-layer, .aac and .vqf codes are left out.
bool TypeTagsFromLibrary(int type) {
    return type == 3 || type == 4 || type == 5 || type == 6 || type == 8 || type == 10 ||
           type == 11 || type == 12;
}

QStringList ConverterExtensions(bool wmaAvailable) {
    QStringList list;
    for (const AudioFileType& t : kTypes)
        if (wmaAvailable || t.type != 3)
            list << QLatin1String(t.extension);
    return list;
}

// For example "*.wav;*.mp1;*.mp2;…", built from the same filtered list, so "*.wma" is present only
// when WMA is available.
QString ConverterNameFilter(bool wmaAvailable) {
    QStringList masks;
    for (const QString& e : ConverterExtensions(wmaAvailable))
        masks << QStringLiteral("*") + e;
    return masks.join(QLatin1Char(';'));
}

QString ConverterDialogFilter(const QString& extension, bool wmaAvailable) {
    static const struct {
        const char* extension;
        const char* text;
    } kNames[] = {
        {".wav", "Wave files (*.wav)|*.WAV"},
        {".mp1", "MPEG Audio Layer-1 files (*.mp1)|*.MP1"},
        {".mp2", "MPEG Audio Layer-2 files (*.mp2)|*.MP2"},
        {".mp3", "MPEG Audio Layer-3 files (*.mp3)|*.MP3"},
        {".mp4", "MPEG-4/AAC files (*.mp4)|*.MP4"},
        {".ogg", "Ogg Vorbis files (*.ogg)|*.OGG"},
        {".aac", "MPEG-2/AAC files (*.aac)|*.AAC"},
        {".ape", "Monkey's Audio files (*.ape)|*.APE"},
        {".flac", "FLAC files (*.flac)|*.FLAC"},
        {".vqf", "TwinVQ files (*.vqf)|*.VQF"},
        {".wma", "Windows Media Audio files (*.wma)|*.WMA"},
        {".m4a", "MPEG-4 audio files (*.m4a)|*.M4A"},
        {".opus", "Opus files (*.opus)|*.OPUS"},
        {".wv", "WavPack files (*.wv)|*.WV"},
    };
    // An empty extension means "all": the masks appear once as typed for the description and once
    // upper-cased for the pattern, as in "Audio (*.wav;…)|*.WAV;…".
    if (extension.isEmpty()) {
        const QString masks = ConverterNameFilter(wmaAvailable);
        return QStringLiteral("Audio (%1)|%2").arg(masks, masks.toUpper());
    }
    // Extensions are compared case-insensitively. One not in kNames gives an empty string.
    for (const auto& n : kNames)
        if (extension.compare(QLatin1String(n.extension), Qt::CaseInsensitive) == 0)
            return QLatin1String(n.text);
    return {};
}

} // namespace vx
