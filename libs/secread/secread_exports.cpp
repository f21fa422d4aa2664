// The error-recovery reading library over libcdio-paranoia. Paranoia reads through a
// drive structure whose read hook calls the host's callback; the drive structure's table
// of contents is the range being read, so paranoia never reads outside it.
//
// Paranoia also asks libcdio which track an address belongs to and whether it is audio,
// through the structure's libcdio handle. That handle is a "shadow disc": a cue sheet with
// one audio track over a sparse data file that spans every address a CD can have. It is
// never read from; it only answers those questions.

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cd/secread_api.h"
#include "platform/folders.h"

#define SECREAD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Paranoia reads this many sectors at a time (the host's transfer buffer holds 27),
// whatever the drive's own read size: the host anchors every read in the stream, so the
// edges between reads are nothing to distrust. Asked for a drive's 12 at a time, paranoia
// read every sector four times instead of three and held 10 MB more.
constexpr long kMaxSectorsPerRead = 26;
// How often a failing sector is retried before paranoia gives up on it, unless the host
// says otherwise (as cd-paranoia does by default).
constexpr int kDefaultRereads = 20;
constexpr int kMaxRereads = 1000;
// Paranoia told never to skip retries a bad sector for ever, and the reading could then
// neither end nor be stopped. After this many reads (times the rereads) for one sector it
// may skip after all: the most careful mode tries twice as hard, and still ends.
constexpr uint32_t kNeverSkipReadsPerReread = 2;
constexpr int32_t kRangeEnd = 450000; // beyond any CD
// Paranoia reads a whole drive cache's worth of sectors at a time to get past the drive's
// cache when it reads again to verify. Overlap alone never verifies, so it reads in smaller
// pieces: memory drops by about 20 MB and nothing is checked less.
constexpr int kOverlapCacheSectors = 600;

SecReadCallback g_callback = nullptr;

struct Session {
    cdrom_drive_t drive{}; // first, so the read hook can find its session
    SECREAD_SESSION* host = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    std::vector<uint8_t> scratch;
    long remaining = 0; // sectors left in the range
    bool failed = false;
    int flags = PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP;
    uint32_t reads = 0;      // reads paranoia issued for the sector being fetched
    uint32_t shortReads = 0; // of them, reads the drive failed part of
    int rereads = kDefaultRereads;
    SecReadProgress progress = nullptr; // the host's, while a sector is fetched
    char name[16] = "secread";
    int cacheSectors = 0; // paranoia's own drive cache model
};

void destroy(Session* s);

// Every open session; those left open when the library is unloaded close with it, and
// the shadow disc goes with them.
struct SessionTable {
    std::mutex mutex;
    std::set<Session*> all;
    CdIo_t* shadow = nullptr;
    std::string shadowBase;
    ~SessionTable() {
        for (Session* s : all)
            destroy(s);
        if (shadow) {
            cdio_destroy(shadow);
            ::unlink((shadowBase + ".cue").c_str());
            ::unlink((shadowBase + ".bin").c_str());
        }
    }
} g_sessions;

// Opens the shadow disc once (under g_sessions.mutex).
CdIo_t* shadowDisc() {
    if (g_sessions.shadow)
        return g_sessions.shadow;
    const std::string folder = vx::UserRuntimeFolder();
    const std::string base = folder + "secread-shadow-" + std::to_string(::getpid());
    const std::string cue = "FILE \"shadow.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    const int cueFd = ::open((base + ".cue").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (cueFd < 0)
        return nullptr;
    const bool cueOk = ::write(cueFd, cue.data(), cue.size()) == ssize_t(cue.size());
    ::close(cueFd);
    const int binFd = ::open((base + ".bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (binFd < 0)
        return nullptr;
    const bool binOk = ::ftruncate(binFd, off_t(kRangeEnd + 1) * CDIO_CD_FRAMESIZE_RAW) == 0;
    ::close(binFd);
    if (cueOk && binOk)
        g_sessions.shadow = cdio_open((base + ".cue").c_str(), DRIVER_BINCUE);
    if (!g_sessions.shadow) {
        ::unlink((base + ".cue").c_str());
        ::unlink((base + ".bin").c_str());
        return nullptr;
    }
    g_sessions.shadowBase = base;
    return g_sessions.shadow;
}

thread_local Session* t_reading = nullptr;

long readHook(cdrom_drive_t* d, void* buffer, lsn_t begin, long sectors) {
    auto* s = reinterpret_cast<Session*>(d);
    if (!g_callback || sectors <= 0)
        return -1;
    sectors = std::min(sectors, kMaxSectorsPerRead);
    void* to = buffer;
    if (!to) {
        // A cache probe: read, but keep nothing. Probes outside the range (paranoia seeks
        // backwards to empty the drive's cache) have nothing to read and succeed as they are.
        if (begin < s->drive.audio_first_sector || begin + sectors - 1 > s->drive.audio_last_sector)
            return sectors;
        s->scratch.resize(size_t(sectors) * CDIO_CD_FRAMESIZE_RAW);
        to = s->scratch.data();
    }
    // A short read is what a drive gives before a sector it cannot read: paranoia keeps the
    // part that came and asks again from where it ended, so the bad sector is alone.
    const long got = g_callback(s->host, to, long(begin), sectors);
    if (got < sectors)
        ++s->shortReads;
    return got > 0 && got <= sectors ? got : -1;
}

int noEnable(cdrom_drive_t*, int) {
    return 0;
}
int noSpeed(cdrom_drive_t*, int) {
    return 0;
}

uint32_t neverSkipLimit(const Session& s) {
    return uint32_t(s.rereads) * kNeverSkipReadsPerReread;
}

// A sector paranoia gave up on (after its retries) fails the read.
void progressHook(long position, paranoia_cb_mode_t mode) {
    Session* s = t_reading;
    if (!s)
        return;
    if (mode == PARANOIA_CB_SKIP)
        s->failed = true;

    if (s->progress) {
        // A skip is told where the part paranoia could not verify begins.
        if (mode == PARANOIA_CB_SKIP)
            s->progress(position / CD_FRAMEWORDS, SECREAD_EVENT_SKIP);
        else if (mode == PARANOIA_CB_DRIFT || mode == PARANOIA_CB_FIXUP_DROPPED ||
                 mode == PARANOIA_CB_FIXUP_DUPED)
            s->progress(position, SECREAD_EVENT_RESYNC);
    }
    if ((mode == PARANOIA_CB_READ || mode == PARANOIA_CB_READERR) &&
        ++s->reads == neverSkipLimit(*s) && (s->flags & PARANOIA_MODE_NEVERSKIP))
        cdio_paranoia_modeset(s->paranoia, s->flags & ~PARANOIA_MODE_NEVERSKIP);
}

void setRange(Session& s, int32_t first, int32_t last) {
    s.drive.tracks = 1;
    s.drive.disc_toc[0].bTrack = 1;
    s.drive.disc_toc[0].dwStartSector = first;
    s.drive.disc_toc[1].bTrack = CDIO_CDROM_LEADOUT_TRACK;
    s.drive.disc_toc[1].dwStartSector = last + 1;
    s.drive.audio_first_sector = first;
    s.drive.audio_last_sector = last;
}

void destroy(Session* s) {
    if (s->paranoia)
        cdio_paranoia_free(s->paranoia);
    delete s;
}

bool known(void* handle) {
    std::lock_guard lock(g_sessions.mutex);
    return handle && g_sessions.all.count(static_cast<Session*>(handle)) > 0;
}

} // namespace

SECREAD_EXPORT void fmp31(SecReadCallback callback) {
    g_callback = callback;
}

SECREAD_EXPORT void* fmp32(SECREAD_SESSION* host) {
    if (!host)
        return nullptr;
    CdIo_t* shadow = nullptr;
    {
        std::lock_guard lock(g_sessions.mutex);
        shadow = shadowDisc();
    }
    if (!shadow)
        return nullptr;
    auto* s = new Session;
    s->host = host;
    s->drive.p_cdio = shadow;
    cdrom_drive_t& d = s->drive;
    d.opened = 1;
    d.cdda_device_name = s->name;
    d.drive_model = s->name;
    d.bigendianp = 0;
    d.nsectors = int(kMaxSectorsPerRead);
    d.errordest = CDDA_MESSAGE_FORGETIT;
    d.messagedest = CDDA_MESSAGE_FORGETIT;
    d.enable_cdda = noEnable;
    d.read_audio = readHook;
    d.set_speed = noSpeed;
    d.is_mmc = 1;
    setRange(*s, 0, kRangeEnd);
    s->paranoia = cdio_paranoia_init(&d);
    if (!s->paranoia) {
        delete s;
        return nullptr;
    }
    cdio_paranoia_modeset(s->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    s->cacheSectors = cdio_paranoia_cachemodel_size(s->paranoia, -1);
    std::lock_guard lock(g_sessions.mutex);
    g_sessions.all.insert(s);
    return s;
}

SECREAD_EXPORT int fmp33(void* handle, int mode) {
    if (!known(handle))
        return -1;
    int flags = 0;
    switch (mode) {
    case SECREAD_MODE_OVERLAP:
        flags = PARANOIA_MODE_OVERLAP;
        break;
    case SECREAD_MODE_VERIFY:
        flags = PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP;
        break;
    case SECREAD_MODE_FULL:
        flags = PARANOIA_MODE_FULL;
        break;
    default:
        return -1;
    }
    auto* s = static_cast<Session*>(handle);
    s->flags = flags;
    cdio_paranoia_modeset(s->paranoia, flags);
    cdio_paranoia_cachemodel_size(s->paranoia, mode == SECREAD_MODE_OVERLAP
                                                   ? std::min(kOverlapCacheSectors, s->cacheSectors)
                                                   : s->cacheSectors);
    return 0;
}

SECREAD_EXPORT int fmp39(void* handle, long first, long last) {
    if (!known(handle) || first < 0 || last < first || last > kRangeEnd)
        return -1;
    auto* s = static_cast<Session*>(handle);
    setRange(*s, int32_t(first), int32_t(last));
    cdio_paranoia_seek(s->paranoia, int32_t(first), SEEK_SET);
    s->remaining = last - first + 1;
    s->failed = false;
    return 0;
}

SECREAD_EXPORT const int16_t* fmp35(void* handle, SecReadProgress progress, int* error) {
    int ignored = 0;
    int* err = error ? error : &ignored;
    *err = 0;
    if (!known(handle)) {
        *err = 1;
        return nullptr;
    }
    auto* s = static_cast<Session*>(handle);
    if (s->remaining <= 0) {
        *err = 2; // past the end of the range
        return nullptr;
    }
    s->failed = false;
    s->reads = 0;
    s->shortReads = 0;
    s->progress = progress;
    t_reading = s;
    // The host gives up on a sector the drive cannot read after its re-reads, and this
    // bound, twice that, is only reached by reads that never agree.
    const int16_t* sector = cdio_paranoia_read_limited(s->paranoia, progressHook, 2 * s->rereads);
    t_reading = nullptr;
    if (s->reads >= neverSkipLimit(*s))
        cdio_paranoia_modeset(s->paranoia, s->flags);
    --s->remaining;
    if (!sector)
        *err = 3;
    else if (s->failed)
        // Given up on: the best paranoia made of it comes with why.
        *err = s->shortReads > 0 ? SECREAD_ERROR_UNREADABLE : SECREAD_ERROR_UNSTABLE;
    return sector;
}

SECREAD_EXPORT int fmp40(void* handle, int rereads) {
    if (!known(handle) || rereads < 1 || rereads > kMaxRereads)
        return -1;
    static_cast<Session*>(handle)->rereads = rereads;
    return 0;
}

SECREAD_EXPORT void fmp37(void* handle) {
    std::lock_guard lock(g_sessions.mutex);
    auto* s = static_cast<Session*>(handle);
    if (g_sessions.all.erase(s))
        destroy(s);
}
