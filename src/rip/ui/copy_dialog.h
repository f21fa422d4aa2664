#pragma once
// The progress dialogs of an extraction job: TCopy for the on-the-fly copy modes, TCopyNew
// for track-at-once. Each owns its job, starts it when shown, shows what it reports (the
// calls come from the job's thread and are queued to this one, so the job never waits for
// the window) and frees it only after its threads have ended.

#include <QDialog>
#include <functional>
#include <memory>

#include "rip/copy_job_core.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;

namespace vx {

class CopyProgressDialog : public QDialog, public CopyJobObserver {
    Q_OBJECT
public:
    enum class Kind { OnTheFly, TrackAtOnce };

    // makeJob builds the job with this dialog as its observer.
    CopyProgressDialog(
        Kind kind, QWidget* owner,
        const std::function<std::unique_ptr<CopyJobCore>(CopyJobObserver&)>& makeJob);
    ~CopyProgressDialog() override;

    // Starts the job (the dialog's show does it once).
    void StartJob();
    bool Done() const { return done_; }
    // Whether the job's threads have ended.
    bool JobEnded() const { return jobEnded_; }
    CopyJobCore* Job() const { return job_.get(); }
    // The status list's lines, in order.
    QStringList StatusLines() const;
    QPushButton* CancelButton() const { return cancel_; }
    QSlider* PriorityBar() const { return priority_; }

    // The job's reports (job thread).
    void StatusLine(const QString& text, StatusStyle style) override;
    void AppendStatus(const QString& text) override;
    void Step(const JobStep& step) override;
    void NewTrack(const NewTrackInfo& info) override;
    void Progress(const JobProgress& progress) override;
    void ShowTimes(const TimesInfo& times) override;
    void Finished(const JobEnd& end) override;

signals:
    // The job's threads have ended: the page may be used again.
    void jobEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc: as the button

private:
    void cancelClicked();
    void priorityChanged(int position);
    void post(std::function<void()> change);
    void finishJob();
    QLabel* value(const QString& text);

    Kind kind_;
    std::unique_ptr<CopyJobCore> job_;
    bool started_ = false;
    bool done_ = false;
    bool jobEnded_ = false;

    QGroupBox* trackInfo_;
    QLabel* fileName_;
    QProgressBar* track_;
    QLabel* trackDone_;
    QLabel* trackSpeed_;
    QLabel* trackElapsed_;
    QLabel* trackRemaining_;
    QProgressBar* total_;
    QLabel* totalDone_;
    QLabel* totalSpeed_ = nullptr;
    QLabel* totalElapsed_ = nullptr;
    QLabel* totalRemaining_ = nullptr;
    QProgressBar* filterProgress_ = nullptr;
    QLabel* filterStatus_ = nullptr;
    QListWidget* status_;
    QPushButton* cancel_;
    QSlider* priority_;
};

// "hh:mm:ss"; "--:--:--" for a time not known yet (the speed is still 0).
QString FormatJobTime(uint32_t seconds, bool known = true);

} // namespace vx
