#pragma once
// What a conversion run reports. The run makes one call at a time (never two at once, even
// with several workers), from its worker threads; a front end marshals them as it needs.

#include <QString>

namespace vx {

inline constexpr const char* kFileIoErrorText = "File I/O error";
inline constexpr const char* kDecodingErrorText = "Error while decoding";
inline constexpr const char* kOutOfMemoryText = "Out of memory";

struct ConversionSummary {
    int done = 0;
    int failed = 0;
    int notConverted = 0; // left queued or abandoned by a cancel
    bool cancelled = false;
};

class ConversionObserver {
public:
    virtual ~ConversionObserver() = default;
    // A file's input and output names, before it starts. deleteAndRename: the output will
    // take the source's name (less its extension) once the source is deleted.
    virtual void NamesChanged(int fileIndex, const QString& input, const QString& output,
                              bool deleteAndRename) = 0;
    virtual void FileStarted(int fileIndex) = 0;
    // One of the three texts above.
    virtual void FileFailed(int fileIndex, const QString& error) = 0;
    // The file is written, tagged and (when asked) its source deleted; output is its name.
    virtual void FileDone(int fileIndex, const QString& output) = 0;
    // The file's progress in percent (a normalised file runs 0-50 in its first pass).
    virtual void Progress(int fileIndex, double percent) = 0;
    virtual void AllDone(const ConversionSummary& summary) = 0;
};

} // namespace vx
