#pragma once
// TWriterForm: the small window beside a recording. It owns the job, shows the phase, a
// track bar and a total bar (as the job ticks, every 100 ms), a blinking "TEST MODE", the job's
// status line, and the reading back of the disc when asked. The job's calls come from its thread
// and are queued to this one, so the job never waits on the window. It cannot be closed while the
// job's thread runs; then its button closes it.

#include <QDialog>
#include <functional>
#include <memory>

#include "writer/burn_verify.h"
#include "writer/recording_job.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vx {

class TWriterForm : public QDialog, public RecordingObserver {
    Q_OBJECT
public:
    static constexpr const char* kCancelQuestion =
        "Are you sure you want to cancel?\r\n\r\n (recording will be cancelled by causing a "
        "buffer underrun, the disc will be unreadable)";

    TWriterForm(QWidget* owner, bool testMode);
    ~TWriterForm() override; // waits for the job's thread

    // Starts the job on device with this form as its observer; the request's readBack (not
    // for a test write) has the job read the disc back as its last phase.
    void Start(RecordingRequest request, std::unique_ptr<RecordingDevice> device);

    int recorderIndex = -1;
    // Asks whether to cancel; tests answer it themselves.
    std::function<bool()> confirmCancel;

    // The job's thread is still running (the read-back is its last phase).
    bool Running() const { return started_ && !ended_; }
    bool Ended() const { return ended_; }
    bool Succeeded() const { return succeeded_; }
    QString PhaseText() const;
    QString StatusText() const;
    StatusStyle StatusTextStyle() const { return statusStyle_; }
    QProgressBar* TrackBar() const { return trackBar_; }
    QProgressBar* TotalBar() const { return totalBar_; }
    QLabel* TestMark() const { return testMark_; }
    QPushButton* Button() const { return button_; }
    // The read-back's lines, "Track 01: verified" and the like.
    QStringList VerifyLines() const;

    // Observer (job thread).
    void StatusLine(const QString& text, StatusStyle style) override;
    void Progress(const JobProgress& progress) override;
    void Step(const JobStep& step) override;
    void ReadBackStarted() override;
    void TrackVerified(const TrackVerdict& verdict) override;
    void ReadBackEnded(bool allVerified, const QString& why) override;
    void Finished(const JobEnd& end) override;

signals:
    // The job's threads have ended (after the read-back): the page may be used again.
    void jobEnded(bool succeeded);
    // The form has closed; it deletes itself later.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void post(std::function<void()> change);
    void blink();
    void buttonClicked();
    void jobThreadEnded(bool succeeded);
    void finish();
    void showStatus(const QString& text, StatusStyle style);

    bool testMode_;
    std::unique_ptr<RecordingDevice> device_; // outlives the job
    std::unique_ptr<RecordingJob> job_;
    bool started_ = false;
    bool ended_ = false;
    bool succeeded_ = false;
    bool cancelAsked_ = false;
    StatusStyle statusStyle_ = StatusStyle::Plain;

    QLabel* phase_;
    QProgressBar* trackBar_;
    QLabel* totalLabel_;
    QProgressBar* totalBar_;
    QLabel* testMark_;
    QListWidget* verifyList_;
    QPushButton* button_;
    QLabel* status_;
    QTimer* blinkTimer_; // the test mode's mark
};

} // namespace vx
