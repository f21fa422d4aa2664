/*
 * Implements FfmpegWriter as a thin layer over the FFmpeg module's C function table. Open fetches
 * the module, flattens the target and metadata into its C records and opens a module writer.
 * Write, Finish and Close forward to that writer through the writer_ handle.
 */
#include "ffmpeg_writer.h"

#include "encode/acd_abi.h"
#include "platform/ffmpeg_module.h"

namespace vx::plugin {

int FfmpegWriter::Open(const std::string& path, const FfmpegTarget& target,
                       const std::map<std::string, std::string>& metadata,
                       const std::vector<uint8_t>* leadingBytes) {
    // Reopening first drops any writer that is still open, without completing its container.
    Close();
    api_ = FfmpegModule();
    if (!api_)
        return ACD_ENCODER_ERROR;
    std::vector<const char*> pairs;
    for (const auto& [key, value] : metadata) {
        pairs.push_back(key.c_str());
        pairs.push_back(value.c_str());
    }
    // The key/value list ends with a null pointer; its pointers point into metadata's strings,
    // which live through the WriterOpen call.
    pairs.push_back(nullptr);
    const VxAvTarget t{target.container,
                       target.codec,
                       {target.bitRate, target.sampleRate, target.channels, target.channelPick}};
    // A missing or empty block is passed as null with size 0.
    const bool leading = leadingBytes && !leadingBytes->empty();
    return api_->WriterOpen(&t, path.c_str(), pairs.data(),
                            leading ? leadingBytes->data() : nullptr,
                            leading ? leadingBytes->size() : 0, &writer_);
}

int FfmpegWriter::Write(const int16_t* frames, size_t frameCount) {
    // With no open writer the call fails with ACD_INVALID_PARAMETERS instead of reaching the
    // module.
    return writer_ ? api_->WriterWrite(writer_, frames, frameCount) : ACD_INVALID_PARAMETERS;
}

int FfmpegWriter::Finish() {
    return writer_ ? api_->WriterFinish(writer_) : ACD_INVALID_PARAMETERS;
}

void FfmpegWriter::Close() {
    if (writer_)
        api_->WriterClose(writer_);
    // writer_ is reset after closing so that a second Close, including the one in the destructor,
    // does nothing.
    writer_ = nullptr;
}

} // namespace vx::plugin
