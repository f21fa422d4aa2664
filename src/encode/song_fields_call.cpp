/*
 * Converts a song's text fields to byte strings and opens the plug-in's encoder through
 * InitCompress4 or InitCompress3. The QByteArrays live until the call returns, so the raw pointers
 * passed to the plug-in stay valid for the whole call.
 */
#include "encode/song_fields_call.h"

#include <QByteArray>
#include <vector>

namespace vx {

int32_t InitCompressWithFields(AcdInitCompress3Fn initCompress3, AcdInitCompress4Fn initCompress4,
                               const char* basePath, int32_t format, int32_t subformat,
                               int32_t fileFormat, const CSongInfo& song, void** handle) {
    // Text fields are passed as UTF-8, while ISRC and barcode are passed as Latin-1.
    const QByteArray title = song.title.toUtf8(), artist = song.artist.toUtf8(),
                     album = song.album.toUtf8(), year = song.year.toUtf8(),
                     genre = song.genre.toUtf8(), comment = song.comment.toUtf8(),
                     copyright = song.copyright.toUtf8(), url = song.url.toUtf8(),
                     encodedBy = song.encodedBy.toUtf8(), isrc = song.isrc.toLatin1(),
                     barcode = song.barcode.toLatin1();
    std::vector<const char*> keys, values;
    // Only non-empty extra tags are added, and keys and values are pushed together, so the two
    // arrays stay index-aligned.
    if (!isrc.isEmpty()) {
        keys.push_back("ISRC");
        values.push_back(isrc.constData());
    }
    if (!barcode.isEmpty()) {
        keys.push_back("BARCODE");
        values.push_back(barcode.constData());
    }
    // InitCompress4 is used only when it exists and at least one extra tag is present. Otherwise
    // InitCompress3 is used, and with neither entry the result is ACD_INVALID_PARAMETERS.
    if (initCompress4 && !keys.empty())
        return initCompress4(basePath, format, subformat, fileFormat, title.constData(),
                             static_cast<int32_t>(song.number), artist.constData(),
                             album.constData(), year.constData(), genre.constData(),
                             comment.constData(), copyright.constData(), url.constData(),
                             encodedBy.constData(), keys.data(), values.data(),
                             static_cast<uint32_t>(keys.size()), handle);
    if (!initCompress3)
        return ACD_INVALID_PARAMETERS;
    return initCompress3(basePath, format, subformat, fileFormat, title.constData(),
                         static_cast<int32_t>(song.number), artist.constData(), album.constData(),
                         year.constData(), genre.constData(), comment.constData(),
                         copyright.constData(), url.constData(), encodedBy.constData(), handle);
}

} // namespace vx
