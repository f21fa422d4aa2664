#pragma once
// Drop-down lists kept as text files, one entry a line: "filenames.txt" (file-name
// templates), "commands.txt" (external commands) and "freedbservers.txt" (the settings
// dialog's server list, which it saves back into the user's config folder).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

inline constexpr const char* kFileNameHistory = "filenames.txt";
inline constexpr const char* kCommandHistory = "commands.txt";
inline constexpr const char* kFreedbServerList = "freedbservers.txt";

inline constexpr qsizetype kMaxCompanionListBytes = 1024 * 1024;
inline constexpr qsizetype kMaxCompanionListEntries = 1000;
inline constexpr qsizetype kMaxCompanionEntryLength = 1024;

// The user's copy in the config folder when there is one, else the program folder's.
// A missing or unreadable file gives an empty list.
QStringList ReadCompanionList(const char* fileName);

// Lines of UTF-8 text; CR LF or LF; empty and overlong lines are skipped; at most
// kMaxCompanionListEntries entries from at most kMaxCompanionListBytes bytes.
QStringList ParseCompanionList(const QByteArray& bytes);

// Saves the entries, one a line, as the user's copy (the config folder); the program
// folder's copy is never written. False with the reason when the file could not be saved.
bool WriteCompanionList(const char* fileName, const QStringList& entries, QString* error);

} // namespace vx
