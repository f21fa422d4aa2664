#pragma once
// Disc images for reader tests and a consumer that collects a reading's blocks.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "cd/cdr.h"
#include "cd_image/cue_image.h"
#include "platform/thread_messages.h"
#include "support/temp_home.h"

namespace vx::test {

// Stereo audio without repeating sectors: tones plus seeded noise.
inline std::vector<int16_t> MusicSamples(uint32_t sectors, uint32_t seed, double peak = 20000) {
    std::vector<int16_t> out(size_t(sectors) * 588 * 2);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (int32_t(state >> 8) % 2000) / 2000.0;
        const double t = double(i) / 44100.0;
        const double v = 0.6 * std::sin(2 * 3.14159265 * (220.0 + seed * 31) * t) +
                         0.3 * std::sin(2 * 3.14159265 * 661.0 * t) + 0.1 * noise;
        out[2 * i] = int16_t(v * peak);
        out[2 * i + 1] = int16_t(-v * peak * 0.8);
    }
    return out;
}

inline image::ImageTrack AudioTrack(uint32_t sectors, uint32_t seed, const char* title = "") {
    image::ImageTrack t;
    t.samples = MusicSamples(sectors, seed);
    t.title = title;
    return t;
}

inline std::string WriteImage(const image::ImageDisc& disc, const char* name = "disc") {
    const std::string path = (MakeTempFolder(QStringLiteral("img")) + name + ".cue").toStdString();
    std::string error;
    if (!image::WriteCueImage(path, disc, &error))
        return {};
    return path;
}

// Opens the readers with `device` listed first; the caller keeps the vector alive.
inline std::vector<std::unique_ptr<CDR>> OpenReadersWith(const std::string& device) {
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(device));
    return OpenCDReaders(ProgramFolderPath().toStdString());
}

struct Reading {
    bool started = false;
    bool failed = false;
    bool syncFailed = false;
    uint32_t syncFailures = 0; // what the blocks reported
    bool sawLast = false;
    uint32_t blocks = 0;
    double lastPercent = 0;
    uint32_t failedBytesDone = 0;
    bool unstable = false;         // the failure: reads that never agreed
    std::vector<uint32_t> damaged; // sectors kept with their best data
    std::vector<uint8_t> audio;
};

// Reads [start, start + length) through the block reader, as an extraction job does.
inline Reading ReadThroughBlocks(CDR& drive, uint32_t start, uint32_t length,
                                 uint32_t sectorsPerRead, ReadMode mode,
                                 uint32_t ringBytes = 524288, int32_t readOffset = 0) {
    Reading r;
    if (!drive.StartBuffers(ringBytes, sectorsPerRead, mode))
        return r;
    if (!drive.StartReading(start, length, kBlockMessage, readOffset)) {
        drive.StopReading();
        return r;
    }
    r.started = true;
    for (;;) {
        VxMessage msg{};
        if (VxGetMessageTimeout(&msg, 60000) != 1 || msg.message != kBlockMessage)
            break;
        auto* block = reinterpret_cast<CDRDATA*>(msg.wParam);
        ++r.blocks;
        r.lastPercent = block->percent;
        r.syncFailed = r.syncFailed || block->syncFailed;
        r.syncFailures += block->syncFailures;
        r.damaged.insert(r.damaged.end(), block->damaged.begin(), block->damaged.end());
        if (block->failed) {
            r.failed = true;
            r.unstable = block->unstable;
            r.failedBytesDone = block->bytesDone;
            drive.ReleaseBlock(block);
            break;
        }
        r.audio.insert(r.audio.end(), block->buffer, block->buffer + block->dataBytes);
        const bool last = block->last;
        drive.ReleaseBlock(block);
        if (last) {
            r.sawLast = true;
            break;
        }
    }
    drive.StopReading();
    return r;
}

// Sectors [start, start + length) of the disc's audio pcm as a drive with a read offset of
// offset samples returns them: silence where that reaches off the disc.
inline std::vector<uint8_t> ShiftedSectors(const std::vector<uint8_t>& pcm, uint32_t start,
                                           uint32_t length, int32_t offset) {
    std::vector<uint8_t> out(size_t(length) * 2352, 0);
    const int64_t from = int64_t(start) * 2352 + int64_t(offset) * 4;
    for (size_t i = 0; i < out.size(); ++i) {
        const int64_t at = from + int64_t(i);
        if (at >= 0 && at < int64_t(pcm.size()))
            out[i] = pcm[size_t(at)];
    }
    return out;
}

} // namespace vx::test
