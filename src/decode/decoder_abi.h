#pragma once
// What crosses the boundary between the program and the decoding library (the decoder
// entry points of xa_mp3): the block record a decoder hands over with each data message,
// the tag record of ReadID3, and the entry points' signatures. Packed records with
// pointers and handles of the native width; text is UTF-8.
//
// A decoding runs on a thread of the library and posts to the receiving thread, in order:
// data messages (wParam: an XaDecoderBlock, lParam: the user value), then exactly one end
// or error message (wParam: the decoder thread's handle, lParam: the user value), unless the
// consumer stopped it. The consumer sets a block's event when done with it; to stop, it
// writes 1 into the stop byte first and then waits for the thread handle.
//
// One block is out at a time: the next data message, and the end or error message, are
// posted only once the block before has been given back. So a consumer may post a block
// back to itself to finish it later, and nothing of the decoding is in use after the end.
// A block given back is filled afresh, whatever its bytesLeft says. The events are closed
// when the decoding ends; setting one afterwards does nothing.
//
// An entry returns 0 and posts nothing when the receiving thread has no queue, the file
// cannot be opened (missing, a FIFO, a device, a folder) or its extension is not one the
// entry takes; damaged contents end in the error message instead.

#include <stdint.h>

#include "platform/wait_handles.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

typedef struct XaDecoderBlock {
    uint8_t* data;      // 16-bit stereo 44.1 kHz PCM; the consumer may change it in place
    uint32_t bytesLeft; // unread bytes from data on; a consumer may lower it as it takes
    VxHandle event;     // set by the consumer when it is done with the block
    double progress;    // of the whole file, in percent
    uint8_t stop;       // written by the consumer before it sets the event
    VxHandle thread;    // the decoder's thread
} XaDecoderBlock;

// A buffer of key/value pairs, each a zero-terminated text, the key first.
typedef struct XaTagRecord {
    char* buffer;
    uint32_t hasTags; // nonzero when the buffer holds tags
    uint32_t length;  // bytes in buffer
} XaTagRecord;

#pragma pack(pop)

// Every entry returns nonzero when the decoding has started; it then ends with exactly one
// end or error message unless stopped. userValue comes back as every message's lParam.
typedef int32_t (*XaDecodeFn)(const char* fileName, uint32_t threadId, intptr_t userValue,
                              uint32_t errorMessage, uint32_t endMessage, uint32_t dataMessage);
typedef void (*XaInitDecodeFn)(void* window);
typedef void (*XaWinampMPEGEOFFn)(void);
// Null when the file cannot be read; a record with hasTags 0 when it has no tags.
typedef XaTagRecord* (*XaReadID3Fn)(const char* fileName);
typedef void (*XaFreeID3Fn)(XaTagRecord* record);

// Bounds of ReadID3: each value is cut to this many bytes, the buffer to the total.
#define XA_TAG_VALUE_LIMIT 4096u
#define XA_TAG_BUFFER_LIMIT 65536u

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(XaDecoderBlock) == 2 * sizeof(void*) + sizeof(VxHandle) + 4 + 8 + 1);
#endif
