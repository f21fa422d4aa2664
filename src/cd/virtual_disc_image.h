#pragma once
// The virtual recorder's disc on the host: PATH.bin (2352-byte audio sectors from LBA 0,
// samples as the host sent them), PATH.cue (the tracks, the last file written, so its
// presence means "closed") and PATH.cdt (CD-Text packs, 18 bytes each), which libcdio and
// the program's own CD reader open as a disc image.

#include <cstdint>
#include <string>

#include "cd/virtual_cue_sheet.h"

namespace vx {

inline constexpr size_t kMaxImageCueBytes = 64 * 1024;

struct VirtualImagePaths {
    std::string bin;
    std::string cue;
    std::string cdt;
};

VirtualImagePaths ImagePathsFor(const std::string& path);

// The cue file for a closed session. binName and cdtName are names beside the cue file;
// an empty cdtName leaves CD-Text out. Times are file positions (LBA 0 = 00:00:00); the
// 2-second pregap before LBA 0 is implied, as cue readers expect.
std::string BuildImageCue(const DiscLayout& layout, const std::string& binName,
                          const std::string& cdtName);

// Reads a cue file of the kind BuildImageCue writes back into the disc it describes, whose
// lead-out is where binBlocks end. False with a reason for anything else.
bool ParseImageCue(const std::string& text, int32_t binBlocks, DiscLayout& layout,
                   std::string* error);

enum class ImageState { Blank, Closed, Unreadable };

// What the files make of the disc: blank without PATH.cue; closed when the cue and the bin
// read back; unreadable (with a reason) otherwise.
ImageState ReadImage(const VirtualImagePaths& paths, DiscLayout& layout, std::string* error);

} // namespace vx
