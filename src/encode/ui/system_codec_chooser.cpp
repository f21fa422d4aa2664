/*
 * Lets the user pick one system codec format in two steps. The first combo holds each distinct tag
 * name once. The second combo is refilled with that tag's format names whenever the tag changes.
 * Each format item stores the entry's index in formats_ as its data, and Chosen uses that index to
 * return the entry once the dialog was accepted.
 */
#include "encode/ui/system_codec_chooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace vx {

SystemCodecChooser::SystemCodecChooser(std::vector<SystemCodecFormat> formats,
                                       const QString& currentTag, const QString& currentFormat,
                                       QWidget* parent)
    : QDialog(parent), formats_(std::move(formats)) {
    setWindowTitle(QStringLiteral("Select format"));
    auto* form = new QFormLayout(this);
    codecs_ = new QComboBox(this);
    codecs_->setObjectName(QStringLiteral("Codec"));
    attributes_ = new QComboBox(this);
    attributes_->setObjectName(QStringLiteral("Attributes"));
    attributes_->setMinimumContentsLength(30);
    // findText keeps only the first occurrence of a tag name, so tags appear once each, in the
    // order their first entry has.
    for (const SystemCodecFormat& f : formats_)
        if (codecs_->findText(f.tagName) < 0)
            codecs_->addItem(f.tagName);
    form->addRow(QStringLiteral("&Format:"), codecs_);
    form->addRow(QStringLiteral("&Attributes:"), attributes_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(codecs_, &QComboBox::currentIndexChanged, this, &SystemCodecChooser::codecChanged);
    if (const int tag = codecs_->findText(currentTag); tag >= 0)
        codecs_->setCurrentIndex(tag);
    // The first addItem made index 0 current before the signal was connected, so the list is
    // filled explicitly here. A second fill after a signal-driven one is harmless.
    codecChanged();
    // Only possible now: the attribute combo is empty until codecChanged has filled it for the
    // selected tag.
    if (const int f = attributes_->findText(currentFormat); f >= 0)
        attributes_->setCurrentIndex(f);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!formats_.empty());
}

void SystemCodecChooser::codecChanged() {
    attributes_->clear();
    for (size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i].tagName == codecs_->currentText())
            attributes_->addItem(formats_[i].formatName, int(i));
}

std::optional<SystemCodecFormat> SystemCodecChooser::Chosen() const {
    if (result() != QDialog::Accepted || attributes_->currentIndex() < 0)
        return std::nullopt;
    // The stored index, not the shown text, picks the entry, so formats with the same name under
    // different tags stay apart.
    const int i = attributes_->currentData().toInt();
    if (i < 0 || size_t(i) >= formats_.size())
        return std::nullopt;
    return formats_[size_t(i)];
}

} // namespace vx
