/*
 * Checks a finished recording by reading each track back from the disc and comparing it byte for
 * byte with its task's source reader. Tasks are paired with disc tracks in order, starting at the
 * TOC's first track. One verdict is produced per task. Without a readable TOC, each task gets a
 * failure verdict. After each task its reader is stopped and rewound, and the onTrack callback
 * hears the verdict before the next track begins.
 */
#include "writer/burn_verify.h"

#include <cstring>

#include "cd/cdr.h"
#include "cd/toc_block.h"

namespace vx {
namespace {

constexpr uint32_t kSectorsPerRead = 26;
constexpr uint32_t kSectorBytes = 2352;

// The offset counts from the track's start. Example: byte 4576 × 2352 is block 4576, which reads
// 01:01.01.
QString differsAt(uint64_t byteOffset) {
    const uint64_t block = byteOffset / kSectorBytes;
    return QString::asprintf("differs at %02u:%02u.%02u", unsigned(block / 4500),
                             unsigned((block % 4500) / 75), unsigned(block % 75));
}

// A disc track longer than the source is accepted, and only the source's blocks are compared. A
// shorter one fails at once. Reads go 26 sectors at a time, so 100 blocks are read as 26, 26, 26
// and 22. The stop flag is checked before each read.
TrackVerdict verifyTrack(CDR& reader, const CDDA_TOC& toc, int track, RecordingTask& task,
                         const std::atomic<bool>* stop) {
    TrackVerdict v;
    v.track = track;
    if (uint32_t(track) < toc.firstTrack || uint32_t(track) > toc.lastTrack) {
        v.text = QStringLiteral("not on the disc");
        return v;
    }
    const CDDA_TOC_ENTRY& entry = toc.entries[track];
    if (entry.lengthSectors < task.blocks) {
        v.text = QStringLiteral("differs in length (%1 blocks on the disc, %2 in the file)")
                     .arg(entry.lengthSectors)
                     .arg(task.blocks);
        return v;
    }
    std::vector<uint8_t> disc(kSectorsPerRead * kSectorBytes), source(disc.size());
    try {
        task.reader->Rewind();
        for (uint32_t done = 0; done < task.blocks;) {
            if (stop && stop->load()) {
                v.text = QString::fromLatin1(kReadBackStoppedText);
                return v;
            }
            const uint32_t n = std::min(kSectorsPerRead, task.blocks - done);
            const unsigned bytes = n * kSectorBytes;
            if (reader.ReadAudio(entry.startLba + done, n, disc.data()) != CDDA_OK) {
                v.text =
                    QString::asprintf("cannot read the disc at block %u", entry.startLba + done);
                return v;
            }
            task.reader->Read(source.data(), bytes);
            // memcmp has reported a difference, so this scan always stops inside the chunk.
            if (std::memcmp(disc.data(), source.data(), bytes) != 0) {
                size_t at = 0;
                while (disc[at] == source[at])
                    ++at;
                v.text = differsAt(uint64_t(done) * kSectorBytes + at);
                return v;
            }
            done += n;
        }
    } catch (const CDWXWaveReader&) {
        v.text = QStringLiteral("cannot read the source file");
        return v;
    }
    v.verified = true;
    v.text = QStringLiteral("verified");
    return v;
}

} // namespace

std::vector<TrackVerdict> VerifyRecording(CDR& reader, std::vector<RecordingTask*> tasks,
                                          const std::function<void(const TrackVerdict&)>& onTrack,
                                          const std::atomic<bool>* stop) {
    std::vector<TrackVerdict> verdicts;
    CDDA_TOC toc{};
    const bool tocRead = reader.ReadTOC(toc) == CDDA_OK && TocTrackRangeValid(toc);
    for (size_t i = 0; i < tasks.size(); ++i) {
        TrackVerdict v;
        if (!tocRead) {
            v.track = int(i) + 1;
            v.text = QStringLiteral("the disc's table of contents cannot be read");
        } else {
            v = verifyTrack(reader, toc, int(toc.firstTrack + i), *tasks[i], stop);
        }
        // The reader is stopped and rewound even after a failed or stopped check.
        if (tasks[i]->reader) {
            tasks[i]->reader->Read(nullptr, CDWCWaveReader::kStopRead);
            tasks[i]->reader->Rewind();
        }
        if (onTrack)
            onTrack(v);
        verdicts.push_back(v);
    }
    return verdicts;
}

} // namespace vx
