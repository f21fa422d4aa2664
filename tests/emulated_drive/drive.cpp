/*
 * Emulates a CD-ROM drive that answers MMC command blocks from a DiscImage. Execute checks the
 * block's length against its operation code's group and hands it to dispatch, which calls one
 * handler per command. Most handlers build a reply in a vector that reply() cuts to the host's
 * allocation length and buffer. A failed command stores its sense in pending_, and the next
 * REQUEST SENSE returns and clears it. Reads end in readSectors, which checks fields and track
 * types, injects configured unreadable sectors and unstable audio, applies the read offset and
 * appends C2 and sub-channel bytes. Tray, lock, block size, speed and head position persist
 * between commands.
 */
#include "drive.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "cd_text.h"

namespace vx::emu {

namespace {

// Sense codes of the answers below.
constexpr Sense kNoMedium{0x02, 0x3A, 0x00};
constexpr Sense kTrayOpen{0x02, 0x3A, 0x02};
constexpr Sense kUnrecoveredRead{0x03, 0x11, 0x05};
constexpr Sense kInvalidOpcode{0x05, 0x20, 0x00};
constexpr Sense kLbaOutOfRange{0x05, 0x21, 0x00};
constexpr Sense kInvalidField{0x05, 0x24, 0x00};
constexpr Sense kInvalidParameter{0x05, 0x26, 0x00};
constexpr Sense kParameterLength{0x05, 0x1A, 0x00};
constexpr Sense kSavingUnsupported{0x05, 0x39, 0x00};
constexpr Sense kRemovalPrevented{0x05, 0x53, 0x02};
constexpr Sense kIllegalModeForTrack{0x05, 0x64, 0x00};

// Absolute MSF addresses start at 00:02:00, which is 150 frames before LBA 0.
constexpr int32_t kMsfOffset = 150;
constexpr size_t kQBytes = 12;

uint32_t be16(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at] << 8 | b[at + 1]);
}
uint32_t be24(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at] << 16 | b[at + 1] << 8 | b[at + 2]);
}
uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x >> 16);
    put16(v, x);
}
void set16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x >> 8);
    v[at + 1] = uint8_t(x);
}

// TOC and sub-channel replies put ADR (1: position) above CONTROL; the Q bytes themselves
// have CONTROL first.
uint8_t adrControl(uint8_t control) { return uint8_t(0x10 | (control & 0x0F)); }

// Packs 0 to 99 into two decimal digits, so 42 becomes 0x42.
uint8_t bcd(int v) {
    return uint8_t((v / 10) << 4 | (v % 10));
}

struct Msf {
    uint8_t m, s, f;
};
// Frames counted from 0 (absolute times add the 2-second offset first).
Msf toMsf(int32_t frames) {
    // 450000 frames is 100 minutes, so -1 becomes 99:59:74; 150 gives 00:02:00.
    if (frames < 0)
        frames += 450000; // before 00:00:00 the address wraps as on a disc
    return {uint8_t(frames / 4500 % 100), uint8_t(frames / 75 % 60), uint8_t(frames % 75)};
}

void putAddress(std::vector<uint8_t>& v, int32_t lba, bool msf) {
    if (!msf) {
        // A negative LBA goes out as its 32-bit two's complement.
        put32(v, uint32_t(lba));
        return;
    }
    const Msf a = toMsf(lba + kMsfOffset);
    v.insert(v.end(), {0, a.m, a.s, a.f});
}

// The group of an operation code fixes the length of its command block.
size_t cdbLength(uint8_t op) {
    // The top three bits select the group: 0x28 is group 1 (10 bytes), while 0xBE and 0xA8 are
    // group 5 (12 bytes). Groups 3, 6 and 7 get no length and are refused as unknown.
    switch (op >> 5) {
    case 0:
        return 6;
    case 1:
    case 2:
        return 10;
    case 4:
        return 16;
    case 5:
        return 12;
    default:
        return 0;
    }
}

CommandResult reply(const std::vector<uint8_t>& data, size_t allocation, std::span<uint8_t> in) {
    CommandResult r;
    // Example: a 36-byte INQUIRY reply with an allocation length of 5 transfers only 5 bytes.
    r.transferred = std::min({data.size(), allocation, in.size()});
    std::copy_n(data.begin(), r.transferred, in.begin());
    return r;
}

const char* opName(uint8_t op) {
    switch (op) {
    case 0x00:
        return "TEST UNIT READY";
    case 0x03:
        return "REQUEST SENSE";
    case 0x12:
        return "INQUIRY";
    case 0x15:
        return "MODE SELECT(6)";
    case 0x1A:
        return "MODE SENSE(6)";
    case 0x1B:
        return "START STOP UNIT";
    case 0x1E:
        return "PREVENT ALLOW MEDIUM REMOVAL";
    case 0x25:
        return "READ CAPACITY";
    case 0x28:
        return "READ(10)";
    case 0x2B:
        return "SEEK(10)";
    case 0x42:
        return "READ SUB-CHANNEL";
    case 0x43:
        return "READ TOC/PMA/ATIP";
    case 0x46:
        return "GET CONFIGURATION";
    case 0x4A:
        return "GET EVENT STATUS NOTIFICATION";
    case 0x51:
        return "READ DISC INFORMATION";
    case 0x52:
        return "READ TRACK INFORMATION";
    case 0x55:
        return "MODE SELECT(10)";
    case 0x5A:
        return "MODE SENSE(10)";
    case 0xA8:
        return "READ(12)";
    case 0xB9:
        return "READ CD MSF";
    case 0xBB:
        return "SET CD SPEED";
    case 0xBD:
        return "MECHANISM STATUS";
    case 0xBE:
        return "READ CD";
    default:
        return "unknown";
    }
}

} // namespace

std::array<uint8_t, kSenseBytes> SenseBytes(const Sense& sense) {
    std::array<uint8_t, kSenseBytes> b{};
    // Fixed-format sense. 0x80 is the valid bit, set only when information is present, and then
    // bytes 3 to 6 carry that information big-endian.
    b[0] = 0x70;
    if (sense.information >= 0) {
        b[0] |= 0x80;
        const auto info = uint32_t(sense.information);
        b[3] = uint8_t(info >> 24);
        b[4] = uint8_t(info >> 16);
        b[5] = uint8_t(info >> 8);
        b[6] = uint8_t(info);
    }
    b[2] = sense.key;
    // The additional sense length counts the bytes after byte 7.
    b[7] = kSenseBytes - 8;
    b[12] = sense.asc;
    b[13] = sense.ascq;
    return b;
}

EmulatedDrive::EmulatedDrive(DriveConfig config, std::unique_ptr<DiscImage> disc)
    : config_(std::move(config)), disc_(std::move(disc)) {
    speed_ = MaxSpeed();
}

uint32_t EmulatedDrive::MaxSpeed() const {
    // Each 1x is 176.4 kB/s, so a maxSpeed of 48 gives 8467 (48 * 176.4 = 8467.2, rounded).
    return uint32_t(std::lround(config_.maxSpeed * 176.4));
}

void EmulatedDrive::SelectSpeed(uint32_t kbPerSecond) {
    // A drive rounds a speed it cannot run to the next one below, never to zero.
    speed_ = std::clamp<uint32_t>(kbPerSecond, 176, MaxSpeed());
}

bool EmulatedDrive::Eject() {
    // Refused while PREVENT ALLOW MEDIUM REMOVAL holds the lock.
    if (locked_)
        return false;
    tray_ = Tray::Open;
    mediaChanged_ = true;
    return true;
}

void EmulatedDrive::Load() {
    // Closing a tray that is already closed does not count as a media change.
    if (tray_ == Tray::Open)
        mediaChanged_ = true;
    tray_ = Tray::Closed;
}

CommandResult EmulatedDrive::fail(Sense s) {
    CommandResult r;
    r.good = false;
    r.sense = s;
    return r;
}

CommandResult EmulatedDrive::Execute(std::span<const uint8_t> cdb, std::span<uint8_t> dataIn,
                                     std::span<const uint8_t> dataOut) {
    std::string name = cdb.empty() ? "empty" : opName(cdb[0]);
    CommandResult r;
    if (cdb.empty()) {
        r = fail(kInvalidOpcode);
    } else if (cdbLength(cdb[0]) == 0) {
        r = fail(kInvalidOpcode);
    } else if (cdb.size() < cdbLength(cdb[0])) {
        r = fail(kInvalidField);
    } else {
        r = dispatch(cdb, dataIn, dataOut, name);
    }
    // The sense waits here for the next REQUEST SENSE.
    if (!r.good)
        pending_ = r.sense;
    if (log_) {
        char line[160];
        // snprintf cuts each log line to 160 bytes.
        if (r.good)
            std::snprintf(line, sizeof line, "%02X %s: good, %zu bytes", cdb.empty() ? 0 : cdb[0],
                          name.c_str(), r.transferred);
        else
            std::snprintf(line, sizeof line, "%02X %s: check condition %02X/%02X/%02X",
                          cdb.empty() ? 0 : cdb[0], name.c_str(), r.sense.key, r.sense.asc,
                          r.sense.ascq);
        log_(line);
    }
    return r;
}

CommandResult EmulatedDrive::dispatch(std::span<const uint8_t> cdb, std::span<uint8_t> in,
                                      std::span<const uint8_t> out, std::string& name) {
    const uint8_t op = cdb[0];
    // The not-ready sense tells an open tray apart from a closed tray with no disc.
    const Sense notReady = tray_ == Tray::Open ? kTrayOpen : kNoMedium;
    auto needDisc = [&] { return Ready(); };
    switch (op) {
    case 0x00:
        return needDisc() ? CommandResult{} : fail(notReady);
    case 0x03:
        return requestSense(cdb, in);
    case 0x12: {
        // CmdDt is not supported; bit 0 selects a vital product data page.
        if (cdb[1] & 0x02)
            return fail(kInvalidField);
        const size_t allocation = be16(cdb, 3);
        std::vector<uint8_t> d;
        if (cdb[1] & 0x01) {
            // Page 0x00 lists the pages supported, 0x00 and 0x80, and page 0x80 carries an 8-byte
            // unit serial.
            if (cdb[2] == 0x00)
                d = {0x05, 0x00, 0x00, 0x02, 0x00, 0x80};
            else if (cdb[2] == 0x80)
                d = {0x05, 0x80, 0x00, 0x08, 'E', 'M', 'U', '0', '0', '0', '0', '7'};
            else
                return fail(kInvalidField);
        } else {
            if (cdb[2] != 0)
                return fail(kInvalidField);
            // Peripheral type 5 with the removable bit set. 31 bytes follow byte 4, for 36 in all:
            // these 8 plus 28 of vendor, product and revision text.
            d = {0x05, 0x80, 0x00, 0x02, 31, 0, 0, 0};
            for (const char* s = "VEXCORD EMULATED CD-ROM 1.00"; *s; ++s)
                d.push_back(uint8_t(*s));
        }
        return reply(d, allocation, in);
    }
    case 0x15:
    case 0x55:
        return modeSelect(cdb, out);
    case 0x1A:
    case 0x5A:
        return modeSense(cdb, in);
    case 0x1B:
        return startStop(cdb);
    case 0x1E:
        // Either prevent bit locks the tray; clearing both unlocks it.
        locked_ = (cdb[4] & 0x03) != 0;
        return {};
    case 0x25: {
        if (!needDisc())
            return fail(notReady);
        std::vector<uint8_t> d;
        // Reports the last LBA and a 2048-byte block, whatever block size MODE SELECT has set.
        put32(d, uint32_t(disc_->LeadOut() - 1));
        put32(d, 2048);
        return reply(d, d.size(), in);
    }
    case 0x28:
    case 0xA8: {
        if (!needDisc())
            return fail(notReady);
        const int32_t lba = int32_t(be32(cdb, 2));
        // READ(10) counts blocks in 16 bits, READ(12) in 32.
        const int64_t count = op == 0x28 ? be16(cdb, 7) : be32(cdb, 6);
        return readBlocks(lba, count, in);
    }
    case 0x2B: {
        if (!needDisc())
            return fail(notReady);
        const int32_t lba = int32_t(be32(cdb, 2));
        if (lba < 0 || lba >= disc_->LeadOut())
            return fail(kLbaOutOfRange);
        position_ = lba;
        return {};
    }
    case 0x42:
        if (!needDisc())
            return fail(notReady);
        return readSubChannel(cdb, in);
    case 0x43:
        if (!needDisc())
            return fail(notReady);
        return readToc(cdb, in);
    case 0x46:
        return getConfiguration(cdb, in);
    case 0x4A: {
        if (!(cdb[1] & 0x01))
            return fail(kInvalidField); // only polled reports
        std::vector<uint8_t> d;
        // For the media class, event 2 (new media) is sent when a changed medium is ready, 3
        // (removal) when it is not, and 0 when nothing changed. The status byte has bit 1 set for
        // a disc present and bit 0 for an open tray.
        if (cdb[4] & 0x10) {
            const bool changed = TakeMediaChanged();
            d = {0, 6, 0x04, 0x10};
            d.push_back(changed ? (Ready() ? 0x02 : 0x03) : 0x00);
            d.push_back(uint8_t((disc_ ? 0x02 : 0x00) | (tray_ == Tray::Open ? 0x01 : 0x00)));
            d.insert(d.end(), {0, 0});
        } else {
            // Without the media class requested, the reply says no event is available and lists
            // the media class as supported.
            d = {0, 2, 0x80, 0x10};
        }
        return reply(d, be16(cdb, 7), in);
    }
    case 0x51: {
        if (!needDisc())
            return fail(notReady);
        if (cdb[1] & 0x07)
            return fail(kInvalidField);
        const auto& tracks = disc_->Tracks();
        // Disc status 0x0E means a complete disc whose last session is complete, with one session;
        // the first and last track numbers follow.
        std::vector<uint8_t> d = {0,
                                  32,
                                  0x0E,
                                  uint8_t(tracks.front().number),
                                  1,
                                  uint8_t(tracks.front().number),
                                  uint8_t(tracks.back().number),
                                  0x20,
                                  0x00,
                                  0,
                                  0,
                                  0};
        put32(d, 0);
        put32(d, 0xFFFFFFFF);
        put32(d, 0xFFFFFFFF);
        // Pads the reply to the 34 bytes that the length field of 32 announces.
        d.resize(34, 0);
        return reply(d, be16(cdb, 7), in);
    }
    case 0x52:
        if (!needDisc())
            return fail(notReady);
        return readTrackInformation(cdb, in);
    case 0xB9:
    case 0xBE: {
        if (!needDisc())
            return fail(notReady);
        int32_t lba = 0;
        int64_t count = 0;
        if (op == 0xBE) {
            lba = int32_t(be32(cdb, 2));
            count = be24(cdb, 6);
        } else {
            if (cdb[4] > 59 || cdb[5] > 74 || cdb[7] > 59 || cdb[8] > 74)
                return fail(kInvalidField);
            // MSF addresses count from 00:02:00 and end is exclusive, so 00:02:00 to 00:02:10
            // reads LBAs 0 to 9.
            const int32_t start = (cdb[3] * 60 + cdb[4]) * 75 + cdb[5] - kMsfOffset;
            const int32_t end = (cdb[6] * 60 + cdb[7]) * 75 + cdb[8] - kMsfOffset;
            if (end < start)
                return fail(kInvalidField);
            lba = start;
            count = end - start;
        }
        // The expected sector type comes from bits 2 to 4 of byte 1.
        const uint8_t type = (cdb[1] >> 2) & 0x07;
        return readSectors(lba, count, type, cdb[9], cdb[10] & 0x07, in);
    }
    case 0xBB: {
        const uint32_t wanted = be16(cdb, 2);
        // 0xFFFF asks for the fastest speed.
        SelectSpeed(wanted == 0xFFFF ? MaxSpeed() : wanted);
        return {};
    }
    case 0xBD: {
        std::vector<uint8_t> d = {0,
                                  uint8_t(tray_ == Tray::Open ? 0x10 : 0x00),
                                  uint8_t(position_ >> 16),
                                  uint8_t(position_ >> 8),
                                  uint8_t(position_),
                                  0,
                                  0,
                                  0};
        return reply(d, be16(cdb, 8), in);
    }
    default:
        // Opcodes with a valid length but no handler are logged as unknown.
        name = "unknown";
        return fail(kInvalidOpcode);
    }
}

CommandResult EmulatedDrive::requestSense(std::span<const uint8_t> cdb, std::span<uint8_t> in) {
    // Reading clears pending_. If nothing is pending and no disc is ready, the not-ready sense is
    // reported instead.
    Sense s = std::exchange(pending_, Sense{});
    if (s.key == 0 && !Ready())
        s = tray_ == Tray::Open ? kTrayOpen : kNoMedium;
    const auto bytes = SenseBytes(s);
    return reply(std::vector<uint8_t>(bytes.begin(), bytes.end()), cdb[4], in);
}

// Finds the lowest LBA of the request that lies in a configured unreadable range with failures
// left; a range with negative failures always fails. A sector's count starts at the range's
// failures on its first hit and drops by one per failed read. With failures 2, a sector therefore
// fails twice and then reads.
bool EmulatedDrive::faulty(int32_t lba, int64_t count, int32_t& bad) {
    const int64_t last = lba + count - 1;
    int64_t first = INT64_MAX;
    const LbaRange* which = nullptr;
    for (const LbaRange& r : config_.unreadable) {
        const int64_t from = std::max<int64_t>(lba, r.first);
        const int64_t to = std::min<int64_t>(last, r.last);
        // s < first keeps only sectors earlier than any sector found in the ranges already
        // checked.
        for (int64_t s = from; s <= to && s < first; ++s) {
            if (r.failures >= 0) {
                const auto it = failuresLeft_.find(int32_t(s));
                if ((it == failuresLeft_.end() ? r.failures : it->second) <= 0)
                    continue;
            }
            first = s;
            which = &r;
            break;
        }
    }
    if (!which)
        return false;
    bad = int32_t(first);
    if (which->failures >= 0) {
        auto [it, inserted] = failuresLeft_.try_emplace(bad, which->failures);
        --it->second;
    }
    return true;
}

void EmulatedDrive::countFailedRead() {
    ++failedReads_;
    if (config_.failedReadsFile.empty())
        return;
    // The file is created if missing. If opening or locking fails, only the in-memory count grows.
    const int fd = ::open(config_.failedReadsFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Other processes may share the file: add to what it holds, under its lock.
    if (::flock(fd, LOCK_EX) == 0) {
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        const unsigned long long before = n > 0 ? std::strtoull(buf, nullptr, 10) : 0;
        const int len = std::snprintf(buf, sizeof buf, "%llu\n", before + 1);
        // Truncating to the new length drops any bytes that a longer earlier text left behind.
        if (::pwrite(fd, buf, size_t(len), 0) == len)
            (void)::ftruncate(fd, len);
    }
    ::close(fd);
}

void EmulatedDrive::audio(int32_t lba, std::span<uint8_t, kSectorBytes> out, bool& ok) {
    // A drive with read offset N delivers the samples N earlier than it was asked for.
    const int64_t position = int64_t(lba) * kSectorBytes - int64_t(config_.offsetSamples) * 4;
    // Each stereo sample is 4 bytes, two 16-bit channels, so an offset of 6 moves 24 bytes
    // earlier. Bytes before LBA 0 or past the lead-out come back as zeros. ok stays false once any
    // read has failed.
    ok = disc_->ReadStream(position, out) && ok;
}

void EmulatedDrive::subchannel(int32_t lba, uint8_t kind, std::span<uint8_t> out) const {
    std::fill(out.begin(), out.end(), 0);
    if (kind != 1 && kind != 2)
        return; // none asked, or R-W: no CD+G on these discs
    std::array<uint8_t, kQBytes> q{};
    const DiscTrack* t = disc_->TrackAt(lba);
    const bool leadOut = !t;
    // In a pause, between INDEX 00 and INDEX 01, the relative time counts down to INDEX 01. In the
    // lead-out it counts up from the lead-out start.
    const bool pause = t && lba < t->start;
    const int32_t relative = leadOut ? lba - disc_->LeadOut()
                             : pause ? t->start - lba
                                     : lba - t->start;
    const Msf rel = toMsf(relative), abs = toMsf(lba + kMsfOffset);
    // Q byte 0 holds control in the high nibble and ADR 1 (position) in the low one; q[6] stays
    // zero.
    q[0] = uint8_t((leadOut ? disc_->Tracks().back().control : t->control) << 4 | 0x01);
    q[1] = leadOut ? 0xAA : bcd(t->number);
    q[2] = pause ? 0x00 : 0x01;
    q[3] = bcd(rel.m);
    q[4] = bcd(rel.s);
    q[5] = bcd(rel.f);
    q[7] = bcd(abs.m);
    q[8] = bcd(abs.s);
    q[9] = bcd(abs.f);
    const uint16_t crc = SubcodeCrc(std::span(q).first(10));
    q[10] = uint8_t(crc >> 8);
    q[11] = uint8_t(crc);
    // Kind 2 returns the 12 Q bytes followed by 4 zeros, 16 bytes in all.
    if (kind == 2) {
        std::copy(q.begin(), q.end(), out.begin());
        return;
    }
    // Raw P-W: bit 7 of each byte is P (set in a pause), bit 6 is the next bit of Q.
    for (size_t i = 0; i < 96; ++i)
        out[i] = uint8_t((pause ? 0x80 : 0x00) | ((q[i / 8] >> (7 - i % 8)) & 1) << 6);
}

CommandResult EmulatedDrive::readSectors(int32_t lba, int64_t count, uint8_t type, uint8_t fields,
                                         uint8_t sub, std::span<uint8_t> in) {
    CommandResult r;
    r.read = true;
    // Sector types run from 0 (any) to 5. Sub-channel selections are 0 none, 1 raw P-W, 2
    // formatted Q and 4 R-W.
    if (type > 5 || (sub != 0 && sub != 1 && sub != 2 && sub != 4))
        return fail(kInvalidField);
    const uint8_t c2 = (fields >> 1) & 0x03;
    const uint8_t headers = (fields >> 5) & 0x03;
    const bool sync = fields & 0x80, user = fields & 0x10, edc = fields & 0x08;
    // Refused combinations are C2 code 3, sync followed by user data or EDC with no header bits,
    // and EDC with headers but without user data.
    if (c2 == 3 || (sync && headers == 0 && (user || edc)) || (edc && !user && headers))
        return fail(kInvalidField);
    // The check is written as lba > LeadOut() - count, so that a huge count cannot overflow the
    // sum.
    if (lba < 0 || count > disc_->LeadOut() || lba > disc_->LeadOut() - count)
        return fail(kLbaOutOfRange);
    // C2 code 1 gives 294 error bytes; code 2 adds the block error byte and a pad byte, for 296.
    const size_t c2Bytes = c2 == 1 ? 294 : c2 == 2 ? 296 : 0;
    const size_t subBytes = sub == 2 ? 16 : sub ? 96 : 0;
    // What each sector returns depends on its track: check all before reading any.
    size_t total = 0;
    for (int64_t i = 0; i < count; ++i) {
        const DiscTrack* t = disc_->TrackAt(int32_t(lba + i));
        const bool audioTrack = t->mode == TrackMode::Audio;
        // Type 1 accepts audio only and type 2 Mode1 only; types 3 to 5 name modes that no track
        // here has.
        if ((type == 1 && !audioTrack) || (type == 2 && audioTrack) || type >= 3)
            return fail(kIllegalModeForTrack);
        size_t main = 0;
        if (audioTrack)
            main = (fields & 0xF8) ? kSectorBytes : 0;
        else
            main = (sync ? 12 : 0) + (headers & 1 ? 4 : 0) + (user ? 2048 : 0) + (edc ? 288 : 0);
        total += main + c2Bytes + subBytes;
        // The size is checked per sector, so the copy loop below never writes past the end of in.
        if (total > in.size())
            return fail(kInvalidField); // more than the host's buffer holds
    }
    int32_t bad = 0;
    // A hit fails the whole command before any byte is read, and the sense information names the
    // first bad LBA.
    if (faulty(lba, count, bad)) {
        countFailedRead();
        Sense s = kUnrecoveredRead;
        s.information = bad;
        CommandResult f = fail(s);
        f.read = true;
        return f;
    }
    size_t at = 0;
    bool ok = true;
    std::array<uint8_t, kSectorBytes> raw;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t s = int32_t(lba + i);
        const DiscTrack* t = disc_->TrackAt(s);
        if (t->mode == TrackMode::Audio) {
            audio(s, raw, ok);
            const bool unstable =
                std::any_of(config_.unstable.begin(), config_.unstable.end(),
                            [&](const LbaRange& u) { return s >= u.first && s <= u.last; });
            if (unstable) {
                // Never the same twice, never the disc's samples: a nonzero change each read.
                uint32_t x = uint32_t(++reads_ * 2654435761u) ^ uint32_t(s);
                for (size_t b = 0; b < kSectorBytes; b += 4) {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    raw[b] ^= uint8_t(x | 1);
                }
            }
            // With no main-channel bits set, an audio sector adds no main bytes.
            if (fields & 0xF8) {
                std::copy(raw.begin(), raw.end(), in.begin() + at);
                at += kSectorBytes;
            }
        } else {
            ok = disc_->ReadSector(s, raw) && ok;
            auto take = [&](size_t from, size_t n) {
                std::copy_n(raw.begin() + from, n, in.begin() + at);
                at += n;
            };
            if (sync)
                take(0, 12);
            if (headers & 1)
                take(12, 4);
            if (user)
                take(16, 2048);
            if (edc)
                take(2064, 288);
        }
        // C2 error bytes are all zero, so no errors are reported.
        std::fill_n(in.begin() + at, c2Bytes, 0);
        at += c2Bytes;
        subchannel(s, sub, in.subspan(at, subBytes));
        at += subBytes;
    }
    if (!ok) {
        countFailedRead();
        CommandResult f = fail(kUnrecoveredRead);
        f.read = true;
        return f;
    }
    // The head rests on the last sector read, which READ SUB-CHANNEL and MECHANISM STATUS report.
    if (count > 0)
        position_ = int32_t(lba + count - 1);
    r.transferred = at;
    return r;
}

CommandResult EmulatedDrive::readBlocks(int32_t lba, int64_t count, std::span<uint8_t> in) {
    if (lba < 0 || count > disc_->LeadOut() || lba > disc_->LeadOut() - count) {
        CommandResult f = fail(kLbaOutOfRange);
        f.read = true;
        return f;
    }
    // With 2352-byte blocks, every sector returns its full main channel, whatever its mode.
    if (blockBytes_ == kSectorBytes)
        return readSectors(lba, count, 0, 0xF8, 0, in);
    // 2048-byte blocks: the user data of data sectors only.
    return readSectors(lba, count, 2, 0x10, 0, in);
}

CommandResult EmulatedDrive::ReadAudio(int32_t lba, int32_t frames, std::span<uint8_t> out) {
    if (!Ready())
        return fail(tray_ == Tray::Open ? kTrayOpen : kNoMedium);
    // 0x10 lies within 0xF8, so audio sectors return all 2352 bytes.
    return readSectors(lba, frames, 1, 0x10, 0, out);
}

CommandResult EmulatedDrive::readToc(std::span<const uint8_t> cdb, std::span<uint8_t> in) {
    // The format sits in the low four bits of byte 2.
    uint8_t format = cdb[2] & 0x0F;
    if (format == 0 && (cdb[9] & 0xC0))
        format = cdb[9] >> 6; // the older place of the format field
    const bool msf = cdb[1] & 0x02;
    const uint8_t from = cdb[6];
    const size_t allocation = be16(cdb, 7);
    const auto& tracks = disc_->Tracks();
    const uint8_t first = uint8_t(tracks.front().number), last = uint8_t(tracks.back().number);
    std::vector<uint8_t> d = {0, 0};
    switch (format) {
    case 0: {
        // from 0 lists every track, and 0xAA asks for the lead-out entry alone; any other number
        // past the last track is refused. Example: from 3 on a 5-track disc lists tracks 3 to 5
        // and then the lead-out.
        if (from > last && from != 0xAA)
            return fail(kInvalidField);
        d.insert(d.end(), {first, last});
        auto entry = [&](uint8_t control, uint8_t number, int32_t lba) {
            d.insert(d.end(), {0, adrControl(control), number, 0});
            putAddress(d, lba, msf);
        };
        if (from != 0xAA)
            for (const DiscTrack& t : tracks)
                if (t.number >= from)
                    entry(t.control, uint8_t(t.number), t.start);
        entry(tracks.back().control, 0xAA, disc_->LeadOut());
        break;
    }
    case 1:
        // Session info: first and last session are both 1, followed by the first track's start.
        d.insert(d.end(), {1, 1, 0, adrControl(tracks.front().control), first, 0});
        putAddress(d, tracks.front().start, msf);
        break;
    case 2: {
        d.insert(d.end(), {1, 1});
        auto entry = [&](uint8_t control, uint8_t point, Msf p) {
            d.insert(d.end(),
                     {1, adrControl(control), 0, point, 0, 0, 0, 0, p.m, p.s, p.f});
        };
        // In the full TOC, point A0 holds the first track number, A1 the last, and A2 the lead-out
        // start; each entry is 11 bytes.
        entry(tracks.front().control, 0xA0, {first, 0x00, 0});
        entry(tracks.back().control, 0xA1, {last, 0, 0});
        entry(tracks.back().control, 0xA2, toMsf(disc_->LeadOut() + kMsfOffset));
        for (const DiscTrack& t : tracks)
            entry(t.control, uint8_t(t.number), toMsf(t.start + kMsfOffset));
        break;
    }
    case 5: {
        d.insert(d.end(), {0, 0});
        // A disc without text gives no packs, leaving only the 4-byte header.
        const std::vector<uint8_t> packs = CdTextPacks(*disc_);
        d.insert(d.end(), packs.begin(), packs.end());
        break;
    }
    default:
        return fail(kInvalidField); // a pressed disc has no PMA or ATIP
    }
    // The data length does not count its own two bytes.
    set16(d, 0, uint32_t(d.size() - 2));
    return reply(d, allocation, in);
}

CommandResult EmulatedDrive::readSubChannel(std::span<const uint8_t> cdb, std::span<uint8_t> in) {
    const bool msf = cdb[1] & 0x02;
    const size_t allocation = be16(cdb, 7);
    // Audio status 0x15 means there is no current audio status to report.
    std::vector<uint8_t> d = {0, 0x15, 0, 0};
    // Without the SubQ bit, only the header goes back.
    if (!(cdb[2] & 0x40))
        return reply(d, allocation, in);
    const uint8_t format = cdb[3];
    const int32_t at = position_;
    const DiscTrack* here = disc_->TrackAt(at);
    switch (format) {
    case 1: {
        const uint8_t control = here ? here->control : 0;
        const int number = here ? here->number : 0xAA;
        d.insert(d.end(), {1, adrControl(control), uint8_t(number),
                           uint8_t(here && at < here->start ? 0 : 1)});
        putAddress(d, at, msf);
        const int32_t rel = here ? at - here->start : 0;
        if (msf) {
            // The MSF form carries only the distance; the LBA form is negative in a pause.
            const Msf r = toMsf(std::abs(rel));
            d.insert(d.end(), {0, r.m, r.s, r.f});
        } else {
            put32(d, uint32_t(rel));
        }
        break;
    }
    case 2: {
        const std::string& mcn = disc_->Catalog();
        // 0x80 marks a valid catalog number; its 13 digits follow, then a zero byte and the frame
        // byte.
        d.insert(d.end(), {2, 0, 0, 0, uint8_t(mcn.empty() ? 0x00 : 0x80)});
        for (size_t i = 0; i < 13; ++i)
            d.push_back(mcn.empty() ? 0 : uint8_t(mcn[i]));
        d.insert(d.end(), {0, 0});
        break;
    }
    case 3: {
        // The track number comes from byte 6; an unknown track is refused.
        const DiscTrack* t = disc_->Track(cdb[6]);
        if (!t)
            return fail(kInvalidField);
        d.insert(d.end(), {3, adrControl(t->control), uint8_t(t->number), 0,
                           uint8_t(t->isrc.empty() ? 0x00 : 0x80)});
        for (size_t i = 0; i < 12; ++i)
            d.push_back(t->isrc.empty() ? 0 : uint8_t(t->isrc[i]));
        d.insert(d.end(), {0, 0, 0});
        break;
    }
    default:
        return fail(kInvalidField);
    }
    // The sub-channel data length counts the bytes after the 4-byte header.
    set16(d, 2, uint32_t(d.size() - 4));
    return reply(d, allocation, in);
}

CommandResult EmulatedDrive::modeSense(std::span<const uint8_t> cdb, std::span<uint8_t> in) {
    const bool ten = cdb[0] == 0x5A;
    const bool blockDescriptor = !(cdb[1] & 0x08);
    // Page control: 0 current, 1 changeable, 2 default (answered as current), 3 saved, which is
    // refused.
    const uint8_t control = cdb[2] >> 6, page = cdb[2] & 0x3F;
    const size_t allocation = ten ? be16(cdb, 7) : cdb[4];
    if (control == 3)
        return fail(kSavingUnsupported);
    // Subpages are accepted only as 0xFF together with all pages (0x3F).
    if (cdb[3] != 0 && !(page == 0x3F && cdb[3] == 0xFF))
        return fail(kInvalidField);
    const bool changeable = control == 1;
    std::vector<uint8_t> pages;
    if (page == 0x01 || page == 0x3F) {
        // read error recovery: the drive's own retries, nothing a host may change here
        const std::vector<uint8_t> p = {0x01, 0x0A, 0x00, 0x10, 0, 0, 0, 0, 0x10, 0, 0, 0};
        pages.insert(pages.end(), p.begin(), p.end());
    }
    if (page == 0x2A || page == 0x3F) {
        // Changeable values report nothing the host can change: speeds are 0 and every byte from
        // byte 2 on is zeroed.
        const uint32_t max = changeable ? 0 : MaxSpeed(), now = changeable ? 0 : speed_;
        std::vector<uint8_t> p = {
            0x2A, 0x1E, 0x03, 0x00, 0x71, 0x73, uint8_t(0x29 | (locked_ ? 0x02 : 0x00)), 0x03};
        put16(p, max);
        put16(p, 256);  // volume levels
        put16(p, 1024); // buffer, kB
        put16(p, now);
        p.insert(p.end(), {0, 0});
        put16(p, 0); // no writing
        put16(p, 0);
        p.insert(p.end(), {0, 0, 0, 0, 0, 0});
        put16(p, 0);
        put16(p, 0);
        if (changeable)
            std::fill(p.begin() + 2, p.end(), 0);
        pages.insert(pages.end(), p.begin(), p.end());
    }
    if (pages.empty())
        return fail(kInvalidField);
    std::vector<uint8_t> d(ten ? 8 : 4, 0);
    if (blockDescriptor) {
        // The block descriptor is 8 bytes long, and the block length sits in its last three bytes.
        d[ten ? 7 : 3] = 8;
        const uint32_t block = changeable ? 0 : blockBytes_;
        d.insert(d.end(),
                 {0, 0, 0, 0, 0, uint8_t(block >> 16), uint8_t(block >> 8), uint8_t(block)});
    }
    d.insert(d.end(), pages.begin(), pages.end());
    // The mode data length excludes itself: two bytes in the 10-byte form, one in the 6-byte form.
    if (ten)
        set16(d, 0, uint32_t(d.size() - 2));
    else
        d[0] = uint8_t(d.size() - 1);
    return reply(d, allocation, in);
}

CommandResult EmulatedDrive::modeSelect(std::span<const uint8_t> cdb,
                                        std::span<const uint8_t> out) {
    const bool ten = cdb[0] == 0x55;
    const size_t length = ten ? be16(cdb, 7) : cdb[4];
    // Refused when the parameter list is longer than the data the host sent.
    if (length > out.size())
        return fail(kParameterLength);
    const std::span<const uint8_t> list = out.first(length);
    const size_t header = ten ? 8 : 4;
    // An empty list changes nothing.
    if (length == 0)
        return {};
    if (length < header)
        return fail(kParameterLength);
    const size_t descriptors = ten ? be16(list, 6) : list[3];
    // The block descriptor length must be 0 or 8 and must fit in the list.
    if (header + descriptors > length || (descriptors != 0 && descriptors != 8))
        return fail(kParameterLength);
    uint32_t block = blockBytes_;
    if (descriptors == 8) {
        block = be24(list, header + 5);
        if (block != 2048 && block != kSectorBytes)
            return fail(kInvalidParameter);
    }
    // Pages 0x01 and 0x2A are accepted with their contents ignored, but each page must fit the
    // list.
    for (size_t at = header + descriptors; at < length;) {
        if (at + 2 > length || at + 2 + list[at + 1] > length)
            return fail(kParameterLength);
        const uint8_t page = list[at] & 0x3F;
        if (page != 0x01 && page != 0x2A)
            return fail(kInvalidParameter);
        at += 2 + list[at + 1];
    }
    // blockBytes_ changes only after the whole list has passed its checks, so a refused list
    // leaves it as it was.
    blockBytes_ = block;
    return {};
}

CommandResult EmulatedDrive::getConfiguration(std::span<const uint8_t> cdb, std::span<uint8_t> in) {
    // Request type 0 returns all features from start, 1 only current ones, 2 only the feature
    // numbered start; 3 is refused.
    const uint8_t rt = cdb[1] & 0x03;
    const uint32_t start = be16(cdb, 2);
    if (rt == 3)
        return fail(kInvalidField);
    const bool disc = Ready();
    struct Feature {
        uint16_t code;
        bool current;
        std::vector<uint8_t> data;
    };
    const Feature features[] = {
        {0x0000, true, {0x00, 0x08, uint8_t(disc ? 0x01 : 0x00), 0x00}},
        {0x0001, true, {0, 0, 0, 2, 0, 0, 0, 0}},
        {0x0003, true, {uint8_t(0x20 | 0x08 | (locked_ ? 0x04 : 0x00) | 0x01), 0, 0, 0}},
        {0x0010, disc, {0, 0, 0x08, 0x00, 0x00, 0x01, 0, 0}},
        {0x001E, disc, {0x03, 0, 0, 0}},
    };
    std::vector<uint8_t> d(8, 0);
    // The current profile is 0x0008 when a disc is ready and 0 otherwise.
    d[7] = disc ? 0x08 : 0x00;
    for (const Feature& f : features) {
        if (f.code < start || (rt == 1 && !f.current) || (rt == 2 && f.code != start))
            continue;
        put16(d, f.code);
        // Features 0 to 3 are persistent; the same byte also carries the current bit.
        const uint8_t persistent = f.code <= 0x0003 ? 0x02 : 0x00;
        d.push_back(uint8_t(persistent | (f.current ? 0x01 : 0x00)));
        d.push_back(uint8_t(f.data.size()));
        d.insert(d.end(), f.data.begin(), f.data.end());
    }
    // The data length counts the bytes after its own four.
    const uint32_t length = uint32_t(d.size() - 4);
    d[0] = uint8_t(length >> 24);
    d[1] = uint8_t(length >> 16);
    d[2] = uint8_t(length >> 8);
    d[3] = uint8_t(length);
    return reply(d, be16(cdb, 7), in);
}

CommandResult EmulatedDrive::readTrackInformation(std::span<const uint8_t> cdb,
                                                  std::span<uint8_t> in) {
    const uint8_t type = cdb[1] & 0x03;
    const uint32_t number = be32(cdb, 2);
    const auto& tracks = disc_->Tracks();
    const DiscTrack* t = nullptr;
    // Address type 0 finds the track holding an LBA and type 1 a track by number. Type 2 takes a
    // session number, where only session 1 exists and maps to the first track.
    if (type == 0)
        t = number < uint32_t(disc_->LeadOut()) ? disc_->TrackAt(int32_t(number)) : nullptr;
    else if (type == 1)
        t = number <= 99 ? disc_->Track(int(number)) : nullptr;
    else if (type == 2)
        t = number == 1 ? &tracks.front() : nullptr;
    if (!t)
        return fail(kInvalidField);
    const size_t i = size_t(t - tracks.data());
    // A track runs to the next track's INDEX 00 or to the lead-out. Example: start 150 with the
    // next pregap at 20000 gives a size of 19850 and a last address of 19999.
    const int32_t end = i + 1 < tracks.size() ? tracks[i + 1].pregap : disc_->LeadOut();
    std::vector<uint8_t> d = {0,
                              34,
                              uint8_t(t->number),
                              1,
                              0,
                              uint8_t(t->control & 0x0F),
                              uint8_t(t->mode == TrackMode::Mode1 ? 0x01 : 0x0F),
                              0};
    put32(d, uint32_t(t->start));
    put32(d, 0);
    put32(d, 0);
    put32(d, 0);
    put32(d, uint32_t(end - t->start));
    put32(d, uint32_t(end - 1));
    d.insert(d.end(), {0, 0});
    return reply(d, be16(cdb, 7), in);
}

CommandResult EmulatedDrive::startStop(std::span<const uint8_t> cdb) {
    const bool loadEject = cdb[4] & 0x02, start = cdb[4] & 0x01;
    // Only LoEj with power condition 0 moves the tray.
    if (!loadEject || (cdb[4] >> 4) != 0)
        return {}; // the motor and power states change nothing a host can read
    if (start) {
        Load();
        return {};
    }
    // Eject fails while the tray is locked, which is answered as medium removal prevented.
    return Eject() ? CommandResult{} : fail(kRemovalPrevented);
}

} // namespace vx::emu
