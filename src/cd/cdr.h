#pragma once
// One CD drive: every call of the CD audio access library for that drive, and the block
// reader that fills a ring of transfer blocks on a reader thread and hands each filled
// block to the consumer's thread as a message (wParam = the CDRDATA pointer).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>

#include "cd/cd_library.h"
#include "cd/disc_codes.h"
#include "cd/records.h"
#include "cd/secread_library.h"
#include "platform/lock.h"

namespace vx {

class AnchoredReads;

class CDR;

// One block of the ring.
struct CDRDATA {
    double percent = 0;      // progress after this block; 100.0 after a failure
    uint32_t bytesDone = 0;  // set to done x 2352 after a failure
    bool last = false;       // the last block of the reading
    bool failed = false;     // the reading failed; no valid audio here
    bool syncFailed = false; // Audio Resync could not align this block
    uint32_t skips = 0;      // sectors the error recovery gave up on
    // Read modes 2-4: the sectors (addresses on the disc) the error recovery gave up on,
    // which hold the best data its reads gave; a reading that keeps no such copy fails at
    // the first, which is listed too.
    std::vector<uint32_t> damaged;
    // A failed block whose sector read every time but never the same twice (no drive error).
    bool unstable = false;
    uint32_t syncFailures = 0; // times the reading lost its place here and found it again
    uint32_t dataBytes = 0;    // valid bytes in buffer
    uint32_t capacity = 0;     // sectors per read x 2352
    uint8_t* buffer = nullptr; // from CD_AllocateBuffer
    CDR* owner = nullptr;
    void* bufferHandle = nullptr;
};

// The message the reader posts for each block.
inline constexpr uint32_t kBlockMessage = 0x8000;
// Audio Resync overlap, in sectors.
inline constexpr uint32_t kResyncOverlap = 3;
// Attempts at one read in read modes 0 and 1 (modes 2-4 leave retrying to the recovery).
inline constexpr uint32_t kReadAttempts = 5;

// Re-reads of one sector in read modes 2-4 before it is given up on, as the common secure
// rippers default to.
inline constexpr uint32_t kDefaultRereads = 20;
inline constexpr uint32_t kMaxRereads = 1000;

struct DamagePolicy {
    uint32_t rereads = kDefaultRereads;
    bool keepBestCopy = false; // else a sector given up on fails the reading
};

// A drive's read offset may be at most this many stereo frames either way (ten sectors).
inline constexpr int32_t kMaxReadOffset = 5880;

// The most sectors one read may ask of a reader whose largest transfer is `bytes`: at
// least one (a reader reporting less than a sector still reads one at a time), at most 255.
int SectorsPerReadLimit(uint32_t bytes);

class CDR {
public:
    CDR(std::shared_ptr<CdLibrary> library, CDDA_DEVICE* device, int index);
    ~CDR();
    CDR(const CDR&) = delete;
    CDR& operator=(const CDR&) = delete;

    QString Name() const;
    QStringList SpeedLabels() const;
    // Where the drive is: its device node, image or simulated name; empty when the
    // library cannot tell.
    QString DevicePath() const;
    // The disc's catalogue number and ISRCs; false when the library or drive cannot read
    // them.
    bool ReadDiscCodes(DiscCodes& codes);
    int Index() const { return index_; }

    // Per-drive calls; each returns the library's result (0 = success).
    int TestUnitReady();
    int ReadTOC(CDDA_TOC& toc);
    int ReadFullTOC(CDDA_FULLTOC& toc);
    int ReadCDText(CDDA_CDTEXT& text);
    int ReadCapacity(uint32_t& leadOut);
    int Seek(uint32_t lba);
    int ReadCurrentPosition(CDDA_CURRENTPOS& pos);
    int Spin(bool start);
    int SetSpeed(int speedIndex);
    int GetMaxTransfer(uint32_t& bytes);
    int Eject();
    int Load();
    int LockTray();
    int UnlockTray();
    int PrepareAudioRead();
    int ReadAudio(uint32_t start, uint32_t count, void* buffer);

    // Block reader, in calling order. The consumer calls StartReading on the thread that
    // receives the blocks, and releases each block before it waits for the next: a reader
    // that found the ring full goes on once a quarter of it is free again.
    bool StartBuffers(uint32_t ringBytes, uint32_t sectorsPerRead, ReadMode mode);
    // readOffset: the drive's read offset in stereo frames. The reading of [start, start +
    // length) then delivers the disc's audio from that many frames later (earlier when
    // negative), over track boundaries, with silence only for what lies before sector 0 or
    // past the lead-out. False outside ±kMaxReadOffset.
    bool StartReading(uint32_t start, uint32_t length, uint32_t messageId = kBlockMessage,
                      int32_t readOffset = 0);
    void ReleaseBlock(CDRDATA* block);
    bool StopReading();

    // What read modes 2-4 do with a sector they cannot get right: how many reads it may
    // take, and whether the reading then goes on with the best data (listing the sector in
    // the block's damaged) or fails. Takes effect with the next StartReading.
    void SetDamagePolicy(const DamagePolicy& policy) { damagePolicy_ = policy; }

    uint32_t BlockCount() const { return uint32_t(blocks_.size()); }
    // Audio reads sent to the drive so far, retries and re-reads included (for measuring
    // what a read mode costs).
    uint64_t ReadsIssued() const { return readsIssued_.load(std::memory_order_relaxed); }
    // Of them, the reads the drive failed.
    uint64_t ReadsFailed() const { return readsFailed_.load(std::memory_order_relaxed); }
    uint32_t SectorsPerRead() const { return sectorsPerRead_; }

private:
    std::atomic<uint64_t> readsIssued_{0};
    std::atomic<uint64_t> readsFailed_{0};
    DamagePolicy damagePolicy_;
    // The recovery's reads after a failed one: [lba, lba + count) sector by sector, so a bad
    // sector costs its own re-reads and never a good one around it.
    long recoveryRead(uint32_t lba, uint32_t count, uint8_t* to);
    std::set<uint32_t> givenUp_;    // sectors that failed all their re-reads
    // Around where the recovery gave up verifying, [from, to): the sectors it hands over
    // there count only when two reads of our own agree with them.
    std::vector<std::pair<uint32_t, uint32_t>> skipWindows_;
    bool inSkipWindow(uint32_t address) const;
    bool confirmedByRereads(uint32_t address, const uint8_t* data);
    bool anchorReadFailed_ = false; // the drive failed a read of the last anchored one
    uint32_t unplacedInARow_ = 0;   // recovery reads no read agreeing with the stream placed
    bool touchesGivenUp(uint32_t lba, uint32_t count) const;
    void readerThread();
    void readerLoop(uint32_t messageId, uint32_t consumerThread);
    bool reading() const;
    bool readBlock(CDRDATA& block);
    // The next n sectors of the range read, in the read mode.
    bool readSectors(uint32_t n, CDRDATA& block, uint8_t* to);
    // A block of the shifted stream: silence off the disc, else the sectors read, cut.
    bool readShiftedBlock(uint32_t n, CDRDATA& block);
    void startShift(uint32_t start, uint32_t length);
    bool readNormal(uint32_t address, uint32_t n, uint8_t* to, uint32_t attempts = kReadAttempts);
    bool readResync(uint32_t address, uint32_t n, CDRDATA& block, uint8_t* to);
    bool readRecovering(uint32_t n, CDRDATA& block, uint8_t* to);
    std::unique_ptr<AnchoredReads> startAnchoring();
    void freeBlocks();
    bool startRecovery();
    void endRecovery();
    static long recoveryCallback(SECREAD_SESSION* session, void* to, long lba, long count);

    std::shared_ptr<CdLibrary> library_;
    CDDA_DEVICE* device_;
    int index_;

    uint32_t ringPosition_ = 0;
    std::vector<CDRDATA*> blocks_;
    uint32_t inUse_ = 0;
    bool ringFull_ = false; // the reader found no free block and waits for a refill
    CEvent freeBlock_{CEvent::Reset::Manual, true};
    uint32_t sectorsPerRead_ = 0;
    ReadMode readMode_ = ReadMode::Normal;
    bool firstBlock_ = true;
    // The sectors read; with a read offset they are not the ones delivered.
    uint32_t start_ = 0;
    uint32_t length_ = 0;
    uint32_t done_ = 0;
    // The sectors delivered.
    uint32_t outLength_ = 0;
    uint32_t outDone_ = 0;
    int32_t readOffset_ = 0;
    // A shifted reading: the disc byte the stream is at, where the disc ends, and the
    // sectors read and not yet delivered.
    bool shifted_ = false;
    int64_t streamPos_ = 0;
    int64_t discEnd_ = 0;
    std::vector<uint8_t> pending_;
    size_t pendingHead_ = 0, pendingSize_ = 0;
    size_t skipBytes_ = 0; // of the first sector read, before the stream's start
    uint64_t startTick_ = 0;
    std::thread reader_; // from the first reading to the end of the CDR
    mutable std::mutex readerMutex_;
    std::condition_variable readerWake_;
    bool readingRequested_ = false;
    bool readingActive_ = false; // from StartReading to StopReading
    bool loopRunning_ = false;   // the thread is in readerLoop (or about to be)
    bool readerEnding_ = false;
    uint32_t messageId_ = 0;
    uint32_t consumer_ = 0;
    CLock lock_;
    std::atomic<bool> stop_{false};

    SECREAD_SESSION session_{};
    std::unique_ptr<SecReadLibrary> recovery_;
    std::unique_ptr<AnchoredReads> anchor_; // Audio Resync and the recovery's reads
};

// Loads the CD audio access library and makes one reader per drive. Empty when the
// library is missing or incomplete, or lists no drive (the reason in *error).
std::vector<std::unique_ptr<CDR>> OpenCDReaders(const std::string& programFolder,
                                                std::string* error = nullptr);

} // namespace vx
