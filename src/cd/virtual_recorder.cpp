/*
 * Emulates an MMC CD recorder behind the SCSI transport. Execute checks the request, takes the
 * lock and passes the command block to dispatch, which routes each opcode to a handler that
 * returns an Answer. Handlers that describe the disc rebuild its layout from the image files on
 * every call through disc(), so the host files are the only disc state. The write parameters page,
 * the write speed and the not-ready countdown are read and changed only under the mutex.
 */
#include "cd/virtual_recorder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "cd/virtual_session.h"
#include "platform/big_endian.h"
#include "platform/mmc_opcodes.h"

namespace vx {

namespace {

using namespace mmc;

constexpr SenseCode kInvalidOpcode{0x05, 0x20, 0x00};
constexpr SenseCode kInvalidCdbField{0x05, 0x24, 0x00};
constexpr SenseCode kNoMedium{0x02, 0x3A, 0x00};
constexpr SenseCode kLongWriteInProgress{0x02, 0x04, 0x08};
constexpr SenseCode kTocUnrecoverable{0x03, 0x57, 0x00};
// Reported as both the size and the free space of the buffer, and in KiB in the capabilities page.
constexpr uint32_t kBufferBytes = 2 * 1024 * 1024;
constexpr uint16_t kMaxReadSpeed = 7056; // 40x

// Write speeds a drive of this kind offers, as multiples of 176.4 kB/s.
constexpr uint32_t kSpeedSteps[] = {1, 2, 4, 8, 10, 12, 16, 20, 24, 32, 40, 48, 52};

// Converts multiples of 176.4 kB/s to kB/s, rounded down: 1x gives 176 and 40x gives 7056.
uint16_t speedKBps(uint32_t x) {
    return uint16_t(x * 1764 / 10);
}

// The top three opcode bits are the command group. Group 0 has 6-byte blocks, groups 1 and 2 have
// 10-byte blocks, group 5 has 12-byte blocks, and any other group is taken as 16 bytes.
size_t cdbLengthFor(uint8_t opcode) {
    switch (opcode >> 5) {
    case 0:
        return 6;
    case 1:
    case 2:
        return 10;
    case 5:
        return 12;
    default:
        return 16;
    }
}

// The fields are binary, not BCD; LBA 0 plus 150 gives 00:02:00.
void putMsf(uint8_t* p, int32_t absoluteFrames) {
    p[0] = uint8_t(absoluteFrames / 4500);
    p[1] = uint8_t((absoluteFrames % 4500) / 75);
    p[2] = uint8_t(absoluteFrames % 75);
}

} // namespace

std::unique_ptr<VirtualRecorder> VirtualRecorder::Open(const std::string& name,
                                                       std::string* error) {
    VirtualRecorderOptions options;
    if (!ParseVirtualRecorderName(name, options, error))
        return nullptr;
    // A relative path is joined to the working directory at open time, so the image files stay the
    // same if the directory changes later.
    if (options.path.front() != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) {
            *error = "cannot resolve the virtual recorder's relative path";
            return nullptr;
        }
        options.path = std::string(cwd) + "/" + options.path;
    }
    return std::unique_ptr<VirtualRecorder>(new VirtualRecorder(name, std::move(options)));
}

VirtualRecorder::VirtualRecorder(std::string name, VirtualRecorderOptions options)
    : name_(std::move(name)), options_(std::move(options)), paths_(ImagePathsFor(options_.path)) {
    // Until the host chooses, the recorder writes track-at-once mode 1 data.
    writeParameters_[0] = 0x05;
    writeParameters_[1] = 0x32;
    writeParameters_[2] = 0x01;
    writeParameters_[3] = 0x04;
    writeParameters_[4] = 0x08;
    // Writing starts at the maximum speed until SET CD SPEED picks another.
    writeSpeed_ = maxWriteSpeed();
}

VirtualRecorder::~VirtualRecorder() = default;

VirtualRecorder::Answer VirtualRecorder::fail(SenseCode sense, std::string note) {
    Answer a;
    a.good = false;
    a.sense = sense;
    a.note = std::move(note);
    return a;
}

ScsiResult VirtualRecorder::Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                                    uint8_t* buffer, size_t length, unsigned /*timeoutMs*/) {
    ScsiResult result;
    // A request that CheckScsiRequest refuses never reaches the lock or dispatch.
    result.error = CheckScsiRequest(cdb, cdbLength, direction, buffer, length);
    if (!result.error.empty())
        return result;

    std::lock_guard lock(mutex_);
    // Only outgoing transfers pass their buffer to the handlers; for the other directions Out is
    // empty.
    Answer answer = dispatch(cdb, cdbLength, direction,
                             Out{direction == ScsiDirection::Out ? buffer : nullptr,
                                 direction == ScsiDirection::Out ? length : 0});
    if (!answer.good) {
        result.status = kScsiCheckCondition;
        result.sense = MakeSense(answer.sense);
        result.error = answer.note;
        return result;
    }
    result.status = kScsiGood;
    if (direction == ScsiDirection::In) {
        // The handler's reply is cut to the host's buffer, and a shorter reply reports only its
        // own length as transferred.
        result.transferred = std::min(answer.data.size(), length);
        std::memcpy(buffer, answer.data.data(), result.transferred);
    } else if (direction == ScsiDirection::Out) {
        result.transferred = length;
    }
    return result;
}

VirtualRecorder::Answer VirtualRecorder::dispatch(const uint8_t* cdb, size_t cdbLength,
                                                  ScsiDirection direction, Out out) {
    const uint8_t opcode = cdb[0];
    if (cdbLength < cdbLengthFor(opcode))
        return fail(kInvalidCdbField, "command block too short");

    // Data in both directions must be what the command block says it is.
    const bool outCommand = opcode == kModeSelect6 || opcode == kModeSelect10 ||
                            opcode == kWrite10 || opcode == kSendCueSheet;
    if (direction == ScsiDirection::Out && !outCommand)
        return fail(kInvalidCdbField, "this command takes no data from the host");

    // While the countdown runs, every command except INQUIRY uses up one step and is refused as
    // busy. This check comes before the no-disc check.
    if (opcode != kInquiry && notReadyLeft_ > 0) {
        --notReadyLeft_;
        // A drive busy finishing a session still closes it.
        if (opcode == kSynchronizeCache) {
            // A failure to close the session is returned instead of the busy sense.
            Answer closed = synchronizeCache();
            if (!closed.good)
                return closed;
        }
        return fail(kLongWriteInProgress);
    }

    // With the noDisc option these commands fail before their handler runs, while INQUIRY, MODE
    // SENSE and SET CD SPEED still answer.
    const bool needsDisc = opcode == kTestUnitReady || opcode == kReadCapacity ||
                           opcode == kWrite10 || opcode == kSynchronizeCache ||
                           opcode == kReadToc || opcode == kReadDiscInformation ||
                           opcode == kReadTrackInformation || opcode == kSendOpcInformation ||
                           opcode == kSendCueSheet || opcode == kBlank;
    if (needsDisc && options_.noDisc)
        return fail(kNoMedium);

    switch (opcode) {
    case kTestUnitReady:
    case kSendOpcInformation:
        return {};
    case kStartStopUnit:
        return {}; // the tray opens and closes; the disc stays
    case kInquiry:
        return inquiry(cdb);
    case kModeSense10:
        return modeSense(cdb);
    case kModeSelect6:
        return modeSelect(cdb, out, false);
    case kModeSelect10:
        return modeSelect(cdb, out, true);
    case kReadCapacity:
        return readCapacity();
    case kReadDiscInformation:
        return readDiscInformation();
    case kReadTrackInformation:
        return readTrackInformation(cdb);
    case kReadToc:
        return readToc(cdb);
    case kReadBufferCapacity:
        return readBufferCapacity();
    case kSetCdSpeed:
        return setCdSpeed(cdb);
    case kSendCueSheet:
        // The cue sheet length in bytes 6 to 8 of the command block must match the bytes sent.
        if (GetBe24(cdb + 6) != out.size)
            return fail(kInvalidCdbField, "the cue sheet's length differs from the data");
        return sendCueSheet(out);
    case kWrite10:
        return write(cdb, out);
    case kSynchronizeCache:
        return synchronizeCache();
    case kBlank:
        return blank(cdb);
    default:
        return fail(kInvalidOpcode);
    }
}

ImageState VirtualRecorder::disc(DiscLayout& layout) {
    std::string error;
    return ReadImage(paths_, layout, &error);
}

uint16_t VirtualRecorder::maxWriteSpeed() const {
    return speedKBps(options_.speed);
}

// Gives the lead-in start as a negative LBA by subtracting 450000 after the 150-frame offset:
// 97:26:66 (438516 frames) gives -11634.
int32_t VirtualRecorder::leadInStart() const {
    // ATIP lead-in starts of common blanks: 97:26:66 (74 minutes), 97:15:00 (80 minutes).
    const int32_t frames = options_.longDisc ? 97 * 4500 + 15 * 75 : 97 * 4500 + 26 * 75 + 66;
    return frames - 150 - 450000;
}

VirtualRecorder::Answer VirtualRecorder::inquiry(const uint8_t* cdb) {
    // The vital product data bit is refused; only standard inquiry data is returned.
    if (cdb[1] & 0x01)
        return fail(kInvalidCdbField, "no vital product data pages");
    Answer a;
    a.data.assign(96, 0);
    a.data[0] = 0x05; // CD/DVD device
    a.data[1] = 0x80; // removable medium
    a.data[2] = 0x05;
    a.data[3] = 0x02;
    // Additional length: the 96-byte reply minus its first 5 bytes.
    a.data[4] = 96 - 5;
    std::memcpy(&a.data[8], "Vexcord ", 8);
    std::memcpy(&a.data[16], "Virtual Recorder", 16);
    std::memcpy(&a.data[32], "1.0 ", 4);
    // The reply is cut to the allocation length in bytes 3 and 4.
    a.data.resize(std::min<size_t>(a.data.size(), GetBe16(cdb + 3)));
    return a;
}

std::vector<uint8_t> VirtualRecorder::capabilitiesPage() const {
    // 22 bytes: the 2-byte page header plus the 0x14 bytes its length byte announces.
    std::vector<uint8_t> p(22, 0);
    p[0] = 0x2A;
    p[1] = 0x14;
    p[2] = 0x07;                             // reads CD-R, CD-RW, method 2
    p[3] = 0x07;                             // writes CD-R, CD-RW; test write
    p[4] = 0x01 | 0x10 | 0x20 | 0x40 | 0x80; // audio play, mode 2 forms, multi-session, BURN-Proof
    p[5] = 0x01 | 0x02 | 0x04;               // CD-DA read, accurate stream, R-W
    p[6] = 0x01 | 0x08 | (1 << 5);           // lock, eject, tray
    PutBe16(&p[8], kMaxReadSpeed);
    PutBe16(&p[10], 256);
    PutBe16(&p[12], kBufferBytes / 1024);
    PutBe16(&p[14], kMaxReadSpeed);
    PutBe16(&p[18], maxWriteSpeed());
    PutBe16(&p[20], writeSpeed_);
    return p;
}

VirtualRecorder::Answer VirtualRecorder::modeSense(const uint8_t* cdb) {
    // The page control bits are masked off, so every request gets the current values. Page 3Fh
    // returns the capabilities page before the write parameters page.
    const uint8_t page = cdb[2] & 0x3F;
    std::vector<uint8_t> pages;
    if (page == 0x2A || page == 0x3F)
        pages = capabilitiesPage();
    if (page == 0x05 || page == 0x3F)
        pages.insert(pages.end(), writeParameters_.begin(), writeParameters_.end());
    if (pages.empty())
        return fail(kInvalidCdbField, "no such mode page");
    Answer a;
    a.data.assign(8, 0);
    a.data.insert(a.data.end(), pages.begin(), pages.end());
    // The mode data length counts everything after its own two bytes and is set before truncation,
    // so a short allocation still sees the full length.
    PutBe16(&a.data[0], uint16_t(a.data.size() - 2));
    a.data.resize(std::min<size_t>(a.data.size(), GetBe16(cdb + 7)));
    return a;
}

VirtualRecorder::Answer VirtualRecorder::modeSelect(const uint8_t* cdb, Out out, bool tenByte) {
    constexpr SenseCode kBadParameter{0x05, 0x26, 0x00};
    constexpr SenseCode kLengthError{0x05, 0x1A, 0x00};
    // The list length comes from byte 4 of a 6-byte block or bytes 7 and 8 of a 10-byte block, and
    // must equal the bytes sent.
    const size_t listLength = tenByte ? GetBe16(cdb + 7) : cdb[4];
    if (listLength != out.size)
        return fail(kInvalidCdbField, "the parameter list's length differs from the data");
    if (!(cdb[1] & 0x10))
        return fail(kInvalidCdbField, "only page-format parameters are taken");
    const size_t header = tenByte ? 8 : 4;
    if (out.size < header)
        return fail(kLengthError);
    // Block descriptors are skipped: their length is in header byte 3 (6-byte block) or bytes 6
    // and 7 (10-byte block), and the page starts right after them.
    const size_t blockDescriptors = tenByte ? GetBe16(out.data + 6) : out.data[3];
    const size_t at = header + blockDescriptors;
    if (at + 2 > out.size)
        return fail(kLengthError);
    const uint8_t* page = out.data + at;
    const size_t pageLength = page[1] + 2u;
    if (at + pageLength > out.size)
        return fail(kLengthError);
    // Only page 05h without its PS bit is taken, and it must be at least 16 bytes including its
    // two header bytes.
    if ((page[0] & 0x3F) != 0x05 || (page[0] & 0x80) || pageLength < 16)
        return fail(kBadParameter, "only the write parameters page can be changed");
    const uint8_t writeType = page[2] & 0x0F;
    const uint8_t blockType = page[4] & 0x0F;
    if (writeType > 4 || blockType > 13)
        return fail(kBadParameter, "unknown write type or data block type");
    std::array<uint8_t, 52> kept{};
    // At most 52 bytes are kept and the rest stays zero, so a 16-byte page leaves bytes 16 to 51
    // zeroed. Forcing the length byte to 0x32 makes MODE SENSE always report the full 52-byte
    // page.
    std::memcpy(kept.data(), page, std::min(pageLength, kept.size()));
    kept[1] = 0x32;
    writeParameters_ = kept;
    return {};
}

VirtualRecorder::Answer VirtualRecorder::readCapacity() {
    DiscLayout layout;
    const ImageState state = disc(layout);
    // Image files that exist but fail to read get this sense here and in the other disc handlers.
    if (state == ImageState::Unreadable)
        return fail(kTocUnrecoverable);
    Answer a;
    a.data.assign(8, 0);
    // Reports the last LBA of a closed disc (299999 for a lead-out at 300000), or 0 for a blank
    // disc, with 2048-byte blocks.
    PutBe32(&a.data[0], state == ImageState::Closed ? uint32_t(layout.leadOut - 1) : 0);
    PutBe32(&a.data[4], 2048);
    return a;
}

VirtualRecorder::Answer VirtualRecorder::readDiscInformation() {
    DiscLayout layout;
    const ImageState state = disc(layout);
    if (state == ImageState::Unreadable)
        return fail(kTocUnrecoverable);
    const bool closed = state == ImageState::Closed;
    Answer a;
    a.data.assign(34, 0);
    PutBe16(&a.data[0], 32);
    // Bit 4 marks an erasable disc. A closed disc reports both its last session and the disc as
    // complete; a blank disc leaves both fields 0.
    a.data[2] = uint8_t((options_.rewritable ? 0x10 : 0) | (closed ? (3 << 2) | 2 : 0));
    a.data[3] = 1;
    a.data[4] = 1;
    a.data[5] = 1;
    // On a blank disc the one invisible track counts as the last track.
    a.data[6] = closed ? uint8_t(layout.tracks.size()) : 1;
    a.data[7] = 0x20; // unrestricted use
    a.data[8] = 0x00; // CD-DA or CD-ROM
    if (closed) {
        std::fill(&a.data[16], &a.data[24], 0xFF);
    } else {
        // Adding back 450000 and 150 gives the ATIP time itself, 97:26:66. The last possible
        // lead-out follows from capacity, so 359849 gives 79:59:74.
        putMsf(&a.data[17], leadInStart() + 150 + 450000);
        putMsf(&a.data[21], options_.capacity + 150);
    }
    return a;
}

VirtualRecorder::Answer VirtualRecorder::readTrackInformation(const uint8_t* cdb) {
    DiscLayout layout;
    const ImageState state = disc(layout);
    if (state == ImageState::Unreadable)
        return fail(kTocUnrecoverable);
    const uint8_t addressType = cdb[1] & 0x03;
    const uint32_t address = GetBe32(cdb + 2);
    Answer a;
    a.data.assign(36, 0);
    PutBe16(&a.data[0], 34);
    a.data[3] = 1; // session
    if (state == ImageState::Blank) {
        // The invisible track fills the blank disc.
        if (!((addressType == 1 && (address == 0xFF || address == 1)) ||
              (addressType == 0 && address < uint32_t(options_.capacity))))
            return fail(kInvalidCdbField, "no such track on a blank disc");
        a.data[2] = 1;
        a.data[6] = 0x40 | 0x0F; // blank, data mode unknown
        a.data[7] = 0x01;        // next writable address valid
        // The next writable address in bytes 12 to 15 stays 0, and both the free blocks and the
        // track size equal capacity.
        PutBe32(&a.data[16], uint32_t(options_.capacity));
        PutBe32(&a.data[24], uint32_t(options_.capacity));
    } else {
        const DiscTrack* found = nullptr;
        for (size_t i = 0; i < layout.tracks.size(); ++i) {
            const DiscTrack& t = layout.tracks[i];
            // A track runs to the next track's start, and the last one to the lead-out. With
            // starts 0 and 15000 and a lead-out at 30000, LBA 20000 finds track 2 with 15000
            // blocks.
            const int32_t end =
                i + 1 < layout.tracks.size() ? layout.tracks[i + 1].start : layout.leadOut;
            if ((addressType == 1 && address == uint32_t(t.number)) ||
                (addressType == 0 && int32_t(address) >= t.start && int32_t(address) < end)) {
                found = &t;
                a.data[2] = uint8_t(t.number);
                a.data[5] = t.control;
                PutBe32(&a.data[8], uint32_t(t.start));
                PutBe32(&a.data[24], uint32_t(end - t.start));
            }
        }
        if (found == nullptr)
            return fail(kInvalidCdbField, "no such track on the closed disc");
    }
    a.data.resize(std::min<size_t>(a.data.size(), GetBe16(cdb + 7)));
    return a;
}

VirtualRecorder::Answer VirtualRecorder::readToc(const uint8_t* cdb) {
    DiscLayout layout;
    const ImageState state = disc(layout);
    if (state == ImageState::Unreadable)
        return fail(kTocUnrecoverable);
    if (state == ImageState::Blank)
        return fail(kInvalidCdbField, "a blank disc has no table of contents");
    // The MSF bit selects M:S:F with the 150-frame offset instead of a big-endian LBA.
    const bool msf = cdb[1] & 0x02;
    const uint8_t format = cdb[2] & 0x0F;
    const int first = layout.tracks.front().number;
    const int last = layout.tracks.back().number;
    Answer a;
    a.data.assign(4, 0);
    auto address = [&](uint8_t* p, int32_t lba) {
        if (msf) {
            p[0] = 0;
            putMsf(p + 1, lba + 150);
        } else {
            PutBe32(p, uint32_t(lba));
        }
    };
    if (format == 0) {
        // Starting track 0 means the first track; 0xAA asks for the lead-out descriptor alone.
        const int from = cdb[6] == 0 ? first : cdb[6];
        if (from != 0xAA && (from < first || from > last))
            return fail(kInvalidCdbField, "no such track");
        a.data[2] = uint8_t(first);
        a.data[3] = uint8_t(last);
        auto descriptor = [&](uint8_t control, int number, int32_t lba) {
            // 0x10 puts ADR 1 in the high nibble beside the track's control bits.
            uint8_t d[8] = {0, uint8_t(0x10 | control), uint8_t(number), 0};
            address(d + 4, lba);
            a.data.insert(a.data.end(), d, d + 8);
        };
        for (const DiscTrack& t : layout.tracks)
            if (from != 0xAA && t.number >= from)
                descriptor(t.control, t.number, t.start);
        descriptor(layout.tracks.back().control, 0xAA, layout.leadOut);
    } else if (format == 1) {
        // Session info: first and last session are both 1, and the descriptor names the first
        // track.
        a.data[2] = 1;
        a.data[3] = 1;
        uint8_t d[8] = {0, uint8_t(0x10 | layout.tracks.front().control), uint8_t(first), 0};
        address(d + 4, layout.tracks.front().start);
        a.data.insert(a.data.end(), d, d + 8);
    } else if (format == 2) {
        a.data[2] = 1;
        a.data[3] = 1;
        // Raw 11-byte descriptors for session 1, with POINT at byte 3 and PMIN, PSEC and PFRAME at
        // bytes 8 to 10, all binary.
        auto descriptor = [&](uint8_t control, uint8_t point, uint8_t pmin, uint8_t psec,
                              uint8_t pframe) {
            const uint8_t d[11] = {1,     uint8_t(0x10 | control), 0, point, 0, 0, 0, 0, pmin, psec,
                                   pframe};
            a.data.insert(a.data.end(), d, d + 11);
        };
        const uint8_t control = layout.tracks.front().control;
        // A0 carries the first track number as PMIN, A1 the last track number, and A2 the lead-out
        // time.
        descriptor(control, 0xA0, uint8_t(first), 0x00, 0);
        descriptor(layout.tracks.back().control, 0xA1, uint8_t(last), 0, 0);
        uint8_t m[3];
        putMsf(m, layout.leadOut + 150);
        descriptor(layout.tracks.back().control, 0xA2, m[0], m[1], m[2]);
        for (const DiscTrack& t : layout.tracks) {
            putMsf(m, t.start + 150);
            descriptor(t.control, uint8_t(t.number), m[0], m[1], m[2]);
        }
    } else {
        return fail(kInvalidCdbField, "unsupported table of contents format");
    }
    // The data length is set before truncation, as in modeSense.
    PutBe16(&a.data[0], uint16_t(a.data.size() - 2));
    a.data.resize(std::min<size_t>(a.data.size(), GetBe16(cdb + 7)));
    return a;
}

VirtualRecorder::Answer VirtualRecorder::readBufferCapacity() {
    Answer a;
    a.data.assign(12, 0);
    PutBe16(&a.data[0], 10);
    // The buffer is always reported at its full size and entirely free.
    PutBe32(&a.data[4], kBufferBytes);
    PutBe32(&a.data[8], kBufferBytes);
    return a;
}

VirtualRecorder::Answer VirtualRecorder::setCdSpeed(const uint8_t* cdb) {
    const uint16_t requested = GetBe16(cdb + 4);
    uint16_t chosen = 0;
    // Keeps the fastest step not above the requested kB/s, stopping at the option's speed. When
    // even 1x is faster than the request, 1x is kept. With speed 16 and a request of 1500, 8x
    // (1411) is chosen.
    for (const uint32_t x : kSpeedSteps) {
        if (x > options_.speed)
            break;
        if (chosen == 0 || speedKBps(x) <= requested)
            chosen = speedKBps(x);
    }
    // A request at or above the maximum, such as 0xFFFF, takes the option's own speed even when it
    // is not one of the steps.
    writeSpeed_ = requested >= maxWriteSpeed() ? maxWriteSpeed() : chosen;
    return {};
}

} // namespace vx
