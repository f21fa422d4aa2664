#pragma once
// The settings dialog's "CD-reader" tab: how the reader chosen on the ripper page reads
// (sectors per read up to what it can transfer, read mode, track offsets, swaps, the read
// offset), kept per reader; and for every reader, what the secure read modes do with a
// damaged sector.

#include "gui/settings_tab.h"

class QComboBox;

namespace vx {

class ReaderSettingsTab : public SettingsTab {
    Q_OBJECT
public:
    // sectorsLimit: the most sectors one read of the reader may ask for.
    ReaderSettingsTab(const QString& readerName, int sectorsLimit, QWidget* parent = nullptr);

    void Load(const TSettings& settings) override;
    void Apply(TSettings& settings) override;

private:
    void updateEnabling();
    void setDefaultReading();

    QString readerName_;
    int sectorsLimit_;
    QSpinBox* sectors_;
    QComboBox* readMode_;
    QCheckBox* trackOffset_;
    QSpinBox* startOffset_;
    QSpinBox* endOffset_;
    QCheckBox* swap_;
    QCheckBox* disableOverflow_;
    QCheckBox* reverse_;
    QSpinBox* readOffset_;
    QSpinBox* rereads_;
    QCheckBox* keepDamaged_;
};

} // namespace vx
