// Dual mono: each channel as a mono PCM WAV file of its own, "<name>.L.wav" for the
// left channel (the output name reported) and "<name>.R.wav" for the right one.

#include "ffmpeg_encoder.h"

namespace {

using namespace vx::plugin;
using vx::SafeFile;

// Pairs a subformat name with the PCM codec that both channel files use. A layout's place in
// kLayouts is its subformat index.
struct Layout {
    const char* name;
    const char* codec;
};

const Layout kLayouts[] = {{"44.1 kHz 16-bit, left and right files", "pcm_s16le"},
                           {"44.1 kHz 24-bit, left and right files", "pcm_s24le"}};

class DualMonoEncoder : public Encoder {
public:
    explicit DualMonoEncoder(const char* codec) : codec_(codec) {}

    // Both files are set up before any audio comes. For "song.wav" the stem is "song", which gives
    // "song.L.wav" and "song.R.wav". A failure on either channel abandons both, including a left
    // file already created.
    int Open(const OpenRequest& r) override {
        // outputPath ends in ".wav": the two names go in front of it.
        const std::string stem = r.outputPath.substr(0, r.outputPath.size() - 4);
        for (int ch = 0; ch < 2; ++ch) {
            if (!files_[ch].Create(stem + (ch == 0 ? ".L.wav" : ".R.wav"))) {
                Abandon();
                return ACD_FILE_CREATION_ERROR;
            }
            // Each file is mono at 44.1 kHz. The last field is ch, so writer 0 takes the left
            // channel and writer 1 the right one.
            const FfmpegTarget target{"wav", codec_, 0, 44100, 1, ch};
            // The writer goes to the temporary path, so a final name appears only when Commit
            // succeeds.
            if (const int rc = writers_[ch].Open(files_[ch].TempPath(), target, {}); rc != ACD_OK) {
                Abandon();
                return rc;
            }
        }
        return ACD_OK;
    }

    // Both writers get the same interleaved stereo frames. The first error returns at once, so the
    // right writer can miss a block the left one has taken.
    int Encode(const int16_t* frames, size_t frameCount) override {
        for (FfmpegWriter& w : writers_)
            if (const int rc = w.Write(frames, frameCount); rc != ACD_OK)
                return rc;
        return ACD_OK;
    }

    // Both writers finish before either file is committed. If the left commit succeeds and the
    // right one fails, the left file stays in place.
    int Finish() override {
        for (FfmpegWriter& w : writers_)
            if (const int rc = w.Finish(); rc != ACD_OK)
                return rc;
        for (SafeFile& f : files_)
            if (!f.Commit())
                return ACD_WRITE_ERROR;
        return ACD_OK;
    }

    // Closes and discards both channels whatever state they reached, which lets Open call it after
    // a partial failure.
    void Abandon() override {
        for (int ch = 0; ch < 2; ++ch) {
            writers_[ch].Close();
            files_[ch].Discard();
        }
    }

    // The left file stands for the pair.
    std::string OutputName() const override { return files_[0].FinalPath(); }

private:
    const char* codec_;
    // Index 0 is the left channel and 1 is the right, in step with writers_.
    SafeFile files_[2];
    FfmpegWriter writers_[2];
};

const PluginDefinition& definition() {
    static const PluginDefinition def{"Dual Mono WAV",
                                      [] {
                                          std::vector<SubformatSpec> list;
                                          for (const Layout& l : kLayouts)
                                              list.push_back({l.name, {{".wav", true}}});
                                          return list;
                                      },
                                      [](int i) -> std::unique_ptr<Encoder> {
                                          return std::make_unique<DualMonoEncoder>(
                                              kLayouts[i].codec);
                                      },
                                      {}};
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
