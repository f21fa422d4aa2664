// MP3 with LAME. A tag block from InitCompress2 goes in front of the audio; the first
// frame is LAME's information frame, rewritten at the end so players know the exact
// length and the encoder delay.

#include <lame/lame.h>

#include "plugin_kit.h"
#include "sink_encoder.h"

namespace {

using namespace vx::plugin;

enum class Mode { Vbr, Cbr, Abr };
struct Setting {
    const char* name;
    Mode mode;
    int value; // VBR level, or kbit/s
};

// Index i given to the create lambda selects kSettings[i], in the same order in which the list
// lambda names the subformats.
const Setting kSettings[] = {
    {"VBR V0 (~245 kbit/s)", Mode::Vbr, 0}, {"VBR V1 (~225 kbit/s)", Mode::Vbr, 1},
    {"VBR V2 (~190 kbit/s)", Mode::Vbr, 2}, {"VBR V3 (~175 kbit/s)", Mode::Vbr, 3},
    {"VBR V4 (~165 kbit/s)", Mode::Vbr, 4}, {"VBR V5 (~130 kbit/s)", Mode::Vbr, 5},
    {"VBR V6 (~115 kbit/s)", Mode::Vbr, 6}, {"CBR 128 kbit/s", Mode::Cbr, 128},
    {"CBR 160 kbit/s", Mode::Cbr, 160},     {"CBR 192 kbit/s", Mode::Cbr, 192},
    {"CBR 224 kbit/s", Mode::Cbr, 224},     {"CBR 256 kbit/s", Mode::Cbr, 256},
    {"CBR 320 kbit/s", Mode::Cbr, 320},     {"ABR 128 kbit/s", Mode::Abr, 128},
    {"ABR 160 kbit/s", Mode::Abr, 160},     {"ABR 192 kbit/s", Mode::Abr, 192},
    {"ABR 256 kbit/s", Mode::Abr, 256},
};

// Writes through the SinkEncoder sink: first the tag block, then LAME's frames. Finish seeks back
// to audioStart_ and overwrites LAME's first frame with the finished information frame, so Open
// has to succeed before Encode and Finish are called.
class LameEncoder : public SinkEncoder {
public:
    explicit LameEncoder(const Setting& s) : setting_(s) {}
    ~LameEncoder() override {
        if (lame_)
            lame_close(lame_);
    }

    int Open(const OpenRequest& r) override {
        if (!openOutput(r.outputPath))
            return ACD_FILE_CREATION_ERROR;
        // The tag block goes ahead of all audio, so audioStart_ marks where LAME's first frame
        // begins.
        if (r.tagBlock && !sink_.Write(r.tagBlock->data(), r.tagBlock->size()))
            return fail(ACD_WRITE_ERROR);
        audioStart_ = sink_.Position();
        lame_ = lame_init();
        if (!lame_)
            return fail(ACD_OUT_OF_MEMORY);
        lame_set_in_samplerate(lame_, 44100);
        lame_set_num_channels(lame_, 2);
        // LAME writes no ID3 tag of its own, so the request's block is the only tag; the
        // information frame is switched on so that LAME reserves the first frame for it.
        lame_set_write_id3tag_automatic(lame_, 0);
        lame_set_bWriteVbrTag(lame_, 1);
        switch (setting_.mode) {
        case Mode::Vbr:
            lame_set_VBR(lame_, vbr_default);
            lame_set_VBR_q(lame_, setting_.value);
            break;
        case Mode::Cbr:
            lame_set_VBR(lame_, vbr_off);
            lame_set_brate(lame_, setting_.value);
            break;
        case Mode::Abr:
            lame_set_VBR(lame_, vbr_abr);
            lame_set_VBR_mean_bitrate_kbps(lame_, setting_.value);
            break;
        }
        if (lame_init_params(lame_) < 0)
            return fail(ACD_ENCODER_ERROR);
        return ACD_OK;
    }

    int Encode(const int16_t* frames, size_t frameCount) override {
        constexpr size_t kStep = 8192;
        for (size_t done = 0; done < frameCount;) {
            const size_t n = std::min(kStep, frameCount - done);
            // LAME's documented worst case for the output buffer is 1.25 times the sample count
            // plus 7200 bytes: a full step of 8192 frames needs 10240 + 7200 = 17440 bytes.
            buffer_.resize(n * 5 / 4 + 7200);
            const int made = lame_encode_buffer_interleaved(
                lame_, const_cast<short*>(frames + done * 2), static_cast<int>(n), buffer_.data(),
                static_cast<int>(buffer_.size()));
            if (made < 0)
                return made == -1 ? ACD_OUT_OF_MEMORY : ACD_ENCODER_ERROR;
            if (!sink_.Write(buffer_.data(), static_cast<size_t>(made)))
                return ACD_WRITE_ERROR;
            done += n;
        }
        return ACD_OK;
    }

    int Finish() override {
        // 7200 bytes is the minimum buffer LAME's documentation asks for when flushing.
        buffer_.resize(7200);
        const int made = lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size()));
        if (made < 0)
            return ACD_ENCODER_ERROR;
        if (!sink_.Write(buffer_.data(), static_cast<size_t>(made)))
            return ACD_WRITE_ERROR;
        unsigned char tag[2880];
        // The information frame needs totals that are known only after the flush. When the frame
        // needs more room than the array gives, LAME returns the size it needs and copies nothing,
        // and a size of 0 means there is no frame to write.
        const size_t tagSize = lame_get_lametag_frame(lame_, tag, sizeof tag);
        if (tagSize > sizeof tag)
            return ACD_ENCODER_ERROR;
        // The finished frame has the size of the one LAME reserved, so writing it at audioStart_
        // replaces that frame in place.
        if (tagSize && (!sink_.Seek(audioStart_) || !sink_.Write(tag, tagSize)))
            return ACD_WRITE_ERROR;
        return commitOutput();
    }

private:
    int fail(int rc) {
        Abandon();
        return rc;
    }

    Setting setting_;
    lame_global_flags* lame_ = nullptr;
    int64_t audioStart_ = 0;
    std::vector<unsigned char> buffer_;
};

// Built once, on the first call: each setting becomes a subformat labelled with its name and
// offering the .mp3 extension.
const PluginDefinition& definition() {
    static const PluginDefinition def{"MP3 (LAME)",
                                      [] {
                                          std::vector<SubformatSpec> list;
                                          for (const Setting& s : kSettings)
                                              list.push_back({s.name, {{".mp3", true}}});
                                          return list;
                                      },
                                      [](int i) -> std::unique_ptr<Encoder> {
                                          return std::make_unique<LameEncoder>(kSettings[i]);
                                      },
                                      {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_BLOCK(definition)
