#pragma once
// The settings store. Reads never fail: a missing value, or one of another kind, yields the
// caller's default. Options of one drive live under "<drive name>_<code>".
// Thread-safe: jobs read options while the window writes its own.
//
// Changes are kept in memory until Sync, which runs by itself once the store's thread gets
// back to its event loop (and when the store goes). Sync takes the file's lock, reads the
// file again, lays this store's changes over what another program may have written
// meanwhile and replaces the file through the safe-write helper.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <mutex>

#include "app/value_codes.h"

namespace vx {

struct SettingsRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const SettingsRect&, const SettingsRect&) = default;
};

class TSettings {
public:
    // Opens (creating on first write) the settings file at the given path.
    explicit TSettings(const QString& filePath);
    ~TSettings();
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // The user's settings file: <config folder>/Quillbent/Vexcord 6.conf.
    static QString UserSettingsPath();

    // Opens the user's store and records the program folder in "path", as every start does.
    // A damaged file is first kept aside (see DamagedFileKeptAs) and said so once on
    // stderr; an unreadable one is reported there too.
    static std::unique_ptr<TSettings> OpenForProgramStart();

    QString FilePath() const;

    // Operations by value code.
    bool ReadBool(const QString& code, bool fallback) const;
    int32_t ReadInteger(const QString& code, int32_t fallback) const;
    uint32_t ReadUnsigned(const QString& code, uint32_t fallback) const;
    QString ReadString(const QString& code) const;
    QString ReadString(const QString& code, const QString& fallback) const;
    bool ReadBinary(const QString& code, void* buffer, size_t size) const;
    bool ReadRect(const QString& code, SettingsRect& rect) const;
    void WriteBool(const QString& code, bool value);
    void WriteInteger(const QString& code, int32_t value);
    void WriteString(const QString& code, const QString& value);
    void WriteBinary(const QString& code, const void* data, size_t size);
    void WriteRect(const QString& code, const SettingsRect& rect);

    bool ReadBool(const QString& drive, const QString& code, bool fallback) const;
    int32_t ReadInteger(const QString& drive, const QString& code, int32_t fallback) const;
    void WriteBool(const QString& drive, const QString& code, bool value);
    void WriteInteger(const QString& drive, const QString& code, int32_t value);

    // Typed operations through the value-code table.
    bool Read(const BoolCode& c) const;
    int32_t Read(const IntCode& c) const;
    QString Read(const TextCode& c) const;
    QByteArray Read(const BinaryCode& c) const; // empty when missing
    bool Read(const QString& drive, const BoolCode& c) const;
    int32_t Read(const QString& drive, const IntCode& c) const;
    void Write(const BoolCode& c, bool value);
    void Write(const IntCode& c, int32_t value);
    void Write(const TextCode& c, const QString& value);
    void Write(const BinaryCode& c, const QByteArray& value);
    void Write(const QString& drive, const BoolCode& c, bool value);
    void Write(const QString& drive, const IntCode& c, int32_t value);

    // The default a typed read falls back to (machine-dependent for some texts).
    static QString DefaultText(const TextCode& c);

    // Whether a value is stored under the code (drive-qualified when drive is not empty).
    bool Contains(const QString& code) const;

    // Why the file could not be used when the store opened: it could not be read, or it was
    // damaged (too large, not text, nothing a settings file holds). The store then holds
    // the defaults and Sync never writes over that file. Empty when it was fine or missing.
    QString LoadError() const;
    // Moves a damaged file to "<file>.damaged-YYYYMMDD-HHMMSS" beside it, so the defaults
    // can be saved without losing it. False, with LoadError set, when it cannot be moved.
    bool KeepDamagedFileAside();
    // Where the damaged file was kept, for the window to show; empty when none was.
    QString DamagedFileKeptAs() const;

    // Writes pending changes to the file, or reads it again when there are none. False
    // when the file could not be read or written; the changes then stay pending.
    bool Sync();
    // Why the last Sync failed (empty after one that succeeded).
    QString SyncError() const;

    // "%s_%s": the drive's name, an underscore, the code.
    static QString DriveQualified(const QString& drive, const QString& code);

private:
    QVariant value(const QString& code) const;
    void store(const QString& code, const QVariant& v);
    bool syncLocked();

    mutable std::mutex mutex_;
    QString path_;
    QVariantMap values_;  // the file as last read, with this store's changes over it
    QVariantMap pending_; // changes the file does not hold yet
    bool syncRequested_ = false;
    std::unique_ptr<QObject> syncEvents_; // runs the deferred Sync on the store's thread
    QString syncError_;
    QString loadError_;
    bool damaged_ = false; // the file holds no settings: it is not merged or written over
    QString damagedCopy_;
    QHash<QString, QString> sessionOnly_; // secrets that never reach the file
};

} // namespace vx
