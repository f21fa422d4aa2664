#pragma once
// Characters a file name cannot hold, and what replaces them.

#include <QString>
#include <array>

namespace vx {

class TSettings;

// Slots 0-7 replace "/", "*", "<", ">", ":", "?", '"', "|"; slot 8 replaces a space when
// spaces are converted. An empty string drops the character.
struct ReservedCharacterTable {
    static constexpr int kSlots = 9;
    static constexpr int kSpaceSlot = 8;
    static constexpr int kMaxReplacementLength = 5;
    std::array<QString, kSlots> replacements;
};

// The table plus the two flags that shape every expanded name.
struct NamingOptions {
    ReservedCharacterTable table;
    bool convertSpaces = false;
    bool lowerCase = false;
};

// Reads the nine replacement strings (each cut to 5 characters) and both flags.
NamingOptions LoadNamingOptions(const TSettings& settings);

// The reserved character of a slot 0-7.
QChar ReservedCharacter(int slot);

// Index 0-7 of a reserved character, or -1.
int ReservedSlotOf(QChar c);

QString ReplaceReservedCharacters(const QString& text, bool convertSpaces,
                                  const ReservedCharacterTable& table);

// Drops what reserved characters remain (a drive colon "X:\" survives), then trims
// leading and trailing spaces and control characters.
QString RemoveReservedCharacters(const QString& path);

// Keeps one backslash where a run of backslashes, spaces and dots precedes it.
QString TidyFolderSeparators(const QString& path);

} // namespace vx
