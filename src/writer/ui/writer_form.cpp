/*
 * A non-modal dialog that owns a RecordingJob and the device it writes to, shows the job's
 * progress, and decides when it may close. The job reports through the RecordingObserver methods
 * from its own thread. Each of those only copies its arguments into a lambda that post queues to
 * the dialog's thread, where the widgets change. Finished leads through jobThreadEnded to finish,
 * which turns Cancel into Close and emits jobEnded; until then every close request becomes the
 * cancel question. Closing resets the job, emits closed and schedules the dialog's own deletion.
 */
#include "writer/ui/writer_form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {
namespace {

// Both bars count whole percent from 0 to 100, the unit Progress feeds them.
QProgressBar* gauge(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setAlignment(Qt::AlignCenter);
    return bar;
}

// Plain yields an empty sheet, which clears the colour an earlier error or success left behind.
QString styleSheetOf(StatusStyle style) {
    switch (style) {
    case StatusStyle::Error:
        return QStringLiteral("QLabel { color: #c00000; font-weight: bold; }");
    case StatusStyle::Success:
        return QStringLiteral("QLabel { color: #008000; font-weight: bold; }");
    case StatusStyle::Plain:
        break;
    }
    return {};
}

QString verdictLine(const TrackVerdict& v) {
    // Pads the track number to two digits: track 3 with the text "verified" reads "Track 03:
    // verified".
    return QStringLiteral("Track %1: %2").arg(v.track, 2, 10, QLatin1Char('0')).arg(v.text);
}

} // namespace

TWriterForm::TWriterForm(QWidget* owner, bool testMode)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      testMode_(testMode) {
    setObjectName(QStringLiteral("TWriterForm"));
    setWindowTitle(QStringLiteral("Writing CD..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 0);
    layout->setSpacing(4);

    phase_ = new QLabel(QStringLiteral("Initializing"), this);
    phase_->setObjectName(QStringLiteral("phaseLabel"));
    phase_->setTextFormat(Qt::PlainText);
    layout->addWidget(phase_);
    trackBar_ = gauge(this);
    trackBar_->setObjectName(QStringLiteral("trackProgress"));
    layout->addWidget(trackBar_);
    totalLabel_ = new QLabel(QStringLiteral("Total Progress"), this);
    totalLabel_->setObjectName(QStringLiteral("totalLabel"));
    layout->addWidget(totalLabel_);
    totalBar_ = gauge(this);
    totalBar_->setObjectName(QStringLiteral("totalProgress"));
    layout->addWidget(totalBar_);

    verifyList_ = new QListWidget(this);
    verifyList_->setObjectName(QStringLiteral("VerifyList"));
    verifyList_->setAccessibleName(QStringLiteral("Read-back results"));
    verifyList_->setMinimumHeight(90);
    verifyList_->hide();
    layout->addWidget(verifyList_);

    // The button centred; the mark centred in the room right of it.
    auto* row = new QGridLayout;
    button_ = new QPushButton(QStringLiteral("&Cancel"), this);
    button_->setObjectName(QStringLiteral("cancelCloseButton"));
    button_->setDefault(true);
    button_->setMinimumWidth(90);
    testMark_ = new QLabel(QStringLiteral("TEST MODE"), this);
    testMark_->setObjectName(QStringLiteral("testModeMark"));
    testMark_->setStyleSheet(QStringLiteral("QLabel { color: #e00000; font-weight: bold; }"));
    testMark_->setAlignment(Qt::AlignCenter);
    // Keeping the hidden mark's size means each blink leaves the button where it is.
    QSizePolicy keep = testMark_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    testMark_->setSizePolicy(keep);
    testMark_->setVisible(testMode);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 0);
    row->addWidget(button_, 0, 1);
    row->addWidget(testMark_, 0, 2);
    row->setColumnStretch(0, 1);
    row->setColumnStretch(2, 1);
    layout->addLayout(row);

    status_ = new QLabel(QStringLiteral("Initializing..."), this);
    status_->setObjectName(QStringLiteral("statusLine"));
    status_->setTextFormat(Qt::PlainText);
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setContentsMargins(3, 1, 3, 1);
    layout->addWidget(status_);

    connect(button_, &QPushButton::clicked, this, &TWriterForm::buttonClicked);
    blinkTimer_ = new QTimer(this);
    // The mark changes state once every five recording ticks.
    blinkTimer_->setInterval(5 * kRecordingTickMs);
    connect(blinkTimer_, &QTimer::timeout, this, &TWriterForm::blink);

    // By default No is preselected. A caller may replace this function to answer without a box; if
    // it is left empty, Cancel does nothing.
    confirmCancel = [this] {
        return QMessageBox::question(
                   this, QStringLiteral("Cancel?"), QString::fromLatin1(kCancelQuestion),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    setMinimumWidth(374);
    // The height comes from the layout before the read-back list is shown; ReadBackStarted grows
    // the window later.
    resize(374, sizeHint().height());
}

TWriterForm::~TWriterForm() {
    // Wait runs in the body, so the job's threads have finished before job_ and then device_ are
    // destroyed. A job that has not ended is asked to stop first.
    blinkTimer_->stop();
    if (job_) {
        if (!ended_)
            job_->RequestStop();
        job_->Wait();
    }
}

void TWriterForm::Start(RecordingRequest request, std::unique_ptr<RecordingDevice> device) {
    // A second call, or a call without a device, is ignored; started_ is set only once a device is
    // in hand.
    if (started_ || !device)
        return;
    started_ = true;
    device_ = std::move(device);
    // The request points at the device this form owns. device_ is declared before job_, so it is
    // destroyed after the job.
    request.device = device_.get();
    if (testMode_)
        request.readBack = nullptr; // a test write leaves nothing to read
    job_ = std::make_unique<RecordingJob>(std::move(request), *this);
    if (testMode_)
        blinkTimer_->start();
    job_->Start();
}

QString TWriterForm::PhaseText() const {
    return phase_->text();
}

QString TWriterForm::StatusText() const {
    return status_->text();
}

QStringList TWriterForm::VerifyLines() const {
    QStringList lines;
    for (int i = 0; i < verifyList_->count(); ++i)
        lines << verifyList_->item(i)->text();
    return lines;
}

// The job's calls return at once and the change runs later in this dialog's event loop. If the
// dialog is deleted first, Qt discards the queued call.
void TWriterForm::post(std::function<void()> change) {
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void TWriterForm::showStatus(const QString& text, StatusStyle style) {
    statusStyle_ = style;
    status_->setText(text);
    status_->setStyleSheet(styleSheetOf(style));
}

void TWriterForm::StatusLine(const QString& text, StatusStyle style) {
    post([this, text, style] { showStatus(text, style); });
}

void TWriterForm::Progress(const JobProgress& progress) {
    post([this, progress] {
        // A fractional percentage is truncated by the cast, so 99.9 shows as 99.
        trackBar_->setValue(static_cast<int>(progress.partPercent));
        totalBar_->setValue(static_cast<int>(progress.percent));
    });
}

void TWriterForm::Step(const JobStep& step) {
    // Only the step's text is copied into the queued call.
    post([this, text = step.text] { phase_->setText(text); });
}

void TWriterForm::Finished(const JobEnd& end) {
    // Only a succeeded-or-not flag crosses the thread, and every outcome other than Succeeded
    // counts as not succeeded.
    const bool succeeded = end.outcome == JobOutcome::Succeeded;
    post([this, succeeded] { jobThreadEnded(succeeded); });
}

void TWriterForm::blink() {
    testMark_->setVisible(!testMark_->isVisible());
}

void TWriterForm::ReadBackStarted() {
    post([this] {
        verifyList_->show();
        verifyList_->addItem(QStringLiteral("Reading the disc back..."));
        // The list was hidden and had no room in the window, so the dialog is regrown to fit it.
        adjustSize();
    });
}

void TWriterForm::TrackVerified(const TrackVerdict& verdict) {
    post([this, verdict] { verifyList_->addItem(verdictLine(verdict)); });
}

void TWriterForm::ReadBackEnded(bool allVerified, const QString& why) {
    post([this, allVerified, why] {
        // A non-empty reason is listed before the verdict, and scrolling to the bottom keeps that
        // verdict in view.
        if (!why.isEmpty())
            verifyList_->addItem(why);
        verifyList_->addItem(allVerified
                                 ? QStringLiteral("Every track reads back as its file.")
                                 : QStringLiteral("The disc does not read back as its files."));
        verifyList_->scrollToBottom();
    });
}

void TWriterForm::jobThreadEnded(bool succeeded) {
    // Finished is the job's last report: its threads are gone right after.
    job_->Wait();
    // Stored before finish, which reports it through jobEnded.
    succeeded_ = succeeded;
    blinkTimer_->stop();
    // Blinking may have left the mark hidden; this restores it for a test write.
    testMark_->setVisible(testMode_);
    finish();
}

// After this, closeEvent accepts the close and the button's next press closes the dialog.
void TWriterForm::finish() {
    ended_ = true;
    button_->setText(QStringLiteral("&Close"));
    button_->setEnabled(true);
    emit jobEnded(succeeded_);
}

// The button has three cases. After the end it closes the dialog. While a cancel is pending, or
// before Start, it does nothing. Otherwise it asks, and only a Yes requests the stop.
void TWriterForm::buttonClicked() {
    if (ended_) {
        close();
        return;
    }
    if (cancelAsked_ || !started_)
        return;
    if (confirmCancel && confirmCancel()) {
        if (ended_) { // the job ended while the question was open
            close();
            return;
        }
        // cancelAsked_ stops a second press or a second close attempt from asking again.
        cancelAsked_ = true;
        job_->RequestStop();
        // Nothing to press until the job has ended.
        button_->setEnabled(false);
    }
}

void TWriterForm::reject() {
    // Esc closes only a dialog whose job has ended.
    if (ended_ || !started_)
        close();
}

void TWriterForm::closeEvent(QCloseEvent* event) {
    if (started_ && !ended_) {
        event->ignore();
        // The window's close button asks as the Cancel button does.
        buttonClicked();
        return;
    }
    blinkTimer_->stop();
    // Destroys the ended job before deletion; jobThreadEnded has already waited for its threads,
    // and job_ is null if Start never ran.
    job_.reset();
    event->accept();
    emit closed();
    // Listeners of closed must drop their pointer, because the object is deleted once control
    // returns to the event loop.
    deleteLater();
}

} // namespace vx
