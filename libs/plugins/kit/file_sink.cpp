#include "file_sink.h"

namespace vx::plugin {

bool FileSink::Open(const std::string& path) {
    Close();
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_)
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return file_ != nullptr;
}

bool FileSink::Write(const void* data, size_t size) {
    if (!file_ || failed_)
        return false;
    if (size && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
    return !failed_;
}

int64_t FileSink::Position() const {
    return file_ ? ftello(file_) : -1;
}

bool FileSink::Seek(int64_t offset) {
    if (!file_ || fseeko(file_, offset, SEEK_SET) != 0)
        failed_ = true;
    return !failed_;
}

bool FileSink::Close() {
    if (!file_)
        return !failed_;
    if (std::fflush(file_) != 0)
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace vx::plugin
