/*
 * Opens the input with AvInput and passes every tag to the sink with its key in lower case: the
 * container's tags first, then those of the best audio stream. The two dictionaries are not
 * merged, so a key present in both reaches the sink twice.
 */
#include "metadata_listing.h"

#include <cctype>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "av_input.h"
#include "encode/acd_abi.h"

namespace vx {
namespace {

void listDictionary(const AVDictionary* d, const MetadataSink& each) {
    const AVDictionaryEntry* e = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry. Passing the previous entry back
    // walks the dictionary in order until null.
    while ((e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX))) {
        std::string key = e->key;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        each(key, e->value);
    }
}

} // namespace

int ListMetadata(InputFd fd, const std::string& extension, const MetadataSink& each,
                 std::string* error) {
    AvInput input;
    if (!input.Open(std::move(fd), extension, error))
        return ACD_SOURCE_OPEN_ERROR;
    const AVFormatContext* fmt = input.Format();
    listDictionary(fmt->metadata, each);
    // When the file has no audio stream the result is negative. Then only the container's tags are
    // listed, and the call still returns ACD_OK.
    const int audio = av_find_best_stream(input.Format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0)
        listDictionary(fmt->streams[audio]->metadata, each);
    return ACD_OK;
}

} // namespace vx
