#include "encode/wav_completion_sound.h"

#include <QDir>
#include <QFile>
#include <vector>

#include "encode/wave_reader.h"
#include "platform/audio_out.h"

namespace vx {
namespace {

// Probing sound servers and cards that are not there fills the terminal with the audio
// libraries' complaints: only try when something can play.
bool soundDeviceLikely() {
    if (QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System).size())
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && (QFile::exists(runtime + QStringLiteral("/pulse/native")) ||
                                  QFile::exists(runtime + QStringLiteral("/pipewire-0")));
}

} // namespace

WavCompletionSound::~WavCompletionSound() {
    if (player_.joinable())
        player_.join();
}

void WavCompletionSound::Play(const QString& wavFile) {
    if (player_.joinable())
        player_.join();
    if (!soundDeviceLikely())
        return;
    const std::string path = wavFile.toStdString();
    player_ = std::thread([path] {
        try {
            CWaveReader reader(path.c_str());
            tWAVEFORMATEX* format = nullptr;
            reader.GetWaveFormat(format);
            if (format->wFormatTag != kWaveFormatPcm || format->wBitsPerSample != 16)
                return;
            // A completion chime, not a song: a few seconds at most.
            const unsigned bytes = std::min(reader.GetLength(), 10u * 176400u);
            std::vector<uint8_t> pcm(bytes);
            reader.Read(pcm.data(), bytes);
            AudioOut::Format f;
            f.sampleRate = static_cast<int>(format->nSamplesPerSec);
            f.channels = format->nChannels;
            auto out = AudioOut::Open(AudioOut::Backend::PortAudio, f);
            if (!out)
                return; // no sound device
            out->Write(pcm.data(), pcm.size());
            out->Drain();
        } catch (...) {
            // A missing or unreadable sound file only means no sound.
        }
    });
}

} // namespace vx
