#include "av_input.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "fd_io.h"
#include "input_formats.h"

namespace vx {
namespace {

// Playlists and references (an MP4's external data, say) would open other files or URLs.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

} // namespace

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

AvInput::AvInput() = default;

AvInput::~AvInput() {
    // The context does not own our I/O context (custom I/O), which goes after it.
    avformat_close_input(&fmt_);
}

int64_t AvInput::FileSize() const {
    return io_ ? io_->Size() : 0;
}

bool AvInput::Open(InputFd fd, const std::string& extension, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    const char* demuxer = DemuxerForExtension(extension);
    if (!demuxer)
        return fail("no decoder for files of the extension \"" + extension + "\"");
    const AVInputFormat* format = av_find_input_format(demuxer);
    if (!format)
        return fail(std::string("this FFmpeg lacks the demuxer ") + demuxer);
    io_ = std::make_unique<FdIo>();
    if (!io_->Open(std::move(fd)))
        return fail("out of memory or the file vanished");
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt)
        return fail("out of memory");
    fmt->pb = io_->Context();
    fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    fmt->io_open = refuseNestedOpen;
    // On failure avformat_open_input frees fmt.
    if (const int rc = avformat_open_input(&fmt, nullptr, format, nullptr); rc < 0)
        return fail("not a readable " + std::string(demuxer) + " file: " + AvErrorText(rc));
    fmt_ = fmt;
    // As the ffmpeg program does: missing parameters only matter when no stream is left.
    if (const int rc = avformat_find_stream_info(fmt_, nullptr); rc < 0 && fmt_->nb_streams == 0)
        return fail("no streams found: " + AvErrorText(rc));
    return true;
}

} // namespace vx
