#pragma once
// Binary layouts shared with the CD audio access library. Little-endian, packed; pointers
// take the native width. This header is plain C so the library can include it as it is.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CDDA_MAX_TRACKS 99
#define CDDA_SECTOR_BYTES 2352
#define CDDA_FRAMES_PER_SECOND 75
#define CDDA_PREGAP_FRAMES 150

#define CDDA_TRACK_FLAG_DATA 0x04

#pragma pack(push, 1)

// One entry of the table-of-contents block. Entry 0 describes the lead-out.
typedef struct CDDA_TOC_ENTRY {
    uint8_t flags; // bit 2: data track
    uint32_t startMinute;
    uint32_t startSecond;
    uint32_t startFrame;
    uint32_t startLba;
    uint32_t lengthMinutes;
    uint32_t lengthSeconds;
    uint32_t lengthFrames;
    uint32_t lengthSectors;
} CDDA_TOC_ENTRY;

typedef struct CDDA_TOC {
    uint32_t firstTrack;
    uint32_t lastTrack;
    CDDA_TOC_ENTRY entries[CDDA_MAX_TRACKS + 1]; // index = track number; 0 = lead-out
} CDDA_TOC;

// Full TOC as a drive returns it: a big-endian-free copy with a little-endian length.
#define CDDA_FULLTOC_DESCRIPTOR_BYTES 11
#define CDDA_FULLTOC_MAX_DESCRIPTORS 512
typedef struct CDDA_FULLTOC {
    uint16_t dataLength; // bytes after this field
    uint8_t firstSession;
    uint8_t lastSession;
    uint8_t descriptors[CDDA_FULLTOC_MAX_DESCRIPTORS][CDDA_FULLTOC_DESCRIPTOR_BYTES];
} CDDA_FULLTOC;

// Fields of one full-TOC descriptor.
enum {
    CDDA_FTD_SESSION = 0,
    CDDA_FTD_ADR_CONTROL = 1, // ADR high nibble, control low nibble
    CDDA_FTD_TNO = 2,
    CDDA_FTD_POINT = 3,
    CDDA_FTD_MIN = 4,
    CDDA_FTD_SEC = 5,
    CDDA_FTD_FRAME = 6,
    CDDA_FTD_ZERO = 7,
    CDDA_FTD_PMIN = 8,
    CDDA_FTD_PSEC = 9,
    CDDA_FTD_PFRAME = 10
};

// The disc's media catalogue number and its tracks' ISRCs, from the Q sub-channel (an
// image: its CATALOG and ISRC lines). Each NUL-terminated; empty where there is none.
#define CDDA_MCN_BYTES 14  // 13 digits
#define CDDA_ISRC_BYTES 13 // 12 letters and digits
typedef struct CDDA_DISC_CODES {
    char mcn[CDDA_MCN_BYTES];
    char isrc[CDDA_MAX_TRACKS + 1][CDDA_ISRC_BYTES]; // index = track number
} CDDA_DISC_CODES;

// Current position from sub-channel Q.
typedef struct CDDA_CURRENTPOS {
    uint8_t adrControl; // control in the high nibble
    uint8_t track;
    uint8_t index;
    uint32_t absoluteLba;
    uint32_t relativeLba;
} CDDA_CURRENTPOS;

#define CDDA_CDTEXT_STRING_BYTES 256
#define CDDA_CDTEXT_STRINGS 100
// Two tables of 100 NUL-terminated UTF-8 strings: string 0 is the album's, n is track n's.
typedef struct CDDA_CDTEXT {
    char titles[CDDA_CDTEXT_STRINGS][CDDA_CDTEXT_STRING_BYTES];
    char performers[CDDA_CDTEXT_STRINGS][CDDA_CDTEXT_STRING_BYTES];
} CDDA_CDTEXT;

#define CDDA_DEVICE_NAME_BYTES 32
#define CDDA_MAX_SPEEDS 64
// One drive, owned by the library.
typedef struct CDDA_DEVICE {
    uint32_t reserved;
    char name[CDDA_DEVICE_NAME_BYTES];        // NUL-terminated
    uint32_t speedCount;                      // at most CDDA_MAX_SPEEDS
    const char* speedLabels[CDDA_MAX_SPEEDS]; // index = the value the speed call takes
} CDDA_DEVICE;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(CDDA_TOC_ENTRY) == 33, "TOC entry is 33 bytes");
static_assert(sizeof(CDDA_TOC) == 3308, "TOC block is 3308 bytes");
static_assert(sizeof(CDDA_CURRENTPOS) == 11, "position record is 11 bytes");
static_assert(sizeof(CDDA_CDTEXT) == 51200, "CD-Text buffer is 51200 bytes");
static_assert(offsetof(CDDA_CDTEXT, performers) == 25600, "performers at 25600");
static_assert(offsetof(CDDA_DEVICE, name) == 4, "device name at byte 4");
static_assert(offsetof(CDDA_DEVICE, speedCount) == 36, "speed count at byte 36");
static_assert(offsetof(CDDA_DEVICE, speedLabels) == 40, "speed labels from byte 40");
}
#endif
