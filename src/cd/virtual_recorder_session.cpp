// The writing side of the virtual recorder: cue sheet, WRITE, closing the session, BLANK.

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "cd/cd_text_subcode.h"
#include "cd/virtual_session.h"
#include "platform/big_endian.h"

namespace vx {

namespace {

// Sense key, ASC and ASCQ triples, as sendCueSheet, write, synchronizeCache, closeSession and
// blank hand them to fail().
constexpr SenseCode kSequenceError{0x05, 0x2C, 0x00};
constexpr SenseCode kInvalidCdbField{0x05, 0x24, 0x00};
constexpr SenseCode kInvalidWriteAddress{0x05, 0x21, 0x02};
constexpr SenseCode kWriteError{0x03, 0x0C, 0x00};
constexpr SenseCode kCannotWriteMedium{0x05, 0x30, 0x05};
constexpr SenseCode kIncompatibleMedium{0x05, 0x30, 0x00};
constexpr SenseCode kBadParameter{0x05, 0x26, 0x00};
constexpr SenseCode kMediumCorrupt{0x03, 0x31, 0x00};
// Bytes per WRITE block: a full audio sector in the program area, and raw P-W sub-channel data in
// the lead-in.
constexpr size_t kAudioBlock = 2352;
constexpr size_t kSubcodeBlock = 96;

// The part after the last '/'; a path without one comes back whole. The cue file refers to the bin
// and cdt by these names.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The checks run in order: disc state, a session already written, write type, then the reject-cue
// fault. Only then is the sheet parsed, so a closed disc reports that it is closed, whatever the
// sheet holds.
VirtualRecorder::Answer VirtualRecorder::sendCueSheet(Out out) {
    DiscLayout current;
    const ImageState state = disc(current);
    if (state == ImageState::Closed)
        return fail(kCannotWriteMedium, "the disc is closed");
    if (state == ImageState::Unreadable)
        return fail(kMediumCorrupt, "the disc's image cannot be read");
    if (session_ && session_->written)
        return fail(kSequenceError, "a session is being written");
    // The low nibble of byte 2 of the stored write parameters is the write type, and 2 is
    // session-at-once.
    if ((writeParameters_[2] & 0x0F) != 2)
        return fail(kSequenceError, "the write type is not session-at-once");
    if (options_.rejectCue)
        return fail(kBadParameter, "cue sheet refused (reject-cue)");

    // Built in a local: a refused sheet or a failed Create leaves session_ as it was. A session
    // that was accepted but never written is replaced at the move below.
    auto session = std::make_unique<Session>();
    const CueSheetVerdict verdict =
        ParseCueSheet(out.data, out.size, options_.capacity, session->layout);
    if (!verdict.ok)
        return fail(verdict.sense, verdict.reason);
    // Bit 0x10 asks for a test write. It gets no bin file, yet its blocks are counted as if they
    // had been written.
    session->testWrite = writeParameters_[2] & 0x10;
    session->leadInStart = leadInStart();
    session->nextLeadIn = session->leadInStart;
    if (!session->testWrite) {
        session->bin = std::make_unique<SafeFile>();
        if (!session->bin->Create(paths_.bin))
            return fail(kWriteError, session->bin->Error().message);
    }
    session_ = std::move(session);
    // Each accepted cue sheet restarts the count of busy replies from the not-ready option.
    notReadyLeft_ = options_.notReady;
    return {};
}

// A WRITE(10) CDB: a signed LBA in bytes 2-5 and a block count in bytes 7-8, both big-endian.
// Lead-in and program-area blocks each have to continue exactly where the previous WRITE ended.
VirtualRecorder::Answer VirtualRecorder::write(const uint8_t* cdb, Out out) {
    const int32_t lba = int32_t(GetBe32(cdb + 2));
    const uint32_t count = GetBe16(cdb + 7);
    if (!session_)
        return fail(kSequenceError, "no cue sheet was sent");
    Session& s = *session_;
    if (s.failed)
        return fail(kWriteError, "an earlier write failed");
    if (count == 0)
        return out.size == 0 ? Answer{} : fail(kInvalidCdbField);

    if (lba < -150) {
        // Raw P-W sub-channel data for the lead-in, in order, ending before the pregap.
        if (!s.layout.leadInSubcode)
            return fail(kInvalidWriteAddress, "the cue sheet asked for no lead-in data");
        if (out.size != count * kSubcodeBlock)
            return fail(kInvalidCdbField, "lead-in blocks are 96 bytes");
        // A range may end at -150 exactly: lba -160 with count 10 passes. Once any audio block has
        // been taken, nextAudio has moved past -150 and no further lead-in is accepted.
        if (lba != s.nextLeadIn || int64_t(lba) + count > -150 || s.nextAudio != -150)
            return fail(kInvalidWriteAddress, "lead-in written out of order");
        s.leadIn.insert(s.leadIn.end(), out.data, out.data + out.size);
        s.nextLeadIn += int32_t(count);
        s.written = true;
        return {};
    }

    if (out.size != count * kAudioBlock)
        return fail(kInvalidCdbField, "audio blocks are 2352 bytes");
    // The sum is taken in 64 bits so that a large count cannot wrap past the lead-out check.
    if (lba != s.nextAudio || int64_t(lba) + count > s.layout.leadOut)
        return fail(kInvalidWriteAddress, "audio written out of order or past the lead-out");
    // The fault fires when N lies in [lba, lba + count). It marks the session failed, so every
    // later WRITE is refused.
    if (options_.writeError && *options_.writeError >= lba &&
        *options_.writeError < lba + int32_t(count)) {
        s.failed = true;
        return fail(kWriteError, "write error at block " + std::to_string(*options_.writeError));
    }
    // The pregap before LBA 0 is not part of the image.
    const int32_t skip = lba < 0 ? std::min<int32_t>(-lba, int32_t(count)) : 0;
    if (s.bin && size_t(skip) < count) {
        const size_t offset = size_t(skip) * kAudioBlock;
        if (!s.bin->Write(out.data + offset, out.size - offset)) {
            s.failed = true;
            return fail(kWriteError, s.bin->Error().message);
        }
    }
    s.nextAudio += int32_t(count);
    s.written = true;
    return {};
}

// The session is moved out before it is checked, so it ends whatever the outcome. A further write
// then needs a new cue sheet.
VirtualRecorder::Answer VirtualRecorder::synchronizeCache() {
    if (!session_ || !session_->written)
        return {}; // nothing waits in the buffer
    std::unique_ptr<Session> s = std::move(session_);
    // Closing requires the audio to end exactly at the lead-out the cue sheet gave. A failed WRITE
    // also stops the close.
    if (s->failed || s->nextAudio != s->layout.leadOut)
        // What was written cannot make a disc; the blank stays blank.
        return fail(kSequenceError, "the session was not written to its lead-out");
    if (s->testWrite)
        return {};
    return closeSession(*s);
}

VirtualRecorder::Answer VirtualRecorder::closeSession(Session& s) {
    std::string cdtName;
    // CD-Text packs are recovered from the raw lead-in sub-channel gathered by write. When none
    // come back, an older cdt file is removed and the cue names no cdt.
    const std::vector<CdTextPack> packs = RecoverCdTextPacks(s.leadIn.data(), s.leadIn.size());
    if (!packs.empty()) {
        std::string bytes;
        for (const CdTextPack& p : packs)
            bytes.append(reinterpret_cast<const char*>(p.data()), p.size());
        FileWriteError error;
        if (!ReplaceFileContents(paths_.cdt, bytes, &error))
            return fail(kWriteError, error.message);
        cdtName = baseName(paths_.cdt);
    } else {
        ::unlink(paths_.cdt.c_str());
    }
    // bin is always present here, since test writes return before closeSession is called.
    if (!s.bin->Commit())
        return fail(kWriteError, s.bin->Error().message);
    // The cue file comes last: until it exists the disc is blank.
    FileWriteError error;
    if (!ReplaceFileContents(paths_.cue, BuildImageCue(s.layout, baseName(paths_.bin), cdtName),
                             &error))
        return fail(kWriteError, error.message);
    return {};
}

VirtualRecorder::Answer VirtualRecorder::blank(const uint8_t* cdb) {
    // Byte 1 bits 0-2 give the blanking type. Only 0 (full) and 1 (minimal) are taken, and both
    // erase the same files.
    const uint8_t type = cdb[1] & 0x07;
    if (type > 1)
        return fail(kInvalidCdbField, "only full and minimal blanking");
    if (!options_.rewritable)
        return fail(kIncompatibleMedium, "a CD-R cannot be erased");
    if (session_ && session_->written)
        return fail(kSequenceError, "a session is being written");
    // A cue sheet that was accepted but never written is dropped along with the disc.
    session_.reset();
    // The cue goes first: if a later unlink fails, no cue is left and the disc already reads as
    // blank. A missing file counts as removed.
    for (const std::string* path : {&paths_.cue, &paths_.cdt, &paths_.bin}) {
        if (::unlink(path->c_str()) != 0 && errno != ENOENT)
            return fail(kWriteError, *path + ": " + std::strerror(errno));
    }
    return {};
}

} // namespace vx
