// The host's silence filter between CompressBlock and the encoder.

#include <algorithm>

#include "encode/encoder_host.h"
#include "encode/silence_filter.h"

namespace vx {
namespace {

// Runs of silence that sound follows are sent as zeros in pieces of at most this size.
constexpr uint32_t kZeroPiece = 8192;
// Zero-filled source for emitting runs of silence, reused piece by piece.
const uint8_t kZeros[kZeroPiece] = {};

} // namespace

// Keeps one filter per encoder handle, created and reset on first use. The mutex guards only the
// map.
SilenceFilter& EncoderHost::silenceFilterFor(EncoderHandle handle) {
    std::lock_guard lock(silenceMutex_);
    std::unique_ptr<SilenceFilter>& filter = silence_[handle];
    if (!filter) {
        filter = std::make_unique<SilenceFilter>();
        filter->Reset(true);
    }
    return *filter;
}

// Dropping the filter means a later use of the same handle starts with a fresh one.
void EncoderHost::forgetSilenceFilter(EncoderHandle handle) {
    std::lock_guard lock(silenceMutex_);
    silence_.erase(handle);
}

// Passes each piece the filter releases from this block to compress. The first non-zero code stops
// the loop and is returned, so later pieces are not sent.
int EncoderHost::compressStripped(uint32_t index, const void* data, uint32_t bytes,
                                  EncoderHandle handle) {
    SilenceFilter& filter = silenceFilterFor(handle);
    filter.SetBlock(data, bytes);
    int kind = 0;
    const uint8_t* piece = nullptr;
    size_t size = 0;
    while (filter.Next(kind, piece, size)) {
        if (kind == SilenceFilter::kEmitData) {
            if (const int rc = compress(index, piece, static_cast<uint32_t>(size), handle))
                return rc;
        } else if (kind == SilenceFilter::kEmitZeros) {
            // A zero run of 20000 bytes is sent as 8192, 8192 and 3616 bytes. Piece kinds other
            // than data and zeros send nothing.
            for (size_t left = size; left > 0;) {
                const uint32_t n = static_cast<uint32_t>(std::min<size_t>(left, kZeroPiece));
                if (const int rc = compress(index, kZeros, n, handle))
                    return rc;
                left -= n;
            }
        }
    }
    return ACD_OK;
}

} // namespace vx
