#pragma once
// The error-recovery reading library's entry points, as the host resolves them by name.
// The library reads through a callback the host registers, so it reads whatever the host
// reads from: drives, images and simulated drives alike.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SECREAD_LIBRARY_NAME "xa_secread.so"

// What the host hands to a session: its sectors per read, its own pointer (given back to
// the read callback) and the session handle the library returns.
typedef struct SECREAD_SESSION {
    uintptr_t sectorsPerRead;
    void* owner;
    void* handle;
} SECREAD_SESSION;

// Reads `count` sectors at `lba` into `destination`; returns count, or fewer when a sector
// did not read (the ones before it, which did), or -1 when the first did not.
typedef long (*SecReadCallback)(SECREAD_SESSION* session, void* destination, long lba, long count);
// Told of what happened while a sector was fetched; position: a sector address (for a
// skip, the first sector that could not be verified).
typedef void (*SecReadProgress)(long position, int event);

// Progress events.
#define SECREAD_EVENT_SKIP 1 // sectors from `position` given up on after the retries
#define SECREAD_EVENT_RESYNC                                                                       \
    2 // the stream lost its place (drift, dropped or doubled bytes) and was put right

// Mode words: increasing verification.
#define SECREAD_MODE_OVERLAP 4  // overlapped reads
#define SECREAD_MODE_VERIFY 199 // full verification; gives up on a sector after retries
#define SECREAD_MODE_FULL 223   // full verification, retrying harder

typedef void (*fmp31_t)(SecReadCallback callback);  // register the read callback
typedef void* (*fmp32_t)(SECREAD_SESSION* session); // open; null on failure
typedef int (*fmp33_t)(void* handle, int mode);     // set mode; 0 = done
// Next sector of the range: 2352 bytes, valid until the next call. Null or a nonzero
// error word when the sector could not be read; with a damaged word below the sector is
// still given: the best the reads made of it.
typedef const int16_t* (*fmp35_t)(void* handle, SecReadProgress progress, int* error);
typedef void (*fmp37_t)(void* handle);                       // close the session
typedef int (*fmp39_t)(void* handle, long first, long last); // set the range; 0 = done
// Optional: the reads one sector may take before it is given up on; 0 = done.
typedef int (*fmp40_t)(void* handle, int rereads);

// Error words of a fetch during which sectors were given up on (the skip event says
// which); the sector given is still the best the reads made of it.
#define SECREAD_ERROR_UNREADABLE 4 // the drive reported errors
#define SECREAD_ERROR_UNSTABLE 5   // it read, but no two reads agreed

#ifdef __cplusplus
}
#endif
