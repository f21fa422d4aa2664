// Opus in Ogg with libopusenc at a chosen bit rate; tag fields become Opus comments.

#include <opus/opusenc.h>

#include "platform/safe_file.h"
#include "plugin_kit.h"
#include "vorbis_comments.h"

namespace {

using namespace vx::plugin;
using vx::SafeFile;

// Index i given to the create lambda selects kBitRates[i], in the order the list lambda names the
// subformats.
const int kBitRates[] = {64, 96, 128, 160, 192, 256};

// Manages its own SafeFile instead of a sink: libopusenc writes to TempPath, and the file is
// committed to its final path only after the encoder has been drained and destroyed.
class OpusEncoder : public Encoder {
public:
    explicit OpusEncoder(int kbps) : kbps_(kbps) {}
    ~OpusEncoder() override { release(); }

    int Open(const OpenRequest& r) override {
        if (!file_.Create(r.outputPath))
            return ACD_FILE_CREATION_ERROR;
        comments_ = ope_comments_create();
        if (!comments_)
            return fail(ACD_OUT_OF_MEMORY);
        // Every converted comment has to be added; if any add fails, everything is released and
        // the file is discarded.
        if (r.fields)
            for (const auto& [name, value] : VorbisComments(*r.fields))
                if (ope_comments_add(comments_, name.c_str(), value.c_str()) != OPE_OK)
                    return fail(ACD_OUT_OF_MEMORY);
        int error = OPE_OK;
        encoder_ =
            ope_encoder_create_file(file_.TempPath().c_str(), comments_, 44100, 2, 0, &error);
        if (!encoder_)
            return fail(map(error, ACD_FILE_CREATION_ERROR));
        // Unconstrained VBR at full complexity for 16-bit input: what opusenc does for music.
        if (ope_encoder_ctl(encoder_, OPUS_SET_BITRATE(kbps_ * 1000)) != OPE_OK ||
            ope_encoder_ctl(encoder_, OPUS_SET_VBR_CONSTRAINT(0)) != OPE_OK ||
            ope_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(10)) != OPE_OK ||
            ope_encoder_ctl(encoder_, OPUS_SET_LSB_DEPTH(16)) != OPE_OK)
            return fail(ACD_ENCODER_ERROR);
        return ACD_OK;
    }

    int Encode(const int16_t* frames, size_t frameCount) override {
        constexpr size_t kStep = 16384;
        for (size_t done = 0; done < frameCount;) {
            const size_t n = std::min(kStep, frameCount - done);
            // Frames are interleaved pairs, so chunk done starts at sample done * 2, and the count
            // passed is per channel.
            const int rc = ope_encoder_write(encoder_, frames + done * 2, static_cast<int>(n));
            if (rc != OPE_OK)
                return map(rc, ACD_ENCODER_ERROR);
            done += n;
        }
        return ACD_OK;
    }

    int Finish() override {
        // The encoder is destroyed whatever drain returned and then cleared, so a later release
        // finds nothing left to destroy.
        const int rc = ope_encoder_drain(encoder_);
        ope_encoder_destroy(encoder_); // closes the file
        encoder_ = nullptr;
        if (rc != OPE_OK)
            return map(rc, ACD_ENCODER_ERROR);
        // Only a drained and closed file is committed; a failed commit is reported as a write
        // error.
        return file_.Commit() ? ACD_OK : ACD_WRITE_ERROR;
    }

    // Every handle is checked for null before it is released, so this works at whichever step Open
    // stopped.
    void Abandon() override {
        release();
        file_.Discard();
    }

    std::string OutputName() const override { return file_.FinalPath(); }

private:
    // Turns libopusenc errors into host codes; any other code gives the caller's fallback.
    static int map(int opeError, int otherwise) {
        switch (opeError) {
        case OPE_CANNOT_OPEN:
            return ACD_FILE_CREATION_ERROR;
        case OPE_WRITE_FAIL:
        case OPE_CLOSE_FAIL:
            return ACD_WRITE_ERROR;
        case OPE_ALLOC_FAIL:
            return ACD_OUT_OF_MEMORY;
        default:
            return otherwise;
        }
    }

    int fail(int rc) {
        Abandon();
        return rc;
    }

    void release() {
        if (encoder_)
            ope_encoder_destroy(encoder_);
        encoder_ = nullptr;
        if (comments_)
            ope_comments_destroy(comments_);
        comments_ = nullptr;
    }

    int kbps_;
    OggOpusComments* comments_ = nullptr;
    OggOpusEnc* encoder_ = nullptr;
    SafeFile file_;
};

const PluginDefinition& definition() {
    static const PluginDefinition def{
        "Opus",
        [] {
            std::vector<SubformatSpec> list;
            for (int kbps : kBitRates)
                list.push_back({std::to_string(kbps) + " kbit/s", {{".opus", true}}});
            return list;
        },
        [](int i) -> std::unique_ptr<Encoder> {
            return std::make_unique<OpusEncoder>(kBitRates[i]);
        },
        {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
