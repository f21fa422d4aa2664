#pragma once
// An Encoder over FfmpegWriter: one output file, written under a temporary name and moved
// into place when complete. Tag fields become container metadata; a tag block is written
// in front of the stream.

#include "ffmpeg_writer.h"
#include "platform/safe_file.h"
#include "plugin_kit.h"

namespace vx::plugin {

// The container metadata keys libavformat maps onto each format's own tags.
std::map<std::string, std::string> MetadataFrom(const TagFields& fields);

class FfmpegEncoder : public Encoder {
public:
    explicit FfmpegEncoder(FfmpegTarget target) : target_(target) {}
    int Open(const OpenRequest& request) override;
    int Encode(const int16_t* frames, size_t frameCount) override;
    int Finish() override;
    void Abandon() override;
    std::string OutputName() const override { return file_.FinalPath(); }

private:
    FfmpegTarget target_;
    SafeFile file_;
    FfmpegWriter writer_;
};

} // namespace vx::plugin
