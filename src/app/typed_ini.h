#pragma once
// A settings file that keeps each value's kind, as the registry does: a number stored as
// text stays text, so a typed read can tell them apart and fall back to its default.
//
//   b13="<artist> - <album>\\<number>. <title>"
//   b26=dword:5
//   c1e=hex:00,00,00,00
//
// Keys are limited to [A-Za-z0-9_.-] and %HH escapes; see EncodeSettingsKey.

#include <QByteArray>
#include <QSettings>
#include <QString>

namespace vx {

inline constexpr qsizetype kMaxSettingsFileBytes = 4 * 1024 * 1024;
inline constexpr qsizetype kMaxSettingsKeyBytes = 512;
inline constexpr qsizetype kMaxSettingsValueBytes = 256 * 1024;

// Parses the file's bytes. Bad lines are skipped; a file over the limit yields nothing.
// Returns false when the input was rejected as a whole.
bool ParseTypedIni(const QByteArray& bytes, QSettings::SettingsMap& out);

// Whether bytes read from an existing file are a settings file at all: text (UTF-8, no NUL
// bytes) with at least one comment, section or entry line. Unknown keys and hand-written
// comments pass; an empty file does not, as SerializeTypedIni never writes one.
bool LooksLikeTypedIni(const QByteArray& bytes);

QByteArray SerializeTypedIni(const QSettings::SettingsMap& values);

// Escapes a value name so the file keeps it as one flat key.
QString EncodeSettingsKey(const QString& name);
QString DecodeSettingsKey(const QString& key);

} // namespace vx
