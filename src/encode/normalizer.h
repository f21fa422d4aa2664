#pragma once
// Normalises a finished 16-bit stereo PCM WAV file in place, in 8 KiB steps.

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

#include "encode/riff_wave_file.h"

namespace vx {

// Codes: 2 invalid percentage; 3 the file cannot be opened; 4 not RIFF "WAVE"; 5 no "fmt "
// or no "data" chunk; 6 no memory for the format block; 7 reading failed; 8 the "data"
// chunk is empty; 9 not PCM with 2 channels and block alignment 4; 10 writing failed;
// 11 a seek failed.
class XNormalizer : public std::exception {
public:
    explicit XNormalizer(int code) : code(code) {}
    const char* what() const noexcept override;
    int code;
};

// The job status text for a normaliser code, "Failed (Normalizer - ...)".
QString NormalizerStatusText(int code);

class CNormalizer {
public:
    // Opens and checks the file (UTF-8 name) for normalising to percent (1..100) of full
    // scale, or throws.
    CNormalizer(const char* fileName, int percent);
    CNormalizer(const CNormalizer&) = delete;
    CNormalizer& operator=(const CNormalizer&) = delete;

    // The track's peak as PeakLevel measured it while the file was written.
    void SetPeak(int16_t peak) { peak_ = peak; }

    // Scales every sample by percent * 32767 / peak and writes it back; progress receives
    // 0..100. Returns the bytes processed. A silent track (peak 0) is left untouched.
    uint32_t Normalize(const std::function<void(int percent)>& progress = {});

private:
    RiffWaveFile wave_;
    uint32_t dataLength_ = 0;
    int64_t dataStart_ = 0;
    float factor_ = 1.0f;
    int16_t peak_ = 0;
};

} // namespace vx
