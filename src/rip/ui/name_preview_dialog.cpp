/*
 * Lists the file name each song would get under the template in an editable combo. The constructor
 * copies the songs and naming options, fills the combo with the given templates and selects the
 * current one. Each text change is passed to templateEdited, if set, and the list is rebuilt.
 * rebuild expands the current text once per song in order, so the list rows match songs_ one to
 * one.
 */
#include "rip/ui/name_preview_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "naming/file_naming.h"

namespace vx {

TPreview::TPreview(std::vector<CSongInfo> songs, NamingOptions naming, const QStringList& templates,
                   const QString& fileTemplate, QWidget* parent)
    : QDialog(parent), songs_(std::move(songs)), naming_(std::move(naming)) {
    setWindowTitle(QStringLiteral("Output filename preview"));
    auto* layout = new QVBoxLayout(this);
    template_ = new QComboBox(this);
    template_->setObjectName(QStringLiteral("FilenameTemplate"));
    template_->setEditable(true);
    template_->addItems(templates);
    // This happens before the connect below, so the starting template is neither reported to
    // templateEdited nor rebuilt by it.
    template_->setCurrentText(fileTemplate);
    auto* label = new QLabel(QStringLiteral("Filename &Template:"), this);
    label->setBuddy(template_);
    layout->addWidget(label);
    layout->addWidget(template_);
    layout->addWidget(new QLabel(QStringLiteral("Output Filename(s)"), this));
    names_ = new QListWidget(this);
    names_->setObjectName(QStringLiteral("OutputFilenames"));
    layout->addWidget(names_, 1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(template_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The callback is optional and set after construction, so it is checked on every call.
        if (templateEdited)
            templateEdited(text);
        rebuild();
    });
    // Initial fill, needed because the template text was set before the change handler existed.
    rebuild();
    resize(520, 400);
}

void TPreview::rebuild() {
    names_->clear();
    for (const CSongInfo& song : songs_)
        names_->addItem(ExpandFileNameTemplate(template_->currentText(), song, naming_));
}

} // namespace vx
