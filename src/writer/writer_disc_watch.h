#pragma once
// The writer page's disc watch, one tick at a time: notices a new recorder or a disc coming
// and going, and on a new disc probes the write speeds, test writing and the capacity.
// Runs wherever the caller likes; the page runs it off its window's thread.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

class CDevice;

inline constexpr const char* kNoDiscText = "No disc";
inline constexpr const char* kBlankDiscText = "Blank disc";
inline constexpr const char* kNonRecordableText = "Non-recordable Disc";
inline constexpr const char* kDetectingText = "Detecting disc type and disc/device parameters...";

struct WriteSpeedEntry {
    QString label; // "16 X (2822kBps)" or "Default"
    int kBps = 0;  // 0 for "Default"
};

// What one tick found; only the parts marked as set changed.
struct DiscWatchReport {
    int recorder = -1;
    bool probed = false; // speeds, test writing (and, with a disc, capacity) were read
    bool canTestWrite = false;
    std::vector<WriteSpeedEntry> speeds;
    bool discRead = false; // capacity and recordable are set
    uint32_t capacity = 0;
    bool recordable = false;
    bool noDisc = false; // the disc went, or the new recorder has none
};

// The write speeds a recorder reports, fastest first; "Default" when it reports none.
std::vector<WriteSpeedEntry> WriteSpeedEntries(CDevice& device);

class WriterDiscWatch {
public:
    // beforeProbe runs when a probe is about to start (the page shows its notice).
    DiscWatchReport Tick(CDevice& device, int recorder,
                         const std::function<void()>& beforeProbe = {});
    // After recording or erasing: the next tick probes again.
    void Reset();

private:
    int probed_ = -1;
    bool present_ = false;
};

} // namespace vx
