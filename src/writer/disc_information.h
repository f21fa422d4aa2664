#pragma once
// The rows of the disc information, drive information and the erase checks, decoded from
// the replies the recorder gave (the disc information block, the capabilities page, the
// full TOC), so the dialogs and the command line show the same.

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vx {

using InfoRows = std::vector<std::pair<QString, QString>>;

struct DiscInfoReplies {
    bool canWrite = false;                        // the recorder writes CD-R or CD-RW
    std::optional<std::vector<uint8_t>> discInfo; // READ DISC INFORMATION, when it succeeded
    std::optional<uint32_t> lastLba;              // READ CAPACITY
    std::optional<std::pair<int32_t, uint32_t>> trackInfo; // next writable, free blocks
};

// Every row is listed; values only where the recorder can write and the reply was read.
InfoRows DiscInformationRows(const DiscInfoReplies& replies);
// Whether "&Erase..." is offered: the disc says it is erasable.
bool DiscIsErasable(const DiscInfoReplies& replies);

struct TocTrackRow {
    QString session, track, mode, address, length;
};
// The track rows of a full TOC reply (header and 11-byte descriptors), lengths measured to
// the next track of the same session or to that session's lead-out.
std::vector<TocTrackRow> FullTocTrackRows(const std::vector<uint8_t>& fullToc);

// The drive's rows from its capabilities page (mode page 2Ah, at least 22 bytes).
InfoRows DriveInformationRows(const std::vector<uint8_t>& capabilitiesPage,
                              const QString& typeName);

// What the erase dialog says before it blanks, or empty when it may go on. A disc whose
// information cannot be read is erased anyway.
QString EraseRefusal(const std::optional<std::vector<uint8_t>>& discInfo);

inline constexpr const char* kEraseFailedText = "CD-RW erasure failed.";
inline constexpr const char* kEraseDoneText = "CD-RW erasure completed.";

} // namespace vx
