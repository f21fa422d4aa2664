#pragma once
// Opening a plug-in's encoder with the song's values for its own tag format: InitCompress4
// with the further tags (ISRC, barcode) where the plug-in has it and the song has any, else
// InitCompress3.

#include "cd/records.h"
#include "encode/acd_abi.h"

namespace vx {

int32_t InitCompressWithFields(AcdInitCompress3Fn initCompress3, AcdInitCompress4Fn initCompress4,
                               const char* basePath, int32_t format, int32_t subformat,
                               int32_t fileFormat, const CSongInfo& song, void** handle);

} // namespace vx
