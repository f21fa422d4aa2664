/*
 * Answers Linux CD-ROM, SCSI generic and block-device ioctls from an EmulatedDrive, filling the
 * caller's structures much as the kernel's sr and sg drivers fill them. HandleIoctl switches on
 * the request number. SG_IO, CDROM_SEND_PACKET and the READ CD based reads pass a command
 * descriptor block to EmulatedDrive::Execute. The TOC, status, tray, speed and volume requests
 * read or change the drive and its DiscImage directly. Every path returns an IoctlOutcome whose
 * read flag says whether a read reached the drive, and IoctlName turns the same request numbers
 * into names for the log.
 */
#include "ioctl_handler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <scsi/scsi.h>
#include <scsi/scsi_ioctl.h>
#include <scsi/sg.h>
#include <sys/uio.h>
#include <vector>

namespace vx::emu {

namespace {

// Handed back as-is by SG_GET_VERSION_NUM; it is the only sg version a caller of this emulation
// ever sees.
constexpr int kSgVersion = 30527;
// Cap of 16 << 20 = 16777216 bytes on a scatter-gather transfer, because such a transfer is copied
// through a vector of its full length before the drive sees it.
constexpr size_t kMaxGatherBytes = 16u << 20;
// An MSF address runs 150 frames ahead of its LBA, so MSF 00:02:00 is LBA 0.
constexpr int32_t kMsfOffset = 150;
// Served as a from-device direction, the same as SG_DXFER_FROM_DEV and SG_DXFER_TO_FROM_DEV.
constexpr int kSgDxferUnknown = -5; // the kernel has it, the C library's header not

// ok and error build the two plain outcomes: success with a return value, or -1 with an errno;
// neither of them marks a read.
IoctlOutcome ok(int result = 0) {
    return {result, 0, false};
}
IoctlOutcome error(int e) {
    return {-1, e, false};
}

// How sr turns a failed command into an errno.
int errnoFor(const Sense& s) {
    // Sense key 0x02 with additional sense code 0x3A becomes ENOMEDIUM; key 0x02 with any other
    // code falls through to EIO.
    if (s.key == 0x02 && s.asc == 0x3A)
        return ENOMEDIUM;
    // Sense key 0x05 becomes EOPNOTSUPP whatever its additional code is.
    if (s.key == 0x05)
        return EOPNOTSUPP;
    return EIO;
}

// Example: 00:02:00 gives (0*60+2)*75+0-150 = 0, and 01:02:00 gives 4650-150 = 4500. Addresses
// before 00:02:00 come out negative, and the read requests refuse those.
int32_t msfToLba(const cdrom_msf0& m) {
    return (m.minute * 60 + m.second) * 75 + m.frame - kMsfOffset;
}

// Inverse of msfToLba. For LBA 4500, f = 4650, so the minute is 4650/4500 = 1, the second is
// 4650/75 % 60 = 62 % 60 = 2 and the frame is 0. Expects lba >= -150 and a minute below 256, since
// each field is cut to a byte.
cdrom_msf0 lbaToMsf(int32_t lba) {
    const int32_t f = lba + kMsfOffset;
    return {uint8_t(f / 4500), uint8_t(f / 75 % 60), uint8_t(f % 75)};
}

// Any format other than CDROM_MSF is written as an LBA, so the request handlers check the format
// themselves before calling this.
void setAddress(cdrom_addr& a, uint8_t format, int32_t lba) {
    if (format == CDROM_MSF)
        a.msf = lbaToMsf(lba);
    else
        a.lba = lba;
}

// Serves SG_IO. The header is checked first. Data is then gathered from an iovec list or used in
// place, the CDB runs through Execute, and the result is written back into the header's status,
// residue and sense fields. The ioctl returns 0 even when the command fails; failure shows only in
// those fields.
IoctlOutcome sgIo(EmulatedDrive& drive, sg_io_hdr_t& h) {
    // Only interface id 'S' is served; any other id gets ENOSYS before a single field is used.
    if (h.interface_id != 'S')
        return error(ENOSYS);
    // A CDB must be 6 to 16 bytes long; any other length is EINVAL, and no pointer has been
    // touched yet.
    if (h.cmd_len < 6 || h.cmd_len > 16)
        return error(EINVAL);
    // A pointer is checked only where a length says it will be used, so a null dxferp with
    // dxfer_len 0, or a null sbp with mx_sb_len 0, is accepted.
    if (!h.cmdp || (h.dxfer_len && !h.dxferp) || (h.mx_sb_len && !h.sbp))
        return error(EFAULT);
    // TO_FROM_DEV and the unknown direction are served like FROM_DEV: the drive fills the buffer
    // and nothing is sent to it.
    const bool toDevice = h.dxfer_direction == SG_DXFER_TO_DEV;
    const bool fromDevice = h.dxfer_direction == SG_DXFER_FROM_DEV ||
                            h.dxfer_direction == SG_DXFER_TO_FROM_DEV ||
                            h.dxfer_direction == kSgDxferUnknown;
    if (!toDevice && !fromDevice && h.dxfer_direction != SG_DXFER_NONE)
        return error(EINVAL);
    // With SG_DXFER_NONE the buffer length is ignored, so the drive is given an empty span.
    const size_t length = h.dxfer_direction == SG_DXFER_NONE ? 0 : h.dxfer_len;
    // Scatter-gather lists go through one buffer of their own.
    std::vector<uint8_t> gathered;
    std::span<uint8_t> data;
    const auto* vec = static_cast<const sg_iovec_t*>(h.dxferp);
    if (h.iovec_count) {
        // UIO_MAXIOV caps the number of elements and kMaxGatherBytes caps the total, so a header
        // cannot make the vector below arbitrarily large.
        if (h.iovec_count > UIO_MAXIOV || length > kMaxGatherBytes)
            return error(EINVAL);
        gathered.resize(length);
        size_t at = 0;
        // Each element gives at most what is left of length. With length 5000 and three 2048-byte
        // elements, n is 2048, 2048 and then 904, and no element after that is read once at
        // reaches length.
        for (size_t i = 0; i < h.iovec_count && at < length; ++i) {
            const size_t n = std::min(vec[i].iov_len, length - at);
            if (n && !vec[i].iov_base)
                return error(EFAULT);
            // Only outgoing data is copied in. For reads the buffer starts zeroed by resize and
            // the drive fills it.
            if (toDevice)
                std::memcpy(gathered.data() + at, vec[i].iov_base, n);
            at += n;
        }
        // If the elements add up to less than dxfer_len, the buffer shrinks to their total, so the
        // drive never gets more room than the caller supplied.
        gathered.resize(at);
        data = gathered;
    } else if (length) {
        data = {static_cast<uint8_t*>(h.dxferp), length};
    }
    const std::span<const uint8_t> cdb(h.cmdp, h.cmd_len);
    // Execute takes the buffer the drive fills as its second argument and the data sent to it as
    // its third. Each call passes one of them and an empty span for the other.
    const CommandResult r = toDevice ? drive.Execute(cdb, {}, data) : drive.Execute(cdb, data, {});
    // Copies back only the bytes the drive reports as transferred, walking the elements in the
    // same order as the gather loop did.
    if (h.iovec_count && fromDevice) {
        size_t at = 0;
        for (size_t i = 0; i < h.iovec_count && at < r.transferred; ++i) {
            const size_t n = std::min(vec[i].iov_len, r.transferred - at);
            std::memcpy(vec[i].iov_base, gathered.data() + at, n);
            at += n;
        }
    }
    // A failed command reports SCSI CHECK CONDITION, 0x02, in status, the same value shifted right
    // by one in masked_status and 0x08 in driver_status. A good command clears all three.
    h.status = r.good ? 0x00 : 0x02;
    h.masked_status = r.good ? 0x00 : 0x01;
    h.msg_status = 0;
    h.host_status = 0;
    h.driver_status = r.good ? 0x00 : 0x08; // sense data is valid
    // The residue is the requested length minus what arrived. For example, dxfer_len 4704 with
    // 2352 transferred gives 2352. Writes always report 0.
    h.resid = int(toDevice ? 0 : h.dxfer_len - r.transferred);
    h.duration = 0;
    h.info = r.good ? 0 : SG_INFO_CHECK;
    h.sb_len_wr = 0;
    // Sense bytes are copied only on failure, and only as many as the caller's buffer holds: with
    // mx_sb_len 8 and longer sense data, sb_len_wr is 8 and the rest is dropped.
    if (!r.good && h.mx_sb_len) {
        const auto sense = SenseBytes(r.sense);
        h.sb_len_wr = uint8_t(std::min<size_t>(h.mx_sb_len, sense.size()));
        std::memcpy(h.sbp, sense.data(), h.sb_len_wr);
    }
    return {0, 0, r.read};
}

// Serves CDROM_SEND_PACKET. The whole cmd array is the CDB, and data_direction decides whether the
// buffer goes to the drive, is left out, or (for any other value) is filled by the drive. Unlike
// SG_IO, a failed command makes the ioctl itself fail, and stat holds the negated errno.
IoctlOutcome sendPacket(EmulatedDrive& drive, cdrom_generic_command& c) {
    if (c.buflen && !c.buffer)
        return error(EFAULT);
    const std::span<uint8_t> data(c.buffer, c.buflen);
    const std::span<const uint8_t> cdb(c.cmd, sizeof c.cmd);
    const CommandResult r = c.data_direction == CGC_DATA_WRITE  ? drive.Execute(cdb, {}, data)
                            : c.data_direction == CGC_DATA_NONE ? drive.Execute(cdb, {}, {})
                                                                : drive.Execute(cdb, data, {});
    if (r.good) {
        c.stat = 0;
        return {0, 0, r.read};
    }
    // The whole sense struct is cleared first, so fields past the copied bytes read as zero.
    if (c.sense) {
        std::memset(c.sense, 0, sizeof *c.sense);
        const auto sense = SenseBytes(r.sense);
        std::memcpy(c.sense, sense.data(), sense.size());
    }
    // For example, a no-medium sense gives errno ENOMEDIUM and stat -ENOMEDIUM. The drive's read
    // flag is passed through on this path as well.
    const int e = errnoFor(r.sense);
    c.stat = -e;
    return {-1, e, r.read};
}

// A read through the kernel's own READ CD: one errno for every way it fails.
IoctlOutcome readData(EmulatedDrive& drive, int32_t lba, int frames, uint8_t type, uint8_t fields,
                      std::span<uint8_t> out) {
    // Builds a 12-byte READ CD CDB (opcode 0xBE). The sector type goes in byte 1 shifted left two
    // bits, the LBA goes big-endian in bytes 2 to 5, the frame count as 24 bits in bytes 6 to 8,
    // and the field selection in byte 9. LBA 300 with one frame gives bytes 2 to 8 as 00 00 01 2C
    // 00 00 01.
    const uint8_t cdb[12] = {0xBE,
                             uint8_t(type << 2),
                             uint8_t(lba >> 24),
                             uint8_t(lba >> 16),
                             uint8_t(lba >> 8),
                             uint8_t(lba),
                             uint8_t(frames >> 16),
                             uint8_t(frames >> 8),
                             uint8_t(frames),
                             fields,
                             0,
                             0};
    const CommandResult r = drive.Execute(cdb, out, {});
    if (r.good)
        return {0, 0, true};
    // Any not-ready sense key maps to ENOMEDIUM and everything else to EIO. read is true either
    // way, because the command reached the drive.
    return {-1, r.sense.key == 0x02 ? ENOMEDIUM : EIO, true};
}

} // namespace

// Dispatches one ioctl. Requests whose argument is a pointer refuse null with EFAULT, while
// requests that pass a number by value read it through slotArg. Unknown requests get ENOTTY.
IoctlOutcome HandleIoctl(EmulatedDrive& drive, unsigned long request, void* arg) {
    // The pointer read as an integer, for the requests that pass a slot, a flag or a speed by
    // value.
    const auto slotArg = reinterpret_cast<uintptr_t>(arg);
    switch (request) {
    case SG_IO:
        return arg ? sgIo(drive, *static_cast<sg_io_hdr_t*>(arg)) : error(EFAULT);
    case CDROM_SEND_PACKET:
        return arg ? sendPacket(drive, *static_cast<cdrom_generic_command*>(arg)) : error(EFAULT);
    case SG_GET_VERSION_NUM:
        if (!arg)
            return error(EFAULT);
        *static_cast<int*>(arg) = kSgVersion;
        return ok();
    case SG_SET_TIMEOUT:
        if (!arg)
            return error(EFAULT);
        // A negative timeout gives EIO, not EINVAL, and leaves sgTimeout unchanged.
        if (*static_cast<int*>(arg) < 0)
            return error(EIO);
        drive.sgTimeout = *static_cast<int*>(arg);
        return ok();
    case SG_GET_TIMEOUT:
        // The timeout comes back as the ioctl's return value; arg is not used.
        return ok(drive.sgTimeout);
    case SG_SET_RESERVED_SIZE:
        if (!arg)
            return error(EFAULT);
        if (*static_cast<int*>(arg) < 0)
            return error(EINVAL);
        // Values above 1 << 20 are stored as 1048576; negative values are EINVAL and change
        // nothing.
        drive.sgReserved = std::min(*static_cast<int*>(arg), 1 << 20);
        return ok();
    case SG_GET_RESERVED_SIZE:
        if (!arg)
            return error(EFAULT);
        *static_cast<int*>(arg) = drive.sgReserved;
        return ok();
    case SG_EMULATED_HOST:
        if (!arg)
            return error(EFAULT);
        *static_cast<int*>(arg) = 0;
        return ok();
    case SCSI_IOCTL_GET_IDLUN: {
        if (!arg)
            return error(EFAULT);
        int* id = static_cast<int*>(arg);
        id[0] = 0; // target 0, lun 0, channel 0, host 0
        id[1] = 0;
        return ok();
    }
    case SCSI_IOCTL_GET_BUS_NUMBER:
        if (!arg)
            return error(EFAULT);
        *static_cast<int*>(arg) = 0;
        return ok();
    case CDROM_GET_CAPABILITY:
        // A fixed capability mask, returned as the ioctl result; it includes CDC_GENERIC_PACKET,
        // which announces CDROM_SEND_PACKET.
        return ok(CDC_CLOSE_TRAY | CDC_OPEN_TRAY | CDC_LOCK | CDC_SELECT_SPEED | CDC_MULTI_SESSION |
                  CDC_MCN | CDC_MEDIA_CHANGED | CDC_PLAY_AUDIO | CDC_RESET | CDC_DRIVE_STATUS |
                  CDC_GENERIC_PACKET);
    case CDROM_DRIVE_STATUS:
        // Only slot 0 or CDSL_CURRENT is served; any other slot number is EINVAL.
        if (slotArg != CDSL_CURRENT && slotArg != 0)
            return error(EINVAL);
        // An open tray takes precedence over the disc state. With the tray closed, the answer is
        // CDS_DISC_OK only when Ready() holds.
        if (drive.TrayState() == Tray::Open)
            return ok(CDS_TRAY_OPEN);
        return ok(drive.Ready() ? CDS_DISC_OK : CDS_NO_DISC);
    case CDROM_DISC_STATUS: {
        if (drive.TrayState() == Tray::Open)
            return ok(CDS_TRAY_OPEN);
        const DiscImage* disc = drive.Disc();
        if (!disc)
            return ok(CDS_NO_DISC);
        const auto& t = disc->Tracks();
        // All audio tracks give CDS_AUDIO, some give CDS_MIXED and none give CDS_DATA_1. A disc
        // with no tracks has audio == 0 == size and so counts as CDS_AUDIO.
        const auto audio = std::count_if(
            t.begin(), t.end(), [](const DiscTrack& x) { return x.mode == TrackMode::Audio; });
        if (audio == std::ssize(t))
            return ok(CDS_AUDIO);
        return ok(audio ? CDS_MIXED : CDS_DATA_1);
    }
    case CDROM_MEDIA_CHANGED:
        if (slotArg != CDSL_CURRENT && slotArg != 0)
            return error(EINVAL);
        return ok(drive.TakeMediaChanged() ? 1 : 0);
    case CDROMREADTOCHDR: {
        if (!arg)
            return error(EFAULT);
        const DiscImage* disc = drive.Disc();
        if (!disc)
            return error(ENOMEDIUM);
        auto* h = static_cast<cdrom_tochdr*>(arg);
        // Expects the disc to list at least one track, since front() and back() are read without a
        // check.
        h->cdth_trk0 = uint8_t(disc->Tracks().front().number);
        h->cdth_trk1 = uint8_t(disc->Tracks().back().number);
        return ok();
    }
    case CDROMREADTOCENTRY: {
        if (!arg)
            return error(EFAULT);
        auto* e = static_cast<cdrom_tocentry*>(arg);
        if (e->cdte_format != CDROM_MSF && e->cdte_format != CDROM_LBA)
            return error(EINVAL);
        const DiscImage* disc = drive.Disc();
        if (!disc)
            return error(ENOMEDIUM);
        int32_t lba = 0;
        uint8_t control = 0;
        // CDROM_LEADOUT takes the lead-out address with the last track's control bits. A track
        // number the disc does not have is EIO.
        if (e->cdte_track == CDROM_LEADOUT) {
            lba = disc->LeadOut();
            control = disc->Tracks().back().control;
        } else if (const DiscTrack* t = disc->Track(e->cdte_track)) {
            lba = t->start;
            control = t->control;
        } else {
            return error(EIO);
        }
        // ADR is reported as 1, only the low four control bits are kept, and datamode is always 0.
        e->cdte_adr = 1;
        e->cdte_ctrl = control & 0x0F;
        e->cdte_datamode = 0;
        setAddress(e->cdte_addr, e->cdte_format, lba);
        return ok();
    }
    case CDROMMULTISESSION: {
        if (!arg)
            return error(EFAULT);
        auto* m = static_cast<cdrom_multisession*>(arg);
        if (m->addr_format != CDROM_MSF && m->addr_format != CDROM_LBA)
            return error(EINVAL);
        if (!drive.Disc())
            return error(ENOMEDIUM);
        // Reports a single session starting at LBA 0 (MSF 00:02:00 when MSF is asked for), with
        // xa_flag 0.
        m->xa_flag = 0;
        setAddress(m->addr, m->addr_format, 0); // one session, starting at the disc's start
        return ok();
    }
    case CDROM_GET_MCN: {
        if (!arg)
            return error(EFAULT);
        const DiscImage* disc = drive.Disc();
        if (!disc)
            return error(ENOMEDIUM);
        auto* m = static_cast<cdrom_mcn*>(arg);
        // Zeroing first leaves a catalog shorter than 13 characters padded with NULs; a longer one
        // is cut to 13.
        std::memset(m->medium_catalog_number, 0, sizeof m->medium_catalog_number);
        std::memcpy(m->medium_catalog_number, disc->Catalog().data(),
                    std::min<size_t>(disc->Catalog().size(), 13));
        return ok();
    }
    case CDROMSUBCHNL: {
        if (!arg)
            return error(EFAULT);
        auto* s = static_cast<cdrom_subchnl*>(arg);
        if (s->cdsc_format != CDROM_MSF && s->cdsc_format != CDROM_LBA)
            return error(EINVAL);
        const DiscImage* disc = drive.Disc();
        if (!disc)
            return error(ENOMEDIUM);
        // Past the last track TrackAt returns null, so the lead-out number, control 0 and a
        // relative address of 0 are reported.
        const int32_t at = drive.Position();
        const DiscTrack* t = disc->TrackAt(at);
        s->cdsc_audiostatus = CDROM_AUDIO_NO_STATUS;
        s->cdsc_adr = 1;
        s->cdsc_ctrl = t ? t->control : 0;
        s->cdsc_trk = uint8_t(t ? t->number : CDROM_LEADOUT);
        // Index 0 means the position lies before the track's start, inside its pregap; index 1 is
        // reported otherwise.
        s->cdsc_ind = uint8_t(t && at < t->start ? 0 : 1);
        setAddress(s->cdsc_absaddr, s->cdsc_format, at);
        // rel is negative in a pregap. The MSF form stores its magnitude (75 frames before the
        // start gives 00:01:00 with index 0), while the LBA form keeps -75.
        const int32_t rel = t ? at - t->start : 0;
        if (s->cdsc_format == CDROM_MSF) {
            const int32_t f = rel < 0 ? -rel : rel;
            s->cdsc_reladdr.msf = {uint8_t(f / 4500), uint8_t(f / 75 % 60), uint8_t(f % 75)};
        } else {
            s->cdsc_reladdr.lba = rel;
        }
        return ok();
    }
    case CDROMREADAUDIO: {
        if (!arg)
            return error(EFAULT);
        auto* ra = static_cast<cdrom_read_audio*>(arg);
        int32_t lba = 0;
        if (ra->addr_format == CDROM_MSF)
            lba = msfToLba(ra->addr.msf);
        else if (ra->addr_format == CDROM_LBA)
            lba = ra->addr.lba;
        else
            return error(EINVAL);
        // Needs LBA >= 0 and 1 to CD_FRAMES frames; the output span is then nframes *
        // CD_FRAMESIZE_RAW bytes of the caller's buffer.
        if (lba < 0 || ra->nframes <= 0 || ra->nframes > CD_FRAMES)
            return error(EINVAL);
        if (!ra->buf)
            return error(EFAULT);
        const std::span<uint8_t> out(ra->buf, size_t(ra->nframes) * CD_FRAMESIZE_RAW);
        const CommandResult r = drive.ReadAudio(lba, ra->nframes, out);
        if (r.good)
            return {0, 0, true};
        // Success always reports a read, but failure passes on the drive's own flag.
        return {-1, r.sense.key == 0x02 ? ENOMEDIUM : EIO, r.read};
    }
    case CDROMREADRAW:
    case CDROMREADMODE1: {
        if (!arg)
            return error(EFAULT);
        // arg is both the MSF input and the output buffer, so the address is copied out before the
        // read overwrites the same memory.
        cdrom_msf msf;
        std::memcpy(&msf, arg, sizeof msf);
        const int32_t lba = msfToLba({msf.cdmsf_min0, msf.cdmsf_sec0, msf.cdmsf_frame0});
        if (lba < 0)
            return error(EINVAL);
        const bool raw = request == CDROMREADRAW;
        const std::span<uint8_t> out(static_cast<uint8_t*>(arg),
                                     raw ? CD_FRAMESIZE_RAW : CD_FRAMESIZE);
        // The raw read asks for one frame of type 0 with fields 0xF8 into CD_FRAMESIZE_RAW bytes;
        // mode 1 asks for type 2 with fields 0x10 into CD_FRAMESIZE bytes.
        return raw ? readData(drive, lba, 1, 0, 0xF8, out) : readData(drive, lba, 1, 2, 0x10, out);
    }
    case CDROMEJECT:
        // The kernel unlocks the door itself before it ejects.
        drive.Lock(false);
        drive.Eject();
        return ok();
    case CDROMCLOSETRAY:
        drive.Load();
        return ok();
    // These four succeed without touching the drive.
    case CDROMEJECT_SW:
    case CDROMSTART:
    case CDROMSTOP:
    case CDROMRESET:
        return ok();
    case CDROM_LOCKDOOR:
        // Any nonzero argument locks the door and zero unlocks it.
        drive.Lock(slotArg != 0);
        return ok();
    case CDROM_SELECT_SPEED:
        // An argument of 0 picks MaxSpeed(); otherwise the argument is multiplied by 176 and
        // capped at 0xFFFF, so 8 gives 1408.
        drive.SelectSpeed(slotArg == 0 ? drive.MaxSpeed()
                                       : uint32_t(std::min<uintptr_t>(slotArg * 176, 0xFFFF)));
        return ok();
    case CDROMVOLREAD:
    case CDROMVOLCTRL: {
        if (!arg)
            return error(EFAULT);
        auto* v = static_cast<cdrom_volctrl*>(arg);
        // One loop serves both requests: VOLREAD copies drive.volume[i] into channel i, and
        // VOLCTRL copies channel i into drive.volume[i].
        uint8_t* channels[] = {&v->channel0, &v->channel1, &v->channel2, &v->channel3};
        for (size_t i = 0; i < 4; ++i)
            (request == CDROMVOLREAD ? *channels[i] : drive.volume[i]) =
                (request == CDROMVOLREAD ? drive.volume[i] : *channels[i]);
        return ok();
    }
    case DVD_READ_STRUCT:
        return error(ENOSYS); // what the kernel says for a drive that reads no DVD
    case CDROM_SET_OPTIONS:
    case CDROM_CLEAR_OPTIONS:
        // SET and CLEAR both return the same fixed option mask and change nothing.
        return ok(CDO_AUTO_CLOSE | CDO_AUTO_EJECT | CDO_LOCK | CDO_CHECK_TYPE);
    // The logical sector size reported is CD_FRAMESIZE, matching the BLKGETSIZE64 answer below.
    case BLKSSZGET:
        if (!arg)
            return error(EFAULT);
        *static_cast<int*>(arg) = CD_FRAMESIZE;
        return ok();
    case BLKGETSIZE64: {
        if (!arg)
            return error(EFAULT);
        // Size is the lead-out LBA times CD_FRAMESIZE, so a lead-out of 1000 gives 2048000 bytes;
        // with no disc the size is 0.
        const DiscImage* disc = drive.Disc();
        *static_cast<uint64_t*>(arg) = disc ? uint64_t(disc->LeadOut()) * CD_FRAMESIZE : 0;
        return ok();
    }
    default:
        return error(ENOTTY);
    }
}

// Searches the table one entry at a time. A request not in it comes back in hex, so 0x1234 gives
// "0x1234".
std::string IoctlName(unsigned long request) {
// NAMED pairs each request constant with its own spelling through the preprocessor's # operator.
#define NAMED(r)                                                                                   \
    { r, #r }
    static const std::pair<unsigned long, const char*> names[] = {
        NAMED(SG_IO),
        NAMED(CDROM_SEND_PACKET),
        NAMED(SG_GET_VERSION_NUM),
        NAMED(SG_SET_TIMEOUT),
        NAMED(SG_GET_TIMEOUT),
        NAMED(SG_SET_RESERVED_SIZE),
        NAMED(SG_GET_RESERVED_SIZE),
        NAMED(SG_EMULATED_HOST),
        NAMED(SCSI_IOCTL_GET_IDLUN),
        NAMED(SCSI_IOCTL_GET_BUS_NUMBER),
        NAMED(CDROM_GET_CAPABILITY),
        NAMED(CDROM_DRIVE_STATUS),
        NAMED(CDROM_DISC_STATUS),
        NAMED(CDROM_MEDIA_CHANGED),
        NAMED(CDROMREADTOCHDR),
        NAMED(CDROMREADTOCENTRY),
        NAMED(CDROMMULTISESSION),
        NAMED(CDROM_GET_MCN),
        NAMED(CDROMSUBCHNL),
        NAMED(CDROMREADAUDIO),
        NAMED(CDROMREADRAW),
        NAMED(CDROMREADMODE1),
        NAMED(CDROMEJECT),
        NAMED(CDROMCLOSETRAY),
        NAMED(CDROMEJECT_SW),
        NAMED(CDROMSTART),
        NAMED(CDROMSTOP),
        NAMED(CDROMRESET),
        NAMED(CDROM_LOCKDOOR),
        NAMED(CDROM_SELECT_SPEED),
        NAMED(CDROMVOLREAD),
        NAMED(CDROMVOLCTRL),
        NAMED(DVD_READ_STRUCT),
        NAMED(CDROM_SET_OPTIONS),
        NAMED(CDROM_CLEAR_OPTIONS),
        NAMED(BLKSSZGET),
        NAMED(BLKGETSIZE64),
    };
#undef NAMED
    for (const auto& [r, name] : names)
        if (r == request)
            return name;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%lx", request);
    return hex;
}

} // namespace vx::emu
