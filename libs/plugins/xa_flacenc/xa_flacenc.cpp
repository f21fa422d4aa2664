// FLAC with libFLAC at compression levels 0-8; tag fields become Vorbis comments.
// Subformats 0-8 decode every frame again as it is written and fail on any difference;
// 9-17 are the same levels without that check. Saved settings hold subformat indices, so
// the verifying ones keep the first nine places.

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <unistd.h>

#include "platform/safe_file.h"
#include "plugin_kit.h"
#include "vorbis_comments.h"

namespace {

using namespace vx::plugin;
using vx::SafeFile;

// Both the number of compression levels and the offset of the subformats that skip the check.
constexpr int kLevels = 9;

const char* const kLevelNames[kLevels] = {"Level 0 (fastest)", "Level 1", "Level 2",
                                          "Level 3",           "Level 4", "Level 5 (default)",
                                          "Level 6",           "Level 7", "Level 8 (smallest)"};
// Named from the front, so that a name prefix such as "Level 5" still means one subformat.
const char* const kUnverifiedNames[kLevels] = {
    "No verify, level 0 (fastest)", "No verify, level 1", "No verify, level 2",
    "No verify, level 3",           "No verify, level 4", "No verify, level 5",
    "No verify, level 6",           "No verify, level 7", "No verify, level 8 (smallest)"};

struct FlacSettings {
    unsigned level;
    bool verify;
};

// For example, subformat 5 gives level 5 with verify on, and subformat 14 gives level 14 % 9 = 5
// with verify off.
FlacSettings settingsOf(int subformat) {
    return {static_cast<unsigned>(subformat % kLevels), subformat < kLevels};
}

class FlacEncoder : public Encoder {
public:
    explicit FlacEncoder(FlacSettings settings) : settings_(settings) {}
    // The metadata blocks are freed only here: libFLAC reads the array passed to set_metadata
    // until the stream is finished, so they must outlive the encoder's work.
    ~FlacEncoder() override {
        if (encoder_)
            FLAC__stream_encoder_delete(encoder_);
        for (FLAC__StreamMetadata* m : metadata_)
            FLAC__metadata_object_delete(m);
    }

    int Open(const OpenRequest& r) override {
        if (!file_.Create(r.outputPath))
            return ACD_FILE_CREATION_ERROR;
        encoder_ = FLAC__stream_encoder_new();
        if (!encoder_)
            return fail(ACD_OUT_OF_MEMORY);
        // All stream settings must be made before init, because libFLAC ignores setters once the
        // encoder is initialised.
        FLAC__stream_encoder_set_channels(encoder_, 2);
        FLAC__stream_encoder_set_bits_per_sample(encoder_, 16);
        FLAC__stream_encoder_set_sample_rate(encoder_, 44100);
        FLAC__stream_encoder_set_compression_level(encoder_, settings_.level);
        FLAC__stream_encoder_set_verify(encoder_, settings_.verify);
        // With no fields, no comment block is written, but padding still is.
        if (r.fields) {
            FLAC__StreamMetadata* comments =
                FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
            if (!comments)
                return fail(ACD_OUT_OF_MEMORY);
            // The block is stored before it is filled, so the destructor frees it even when a
            // later append fails.
            metadata_.push_back(comments);
            for (const auto& [name, value] : VorbisComments(*r.fields)) {
                FLAC__StreamMetadata_VorbisComment_Entry entry;
                // With copy set to false, the comment object takes over the entry built from the
                // pair instead of duplicating it.
                if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(
                        &entry, name.c_str(), value.c_str()) ||
                    !FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false))
                    return fail(ACD_OUT_OF_MEMORY);
            }
        }
        // Room to edit tags later without rewriting the file.
        FLAC__StreamMetadata* padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
        if (!padding)
            return fail(ACD_OUT_OF_MEMORY);
        // 4096 bytes of padding.
        padding->length = 4096;
        metadata_.push_back(padding);
        FLAC__stream_encoder_set_metadata(encoder_, metadata_.data(),
                                          static_cast<unsigned>(metadata_.size()));
        // Our own callbacks on the descriptor: libFLAC's stdio path loses the error of the
        // last buffered write, which would pass a truncated file as finished.
        const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
            encoder_, &FlacEncoder::writeBytes, &FlacEncoder::seekTo, &FlacEncoder::tellPosition,
            nullptr, this);
        // A client error at init means one of the callbacks below failed while the header was
        // written, so it is reported as a write error.
        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            const bool written =
                FLAC__stream_encoder_get_state(encoder_) == FLAC__STREAM_ENCODER_CLIENT_ERROR;
            return fail(written ? ACD_WRITE_ERROR : ACD_ENCODER_ERROR);
        }
        // Tells Abandon whether libFLAC must be finished before the file is discarded.
        initialised_ = true;
        return ACD_OK;
    }

    // libFLAC takes 32-bit samples, so the 16-bit input is widened in steps of at most 8192
    // frames, which bounds the size of wide_. For example, 20000 frames go in steps of 8192, 8192
    // and 3616.
    int Encode(const int16_t* frames, size_t frameCount) override {
        constexpr size_t kStep = 8192;
        for (size_t done = 0; done < frameCount;) {
            const size_t n = std::min(kStep, frameCount - done);
            wide_.resize(n * 2);
            for (size_t i = 0; i < n * 2; ++i)
                wide_[i] = frames[done * 2 + i];
            if (!FLAC__stream_encoder_process_interleaved(encoder_, wide_.data(),
                                                          static_cast<unsigned>(n)))
                return stateError();
            done += n;
        }
        return ACD_OK;
    }

    int Finish() override {
        // Cleared first, so an Abandon after a failed finish does not finish the encoder a second
        // time.
        initialised_ = false;
        // At finish, libFLAC writes the last frames and then uses the seek callback to go back and
        // update the stream header.
        if (!FLAC__stream_encoder_finish(encoder_))
            return stateError();
        return file_.Commit() ? ACD_OK : ACD_WRITE_ERROR;
    }

    void Abandon() override {
        // Finishing flushes libFLAC's state before the file is thrown away. Its result does not
        // matter, because the file is discarded either way.
        if (initialised_) {
            initialised_ = false;
            FLAC__stream_encoder_finish(encoder_);
        }
        file_.Discard();
    }

    std::string OutputName() const override { return file_.FinalPath(); }

private:
    // self is the this pointer passed to init_stream. A false from Write becomes a fatal status,
    // which leaves the encoder in its client error state.
    static FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*,
                                                     const FLAC__byte buffer[], size_t bytes,
                                                     uint32_t, uint32_t, void* self) {
        return static_cast<FlacEncoder*>(self)->file_.Write(buffer, bytes)
                   ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                   : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    // Seeks on the SafeFile's descriptor directly. libFLAC uses this at finish to rewrite the
    // header at the front.
    static FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                                void* self) {
        const int fd = static_cast<FlacEncoder*>(self)->file_.Fd();
        return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0
                   ? FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR
                   : FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }
    // Gives libFLAC the descriptor's current offset, taken with a zero-length seek from the
    // current position.
    static FLAC__StreamEncoderTellStatus tellPosition(const FLAC__StreamEncoder*,
                                                      FLAC__uint64* offset, void* self) {
        const off_t at = ::lseek(static_cast<FlacEncoder*>(self)->file_.Fd(), 0, SEEK_CUR);
        if (at < 0)
            return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
        *offset = static_cast<FLAC__uint64>(at);
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    // Maps libFLAC's state after a failed call to a plugin result code.
    int stateError() const {
        switch (FLAC__stream_encoder_get_state(encoder_)) {
        case FLAC__STREAM_ENCODER_IO_ERROR:
        case FLAC__STREAM_ENCODER_CLIENT_ERROR: // our write callback failed
            return ACD_WRITE_ERROR;
        case FLAC__STREAM_ENCODER_MEMORY_ALLOCATION_ERROR:
            return ACD_OUT_OF_MEMORY;
        default:
            return ACD_ENCODER_ERROR; // including a failed verification
        }
    }

    int fail(int rc) {
        Abandon();
        return rc;
    }

    // The libFLAC encoder, the metadata blocks it writes and the widened sample buffer live here
    // for the whole stream.
    FlacSettings settings_;
    FLAC__StreamEncoder* encoder_ = nullptr;
    bool initialised_ = false;
    // The objects are owned here and are deleted in the destructor.
    std::vector<FLAC__StreamMetadata*> metadata_;
    // Reused on every Encode call, so its capacity grows to one step at most.
    std::vector<FLAC__int32> wide_;
    SafeFile file_;
};

const PluginDefinition& definition() {
    static const PluginDefinition def{"FLAC",
                                      [] {
                                          std::vector<SubformatSpec> list;
                                          // The verifying names come first and the unverified ones
                                          // after, so each list index matches what settingsOf
                                          // decodes.
                                          for (const auto* names : {kLevelNames, kUnverifiedNames})
                                              for (int level = 0; level < kLevels; ++level)
                                                  list.push_back({names[level], {{".flac", true}}});
                                          return list;
                                      },
                                      [](int i) -> std::unique_ptr<Encoder> {
                                          // i is the index into the list above.
                                          return std::make_unique<FlacEncoder>(settingsOf(i));
                                      },
                                      {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
