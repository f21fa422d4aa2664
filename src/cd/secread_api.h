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

// Reads `count` sectors at `lba` into `destination`; returns count, or -1 on failure.
typedef long (*SecReadCallback)(SECREAD_SESSION* session, void* destination, long lba, long count);
// Told of what happened while a sector was fetched.
typedef void (*SecReadProgress)(long position, int event);

// Progress events.
#define SECREAD_EVENT_SKIP 1 // a sector given up on after the retries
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
// error word when the sector could not be read.
typedef const int16_t* (*fmp35_t)(void* handle, SecReadProgress progress, int* error);
typedef void (*fmp37_t)(void* handle);                       // close the session
typedef int (*fmp39_t)(void* handle, long first, long last); // set the range; 0 = done

#ifdef __cplusplus
}
#endif
