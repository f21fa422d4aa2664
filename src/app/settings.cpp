/*
 * Implements TSettings as a map of encoded keys loaded from a typed-INI file and guarded by one
 * mutex. Each write lands in both values_ and pending_ and posts at most one UpdateRequest to
 * SyncEvents. That event later calls Sync on the thread that built the store. Sync merges pending_
 * into the file under its lock, or only re-reads the file when nothing is pending. A damaged file
 * is never written over until KeepDamagedFileAside has moved it. Secret texts live only in
 * sessionOnly_.
 */
#include "app/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/qt_safe_file.h"
#include "app/typed_ini.h"
#include "platform/file_lock.h"
#include "platform/folders.h"

namespace vx {
namespace {

// Receives the UpdateRequest that store posts, on the thread that owns this object, and turns it
// into a Sync; it passes every other event to QObject.
class SyncEvents : public QObject {
public:
    explicit SyncEvents(TSettings& settings) : settings_(settings) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::UpdateRequest)
            return QObject::event(e);
        settings_.Sync();
        return true;
    }

private:
    TSettings& settings_;
};

// Damaged means the contents are wrong (too large, or no settings); Unreadable means the path is
// not a file or reading failed. Only a Damaged file is moved aside.
enum class FileState { Fine, Damaged, Unreadable };

// A missing file is an empty one.
FileState readSettingsFile(const QString& path, QVariantMap& values, QString* error) {
    const QFileInfo info(path);
    if (!info.exists())
        return FileState::Fine;
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("cannot read the settings file %1: it is not a file").arg(path);
        return FileState::Unreadable;
    }
    // The size is checked before reading, so an oversized file counts as Damaged rather than as
    // ReadBoundedFile's failure, which would count as Unreadable.
    if (info.size() > kMaxSettingsFileBytes) {
        if (error)
            *error = QStringLiteral("the settings file %1 is damaged: larger than %2 MiB")
                         .arg(path)
                         .arg(kMaxSettingsFileBytes / (1024 * 1024));
        return FileState::Damaged;
    }
    QByteArray bytes;
    // This read is still bounded; a file that grew past the cap after the size check comes back
    // Unreadable.
    if (!ReadBoundedFile(path, kMaxSettingsFileBytes, bytes, error))
        return FileState::Unreadable;
    if (!LooksLikeTypedIni(bytes)) {
        if (error)
            *error = QStringLiteral("the settings file %1 is damaged: %2")
                         .arg(path, bytes.isEmpty() ? QStringLiteral("it is empty")
                                                    : QStringLiteral("it holds no settings"));
        return FileState::Damaged;
    }
    ParseTypedIni(bytes, values);
    return FileState::Fine;
}

} // namespace

// Builds SyncEvents here, so deferred Syncs run on the constructing thread's event loop.
TSettings::TSettings(const QString& filePath)
    : path_(QFileInfo(filePath).absoluteFilePath()),
      syncEvents_(std::make_unique<SyncEvents>(*this)) {
    // Reads never fail: defaults stand in, and LoadError says why.
    const FileState state = readSettingsFile(path_, values_, &loadError_);
    damaged_ = state == FileState::Damaged;
    if (state != FileState::Fine)
        values_.clear();
}

// Flushes changes not yet written; the result of this last Sync is not checked.
TSettings::~TSettings() {
    Sync();
}

QString TSettings::UserSettingsPath() {
    return QString::fromStdString(UserConfigFolder()) + QStringLiteral("Vexcord 6.conf");
}

std::unique_ptr<TSettings> TSettings::OpenForProgramStart() {
    EnsureFolder(UserConfigFolder());
    auto s = std::make_unique<TSettings>(UserSettingsPath());
    // A move aside is tried only for a damaged file. When the move fails, the else branch prints
    // loadError_ with the failure appended. When the file was replaced by a good one meanwhile,
    // loadError_ is empty and nothing is printed.
    if (s->damaged_ && s->KeepDamagedFileAside())
        std::fprintf(stderr,
                     "vexcord: the settings file %s was damaged; it was kept as %s and the "
                     "settings start from their defaults\n",
                     QFile::encodeName(s->path_).constData(),
                     QFile::encodeName(s->damagedCopy_).constData());
    else if (!s->loadError_.isEmpty())
        std::fprintf(stderr,
                     "vexcord: %s; the default settings are used and the file is left as it "
                     "is\n",
                     s->loadError_.toLocal8Bit().constData());
    // Syncs at once so this write reaches the file at start. If the file is still damaged, the
    // Sync refuses to write, and that failure is not checked here.
    s->Write(codes::ProgramPath, QString::fromStdString(ProgramFolder()));
    s->Sync();
    return s;
}

QString TSettings::FilePath() const {
    return path_;
}

// The drive "D" and the code "x" give "D_x".
QString TSettings::DriveQualified(const QString& drive, const QString& code) {
    return QStringLiteral("%1_%2").arg(drive, code);
}

// The map is keyed by EncodeSettingsKey's form of the code, not by the code itself.
QVariant TSettings::value(const QString& code) const {
    std::lock_guard lock(mutex_);
    return values_.value(EncodeSettingsKey(code));
}

void TSettings::store(const QString& code, const QVariant& v) {
    std::lock_guard lock(mutex_);
    const QString key = EncodeSettingsKey(code);
    values_.insert(key, v);
    pending_.insert(key, v);
    // Writes made before the event loop runs share one posted event and so one file rewrite. Sync
    // resets the flag.
    if (!syncRequested_) {
        syncRequested_ = true;
        QCoreApplication::postEvent(syncEvents_.get(), new QEvent(QEvent::UpdateRequest));
    }
}

bool TSettings::Contains(const QString& code) const {
    std::lock_guard lock(mutex_);
    // sessionOnly_ is keyed by the raw code, unlike values_.
    return values_.contains(EncodeSettingsKey(code)) || sessionOnly_.contains(code);
}

QString TSettings::LoadError() const {
    std::lock_guard lock(mutex_);
    return loadError_;
}

QString TSettings::DamagedFileKeptAs() const {
    std::lock_guard lock(mutex_);
    return damagedCopy_;
}

bool TSettings::KeepDamagedFileAside() {
    std::lock_guard lock(mutex_);
    if (!damaged_)
        return false;
    // Under the file's lock, so a program saving good settings meanwhile is not moved away.
    FileLock fileLock(LocalFilePath(path_ + QStringLiteral(".lock")));
    if (!fileLock.Lock(kFileLockWait)) {
        loadError_ += QStringLiteral("; it could not be moved aside: %1")
                          .arg(QString::fromStdString(fileLock.Error()));
        return false;
    }
    QVariantMap values;
    QString error;
    // Reads the file again under the lock, because it may have changed since the store opened it.
    const FileState now = readSettingsFile(path_, values, &error);
    if (now != FileState::Damaged) { // replaced meanwhile: use what is there now
        damaged_ = false;
        loadError_ = now == FileState::Fine ? QString() : error;
        values_ = std::move(values);
        return false;
    }
    // The stamp has one-second resolution; if that name is taken, "-2" up to "-99" is appended.
    // When all 99 names are taken, the function returns false and leaves loadError_ as it was.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        QString aside = path_ + QStringLiteral(".damaged-") + stamp;
        if (n > 1)
            aside += QStringLiteral("-%1").arg(n);
        if (QFileInfo::exists(aside))
            continue;
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(aside).constData()) !=
            0) {
            loadError_ += QStringLiteral("; it could not be moved aside: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // With damaged_ cleared, the next Sync may write the defaults to a new file at path_.
        damaged_ = false;
        damagedCopy_ = aside;
        loadError_.clear();
        return true;
    }
    return false;
}

bool TSettings::Sync() {
    std::lock_guard lock(mutex_);
    // The flag is cleared before the work, so a write made after this point posts a new event.
    syncRequested_ = false;
    const bool ok = syncLocked();
    // On failure, syncLocked has already put the reason in syncError_.
    if (ok)
        syncError_.clear();
    return ok;
}

QString TSettings::SyncError() const {
    std::lock_guard lock(mutex_);
    return syncError_;
}

bool TSettings::syncLocked() {
    QVariantMap merged;
    if (pending_.isEmpty()) {
        // With nothing pending, Sync only re-reads to pick up other programs' changes. A Damaged
        // or Unreadable file leaves values_ as it was.
        if (readSettingsFile(path_, merged, &syncError_) != FileState::Fine)
            return false;
    } else {
        // Another program's changes since our last read stay; ours go over them.
        bool refused = false;
        const bool saved = RewriteFileUnderLock(
            path_, kMaxSettingsFileBytes,
            [&](QByteArray& bytes) {
                // A file that holds no settings is never written over: it may be all the
                // user has, and KeepDamagedFileAside is the way past it.
                if (QFileInfo::exists(path_) && !LooksLikeTypedIni(bytes)) {
                    refused = true;
                    return false;
                }
                ParseTypedIni(bytes, merged); // bounded by the read: cannot fail
                for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
                    merged.insert(it.key(), it.value());
                bytes = SerializeTypedIni(merged);
                return true;
            },
            &syncError_);
        // This is needed because RewriteFileUnderLock counts the refusal as "nothing to change"
        // and returns true with no error.
        if (refused)
            syncError_ =
                QStringLiteral("the settings file %1 is damaged; it was left as it is").arg(path_);
        if (!saved || refused)
            return false;
        // Pending changes are dropped only after the file was replaced, so a failed save keeps
        // them for the next Sync.
        pending_.clear();
    }
    values_ = std::move(merged);
    return true;
}

bool TSettings::ReadBool(const QString& code, bool fallback) const {
    QVariant v = value(code);
    // Only an Int counts: a value stored as a string "1" yields the fallback.
    if (v.typeId() != QMetaType::Int)
        return fallback;
    return v.toInt() != 0;
}

int32_t TSettings::ReadInteger(const QString& code, int32_t fallback) const {
    QVariant v = value(code);
    if (v.typeId() != QMetaType::Int)
        return fallback;
    return v.toInt();
}

uint32_t TSettings::ReadUnsigned(const QString& code, uint32_t fallback) const {
    // Reinterprets the bits: a stored -1 reads as 4294967295.
    return static_cast<uint32_t>(ReadInteger(code, static_cast<int32_t>(fallback)));
}

QString TSettings::ReadString(const QString& code) const {
    QVariant v = value(code);
    if (v.typeId() != QMetaType::QString)
        return {};
    return v.toString();
}

QString TSettings::ReadString(const QString& code, const QString& fallback) const {
    QString s = ReadString(code);
    // An empty stored string counts as missing and yields the fallback.
    return s.isEmpty() ? fallback : s;
}

bool TSettings::ReadBinary(const QString& code, void* buffer, size_t size) const {
    QVariant v = value(code);
    if (v.typeId() != QMetaType::QByteArray)
        return false;
    QByteArray bytes = v.toByteArray();
    if (bytes.isEmpty())
        return false;
    // Copies at most size bytes; a shorter stored value leaves the rest of the buffer as it was.
    std::memcpy(buffer, bytes.constData(), std::min(size, static_cast<size_t>(bytes.size())));
    return true;
}

bool TSettings::ReadRect(const QString& code, SettingsRect& rect) const {
    // Pre-filled with the caller's rect, so an 8-byte stored value replaces left and top while
    // right and bottom keep their values.
    int32_t raw[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (!ReadBinary(code, raw, sizeof raw))
        return false;
    rect = SettingsRect{raw[0], raw[1], raw[2], raw[3]};
    return true;
}

void TSettings::WriteBool(const QString& code, bool v) {
    // Stored as a 32-bit 0 or 1, so ReadBool's Int check accepts it.
    store(code, static_cast<int32_t>(v));
}
void TSettings::WriteInteger(const QString& code, int32_t v) {
    store(code, v);
}
void TSettings::WriteString(const QString& code, const QString& v) {
    store(code, v);
}

void TSettings::WriteBinary(const QString& code, const void* data, size_t size) {
    store(code, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
}

void TSettings::WriteRect(const QString& code, const SettingsRect& r) {
    const int32_t raw[4] = {r.left, r.top, r.right, r.bottom};
    // The 16 bytes are copied in host byte order.
    WriteBinary(code, raw, sizeof raw);
}

bool TSettings::ReadBool(const QString& drive, const QString& code, bool fallback) const {
    return ReadBool(DriveQualified(drive, code), fallback);
}
int32_t TSettings::ReadInteger(const QString& drive, const QString& code, int32_t fb) const {
    return ReadInteger(DriveQualified(drive, code), fb);
}
void TSettings::WriteBool(const QString& drive, const QString& code, bool value) {
    WriteBool(DriveQualified(drive, code), value);
}
void TSettings::WriteInteger(const QString& drive, const QString& code, int32_t value) {
    WriteInteger(DriveQualified(drive, code), value);
}

namespace {
// With min 0, max 10 and fallback 5, a stored 12 reads as 5; the fallback itself is not
// range-checked.
int32_t inRange(const IntCode& c, int32_t v) {
    return v < c.min || v > c.max ? c.fallback : v;
}
} // namespace

bool TSettings::Read(const BoolCode& c) const {
    return ReadBool(c.code, c.fallback);
}
int32_t TSettings::Read(const IntCode& c) const {
    return inRange(c, ReadInteger(c.code, c.fallback));
}

QString TSettings::DefaultText(const TextCode& c) {
    switch (c.kind) {
    case TextDefault::MusicFolder: {
        QString music = QString::fromStdString(UserMusicFolder());
        music.chop(1); // shown and stored without the trailing slash
        return music;
    }
    case TextDefault::DesktopFolder:
        return QString::fromStdString(HomeFolder() + "Desktop");
    case TextDefault::DataFolderFile:
        // Here fallback is a file name, placed after the data folder.
        return QString::fromStdString(DataFolder()) + QString::fromUtf8(c.fallback);
    case TextDefault::Literal:
        break;
    }
    return QString::fromUtf8(c.fallback);
}

QString TSettings::Read(const TextCode& c) const {
    if (c.secret) {
        std::lock_guard lock(mutex_);
        // A secret never comes from the file, so it reads as its default until it is written in
        // this session.
        return sessionOnly_.value(c.code, DefaultText(c));
    }
    return ReadString(c.code, DefaultText(c));
}

QByteArray TSettings::Read(const BinaryCode& c) const {
    QVariant v = value(c.code);
    // There is no fallback here: a missing value or one of another type reads as empty.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool TSettings::Read(const QString& drive, const BoolCode& c) const {
    return ReadBool(drive, c.code, c.fallback);
}
int32_t TSettings::Read(const QString& drive, const IntCode& c) const {
    return inRange(c, ReadInteger(drive, c.code, c.fallback));
}

void TSettings::Write(const BoolCode& c, bool v) {
    WriteBool(c.code, v);
}
void TSettings::Write(const IntCode& c, int32_t v) {
    WriteInteger(c.code, v);
}
void TSettings::Write(const TextCode& c, const QString& v) {
    // Secrets skip store, so they post no Sync and never reach pending_ or the file.
    if (c.secret) {
        std::lock_guard lock(mutex_);
        sessionOnly_.insert(c.code, v);
        return;
    }
    WriteString(c.code, v);
}
void TSettings::Write(const BinaryCode& c, const QByteArray& v) {
    WriteBinary(c.code, v.constData(), static_cast<size_t>(v.size()));
}
void TSettings::Write(const QString& drive, const BoolCode& c, bool v) {
    WriteBool(drive, c.code, v);
}
void TSettings::Write(const QString& drive, const IntCode& c, int32_t v) {
    WriteInteger(drive, c.code, v);
}

} // namespace vx
