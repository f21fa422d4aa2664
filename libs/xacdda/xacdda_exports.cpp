// The CD audio access library's entry points. Each forwards to the drive at index `dev`.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "cdio_disc.h"
#include "device_list.h"

// C linkage and default visibility keep the entry points exported under their plain names even
// when other symbols are hidden.
#define XACDDA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The single process-wide state: records holds each drive's Record() pointer in the same order as
// drives, so an index means the same drive in both.
struct Library {
    std::mutex mutex; // drives are not safe to use from two threads at once
    std::vector<std::unique_ptr<xacdda::Drive>> drives;
    std::vector<CDDA_DEVICE*> records;
    bool initialised = false;
};

Library& library() {
    // A function-local static, built on first use with thread-safe initialisation.
    static Library instance;
    return instance;
}

// Runs fn on the drive under the library lock.
template <typename Fn> int withDrive(int dev, Fn fn) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // The lock stays held for all of fn, so one long read holds back every other call; before
    // CD_Initialize2 the list is empty and every index is refused.
    if (dev < 0 || size_t(dev) >= lib.drives.size())
        return CDDA_ERR_BAD_DEVICE;
    return fn(*lib.drives[size_t(dev)]);
}

} // namespace

XACDDA_EXPORT int CD_Initialize2(int accessMethod, int) {
    // Only access methods 0 and 1 are accepted and neither changes anything below; the second
    // argument is ignored.
    if (accessMethod != 0 && accessMethod != 1)
        return CDDA_ERR_BAD_ARGUMENT;
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Later calls keep the first device list, so drive indices and record pointers stay stable.
    if (!lib.initialised) {
        xacdda::QuietCdioLog();
        lib.drives = xacdda::BuildDeviceList();
        for (auto& d : lib.drives)
            lib.records.push_back(d->Record());
        lib.initialised = true;
    }
    return CDDA_OK;
}

XACDDA_EXPORT int CD_GetDeviceCount(uint32_t* count) {
    if (!count)
        return CDDA_ERR_BAD_ARGUMENT;
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    *count = uint32_t(lib.drives.size());
    return CDDA_OK;
}

XACDDA_EXPORT int CD_GetDevices(CDDA_DEVICE*** devices) {
    if (!devices)
        return CDDA_ERR_BAD_ARGUMENT;
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    *devices = lib.records.data();
    return CDDA_OK;
}

XACDDA_EXPORT int CD_TestUnitReady(int dev) {
    return withDrive(dev, [](xacdda::Drive& d) { return d.TestUnitReady(); });
}

XACDDA_EXPORT int CD_ReadTOC(int dev, CDDA_TOC* toc) {
    if (!toc)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) { return d.ReadToc(*toc); });
}

XACDDA_EXPORT int CD_ReadFullTOC(int dev, CDDA_FULLTOC* toc) {
    if (!toc)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) { return d.ReadFullToc(*toc); });
}

XACDDA_EXPORT int CD_ReadCDText(int dev, CDDA_CDTEXT* text) {
    if (!text)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) { return d.ReadCdText(*text); });
}

XACDDA_EXPORT int CD_ReadCDCapacity(int dev, uint32_t* leadOut) {
    if (!leadOut)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) { return d.ReadCapacity(*leadOut); });
}

XACDDA_EXPORT int CD_Seek(int dev, uint32_t lba) {
    return withDrive(dev, [&](xacdda::Drive& d) { return d.Seek(lba); });
}

XACDDA_EXPORT int CD_ReadCurrentPos(int dev, CDDA_CURRENTPOS* pos) {
    if (!pos)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) { return d.ReadCurrentPos(*pos); });
}

XACDDA_EXPORT int CD_Start(int dev, int start) {
    return withDrive(dev, [&](xacdda::Drive& d) { return d.Start(start != 0); });
}

XACDDA_EXPORT int CD_SetSpeed(int dev, int speedIndex) {
    return withDrive(dev, [&](xacdda::Drive& d) { return d.SetSpeed(speedIndex); });
}

XACDDA_EXPORT int CD_GetSpeed(int dev, uint32_t* speedIndex) {
    if (!speedIndex)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) {
        *speedIndex = uint32_t(d.speedIndex);
        return CDDA_OK;
    });
}

XACDDA_EXPORT int CD_GetDevicePath(int dev, char* path, uint32_t bytes) {
    if (!path || bytes == 0)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) {
        // Needs room for the terminating NUL: a 10-character path needs bytes of 11 or more;
        // otherwise the buffer is left untouched.
        if (d.devicePath.size() >= bytes)
            return CDDA_ERR_BAD_ARGUMENT;
        std::memcpy(path, d.devicePath.c_str(), d.devicePath.size() + 1);
        return CDDA_OK;
    });
}

XACDDA_EXPORT int CD_ReadDiscCodes(int dev, CDDA_DISC_CODES* codes) {
    if (!codes)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) { return d.ReadDiscCodes(*codes); });
}

XACDDA_EXPORT int CD_GetMaxBuffer(int dev, uint32_t* bytes) {
    if (!bytes)
        return CDDA_ERR_BAD_ARGUMENT;
    // The same limit for every drive, but dev is still checked.
    return withDrive(dev, [&](xacdda::Drive&) {
        *bytes = xacdda::kMaxTransferBytes;
        return CDDA_OK;
    });
}

XACDDA_EXPORT int CD_AllocateBuffer(int dev, uint32_t bytes, void** buffer, void** handle) {
    if (!buffer || !handle)
        return CDDA_ERR_BAD_ARGUMENT;
    *buffer = nullptr;
    *handle = nullptr;
    // Requests over 64 MiB are refused before dev is checked.
    if (bytes == 0 || bytes > 64u * 1024 * 1024)
        return CDDA_ERR_BAD_ARGUMENT;
    // An empty call that only checks dev under the lock.
    const int rc = withDrive(dev, [](xacdda::Drive&) { return CDDA_OK; });
    if (rc != CDDA_OK)
        return rc;
    // aligned_alloc wants a size that is a multiple of the alignment, so 5000 bytes round up to
    // 8192; only the bytes asked for are zeroed.
    void* memory = std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096);
    if (!memory)
        return CDDA_ERR_NO_MEMORY;
    std::memset(memory, 0, bytes);
    *buffer = memory;
    *handle = memory;
    return CDDA_OK;
}

XACDDA_EXPORT int CD_FreeBuffer(void* handle) {
    // The handle is the aligned_alloc pointer itself, so std::free releases it; a null handle
    // frees nothing.
    std::free(handle);
    return CDDA_OK;
}

XACDDA_EXPORT int CD_PrepareCDDA(int dev) {
    return withDrive(dev, [](xacdda::Drive& d) { return d.PrepareCdda(); });
}

XACDDA_EXPORT int CD_ReadCDDA(int dev, uint32_t startLba, uint32_t sectors, void* buffer, int) {
    // Checked before taking the lock; the 64-bit product keeps a huge sector count from wrapping
    // past the limit. The last argument is ignored.
    if (!buffer || uint64_t(sectors) * CDDA_SECTOR_BYTES > xacdda::kMaxTransferBytes)
        return CDDA_ERR_BAD_ARGUMENT;
    return withDrive(dev, [&](xacdda::Drive& d) {
        return d.ReadCdda(startLba, sectors, static_cast<uint8_t*>(buffer));
    });
}

XACDDA_EXPORT int CD_Eject(int dev) {
    return withDrive(dev, [](xacdda::Drive& d) { return d.Eject(); });
}

XACDDA_EXPORT int CD_Load(int dev) {
    return withDrive(dev, [](xacdda::Drive& d) { return d.Load(); });
}

XACDDA_EXPORT int CD_Lock(int dev) {
    return withDrive(dev, [](xacdda::Drive& d) { return d.Lock(true); });
}

XACDDA_EXPORT int CD_Unlock(int dev) {
    return withDrive(dev, [](xacdda::Drive& d) { return d.Lock(false); });
}

// Volume locking belongs to the recorder; a reader has nothing to lock.
XACDDA_EXPORT int CD_LockVolume(int dev) {
    // dev is still checked, so a bad index reports CDDA_ERR_BAD_DEVICE.
    return withDrive(dev, [](xacdda::Drive&) { return CDDA_OK; });
}

XACDDA_EXPORT int CD_UnlockVolume(int dev) {
    return withDrive(dev, [](xacdda::Drive&) { return CDDA_OK; });
}

XACDDA_EXPORT int CD_ReadCDTextNew(int dev, CDDA_CDTEXT** text) {
    if (!text)
        return CDDA_ERR_BAD_ARGUMENT;
    *text = nullptr;
    // Allocated outside the lock; nothrow turns a failed allocation into CDDA_ERR_NO_MEMORY.
    auto* fresh = new (std::nothrow) CDDA_CDTEXT;
    if (!fresh)
        return CDDA_ERR_NO_MEMORY;
    const int rc = withDrive(dev, [&](xacdda::Drive& d) { return d.ReadCdText(*fresh); });
    if (rc != CDDA_OK) {
        // Freed on any failure, so the caller gets a record only on success and then releases it
        // with CD_FreeCDText.
        delete fresh;
        return rc;
    }
    *text = fresh;
    return CDDA_OK;
}

XACDDA_EXPORT int CD_FreeCDText(CDDA_CDTEXT* text) {
    // Matches the new in CD_ReadCDTextNew; deleting null does nothing.
    delete text;
    return CDDA_OK;
}
