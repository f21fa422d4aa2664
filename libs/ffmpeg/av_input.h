#pragma once
// A file opened for demuxing: the descriptor behind our own I/O context, the demuxer of
// the extension table, and no way for the demuxer to open anything else.

#include <memory>
#include <string>

#include "input_file.h"

struct AVFormatContext;

namespace vx {

class FdIo;

class AvInput {
public:
    AvInput();
    ~AvInput();
    AvInput(const AvInput&) = delete;
    AvInput& operator=(const AvInput&) = delete;

    // Takes fd, opens the extension's demuxer over it and reads the stream parameters.
    // False with the reason in *error.
    bool Open(InputFd fd, const std::string& extension, std::string* error);

    AVFormatContext* Format() const { return fmt_; }
    int64_t FileSize() const;

private:
    std::unique_ptr<FdIo> io_;
    AVFormatContext* fmt_ = nullptr;
};

// FFmpeg's text for an error code.
std::string AvErrorText(int code);

} // namespace vx
