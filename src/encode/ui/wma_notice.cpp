/*
 * Shows the notice about the missing WMA encoder with a "don't show again" check box bound to the
 * HideWmaNotice setting. The box starts from the stored value, and done writes it back however the
 * dialog ends.
 */
#include "encode/ui/wma_notice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings.h"

namespace vx {

TWmaNotice::TWmaNotice(TSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Windows Media Audio Codecs"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(QStringLiteral("Vexcord is Windows Media Audio Compatible."), this);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    layout->addWidget(head);
    layout->addWidget(new QLabel(
        QStringLiteral("Windows Media Audio 8/9 Codecs are not installed in this system!"), this));
    auto* text = new QLabel(
        QStringLiteral("Writing WMA 8 and 9 files needs the Windows Media Audio encoder of the "
                       "FFmpeg libraries, which this system's libavcodec does not offer. Install "
                       "an FFmpeg build with the WMA encoder (wmav2) and start Vexcord again."),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* link = new QLabel(
        QStringLiteral("<a href=\"https://ffmpeg.org/download.html\">Download FFmpeg</a>"), this);
    link->setOpenExternalLinks(true);
    layout->addWidget(link);
    dontShow_ = new QCheckBox(QStringLiteral("Don't show this message again"), this);
    // Normally unchecked here, since a caller that respects the setting does not show the notice
    // once it is set.
    dontShow_->setChecked(settings_.Read(codes::HideWmaNotice));
    layout->addWidget(dontShow_);
    auto* go = new QPushButton(QStringLiteral(">> Click here to continue >>"), this);
    go->setDefault(true);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(go, 0, Qt::AlignRight);
}

// accept, reject and closing the window all end in done, so the check box is saved on every path
// out of the dialog, not only through the continue button.
void TWmaNotice::done(int result) {
    settings_.Write(codes::HideWmaNotice, dontShow_->isChecked());
    QDialog::done(result);
}

} // namespace vx
