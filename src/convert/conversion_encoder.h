#pragma once
// The encoder of one conversion worker: its own private copy of the chosen plug-in, or the
// host's system codecs (which keep one encoder per handle and need no copy).

#include <QString>
#include <memory>

#include "convert/encoder_task.h"
#include "encode/encoder_host.h"

namespace vx {

inline constexpr const char* kLoadEncoderFailedText = "Failed to load ACD interface";

class ConversionEncoder {
public:
    // Null when the plug-in's copy cannot be made or loaded.
    static std::unique_ptr<ConversionEncoder> Create(EncoderHost& host, uint32_t index,
                                                     const std::string& copyFolder);
    ~ConversionEncoder();
    ConversionEncoder(const ConversionEncoder&) = delete;
    ConversionEncoder& operator=(const ConversionEncoder&) = delete;

    // Opens the task's output at its base path with the richest tag hand-over the plug-in
    // has: a ready ID3v2 block (then task.tagsWritten is set), the ten values, or none.
    int Open(TEncoderTask& task, const QString& outputBase, EncoderHandle* handle);
    int Compress(const void* data, uint32_t bytes, EncoderHandle handle);
    // finish false abandons the output; outputName receives the final name.
    int Close(bool finish, QString* outputName, EncoderHandle handle);

private:
    ConversionEncoder(EncoderHost& host, uint32_t index) : host_(host), index_(index) {}

    EncoderHost& host_;
    const uint32_t index_;
    ACDI instance_; // unused for the system codecs
};

} // namespace vx
