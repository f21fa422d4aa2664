#include "cd/cdr.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>

#include <QFile>

#include <QtGlobal>

#include "cd/anchored_reads.h"
#include "platform/thread_messages.h"

namespace vx {

namespace {

constexpr size_t kPostBatch = 4;
constexpr size_t kSector = CDDA_SECTOR_BYTES;

// Once the ring is full, the reader sleeps until this many of its blocks are free again and
// then fills them in one go, rather than waking for every block the consumer returns.
size_t refillBlocks(size_t ringBlocks) {
    return std::max<size_t>(1, ringBlocks / 4);
}

uint64_t tickCount() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The reader runs at the highest priority of the normal class the system grants: the
// lowest nice value the process may take (it keeps the default without the right to).
void raiseThreadPriority() {
    const id_t thread = id_t(syscall(SYS_gettid));
    for (int nice = -10; nice < 0; ++nice)
        if (setpriority(PRIO_PROCESS, thread, nice) == 0)
            return;
}

int recoveryModeWord(ReadMode mode) {
    switch (mode) {
    case ReadMode::AdvancedAudioResync:
        return SECREAD_MODE_OVERLAP;
    case ReadMode::ErrorRecovery:
        return SECREAD_MODE_VERIFY;
    default:
        return SECREAD_MODE_FULL;
    }
}

// Where the error recovery gave up verifying, what it hands over may be wrong some way
// either side (it grafts in the best it has): this many sectors before and after are
// checked.
constexpr uint32_t kSkipCheckBefore = 32;
constexpr uint32_t kSkipCheckAfter = 64;

// Reads the error recovery asks for that no read agreeing with the stream could place are
// asked for again this often before they are taken where they were asked for.
constexpr uint32_t kPlacementTries = 2;

// The recovery library reports on the reader thread, inside NextSector.
thread_local uint32_t t_skips = 0;
thread_local uint32_t t_resyncs = 0;
thread_local std::vector<uint32_t> t_skippedAt;

void countEvents(long position, int event) {
    if (event == SECREAD_EVENT_SKIP) {
        ++t_skips;
        if (position >= 0)
            t_skippedAt.push_back(uint32_t(position));
    } else if (event == SECREAD_EVENT_RESYNC) {
        ++t_resyncs;
    }
}

} // namespace

CDR::CDR(std::shared_ptr<CdLibrary> library, CDDA_DEVICE* device, int index)
    : library_(std::move(library)), device_(device), index_(index) {}

CDR::~CDR() {
    if (reading())
        StopReading();
    endRecovery();
    freeBlocks();
    if (reader_.joinable()) {
        {
            std::lock_guard guard(readerMutex_);
            readerEnding_ = true;
        }
        readerWake_.notify_all();
        reader_.join();
    }
}

bool CDR::reading() const {
    std::lock_guard guard(readerMutex_);
    return readingActive_;
}

// One thread reads for every reading of this drive: the error recovery's memory then
// stays in one malloc arena instead of piling up in a new one per track.
void CDR::readerThread() {
    raiseThreadPriority();
    std::unique_lock guard(readerMutex_);
    for (;;) {
        readerWake_.wait(guard, [this] { return readingRequested_ || readerEnding_; });
        if (readerEnding_)
            return;
        readingRequested_ = false;
        const uint32_t messageId = messageId_;
        const uint32_t consumer = consumer_;
        guard.unlock();
        readerLoop(messageId, consumer);
        guard.lock();
        loopRunning_ = false;
        readerWake_.notify_all();
    }
}

QString CDR::Name() const {
    return QString::fromUtf8(device_->name,
                             qsizetype(strnlen(device_->name, CDDA_DEVICE_NAME_BYTES)));
}

QStringList CDR::SpeedLabels() const {
    QStringList labels;
    const uint32_t count = std::min<uint32_t>(device_->speedCount, CDDA_MAX_SPEEDS);
    for (uint32_t i = 0; i < count; ++i)
        labels << QString::fromUtf8(device_->speedLabels[i] ? device_->speedLabels[i] : "");
    return labels;
}

int CDR::TestUnitReady() {
    return library_->Calls().TestUnitReady(index_);
}
int CDR::ReadTOC(CDDA_TOC& toc) {
    return library_->Calls().ReadTOC(index_, &toc);
}
int CDR::ReadFullTOC(CDDA_FULLTOC& toc) {
    return library_->Calls().ReadFullTOC(index_, &toc);
}
int CDR::ReadCDText(CDDA_CDTEXT& text) {
    return library_->Calls().ReadCDText(index_, &text);
}
int CDR::ReadCapacity(uint32_t& leadOut) {
    return library_->Calls().ReadCDCapacity(index_, &leadOut);
}
int CDR::Seek(uint32_t lba) {
    return library_->Calls().Seek(index_, lba);
}
int CDR::ReadCurrentPosition(CDDA_CURRENTPOS& pos) {
    return library_->Calls().ReadCurrentPos(index_, &pos);
}
int CDR::Spin(bool start) {
    return library_->Calls().Start(index_, start ? 1 : 0);
}
int CDR::SetSpeed(int speedIndex) {
    return library_->Calls().SetSpeed(index_, speedIndex);
}
int SectorsPerReadLimit(uint32_t bytes) {
    return int(std::clamp<uint32_t>(bytes / CDDA_SECTOR_BYTES, 1, 255));
}

int CDR::GetMaxTransfer(uint32_t& bytes) {
    return library_->Calls().GetMaxBuffer(index_, &bytes);
}
int CDR::Eject() {
    return library_->Calls().Eject(index_);
}
int CDR::Load() {
    return library_->Calls().Load(index_);
}
int CDR::LockTray() {
    return library_->Calls().Lock(index_);
}
int CDR::UnlockTray() {
    return library_->Calls().Unlock(index_);
}
int CDR::PrepareAudioRead() {
    return library_->Calls().PrepareCDDA(index_);
}
QString CDR::DevicePath() const {
    const auto call = library_->Calls().GetDevicePath;
    char path[4096] = {};
    if (!call || call(index_, path, sizeof path) != CDDA_OK || !std::memchr(path, 0, sizeof path))
        return {};
    return QFile::decodeName(path);
}

bool CDR::ReadDiscCodes(DiscCodes& codes) {
    codes = DiscCodes{};
    const auto call = library_->Calls().ReadDiscCodes;
    auto raw = std::make_unique<CDDA_DISC_CODES>();
    if (!call || call(index_, raw.get()) != CDDA_OK)
        return false;
    codes = DiscCodesFrom(*raw);
    return true;
}

int CDR::ReadAudio(uint32_t start, uint32_t count, void* buffer) {
    readsIssued_.fetch_add(1, std::memory_order_relaxed);
    const int rc = library_->Calls().ReadCDDA(index_, start, count, buffer, 1);
    if (rc != CDDA_OK)
        readsFailed_.fetch_add(1, std::memory_order_relaxed);
    return rc;
}

void CDR::freeBlocks() {
    for (CDRDATA* block : blocks_) {
        if (block->bufferHandle)
            library_->Calls().FreeBuffer(block->bufferHandle);
        delete block;
    }
    blocks_.clear();
    inUse_ = 0;
    ringFull_ = false;
    ringPosition_ = 0;
}

bool CDR::StartBuffers(uint32_t ringBytes, uint32_t sectorsPerRead, ReadMode mode) {
    if (reading() || sectorsPerRead == 0 || sectorsPerRead > 255)
        return false;
    freeBlocks();
    const uint32_t blockBytes = sectorsPerRead * uint32_t(kSector);
    const uint32_t count = std::max(ringBytes, blockBytes) / blockBytes;
    for (uint32_t i = 0; i < count; ++i) {
        auto* block = new (std::nothrow) CDRDATA;
        if (!block) {
            freeBlocks();
            return false;
        }
        blocks_.push_back(block);
        void* buffer = nullptr;
        void* handle = nullptr;
        if (library_->Calls().AllocateBuffer(index_, blockBytes, &buffer, &handle) != CDDA_OK ||
            !buffer) {
            freeBlocks();
            return false;
        }
        block->buffer = static_cast<uint8_t*>(buffer);
        block->bufferHandle = handle;
        block->capacity = blockBytes;
        block->owner = this;
    }
    freeBlock_.Set();
    sectorsPerRead_ = sectorsPerRead;
    readMode_ = mode;
    Spin(true);
    return true;
}

long CDR::recoveryCallback(SECREAD_SESSION* session, void* to, long lba, long count) {
    if (!session || !session->owner || !to || lba < 0)
        return -1;
    auto* self = static_cast<CDR*>(session->owner);
    if (count * long(kSector) >= 65521) {
        qCritical("FATAL CD-READER ERROR!");
        return -1;
    }
    if (count <= 0) {
        qCritical("FATAL CD-READER ERROR 2!");
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(to);
    // A read over a sector given up on would only fail again.
    if (self->touchesGivenUp(uint32_t(lba), uint32_t(count)))
        return self->recoveryRead(uint32_t(lba), uint32_t(count), bytes);
    // The recovery checks and repairs what it reads; where the data lies is settled here,
    // as for Audio Resync.
    if (!self->anchor_)
        self->anchor_ = self->startAnchoring();
    self->anchorReadFailed_ = false;
    if (self->anchor_ && self->anchor_->Read(uint32_t(lba), uint32_t(count), bytes, t_resyncs)) {
        self->unplacedInARow_ = 0;
        return count;
    }
    // No read that agreed with the stream: the recovery asks again. Where the stream itself
    // never reads the same (a scratch), nothing will ever agree: the verifying modes then
    // take the read where it was asked for, as a doubt their own checks settle; overlap
    // alone has no such checks, and gives up there.
    const bool verifying = self->readMode_ != ReadMode::AdvancedAudioResync;
    if (!self->anchorReadFailed_ && (!verifying || ++self->unplacedInARow_ < kPlacementTries))
        return -1;
    self->unplacedInARow_ = 0;
    if (!self->anchorReadFailed_)
        ++t_resyncs;
    // Anchored again after the damage.
    self->anchor_.reset();
    return self->recoveryRead(uint32_t(lba), uint32_t(count), bytes);
}

long CDR::recoveryRead(uint32_t lba, uint32_t count, uint8_t* to) {
    // Sector by sector, and a sector that fails is read again right here, up to its
    // re-reads: the recovery never sees a drive error (in its overlap mode it would take
    // the gap for audio). One that never reads is given up on: from now on it reads as
    // silence, the same every time, so the recovery takes it and goes on, and the reading
    // says which sector it was. A stop gives up at once.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = lba + i;
        uint8_t* sector = to + size_t(i) * kSector;
        bool read = false;
        for (uint32_t tries = 0; !givenUp_.count(at) && !read && tries < damagePolicy_.rereads;
             ++tries) {
            if (stop_)
                break;
            read = ReadAudio(at, 1, sector) == CDDA_OK;
        }
        if (!read) {
            givenUp_.insert(at);
            std::memset(sector, 0, kSector);
        }
    }
    return long(count);
}

bool CDR::inSkipWindow(uint32_t address) const {
    return std::any_of(skipWindows_.begin(), skipWindows_.end(), [address](const auto& w) {
        return address >= w.first && address < w.second;
    });
}

bool CDR::confirmedByRereads(uint32_t address, const uint8_t* data) {
    std::vector<uint8_t> first(kSector), second(kSector);
    return ReadAudio(address, 1, first.data()) == CDDA_OK &&
           ReadAudio(address, 1, second.data()) == CDDA_OK && first == second &&
           std::equal(first.begin(), first.end(), data);
}

bool CDR::touchesGivenUp(uint32_t lba, uint32_t count) const {
    const auto it = givenUp_.lower_bound(lba);
    return it != givenUp_.end() && *it < lba + count;
}

void CDR::endRecovery() {
    // The library may stay mapped after it is let go, and with it a session's caches.
    if (recovery_ && session_.handle)
        recovery_->CloseSession(session_.handle);
    session_.handle = nullptr;
    recovery_.reset();
}

bool CDR::startRecovery() {
    endRecovery(); // the previous copy goes first
    std::string error;
    recovery_ = SecReadLibrary::Load(library_->Folder(), &error);
    if (!recovery_) {
        qWarning("%s", error.c_str());
        return false;
    }
    recovery_->RegisterCallback(&CDR::recoveryCallback);
    session_ = SECREAD_SESSION{sectorsPerRead_, this, nullptr};
    session_.handle = recovery_->OpenSession(&session_);
    if (!session_.handle)
        return false;
    const int rereads = int(std::clamp(damagePolicy_.rereads, 1u, kMaxRereads));
    if (recovery_->SetRereads && recovery_->SetRereads(session_.handle, rereads) != 0)
        return false;
    return recovery_->SetMode(session_.handle, recoveryModeWord(readMode_)) == 0 &&
           recovery_->SetRange(session_.handle, long(start_), long(start_ + length_ - 1)) == 0;
}

bool CDR::StartReading(uint32_t start, uint32_t length, uint32_t messageId, int32_t readOffset) {
    if (reading() || blocks_.empty() || length == 0 || uint64_t(start) + length > 0xFFFFFFFFull ||
        readOffset < -kMaxReadOffset || readOffset > kMaxReadOffset)
        return false;
    readOffset_ = readOffset;
    outLength_ = length;
    outDone_ = 0;
    startShift(start, length);
    const bool recovering = readMode_ == ReadMode::AdvancedAudioResync ||
                            readMode_ == ReadMode::ErrorRecovery ||
                            readMode_ == ReadMode::ErrorRecoveryRepair;
    if (recovering && length_ > 0 && !startRecovery())
        return false;
    done_ = 0;
    startTick_ = tickCount();
    firstBlock_ = true;
    ringPosition_ = 0;
    inUse_ = 0;
    ringFull_ = false;
    freeBlock_.Set();
    anchor_.reset();
    givenUp_.clear();
    skipWindows_.clear();
    unplacedInARow_ = 0;
    PrepareAudioRead();
    stop_ = false;
    VxEnsureMessageQueue();
    {
        std::lock_guard guard(readerMutex_);
        messageId_ = messageId;
        consumer_ = VxGetCurrentThreadId();
        readingRequested_ = readingActive_ = loopRunning_ = true;
    }
    if (reader_.joinable())
        readerWake_.notify_all();
    else
        reader_ = std::thread([this] { readerThread(); });
    return true;
}

void CDR::startShift(uint32_t start, uint32_t length) {
    shifted_ = readOffset_ != 0;
    start_ = start;
    length_ = length;
    if (!shifted_)
        return;
    // Every read mode reads whole sectors from where it is told: it reads the sectors the
    // shifted stream touches, on the disc, and the delivery cuts the stream out of them.
    uint32_t leadOut = 0;
    if (ReadCapacity(leadOut) != CDDA_OK || leadOut == 0)
        leadOut = 0xFFFFFFFFu; // unknown: reads past the end fail as they would unshifted
    const int64_t sector = int64_t(kSector);
    streamPos_ = int64_t(start) * sector + int64_t(readOffset_) * 4;
    discEnd_ = int64_t(leadOut) * sector;
    const int64_t streamEnd = streamPos_ + int64_t(length) * sector;
    const int64_t from = std::max<int64_t>(streamPos_, 0);
    const int64_t to = std::min(streamEnd, discEnd_);
    const int64_t first = from / sector;
    const int64_t last = (to + sector - 1) / sector; // exclusive
    start_ = uint32_t(std::max<int64_t>(first, 0));
    length_ = to > from ? uint32_t(last - first) : 0;
    skipBytes_ = size_t(from - first * sector);
    pendingHead_ = pendingSize_ = 0;
    pending_.resize(size_t(sectorsPerRead_) * kSector);
}

void CDR::ReleaseBlock(CDRDATA* block) {
    if (!block)
        return;
    std::lock_guard guard(lock_);
    if (inUse_ > 0) // a failed block is released by the reader and may come back once more
        --inUse_;
    if (ringFull_ && (stop_ || blocks_.size() - inUse_ >= refillBlocks(blocks_.size()))) {
        ringFull_ = false;
        freeBlock_.Set();
    }
}

bool CDR::StopReading() {
    stop_ = true;
    for (CDRDATA* block : blocks_)
        ReleaseBlock(block);
    {
        std::unique_lock guard(readerMutex_);
        readerWake_.wait(guard, [this] { return !loopRunning_; });
        readingActive_ = false;
    }
    // Blocks posted but not yet taken would point into freed memory: drop them.
    VxMessage pending{};
    while (VxPeekMessage(&pending, 0) && pending.message >= VX_WM_APP &&
           std::find(blocks_.begin(), blocks_.end(), reinterpret_cast<CDRDATA*>(pending.wParam)) !=
               blocks_.end())
        VxPeekMessage(&pending, 1);
    freeBlocks();
    anchor_.reset();
    endRecovery();
    return true;
}

void CDR::readerLoop(uint32_t messageId, uint32_t consumer) {
    // Filled blocks are posted a few at a time, so a consumer that keeps up is woken once
    // per batch rather than once per block; they are posted at once whenever the reader
    // would otherwise wait for a free block, and at the end.
    std::vector<VxMessage> pending;
    pending.reserve(kPostBatch);
    auto post = [&] {
        VxPostThreadMessages(consumer, pending.data(), uint32_t(pending.size()));
        pending.clear();
    };
    while (!stop_) {
        CDRDATA* block = blocks_[ringPosition_];
        if (!pending.empty() && !freeBlock_.IsSet())
            post();
        freeBlock_.Wait();
        if (stop_)
            break;
        {
            std::lock_guard guard(lock_);
            ++inUse_;
            if (inUse_ >= blocks_.size()) {
                freeBlock_.ResetEvent();
                ringFull_ = true;
            }
        }
        block->failed = !readBlock(*block);
        if (stop_)
            break;
        pending.push_back(VxMessage{messageId, reinterpret_cast<uintptr_t>(block), 0});
        if (block->last || block->failed || pending.size() >= kPostBatch) {
            post();
            if (block->last || block->failed)
                break;
        }
    }
}

bool CDR::readBlock(CDRDATA& block) {
    const uint32_t n = std::min(sectorsPerRead_, outLength_ - outDone_);
    block.syncFailed = false;
    block.unstable = false;
    block.damaged.clear();
    block.skips = block.syncFailures = 0;
    block.last = false;
    const bool ok = shifted_ ? readShiftedBlock(n, block) : readSectors(n, block, block.buffer);
    if (!ok) {
        outDone_ = outLength_;
        block.percent = 100.0;
        block.bytesDone = outDone_ * uint32_t(kSector);
        block.dataBytes = 0;
        ReleaseBlock(&block);
        return false;
    }
    block.dataBytes = n * uint32_t(kSector);
    outDone_ += n;
    block.bytesDone = outDone_ * uint32_t(kSector);
    ringPosition_ = (ringPosition_ + 1) % uint32_t(blocks_.size());
    block.last = outDone_ == outLength_;
    block.percent = double(outDone_) * 100.0 / double(outLength_);
    return true;
}

bool CDR::readSectors(uint32_t n, CDRDATA& block, uint8_t* to) {
    const uint32_t address = start_ + done_;
    bool ok = false;
    switch (readMode_) {
    case ReadMode::Normal:
        ok = readNormal(address, n, to);
        break;
    case ReadMode::AudioResync:
        ok = readResync(address, n, block, to);
        break;
    default:
        ok = readRecovering(n, block, to);
        break;
    }
    firstBlock_ = false;
    if (ok)
        done_ += n;
    return ok;
}

bool CDR::readShiftedBlock(uint32_t n, CDRDATA& block) {
    uint8_t* to = block.buffer;
    size_t need = size_t(n) * kSector;
    while (need > 0) {
        size_t k = need;
        if (streamPos_ < 0 || streamPos_ >= discEnd_) {
            if (streamPos_ < 0)
                k = size_t(std::min<int64_t>(int64_t(need), -streamPos_));
            std::memset(to, 0, k);
        } else {
            if (pendingHead_ == pendingSize_) {
                const uint32_t m = std::min(sectorsPerRead_, length_ - done_);
                if (m == 0 || !readSectors(m, block, pending_.data()))
                    return false;
                pendingHead_ = std::exchange(skipBytes_, 0);
                pendingSize_ = size_t(m) * kSector;
            }
            k = std::min({need, pendingSize_ - pendingHead_, size_t(discEnd_ - streamPos_)});
            std::memcpy(to, pending_.data() + pendingHead_, k);
            pendingHead_ += k;
        }
        to += k;
        need -= k;
        streamPos_ += int64_t(k);
    }
    return true;
}

bool CDR::readNormal(uint32_t address, uint32_t n, uint8_t* to, uint32_t attempts) {
    for (uint32_t attempt = 0; attempt < attempts; ++attempt) {
        if (ReadAudio(address, n, to) == CDDA_OK)
            return true;
        sched_yield();
    }
    return false;
}

bool CDR::readRecovering(uint32_t n, CDRDATA& block, uint8_t* to) {
    t_skips = t_resyncs = 0;
    bool ok = true;
    for (uint32_t i = 0; i < n && ok; ++i) {
        int error = 0;
        t_skippedAt.clear();
        const int16_t* sector = recovery_->NextSector(session_.handle, &countEvents, &error);
        for (uint32_t at : t_skippedAt)
            skipWindows_.push_back({at > kSkipCheckBefore ? at - kSkipCheckBefore : 0,
                                    at + kSkipCheckAfter});
        const uint32_t address = start_ + done_ + i;
        // Given up on: here, for the drive's errors; by the recovery, where it could not
        // verify (its skip): what it hands over around there is checked against two reads
        // of our own. The fetch that gave up passes its reason, but the sector it gives is
        // one already verified.
        const bool unreadable = givenUp_.count(address) > 0;
        const bool givenUp =
            unreadable || (sector && inSkipWindow(address) &&
                           !confirmedByRereads(address, reinterpret_cast<const uint8_t*>(sector)));
        ok = sector &&
             (error == 0 || error == SECREAD_ERROR_UNREADABLE || error == SECREAD_ERROR_UNSTABLE) &&
             (!givenUp || damagePolicy_.keepBestCopy);
        if (ok)
            std::memcpy(to + size_t(i) * kSector, sector, kSector);
        if (givenUp)
            block.damaged.push_back(address); // also where a reading that keeps none fails
        if (!ok && !unreadable && givenUp)
            block.unstable = true;
    }
    block.skips += t_skips;
    block.syncFailures += t_resyncs;
    return ok;
}

std::unique_ptr<AnchoredReads> CDR::startAnchoring() {
    uint32_t leadOut = 0;
    if (ReadCapacity(leadOut) != CDDA_OK || leadOut < start_ + length_)
        leadOut = start_ + length_;
    const uint32_t longest = std::max(2 * sectorsPerRead_, 32u) + 2 * kResyncOverlap;
    // A shifted reading does not end where a track ends: sound after its end may be its
    // own, so no undecided read at the end may be taken for silence.
    const uint32_t readingEnd = shifted_ ? UINT32_MAX : start_ + length_;
    // Under the error recovery a failed read is not tried again here: the recovery asks
    // again itself, as often as it may.
    const uint32_t attempts = readMode_ == ReadMode::AudioResync ? kReadAttempts : 1;
    try {
        return std::make_unique<AnchoredReads>(
            [this, attempts](uint32_t first, uint32_t count, uint8_t* to) {
                const bool read = readNormal(first, count, to, attempts);
                anchorReadFailed_ = anchorReadFailed_ || !read;
                return read;
            },
            readingEnd, leadOut, longest);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CDR::readResync(uint32_t address, uint32_t n, CDRDATA& block, uint8_t* to) {
    if (firstBlock_)
        anchor_ = startAnchoring();
    if (anchor_ && anchor_->Read(address, n, to, block.syncFailures))
        return true;
    block.syncFailed = true;
    anchor_.reset();
    return false;
}

std::vector<std::unique_ptr<CDR>> OpenCDReaders(const std::string& programFolder,
                                                std::string* error) {
    std::vector<std::unique_ptr<CDR>> readers;
    std::string why;
    std::shared_ptr<CdLibrary> library = CdLibrary::Load(programFolder, &why);
    if (library) {
        const CdLibraryCalls& c = library->Calls();
        uint32_t count = 0;
        CDDA_DEVICE** devices = nullptr;
        if (c.Initialize2(0, 0) != CDDA_OK)
            why = "the CD audio access library did not start";
        else if ((c.GetDeviceCount(&count), count == 0))
            why = "no CD drive found";
        else if (c.GetDevices(&devices) != CDDA_OK || !devices)
            why = "the CD audio access library lists no drives";
        else
            for (uint32_t i = 0; i < count; ++i)
                readers.push_back(std::make_unique<CDR>(library, devices[i], int(i)));
    }
    if (error)
        *error = readers.empty() ? why : std::string();
    return readers;
}

} // namespace vx
