#pragma once
// What a conversion run reports. The run makes one call at a time (never two at once, even
// with several workers), from its worker threads; a front end marshals them as it needs.

#include <QString>

#include "app/job.h"

namespace vx {

inline constexpr const char* kFileIoErrorText = "File I/O error";
inline constexpr const char* kDecodingErrorText = "Error while decoding";
inline constexpr const char* kOutOfMemoryText = "Out of memory";

struct ConversionSummary {
    int done = 0;
    int failed = 0;
    int notConverted = 0; // left queued or abandoned by a cancel
    bool cancelled = false;
    int sourcesKept = 0; // converted, but the source that was to be deleted stayed
};

// "Done, 3 file(s) converted, 1 failed", with ", cancelled (n not converted)" after a cancel.
QString ConversionFinalLine(const ConversionSummary& summary);
// Stopped after a cancel; failed when a file failed or was left unconverted.
JobOutcome ConversionOutcome(const ConversionSummary& summary);

// Beside the job events: progress with the file's list key as the part; the end with the
// summary's counts and its final line.
class ConversionObserver : public JobEvents {
public:
    void StatusLine(const QString&, StatusStyle) override {}
    // A file's input and output names, before it starts. deleteAndRename: the output will
    // take the source's name (less its extension) once the source is deleted.
    virtual void NamesChanged(int fileIndex, const QString& input, const QString& output,
                              bool deleteAndRename) = 0;
    virtual void FileStarted(int fileIndex) = 0;
    // One of the three texts above.
    virtual void FileFailed(int fileIndex, const QString& error) = 0;
    // The file is written, tagged and (when asked) its source deleted; output is its name.
    virtual void FileDone(int fileIndex, const QString& output) = 0;
    // After FileDone: the source that was to be deleted stays, and why.
    virtual void SourceKept(int fileIndex, const QString& source, const QString& why) {
        (void)fileIndex;
        (void)source;
        (void)why;
    }
    // Progress: a normalised file runs 0-50 in its first pass.
};

} // namespace vx
