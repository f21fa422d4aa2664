/*
 * A settings-dialog tab for one CD reader, named by readerName_. Its first group holds that
 * reader's reading options, stored under the reader's name. Its second group holds the
 * damaged-sector options, shared by all readers. Load fills the controls from the settings and
 * Apply commits typed text before writing them back. updateEnabling runs after Load and after
 * every modified signal, so the track-offset spin boxes follow their check box. setDefaultReading
 * resets the reading options and emits modified like a user edit.
 */
#include "gui/reader_settings_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/settings.h"
#include "cd/cdr.h"
#include "cd/records.h"

namespace vx {

ReaderSettingsTab::ReaderSettingsTab(const QString& readerName, int sectorsLimit, QWidget* parent)
    : SettingsTab(parent), readerName_(readerName), sectorsLimit_(sectorsLimit) {
    setObjectName(QStringLiteral("DeviceTab"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(readerName_, this);
    auto* grid = new QGridLayout(group);
    // The upper bound comes from the constructor, so the limit can differ from one reader to
    // another.
    sectors_ = spin("Sectors", 1, sectorsLimit_, group);
    readMode_ = new QComboBox(group);
    readMode_->setObjectName(QStringLiteral("ReadMode"));
    // A combo index is stored directly as the read-mode code, so the order of kReadModeNames
    // defines the codes.
    for (const char* name : kReadModeNames)
        readMode_->addItem(QString::fromLatin1(name));
    trackOffset_ = check("TrackOffset", "Track offset start", group);
    // The track offsets are measured in sectors and allow ±150. The read offset below is measured
    // in samples and allows ±kMaxReadOffset.
    startOffset_ = spin("StartOffset", -150, 150, group);
    endOffset_ = spin("EndOffset", -150, 150, group);
    swap_ = check("Swap", "Swap left and right channel", group);
    disableOverflow_ = check("DisableOverflow", "Disable 'Buffer Overflow' - checking", group);
    reverse_ = check("Reverse", "Swap byte order", group);
    auto* setDefault = new QPushButton(QStringLiteral("Set default"), group);
    setDefault->setObjectName(QStringLiteral("DefaultSectors"));
    int row = 0;
    auto* sectorsLabel = new QLabel(QStringLiteral("Sectors per read"), group);
    sectorsLabel->setBuddy(sectors_);
    grid->addWidget(sectorsLabel, row, 0);
    grid->addWidget(sectors_, row, 1);
    grid->addWidget(setDefault, row++, 2);
    auto* modeLabel = new QLabel(QStringLiteral("Read mode"), group);
    modeLabel->setBuddy(readMode_);
    grid->addWidget(modeLabel, row, 0);
    grid->addWidget(readMode_, row++, 1, 1, 2);
    grid->addWidget(trackOffset_, row, 0);
    grid->addWidget(startOffset_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("[sectors]"), group), row++, 2);
    auto* endLabel = new QLabel(QStringLiteral("Track offset end"), group);
    endLabel->setBuddy(endOffset_);
    grid->addWidget(endLabel, row, 0);
    grid->addWidget(endOffset_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("[sectors]"), group), row++, 2);
    grid->addWidget(swap_, row++, 0, 1, 3);
    grid->addWidget(disableOverflow_, row++, 0, 1, 3);
    grid->addWidget(reverse_, row++, 0, 1, 3);
    readOffset_ = spin("ReadOffset", -kMaxReadOffset, kMaxReadOffset, group);
    auto* offsetLabel = new QLabel(QStringLiteral("Read offset"), group);
    offsetLabel->setBuddy(readOffset_);
    grid->addWidget(offsetLabel, row, 0);
    grid->addWidget(readOffset_, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("[samples]"), group), row++, 2);
    outer->addWidget(group);

    // For every reader: what the secure modes do with a sector that never reads right.
    auto* damage = new QGroupBox(QStringLiteral("Damaged sectors (read modes 2-4)"), this);
    damage->setObjectName(QStringLiteral("DamagedSectors"));
    auto* dl = new QGridLayout(damage);
    // A group outside the reader's box, because its two values are read and written without the
    // reader's name.
    rereads_ = spin("Rereads", 1, int(kMaxRereads), damage);
    auto* rereadsLabel = new QLabel(QStringLiteral("Reads of a damaged sector"), damage);
    rereadsLabel->setBuddy(rereads_);
    keepDamaged_ = check("KeepDamaged", "Keep the best copy of a damaged track", damage);
    keepDamaged_->setToolTip(QStringLiteral(
        "The track is kept with the best data read and its suspicious positions; it still "
        "counts as failed. Off: such a track fails with no file."));
    dl->addWidget(rereadsLabel, 0, 0);
    dl->addWidget(rereads_, 0, 1);
    dl->addWidget(keepDamaged_, 1, 0, 1, 2);
    outer->addWidget(damage);
    outer->addStretch(1);
    // Changing the read mode marks the tab modified. Through the connection below, that also
    // refreshes the enabling.
    connect(readMode_, &QComboBox::currentIndexChanged, this, &SettingsTab::modified);
    connect(setDefault, &QPushButton::clicked, this, &ReaderSettingsTab::setDefaultReading);
    connect(this, &SettingsTab::modified, this, &ReaderSettingsTab::updateEnabling);
}

void ReaderSettingsTab::Load(const TSettings& s) {
    sectors_->setValue(s.Read(readerName_, codes::SectorsPerRead));
    readMode_->setCurrentIndex(s.Read(readerName_, codes::ReadModeCode));
    trackOffset_->setChecked(s.Read(readerName_, codes::ApplyOffsets));
    startOffset_->setValue(s.Read(readerName_, codes::TrackOffsetStart));
    endOffset_->setValue(s.Read(readerName_, codes::TrackOffsetEnd));
    swap_->setChecked(s.Read(readerName_, codes::SwapChannels));
    disableOverflow_->setChecked(s.Read(readerName_, codes::NoOverflowCheck));
    reverse_->setChecked(s.Read(readerName_, codes::SwapByteOrder));
    readOffset_->setValue(s.Read(readerName_, codes::ReadOffset));
    // These two keys are global, so every reader's tab loads the same values.
    rereads_->setValue(s.Read(codes::DamagedSectorRereads));
    keepDamaged_->setChecked(s.Read(codes::KeepDamagedTracks));
    // Needed because Load sets the check box directly, without emitting modified.
    updateEnabling();
}

void ReaderSettingsTab::Apply(TSettings& s) {
    // Without interpretText, value() would return the last committed number and ignore text still
    // being edited.
    sectors_->interpretText(); // a typed value beyond the range falls back to the limit
    startOffset_->interpretText();
    endOffset_->interpretText();
    readOffset_->interpretText();
    rereads_->interpretText();
    s.Write(codes::DamagedSectorRereads, rereads_->value());
    s.Write(codes::KeepDamagedTracks, keepDamaged_->isChecked());
    s.Write(readerName_, codes::SectorsPerRead, sectors_->value());
    s.Write(readerName_, codes::ReadModeCode, readMode_->currentIndex());
    s.Write(readerName_, codes::SwapChannels, swap_->isChecked());
    s.Write(readerName_, codes::SwapByteOrder, reverse_->isChecked());
    s.Write(readerName_, codes::ReadOffset, readOffset_->value());
    s.Write(readerName_, codes::NoOverflowCheck, disableOverflow_->isChecked());
    s.Write(readerName_, codes::ApplyOffsets, trackOffset_->isChecked());
    s.Write(readerName_, codes::TrackOffsetStart, startOffset_->value());
    s.Write(readerName_, codes::TrackOffsetEnd, endOffset_->value());
}

void ReaderSettingsTab::updateEnabling() {
    startOffset_->setEnabled(trackOffset_->isChecked());
    endOffset_->setEnabled(trackOffset_->isChecked());
}

void ReaderSettingsTab::setDefaultReading() {
    // The default is 10 sectors, clipped to the limit: a limit of 8 gives 8 and a limit of 26
    // gives 10.
    sectors_->setValue(std::min(10, sectorsLimit_));
    readMode_->setCurrentIndex(0);
    trackOffset_->setChecked(false);
    startOffset_->setValue(0);
    endOffset_->setValue(0);
    swap_->setChecked(false);
    // The overflow check defaults to off. The read offset and the damaged-sector options are left
    // as they are.
    disableOverflow_->setChecked(true);
    reverse_->setChecked(false);
    // Since track offsets were just unchecked, the updateEnabling this triggers disables both
    // offset spin boxes.
    emit modified();
}

} // namespace vx
