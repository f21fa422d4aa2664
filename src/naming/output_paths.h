#pragma once
// Where a rip's files go: the output folder's checks, each selected track's path, the
// playlist's path. Names built from disc metadata never leave the output folder.

#include <QString>
#include <optional>

#include "cd/records.h"
#include "naming/reserved_characters.h"

namespace vx {

enum class CopyMode { OnTheFly = 0, SingleFile = 1, TrackAtOnce = 2 };

inline constexpr const char* kMsgOutputFolderMissing = "Output folder must be specified";
inline constexpr const char* kMsgFolderNotAbsolute = "Folder name must be an absolute path";
inline constexpr const char* kMsgNamesNotUnique =
    "You must use either <number> or <title> symbol in the filename field so that each "
    "output file will have different filename.";
inline constexpr const char* kTrackNumberSuffix = " (Track <number>)";

// Longest file or folder name we produce, in UTF-8 bytes: below the file system's 255,
// leaving room for the extension and a temporary suffix.
inline constexpr int kMaxNameBytes = 240;

struct FolderCheck {
    QString folder;  // with a trailing "/" when valid
    QString message; // empty when valid
};

// The folder must be given and absolute ("/…", or "~/…" for the home folder).
FolderCheck CheckOutputFolder(const QString& text);

// What leaving the folder field does: drops a trailing "/" unless it is the root.
QString TidyOutputFolderText(const QString& text);

// Turns a relative "\"-separated name into a "/"-separated path below the folder: no empty,
// "." or ".." part, no control character, no part longer than kMaxNameBytes.
QString ConfineRelativeName(const QString& relative);

// The path below the output folder ("/"-separated) where a rip writes the track: the
// template expanded, reserved characters replaced, every part confined. What `name` shows.
QString TrackRelativePath(const QString& fileTemplate, const CSongInfo& song,
                          const NamingOptions& options);

// folder (with trailing "/") + the confined, cleaned relative name.
QString JoinOutputPath(const QString& folder, const QString& relativeName);

// Fills outputPath of every selected track of the disc. Returns the message to show when
// the rip must not start.
std::optional<QString> AssignTrackOutputPaths(CDISCINFO& disc, const QString& outputFolder,
                                              const QString& fileTemplate, CopyMode mode,
                                              const NamingOptions& options);

// The playlist beside the first selected track: "<album>.m3u" for a compilation, else
// "<artist> - <album>.m3u".
QString PlaylistPath(const QString& firstOutputPath, const CSongInfo& firstSong, bool compilation,
                     const NamingOptions& options);

} // namespace vx
