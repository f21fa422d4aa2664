// The second MP3 encoder: shine, a fixed-point encoder, at constant bit rates. A tag
// block from InitCompress2 goes in front of the audio.

extern "C" {
#include <shine/layer3.h>
}

#include <cstring>

#include "plugin_kit.h"
#include "sink_encoder.h"

namespace {

using namespace vx::plugin;

// Bit rates in kbit/s. A subformat's index is its place here.
const int kBitRates[] = {128, 160, 192, 224, 256, 320};

class ShineEncoder : public SinkEncoder {
public:
    explicit ShineEncoder(int kbps) : kbps_(kbps) {}
    // shine_ is set only once Open reaches shine_initialise, so an encoder that failed earlier has
    // nothing to close.
    ~ShineEncoder() override {
        if (shine_)
            shine_close(shine_);
    }

    int Open(const OpenRequest& r) override {
        if (!openOutput(r.outputPath))
            return ACD_FILE_CREATION_ERROR;
        // The tag block is written before any audio, so it sits at the front of the file.
        if (r.tagBlock && !sink_.Write(r.tagBlock->data(), r.tagBlock->size()))
            return fail(ACD_WRITE_ERROR);
        // The rate and bit rate are checked before the encoder is built, and an unsupported pair
        // fails as an encoder error.
        if (shine_check_config(44100, kbps_) < 0)
            return fail(ACD_ENCODER_ERROR);
        shine_config_t config{};
        config.wave.channels = PCM_STEREO;
        config.wave.samplerate = 44100;
        shine_set_config_mpeg_defaults(&config.mpeg);
        config.mpeg.mode = JOINT_STEREO;
        config.mpeg.bitr = kbps_;
        shine_ = shine_initialise(&config);
        if (!shine_)
            return fail(ACD_OUT_OF_MEMORY);
        // shine gives the number of frames it takes in one pass. pending_ holds interleaved
        // stereo, so one full pass is perPass_ * 2 samples.
        perPass_ = static_cast<size_t>(shine_samples_per_pass(shine_));
        pending_.reserve(perPass_ * 2);
        return ACD_OK;
    }

    // Input is cut at pass boundaries. For example, with perPass_ 1152 and 1000 frames pending, a
    // call with 500 frames takes 152, encodes the full pass, and keeps the other 348 pending.
    int Encode(const int16_t* frames, size_t frameCount) override {
        for (size_t done = 0; done < frameCount;) {
            const size_t n = std::min(perPass_ - pending_.size() / 2, frameCount - done);
            pending_.insert(pending_.end(), frames + done * 2, frames + (done + n) * 2);
            done += n;
            if (pending_.size() == perPass_ * 2)
                if (const int rc = encodePending(); rc != ACD_OK)
                    return rc;
        }
        return ACD_OK;
    }

    int Finish() override {
        if (!pending_.empty()) {
            pending_.resize(perPass_ * 2, 0); // the last frame is completed with silence
            if (const int rc = encodePending(); rc != ACD_OK)
                return rc;
        }
        // Returns what shine still holds after the last pass. It goes out before the file is
        // committed.
        int written = 0;
        const unsigned char* data = shine_flush(shine_, &written);
        if (!sink_.Write(data, static_cast<size_t>(written)))
            return ACD_WRITE_ERROR;
        return commitOutput();
    }

private:
    // pending_ is cleared before the result is checked, so the buffer is empty again whether or
    // not the pass succeeded.
    int encodePending() {
        int written = 0;
        const unsigned char* data =
            shine_encode_buffer_interleaved(shine_, pending_.data(), &written);
        pending_.clear();
        // A null pointer with zero bytes is not an error: the pass simply gave no output yet.
        if (!data && written)
            return ACD_ENCODER_ERROR;
        return sink_.Write(data, static_cast<size_t>(written)) ? ACD_OK : ACD_WRITE_ERROR;
    }

    int fail(int rc) {
        Abandon();
        return rc;
    }

    int kbps_;
    shine_t shine_ = nullptr;
    // Replaced in Open by shine's own count for each pass.
    size_t perPass_ = 1152;
    std::vector<int16_t> pending_;
};

const PluginDefinition& definition() {
    static const PluginDefinition def{
        "MP3 (shine, fixed-point)",
        [] {
            std::vector<SubformatSpec> list;
            for (int kbps : kBitRates)
                list.push_back({"CBR " + std::to_string(kbps) + " kbit/s", {{".mp3", true}}});
            return list;
        },
        [](int i) -> std::unique_ptr<Encoder> {
            return std::make_unique<ShineEncoder>(kBitRates[i]);
        },
        {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_BLOCK(definition)
