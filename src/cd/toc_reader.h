#pragma once
// Reading the table of contents of the disc in a drive, in the four ways the ripper
// offers: the plain TOC, the session analysis of the full TOC, the analysis of the
// sub-channel positions, and Auto (sessions, else plain, and sub-code when the result is
// suspect).

#include <functional>

#include <QString>

#include "cd/cdda_layout.h"
#include "cd/toc_block.h"

namespace vx {

class CDR;

enum class TocReadMode { Auto, Normal, SessionAnalyze, SubCodeAnalyze };

struct TocReadHooks {
    // Status panel 0: "Reading TOC", then "Ready".
    std::function<void(const QString&)> status;
    // Lets the UI breathe between tries; may be empty.
    std::function<void()> letMessagesRun;
    // Waits between tries (50 ms on a drive); replaceable so tests need not sleep.
    std::function<void(int ms)> sleep;
};

// Reads the TOC into `toc`. False when no way of reading gave one (toc is then cleared).
// The last audio track keeps its full length.
bool ReadTableOfContents(CDR& drive, TocReadMode mode, CDDA_TOC& toc,
                         const TocReadHooks& hooks = {});

// The session analysis alone: ReadFullTOC up to 5 times, then rebuilt from descriptors.
bool ReadTocBySessions(CDR& drive, CDDA_TOC& toc, const TocReadHooks& hooks = {},
                       SessionsNeeded needed = SessionsNeeded::Any);

// The plain TOC: ReadTOC up to 5 times.
bool ReadTocNormal(CDR& drive, CDDA_TOC& toc, const TocReadHooks& hooks = {});

// Finds the tracks by seeking and reading the sub-channel position, walking back from the
// lead-out.
bool AnalyzeSubCode(CDR& drive, CDDA_TOC& toc, const TocReadHooks& hooks = {});

TocReadMode TocReadModeFromName(const QString& name, bool* ok);

} // namespace vx
