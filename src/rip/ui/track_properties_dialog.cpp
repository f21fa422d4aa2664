/*
 * Builds a modal form for one track's title, start, length and extended text, and returns them
 * through Properties. The start and length fields are kept as normalized MSF text: they are
 * normalized when editing finishes, stepped one frame by their arrow buttons, and normalized again
 * when read. Play and stop forward to the play and stop callbacks the caller assigns; each does
 * nothing when its callback is unset. Destroying the form calls stop, so playback started from it
 * ends with it.
 */
#include "rip/ui/track_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "cd/msf.h"
#include "rip/msf_field.h"

namespace vx {

TTrackPropertiesForm::TTrackPropertiesForm(const QString& caption, const TrackProperties& p,
                                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* form = new QFormLayout(this);
    title_ = new QLineEdit(p.title, this);
    title_->setObjectName(QStringLiteral("Title"));
    form->addRow(QStringLiteral("Title"), title_);
    // Builds one time field and its row, then returns the edit. The field holds at most 8
    // characters, the length of an MM:SS.FF text. The up and down arrows move the value one frame
    // later or earlier.
    const auto timeRow = [&](const QString& label, const QString& text, const char* name) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(8);
        connect(edit, &QLineEdit::editingFinished, edit,
                [edit] { edit->setText(NormalizeMsfFieldText(edit->text())); });
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        for (int step : {1, -1}) {
            auto* b = new QToolButton(this);
            b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setAccessibleName(label + (step > 0 ? QStringLiteral(" one frame later")
                                                   : QStringLiteral(" one frame earlier")));
            connect(b, &QToolButton::clicked, edit,
                    [edit, step] { edit->setText(StepMsfFieldText(edit->text(), step)); });
            row->addWidget(b);
        }
        form->addRow(label, row);
        return edit;
    };
    start_ = timeRow(QStringLiteral("Start:"), p.start, "Start");
    length_ = timeRow(QStringLiteral("Length:"), p.length, "Length");
    extended_ = new QPlainTextEdit(p.extended, this);
    extended_->setObjectName(QStringLiteral("ExtendedTrackData"));
    form->addRow(QStringLiteral("Extended track data"), extended_);

    auto* player = new QHBoxLayout;
    auto* playButton = new QToolButton(this);
    playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    playButton->setAccessibleName(QStringLiteral("Play"));
    playButton->setToolTip(QStringLiteral("Play"));
    auto* stopButton = new QToolButton(this);
    stopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    stopButton->setAccessibleName(QStringLiteral("Stop"));
    stopButton->setToolTip(QStringLiteral("Stop"));
    player->addWidget(playButton);
    player->addWidget(stopButton);
    player->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    player->addWidget(buttons);
    form->addRow(player);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Subtracting the pregap turns disc time into an LBA. Example: a start of 00:02.00 is 150
    // frames, so playback starts at LBA 0. Nothing plays if either field fails to parse.
    connect(playButton, &QToolButton::clicked, this, [this] {
        // From the start (never before 00:02.00) for the length.
        const auto start = ParseMsfField(ClampedStartText(start_->text()));
        const auto length = ParseMsfField(length_->text());
        if (play && start && length)
            play(MsfToFrames(*start) - kPregapFrames, MsfToFrames(*length));
    });
    connect(stopButton, &QToolButton::clicked, this, [this] {
        if (stop)
            stop();
    });
}

TTrackPropertiesForm::~TTrackPropertiesForm() {
    if (stop)
        stop();
}

// Normalizing here covers text that never received editingFinished before the dialog closed.
TrackProperties TTrackPropertiesForm::Properties() const {
    return {title_->text(), NormalizeMsfFieldText(start_->text()),
            NormalizeMsfFieldText(length_->text()), extended_->toPlainText()};
}

} // namespace vx
