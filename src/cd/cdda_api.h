#pragma once
// The entry points of the CD audio access library, as the host resolves them by name.
// Plain C; every call returns CDDA_OK (0) on success unless its comment says otherwise.

#include <stdint.h>

#include "cd/cdda_layout.h"

#ifdef __cplusplus
extern "C" {
#endif

// Results.
#define CDDA_OK 0
#define CDDA_ERR_FAILED 1     // the command failed (read error, drive error)
#define CDDA_ERR_NOT_READY 2  // the drive is not ready (spinning up, busy)
#define CDDA_ERR_BAD_DEVICE 3 // no such drive index
#define CDDA_ERR_BAD_ARGUMENT 4
#define CDDA_ERR_NO_MEMORY 5
#define CDDA_ERR_NOT_SUPPORTED 6
#define CDDA_ERR_NO_DISC 7      // no disc in the drive (or an image that cannot be opened)
#define CDDA_ERR_READING_TOC 12 // a disc is there but not yet readable

// Name of the library in the library folder.
#define CDDA_LIBRARY_NAME "xacdda.so"

// Extra drives (image paths or "sim:" names, one a line) that the library lists first.
#define CDDA_EXTRA_DRIVES_ENV "VEXCORD_EXTRA_DRIVES"

// The demo disc, in the companion-file folder, and its drive name.
#define CDDA_DEMO_DISC_FILE "demo-disc.cue"
#define CDDA_DEMO_DISC_NAME "Vexcord Demo Disc"

// The user's list of disc images, one path a line, in the user's config folder.
#define CDDA_DRIVE_LIST_FILE "drives.txt"

typedef int (*CD_Initialize2_t)(int accessMethod, int reserved);
typedef int (*CD_GetDeviceCount_t)(uint32_t* count);
typedef int (*CD_GetDevices_t)(CDDA_DEVICE*** devices);
typedef int (*CD_TestUnitReady_t)(int dev);
typedef int (*CD_ReadTOC_t)(int dev, CDDA_TOC* toc);
typedef int (*CD_ReadFullTOC_t)(int dev, CDDA_FULLTOC* toc);
typedef int (*CD_ReadCDText_t)(int dev, CDDA_CDTEXT* text);
typedef int (*CD_ReadCDCapacity_t)(int dev, uint32_t* leadOutLba);
typedef int (*CD_Seek_t)(int dev, uint32_t lba);
typedef int (*CD_ReadCurrentPos_t)(int dev, CDDA_CURRENTPOS* pos);
typedef int (*CD_Start_t)(int dev, int start);
typedef int (*CD_SetSpeed_t)(int dev, int speedIndex);
typedef int (*CD_GetMaxBuffer_t)(int dev, uint32_t* bytes);
typedef int (*CD_AllocateBuffer_t)(int dev, uint32_t bytes, void** buffer, void** handle);
typedef int (*CD_FreeBuffer_t)(void* handle);
typedef int (*CD_PrepareCDDA_t)(int dev);
typedef int (*CD_ReadCDDA_t)(int dev, uint32_t startLba, uint32_t sectors, void* buffer, int flags);
typedef int (*CD_Device_t)(int dev); // CD_Eject, CD_Load, CD_Lock, CD_Unlock
typedef int (*CD_GetSpeed_t)(int dev, uint32_t* speedIndex);
typedef int (*CD_LockVolume_t)(int dev);
typedef int (*CD_UnlockVolume_t)(int dev);
typedef int (*CD_ReadCDTextNew_t)(int dev, CDDA_CDTEXT** text);
typedef int (*CD_FreeCDText_t)(CDDA_CDTEXT* text);
// Optional entry points: the drive's device path (or image, or simulated name), and the
// disc's catalogue number and ISRCs.
typedef int (*CD_GetDevicePath_t)(int dev, char* path, uint32_t bytes);
typedef int (*CD_ReadDiscCodes_t)(int dev, CDDA_DISC_CODES* codes);

#ifdef __cplusplus
}
#endif
