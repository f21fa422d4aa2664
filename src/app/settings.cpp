#include "app/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <cstring>

#include "app/qt_safe_file.h"
#include "app/typed_ini.h"
#include "platform/folders.h"

namespace vx {
namespace {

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

// A missing file is an empty one.
bool readSettingsFile(const QString& path, QVariantMap& values, QString* error) {
    QByteArray bytes;
    return ReadBoundedFile(path, kMaxSettingsFileBytes, bytes, error) &&
           ParseTypedIni(bytes, values);
}

} // namespace

TSettings::TSettings(const QString& filePath)
    : path_(QFileInfo(filePath).absoluteFilePath()),
      syncEvents_(std::make_unique<SyncEvents>(*this)) {
    readSettingsFile(path_, values_, nullptr); // reads never fail: defaults stand in
}

TSettings::~TSettings() {
    Sync();
}

QString TSettings::UserSettingsPath() {
    return QString::fromStdString(UserConfigFolder()) + QStringLiteral("Vexcord 6.conf");
}

std::unique_ptr<TSettings> TSettings::OpenForProgramStart() {
    EnsureFolder(UserConfigFolder());
    auto s = std::make_unique<TSettings>(UserSettingsPath());
    s->Write(codes::ProgramPath, QString::fromStdString(ProgramFolder()));
    s->Sync();
    return s;
}

QString TSettings::FilePath() const {
    return path_;
}

QString TSettings::DriveQualified(const QString& drive, const QString& code) {
    return QStringLiteral("%1_%2").arg(drive, code);
}

QVariant TSettings::value(const QString& code) const {
    std::lock_guard lock(mutex_);
    return values_.value(EncodeSettingsKey(code));
}

void TSettings::store(const QString& code, const QVariant& v) {
    std::lock_guard lock(mutex_);
    const QString key = EncodeSettingsKey(code);
    values_.insert(key, v);
    pending_.insert(key, v);
    if (!syncRequested_) {
        syncRequested_ = true;
        QCoreApplication::postEvent(syncEvents_.get(), new QEvent(QEvent::UpdateRequest));
    }
}

bool TSettings::Contains(const QString& code) const {
    std::lock_guard lock(mutex_);
    return values_.contains(EncodeSettingsKey(code)) || sessionOnly_.contains(code);
}

bool TSettings::Sync() {
    std::lock_guard lock(mutex_);
    syncRequested_ = false;
    const bool ok = syncLocked();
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
        if (!readSettingsFile(path_, merged, &syncError_))
            return false;
    } else {
        // Another program's changes since our last read stay; ours go over them.
        const bool saved = RewriteFileUnderLock(
            path_, kMaxSettingsFileBytes,
            [&](QByteArray& bytes) {
                ParseTypedIni(bytes, merged); // bounded by the read: cannot fail
                for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
                    merged.insert(it.key(), it.value());
                bytes = SerializeTypedIni(merged);
                return true;
            },
            &syncError_);
        if (!saved)
            return false;
        pending_.clear();
    }
    values_ = std::move(merged);
    return true;
}

bool TSettings::ReadBool(const QString& code, bool fallback) const {
    QVariant v = value(code);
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
    return s.isEmpty() ? fallback : s;
}

bool TSettings::ReadBinary(const QString& code, void* buffer, size_t size) const {
    QVariant v = value(code);
    if (v.typeId() != QMetaType::QByteArray)
        return false;
    QByteArray bytes = v.toByteArray();
    if (bytes.isEmpty())
        return false;
    std::memcpy(buffer, bytes.constData(), std::min(size, static_cast<size_t>(bytes.size())));
    return true;
}

bool TSettings::ReadRect(const QString& code, SettingsRect& rect) const {
    int32_t raw[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (!ReadBinary(code, raw, sizeof raw))
        return false;
    rect = SettingsRect{raw[0], raw[1], raw[2], raw[3]};
    return true;
}

void TSettings::WriteBool(const QString& code, bool v) {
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
    case TextDefault::ProgramFolderFile:
        return QString::fromStdString(ProgramFolder()) + QString::fromUtf8(c.fallback);
    case TextDefault::Literal:
        break;
    }
    return QString::fromUtf8(c.fallback);
}

QString TSettings::Read(const TextCode& c) const {
    if (c.secret) {
        std::lock_guard lock(mutex_);
        return sessionOnly_.value(c.code, DefaultText(c));
    }
    return ReadString(c.code, DefaultText(c));
}

QByteArray TSettings::Read(const BinaryCode& c) const {
    QVariant v = value(c.code);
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
