// "-> Play via Soundcard": plays what it receives instead of writing a file.

#include "platform/audio_out.h"
#include "plugin_kit.h"

namespace {

using namespace vx::plugin;

// Sends samples to the system's audio output instead of a file, so OutputName is empty.
class SoundCardEncoder : public Encoder {
public:
    int Open(const OpenRequest&) override {
        out_ = vx::AudioOut::Open(vx::AudioOut::Backend::Auto, {});
        return out_ ? ACD_OK : ACD_ENCODER_ERROR;
    }
    int Encode(const int16_t* frames, size_t frameCount) override {
        // Four bytes per frame: two 16-bit channels.
        return out_->Write(frames, frameCount * 4) ? ACD_OK : ACD_WRITE_ERROR;
    }
    int Finish() override { return out_->Drain() ? ACD_OK : ACD_WRITE_ERROR; }
    // Output is stopped only when Open got a device.
    void Abandon() override {
        if (out_)
            out_->Stop();
    }
    std::string OutputName() const override { return {}; }

private:
    std::unique_ptr<vx::AudioOut> out_;
};

const PluginDefinition& definition() {
    static const PluginDefinition def{
        "-> Play via Soundcard",
        [] {
            // One subformat, whose only extension is empty, since no file is written.
            return std::vector<SubformatSpec>{{"44.1 kHz 16-bit stereo", {{"", false}}}};
        },
        [](int) -> std::unique_ptr<Encoder> { return std::make_unique<SoundCardEncoder>(); },
        {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
