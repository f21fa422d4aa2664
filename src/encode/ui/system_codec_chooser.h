#pragma once
// The system codecs' format chooser ("Windows formats" > the select-format button): a codec,
// then one of its formats (bit rate, sample rate, channels).

#include <QDialog>
#include <optional>
#include <vector>

#include "encode/system_codec_formats.h"

class QComboBox;

namespace vx {

class SystemCodecChooser : public QDialog {
    Q_OBJECT
public:
    // current: the format chosen before, preselected when it is among the entries.
    SystemCodecChooser(std::vector<SystemCodecFormat> formats, const QString& currentTag,
                       const QString& currentFormat, QWidget* parent = nullptr);
    // The chosen entry once the dialog was accepted.
    std::optional<SystemCodecFormat> Chosen() const;
    QComboBox* Codecs() const { return codecs_; }
    QComboBox* Attributes() const { return attributes_; }

private:
    void codecChanged();

    std::vector<SystemCodecFormat> formats_;
    QComboBox* codecs_;
    QComboBox* attributes_;
};

} // namespace vx
