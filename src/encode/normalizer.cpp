/*
 * Rescales the sample data of a 16-bit stereo PCM wave file in place, with a gain set from a
 * percentage of full scale and peak_. The constructor checks the percentage and opens the file for
 * reading and writing, checking its format. Failures are thrown as XNormalizer with numeric codes
 * 2 to 11, which what() and NormalizerStatusText turn into text. Normalize reads the data chunk in
 * 8192-byte steps, scales each step, seeks back and writes over the same bytes.
 */
#include "encode/normalizer.h"

#include "encode/dsp_blocks.h"

namespace vx {
namespace {

constexpr uint32_t kStepBytes = 8192;

// NoFormat and NoData share code 5, and Ascend and Seek share code 11. Any value not listed gives
// 1.
int NormalizerCode(RiffWaveStep step) {
    switch (step) {
    case RiffWaveStep::Ok:
        return 0;
    case RiffWaveStep::Open:
        return 3;
    case RiffWaveStep::NotWave:
        return 4;
    case RiffWaveStep::NoFormat:
    case RiffWaveStep::NoData:
        return 5;
    case RiffWaveStep::FormatMemory:
        return 6;
    case RiffWaveStep::FormatRead:
        return 7;
    case RiffWaveStep::EmptyData:
        return 8;
    case RiffWaveStep::Ascend:
    case RiffWaveStep::Seek:
        return 11;
    }
    return 1;
}

} // namespace

const char* XNormalizer::what() const noexcept {
    switch (code) {
    case 2:
        return "Invalid ratio, parameter incorrect";
    case 3:
        return "Error opening the source file";
    case 4:
        return "Input file is not Wave/RIFF format";
    case 5:
        return "Input wave file is invalid";
    case 6:
        return "Memory allocation failure";
    case 7:
        return "Error reading the source file";
    case 8:
        return "Source file does not contain data";
    case 9:
        return "Source file is not in supported format";
    case 10:
        return "Error writing the file, disk full?";
    case 11:
        return "General file I/O failure";
    default:
        return "Undefined error";
    }
}

QString NormalizerStatusText(int code) {
    // Codes outside 1 to 11 get a generic text. Code 10 gives "Failed (Normalizer - Error writing
    // the file, disk full?)".
    if (code <= 0 || code >= 12)
        return QStringLiteral("Failed (Unrecognized Normalizer error)");
    return QStringLiteral("Failed (Normalizer - %1)").arg(QLatin1String(XNormalizer(code).what()));
}

CNormalizer::CNormalizer(const char* fileName, int percent) {
    // Below 1 % the track would be erased or inverted.
    if (percent > 100 || percent < 1)
        throw XNormalizer(2);
    // 50 % gives a factor of 0.5.
    factor_ = static_cast<float>(percent) * 0.01f;

    const RiffWaveStep step = wave_.Open(fileName ? fileName : "", BufferedFile::Mode::ReadWrite);
    // The format is checked before the "data" chunk is looked for.
    if (step == RiffWaveStep::Ok || step == RiffWaveStep::NoData ||
        step == RiffWaveStep::EmptyData || step == RiffWaveStep::Seek) {
        const tWAVEFORMATEX* f = wave_.Format();
        if (f->wFormatTag != kWaveFormatPcm || f->nChannels != 2 || f->nBlockAlign != 4)
            throw XNormalizer(9);
    }
    if (const int code = NormalizerCode(step); code != 0)
        throw XNormalizer(code);
    dataLength_ = wave_.DataLength();
    dataStart_ = wave_.DataStart();
}

uint32_t CNormalizer::Normalize(const std::function<void(int percent)>& progress) {
    if (progress)
        progress(0);
    // A zero peak would make the gain divide by zero. The file is left untouched and the full
    // length is reported.
    if (peak_ == 0) {
        if (progress)
            progress(100);
        return dataLength_;
    }
    // A peak of 16384 at 100 % gives 32767 / 16384, about 2.0.
    const float gain = factor_ * 32767.0f / static_cast<float>(peak_);
    BufferedFile& file = wave_.File();
    if (!file.Seek(dataStart_))
        throw XNormalizer(11);
    alignas(4) uint8_t buffer[kStepBytes];
    uint32_t done = 0;
    while (done < dataLength_) {
        // The last step may be shorter: 20000 data bytes are processed as 8192, 8192 and 3616. n /
        // 2 is the sample count.
        const uint32_t n = std::min(dataLength_ - done, kStepBytes);
        if (file.Read(buffer, n) != n)
            throw XNormalizer(7);
        ScaleBlock(buffer, n / 2, gain);
        // Reading moved the position past this step, so it seeks back to write the scaled bytes
        // over the originals. The position then ends where the next read begins.
        if (!file.Seek(dataStart_ + done))
            throw XNormalizer(11);
        if (file.Write(buffer, n) != n)
            throw XNormalizer(10);
        done += n;
        if (progress)
            progress(static_cast<int>(uint64_t(done) * 100 / dataLength_));
    }
    // Buffered bytes reach the disk here: a full disk must not pass as success.
    if (!file.Flush())
        throw XNormalizer(10);
    return done;
}

} // namespace vx
