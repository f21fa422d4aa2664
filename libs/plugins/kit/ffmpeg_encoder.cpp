/*
 * Implements FfmpegEncoder on top of a SafeFile and an FfmpegWriter. Open creates the temporary
 * output, turns the tag fields into container metadata and opens the writer on the temporary path.
 * Encode passes frames straight through to the writer, Finish completes the container and then
 * commits the file, and Abandon closes the writer and discards the file. Open must come first, and
 * a failed Open abandons on its own.
 */
#include "ffmpeg_encoder.h"

#include <cctype>

namespace vx::plugin {

std::map<std::string, std::string> MetadataFrom(const TagFields& f) {
    std::map<std::string, std::string> m = {
        {"title", f.title},
        {"artist", f.artist},
        {"album", f.album},
        {"date", f.year},
        {"genre", f.genre},
        {"comment", f.comment},
        {"copyright", f.copyright},
        {"encoded_by", f.encodedBy},
        {"track", f.track > 0 ? std::to_string(f.track) : std::string()}};
    // FFmpeg's own names are lower-case; each container keeps what it has a place for.
    for (const auto& [key, value] : f.extra) {
        std::string name = key;
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // An extra key that lower-cases to a standard name (for example "TITLE" to "title")
        // overwrites the value set from the fixed fields above.
        m[name] = value;
    }
    return m;
}

int FfmpegEncoder::Open(const OpenRequest& request) {
    if (!file_.Create(request.outputPath))
        return ACD_FILE_CREATION_ERROR;
    auto metadata =
        request.fields ? MetadataFrom(*request.fields) : std::map<std::string, std::string>{};
    if (request.fields && std::string(target_.container) == "aiff")
        metadata["author"] = request.fields->artist; // AIFF's AUTH chunk
    const int rc = writer_.Open(file_.TempPath(), target_, metadata, request.tagBlock);
    if (rc != ACD_OK)
        Abandon();
    return rc;
}

int FfmpegEncoder::Encode(const int16_t* frames, size_t frameCount) {
    return writer_.Write(frames, frameCount);
}

int FfmpegEncoder::Finish() {
    if (const int rc = writer_.Finish(); rc != ACD_OK)
        return rc;
    // The file is committed only after the writer's trailer succeeds, so a container that did not
    // complete is not moved to the final name by this call.
    return file_.Commit() ? ACD_OK : ACD_WRITE_ERROR;
}

void FfmpegEncoder::Abandon() {
    writer_.Close();
    file_.Discard();
}

} // namespace vx::plugin
