// Ogg Vorbis with libvorbisenc at a chosen quality; tag fields become Vorbis comments.

#include <random>
#include <vorbis/vorbisenc.h>

#include "plugin_kit.h"
#include "sink_encoder.h"
#include "vorbis_comments.h"

namespace {

using namespace vx::plugin;

// value is libvorbisenc's VBR quality from 0 to 1, one tenth of the number in the name.
struct Quality {
    const char* name;
    float value;
};

const Quality kQualities[] = {
    {"Quality 0 (~64 kbit/s)", 0.0f},   {"Quality 1 (~80 kbit/s)", 0.1f},
    {"Quality 2 (~96 kbit/s)", 0.2f},   {"Quality 3 (~112 kbit/s)", 0.3f},
    {"Quality 4 (~128 kbit/s)", 0.4f},  {"Quality 5 (~160 kbit/s)", 0.5f},
    {"Quality 6 (~192 kbit/s)", 0.6f},  {"Quality 7 (~224 kbit/s)", 0.7f},
    {"Quality 8 (~256 kbit/s)", 0.8f},  {"Quality 9 (~320 kbit/s)", 0.9f},
    {"Quality 10 (~500 kbit/s)", 1.0f},
};

// Runs the libvorbis pipeline from analysis buffer to blocks, then bitrate packets, then Ogg
// pages, and writes each page to the sink as soon as it forms. The four Ready flags record which
// libvorbis structures were initialized, so release clears only those, whatever step Open stopped
// at.
class VorbisEncoder : public SinkEncoder {
public:
    explicit VorbisEncoder(float quality) : quality_(quality) {}
    ~VorbisEncoder() override { release(); }

    int Open(const OpenRequest& r) override {
        if (!openOutput(r.outputPath))
            return ACD_FILE_CREATION_ERROR;
        // infoReady_ is set straight after init, so a failed encoder setup still clears info_.
        vorbis_info_init(&info_);
        infoReady_ = true;
        if (vorbis_encode_init_vbr(&info_, 2, 44100, quality_) != 0)
            return fail(ACD_ENCODER_ERROR);
        vorbis_comment_init(&comment_);
        commentReady_ = true;
        if (r.fields)
            for (const auto& [name, value] : VorbisComments(*r.fields))
                vorbis_comment_add_tag(&comment_, name.c_str(), value.c_str());
        if (vorbis_analysis_init(&dsp_, &info_) != 0)
            return fail(ACD_ENCODER_ERROR);
        dspReady_ = true;
        vorbis_block_init(&dsp_, &block_);
        std::random_device seed;
        // The Ogg stream gets a random serial number, since Ogg expects each logical stream to
        // carry its own.
        ogg_stream_init(&stream_, static_cast<int>(seed()));
        streamReady_ = true;
        ogg_packet header, commentHeader, codeHeader;
        // Produces the three headers a Vorbis stream has to begin with, in this order:
        // identification, comments, codebooks.
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &commentHeader);
        ogg_stream_packetin(&stream_, &codeHeader);
        // The audio starts on a page of its own.
        ogg_page page;
        // flush rather than pageout forces the headers out now, so the first audio packet starts a
        // new page, as Vorbis in Ogg requires.
        while (ogg_stream_flush(&stream_, &page))
            if (!writePage(page))
                return fail(ACD_WRITE_ERROR);
        return ACD_OK;
    }

    int Encode(const int16_t* frames, size_t frameCount) override {
        constexpr size_t kStep = 4096;
        for (size_t done = 0; done < frameCount;) {
            const size_t n = std::min(kStep, frameCount - done);
            float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(n));
            const int16_t* src = frames + done * 2;
            for (size_t i = 0; i < n; ++i) {
                // libvorbis takes a separate float array per channel: each interleaved left and
                // right sample is divided by 32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
                buffer[0][i] = src[i * 2] / 32768.0f;
                buffer[1][i] = src[i * 2 + 1] / 32768.0f;
            }
            // Encoded data is drained and written after each chunk of at most 4096 frames, not
            // only at the end.
            vorbis_analysis_wrote(&dsp_, static_cast<int>(n));
            if (const int rc = drain(); rc != ACD_OK)
                return rc;
            done += n;
        }
        return ACD_OK;
    }

    int Finish() override {
        // Writing zero samples marks the end of input, so drain then yields the last blocks and
        // the end-of-stream packet.
        vorbis_analysis_wrote(&dsp_, 0);
        if (const int rc = drain(); rc != ACD_OK)
            return rc;
        return commitOutput();
    }

private:
    int drain() {
        // Each ready block is analysed and passed to the bitrate manager, whose packets go into
        // the stream. pageout hands back only finished pages, and a page is also finished once the
        // end-of-stream packet is in.
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            if (vorbis_analysis(&block_, nullptr) != 0 || vorbis_bitrate_addblock(&block_) != 0)
                return ACD_ENCODER_ERROR;
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_, &page))
                    if (!writePage(page))
                        return ACD_WRITE_ERROR;
                if (packet.e_o_s)
                    break;
            }
        }
        return ACD_OK;
    }

    bool writePage(const ogg_page& page) {
        return sink_.Write(page.header, static_cast<size_t>(page.header_len)) &&
               sink_.Write(page.body, static_cast<size_t>(page.body_len));
    }

    int fail(int rc) {
        Abandon();
        return rc;
    }

    // block_ and dsp_ share one flag, because block init follows analysis init with no failure
    // check between them.
    void release() {
        if (streamReady_)
            ogg_stream_clear(&stream_);
        if (dspReady_) {
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
        }
        if (commentReady_)
            vorbis_comment_clear(&comment_);
        if (infoReady_)
            vorbis_info_clear(&info_);
    }

    float quality_;
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    bool infoReady_ = false, commentReady_ = false, dspReady_ = false, streamReady_ = false;
};

// Index i given to the create lambda selects kQualities[i], in the same order in which the list
// lambda names the subformats.
const PluginDefinition& definition() {
    static const PluginDefinition def{"Ogg Vorbis",
                                      [] {
                                          std::vector<SubformatSpec> list;
                                          for (const Quality& q : kQualities)
                                              list.push_back({q.name, {{".ogg", true}}});
                                          return list;
                                      },
                                      [](int i) -> std::unique_ptr<Encoder> {
                                          return std::make_unique<VorbisEncoder>(
                                              kQualities[i].value);
                                      },
                                      {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
