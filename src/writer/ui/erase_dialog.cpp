/*
 * Erases the recorder's disc in two steps on the DialogDriveCall thread. StartErase has the disc
 * checked. checked then either shows the refusal and returns to idle, or starts the quick or full
 * blank behind the modal notice, and erased ends it. While a step runs, setState disables every
 * control and reject refuses to close. Whatever the outcome, erased shows it and accepts the
 * dialog.
 */
#include "writer/ui/erase_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "cd/c_device.h"
#include "writer/device_recording.h"
#include "writer/disc_information.h"
#include "writer/ui/erasing_notice.h"

namespace vx {
namespace {

const QString kMessageCaption = QStringLiteral("Vexcord");

} // namespace

TEraseDisc::TEraseDisc(CDevice& recorder, const QString& recorderText, QWidget* parent)
    : QDialog(parent), recorder_(recorder) {
    setWindowTitle(QStringLiteral("Erase CD - ") + recorderText);

    auto* picture = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                           .pixmap(iconSize, iconSize));
    picture->setAlignment(Qt::AlignTop);
    auto* warning =
        new QLabel(QStringLiteral("WARNING !!! All the contents of the CD-RW currently in the "
                                  "selected CD-Recorder will be erased !"),
                   this);
    warning->setObjectName(QStringLiteral("Warning"));
    warning->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(warning, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    quick_ = new QRadioButton(QStringLiteral("&Quick Erase"), options);
    quick_->setObjectName(QStringLiteral("quickErase"));
    quick_->setChecked(true);
    full_ = new QRadioButton(QStringLiteral("&Full Erase"), options);
    full_->setObjectName(QStringLiteral("fullErase"));
    auto* optionRows = new QVBoxLayout(options);
    optionRows->addWidget(quick_);
    optionRows->addWidget(full_);

    start_ = new QPushButton(QStringLiteral("&Start"), this);
    start_->setObjectName(QStringLiteral("startButton"));
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &TEraseDisc::StartErase);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(options);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
}

TEraseDisc::~TEraseDisc() = default;

void TEraseDisc::setState(State state) {
    state_ = state;
    const bool idle = state == State::Idle;
    // Close is disabled too, so a running step cannot be left through the buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{quick_, full_, start_, close_})
        w->setEnabled(idle);
}

void TEraseDisc::StartErase() {
    // Guards against a second start while a check or erase runs.
    if (state_ != State::Idle)
        return;
    setState(State::Checking);
    CDevice* device = &recorder_;
    // Only the device pointer goes to the worker. The refusal text comes back on the dialog's
    // thread, empty when the disc may be erased.
    const bool started = call_.Start<QString>(
        this, [device] { return EraseRefusal(QueryDiscInformation(*device).discInfo); },
        [this](QString refusal) { checked(refusal); });
    // With no thread, the flow ends at once as a failed erase, which also closes the dialog.
    if (!started)
        erased(false);
}

void TEraseDisc::checked(const QString& refusal) {
    if (!refusal.isEmpty()) {
        setState(State::Idle);
        QMessageBox::information(this, kMessageCaption, refusal);
        return;
    }
    setState(State::Erasing);
    notice_ = new TErasing(this);
    // The notice deletes itself on close, and the QPointer then reads null.
    notice_->setAttribute(Qt::WA_DeleteOnClose);
    notice_->setWindowModality(Qt::ApplicationModal);
    CDevice* device = &recorder_;
    // Read on the dialog's thread before the worker starts, as the worker touches no widget.
    const bool quick = quick_->isChecked();
    const bool started = call_.Start<bool>(
        this, [device, quick] { return quick ? device->BlankMinimal() : device->BlankDisc(); },
        [this](bool ok) { erased(ok); });
    if (!started) {
        erased(false);
        return;
    }
    notice_->show();
}

void TEraseDisc::erased(bool succeeded) {
    // Null on the path where the check thread never started.
    if (notice_)
        notice_->Finish();
    setState(State::Idle);
    QApplication::beep();
    emit eraseFinished(succeeded);
    // The message box blocks this call until it is dismissed; accept then closes the dialog on
    // success and on failure alike.
    QMessageBox::information(this, kMessageCaption,
                             QString::fromLatin1(succeeded ? kEraseDoneText : kEraseFailedText));
    accept();
}

// Not while the disc is checked or erased: the thread works for this dialog.
void TEraseDisc::reject() {
    if (state_ == State::Idle)
        QDialog::reject();
}

} // namespace vx
