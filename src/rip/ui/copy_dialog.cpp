/*
 * Shows the progress of one extraction job in either of two layouts, chosen by Kind. The
 * constructor builds the widgets, then calls makeJob with the dialog as observer; the first show
 * starts the job. Each report arrives on the job's thread and is queued through post, so the
 * widget change runs on the dialog's thread. Finished marks the job done, turns Cancel into Close
 * and waits for the job's thread. Cancel, Esc and the window's close all go through cancelClicked,
 * and the destructor also stops and waits before the job is freed.
 */
#include "rip/ui/copy_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace vx {
namespace {

// Priority boost positions -2, -1, 0, +1 as niceness.
constexpr int kNiceOfPosition[] = {10, 5, 0, -5};
// Slider index whose entry in kNiceOfPosition is niceness 0, used as the starting position.
constexpr int kNormalPosition = 2;

// One decimal with a percent sign, e.g. 12.34 becomes "12.3%".
QString percentText(double p) {
    return QString::asprintf("%0.1f%%", p);
}

QString speedText(double x) {
    return QString::asprintf("%0.1f X", x);
}

// Labels centred under a slider's tick marks, wherever the style puts them.
class TickLabels : public QWidget {
public:
    TickLabels(QSlider* slider, QStringList labels, QWidget* parent)
        : QWidget(parent), slider_(slider), labels_(std::move(labels)) {
        setMinimumHeight(fontMetrics().height());
    }

protected:
    // Places each label where the style draws the slider's tick for that value. It takes the
    // handle length from the style, measures the travel span as slider width minus handle, and
    // centres text at the left offset plus half a handle plus the value's position. For example,
    // width 200 and handle 20 give span 180, and value 1 of 0..3 sits at 60, so its centre is left
    // + 10 + 60.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionSlider option;
        option.initFrom(slider_);
        option.orientation = slider_->orientation();
        option.minimum = slider_->minimum();
        option.maximum = slider_->maximum();
        const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider_);
        const int span = slider_->width() - handle;
        // Maps the slider's origin into the shared parent and subtracts this widget's x,
        // converting it into this widget's own coordinates.
        const int left = slider_->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        for (int v = slider_->minimum(); v <= slider_->maximum(); ++v) {
            // QStringList::value returns an empty string past the end, so a missing label draws
            // nothing.
            const QString text = labels_.value(v - slider_->minimum());
            const int centre =
                left + handle / 2 +
                QStyle::sliderPositionFromValue(slider_->minimum(), slider_->maximum(), v, span);
            const int w = fontMetrics().horizontalAdvance(text);
            painter.drawText(QRect(centre - w / 2, 0, w, height()), Qt::AlignCenter, text);
        }
    }

private:
    QSlider* slider_;
    QStringList labels_;
};

} // namespace

QString FormatJobTime(uint32_t seconds, bool known) {
    if (!known)
        return QStringLiteral("--:--:--");
    // Hours are not wrapped. For example, 3725 gives "01:02:05" and 360000 gives "100:00:00".
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Right-aligned value labels, parented to the dialog.
QLabel* CopyProgressDialog::value(const QString& text) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

CopyProgressDialog::CopyProgressDialog(
    Kind kind, QWidget* owner,
    const std::function<std::unique_ptr<CopyJobCore>(CopyJobObserver&)>& makeJob)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint),
      kind_(kind) {
    setWindowTitle(kind == Kind::OnTheFly ? QStringLiteral("Extracting... ")
                                          : QStringLiteral("Extracting..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    trackInfo_ = new QGroupBox(this);
    auto* tg = new QGridLayout(trackInfo_);
    fileName_ = new QLabel(trackInfo_);
    fileName_->setTextFormat(Qt::PlainText);
    fileName_->setMinimumWidth(380);
    track_ = new QProgressBar(trackInfo_);
    track_->setRange(0, 100);
    track_->setTextVisible(false);
    trackDone_ = value(QStringLiteral("0.0%"));
    trackSpeed_ = value(QStringLiteral("0.0 X"));
    trackElapsed_ = value(FormatJobTime(0));
    trackRemaining_ = value(FormatJobTime(0));
    tg->addWidget(fileName_, 0, 0, 1, 4);
    tg->addWidget(track_, 1, 0, 1, 4);
    // Puts Done and Elapsed on the given row, and Speed and Remaining on the row below only when
    // those labels are passed.
    const auto addTimes = [this](QGridLayout* g, int row, QLabel* done, QLabel* speed,
                                 QLabel* elapsed, QLabel* remaining) {
        g->addWidget(new QLabel(QStringLiteral("Done"), this), row, 0);
        g->addWidget(done, row, 1);
        g->addWidget(new QLabel(QStringLiteral("Elapsed"), this), row, 2);
        g->addWidget(elapsed, row, 3);
        if (speed) {
            g->addWidget(new QLabel(QStringLiteral("Speed"), this), row + 1, 0);
            g->addWidget(speed, row + 1, 1);
        }
        if (remaining) {
            g->addWidget(new QLabel(QStringLiteral("Remaining"), this), row + 1, 2);
            g->addWidget(remaining, row + 1, 3);
        }
    };
    addTimes(tg, 2, trackDone_, trackSpeed_, trackElapsed_, trackRemaining_);
    layout->addWidget(trackInfo_);

    // Only the on-the-fly layout creates the total speed and time labels. Track-at-once leaves
    // them null and instead creates the filter box, and ShowTimes and Step rely on which pointers
    // are null.
    if (kind == Kind::OnTheFly) {
        auto* box = new QGroupBox(QStringLiteral("Total"), this);
        auto* g = new QGridLayout(box);
        total_ = new QProgressBar(box);
        total_->setRange(0, 100);
        total_->setTextVisible(false);
        totalDone_ = value(QStringLiteral("0.0%"));
        totalSpeed_ = value(QStringLiteral("0.0 X"));
        totalElapsed_ = value(FormatJobTime(0));
        totalRemaining_ = value(FormatJobTime(0));
        g->addWidget(total_, 0, 0, 1, 4);
        addTimes(g, 1, totalDone_, totalSpeed_, totalElapsed_, totalRemaining_);
        layout->addWidget(box);
    } else {
        auto* box = new QGroupBox(QStringLiteral("Total extraction progress"), this);
        auto* g = new QGridLayout(box);
        total_ = new QProgressBar(box);
        total_->setRange(0, 100);
        total_->setTextVisible(false);
        totalDone_ = value(QStringLiteral("0.0%"));
        g->addWidget(total_, 0, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Done"), this), 1, 0);
        g->addWidget(totalDone_, 1, 1);
        layout->addWidget(box);
        auto* filter = new QGroupBox(QStringLiteral("Filterer/Converter"), this);
        auto* fg = new QVBoxLayout(filter);
        filterProgress_ = new QProgressBar(filter);
        filterProgress_->setRange(0, 100);
        filterProgress_->setTextVisible(false);
        filterStatus_ = new QLabel(filter);
        filterStatus_->setTextFormat(Qt::PlainText);
        fg->addWidget(filterProgress_);
        fg->addWidget(filterStatus_);
        layout->addWidget(filter);
    }

    status_ = new QListWidget(this);
    status_->setAccessibleName(QStringLiteral("Status"));
    status_->setMinimumHeight(90);
    // A long line can be read whole in the hint.
    connect(status_, &QListWidget::currentTextChanged, status_,
            [this](const QString& line) { status_->setToolTip(line); });
    layout->addWidget(status_);

    auto* bottom = new QHBoxLayout;
    auto* boost = new QVBoxLayout;
    boost->addWidget(new QLabel(QStringLiteral("Priority boost"), this));
    priority_ = new QSlider(Qt::Horizontal, this);
    // Positions 0..3 index kNiceOfPosition; starting at kNormalPosition means niceness 0.
    priority_->setRange(0, 3);
    priority_->setValue(kNormalPosition);
    priority_->setTickPosition(QSlider::TicksBelow);
    priority_->setPageStep(1);
    priority_->setAccessibleName(QStringLiteral("Priority boost"));
    priority_->setToolTip(QStringLiteral(
        "-2, -1, 0, +1. Lowering works always; raising it again, or above 0, needs the "
        "right to raise priorities."));
    boost->addWidget(priority_);
    boost->addWidget(new TickLabels(priority_, {"-2", "-1", "0", "+1"}, this));
    bottom->addLayout(boost);
    bottom->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // As the default button, Enter triggers Cancel as well.
    cancel_->setDefault(true);
    bottom->addWidget(cancel_, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    connect(cancel_, &QPushButton::clicked, this, &CopyProgressDialog::cancelClicked);
    connect(priority_, &QSlider::valueChanged, this, &CopyProgressDialog::priorityChanged);

    // The job is made only after every widget exists, since its reports update them. It is not
    // started until the first show.
    job_ = makeJob(*this);
    // Never smaller than the fixed minimum for the kind, but grows if the content needs more.
    setFixedSize(sizeHint().expandedTo(QSize(417, kind == Kind::OnTheFly ? 299 : 331)));
}

CopyProgressDialog::~CopyProgressDialog() {
    // The records belong to the job: nothing is freed while its threads run.
    if (job_) {
        // Stop first, then wait, so the job's threads have ended before job_ is destroyed with the
        // dialog.
        job_->RequestStop();
        job_->Wait();
    }
}

void CopyProgressDialog::StartJob() {
    // started_ keeps a second show from starting the job again.
    if (started_ || !job_)
        return;
    started_ = true;
    job_->Start();
}

void CopyProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    StartJob();
}

QStringList CopyProgressDialog::StatusLines() const {
    QStringList lines;
    for (int i = 0; i < status_->count(); ++i)
        lines << status_->item(i)->text();
    return lines;
}

void CopyProgressDialog::post(std::function<void()> change) {
    // A queued call with a functor runs later on this object's thread, so the job's thread returns
    // at once. Callers capture their data by value so it outlives the report call.
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void CopyProgressDialog::StatusLine(const QString& text, StatusStyle) {
    // Each line is added at the end and the list is scrolled so the newest stays visible.
    post([this, text] {
        status_->addItem(text);
        status_->scrollToBottom();
    });
}

void CopyProgressDialog::AppendStatus(const QString& text) {
    post([this, text] {
        // Extends the last line, or starts one if the list is empty. For example, "Reading..."
        // followed by " done" becomes "Reading... done".
        if (status_->count() == 0)
            status_->addItem(text);
        else
            status_->item(status_->count() - 1)
                ->setText(status_->item(status_->count() - 1)->text() + text);
    });
}

void CopyProgressDialog::Step(const JobStep& step) {
    post([this, step] {
        (filterStatus_ ? filterStatus_ : totalDone_)->setText(step.text);
        if (filterProgress_ && step.percent >= 0)
            filterProgress_->setValue(step.percent);
        // Once done, the button is left as Finished or cancelClicked set it, so a late step cannot
        // disable Close.
        if (!done_)
            cancel_->setEnabled(step.stoppable);
    });
}

void CopyProgressDialog::NewTrack(const NewTrackInfo& info) {
    post([this, info] {
        trackInfo_->setTitle(info.caption);
        // An empty file name keeps the previous one on show.
        if (!info.fileName.isEmpty())
            fileName_->setText(info.fileName);
        status_->addItem(info.statusLine);
        status_->scrollToBottom();
    });
}

void CopyProgressDialog::Progress(const JobProgress& p) {
    post([this, p] {
        // The bars truncate while the labels round. For example, 99.96 puts the bar at 99 and
        // shows "100.0%", both in the label and in the title.
        track_->setValue(static_cast<int>(p.partPercent));
        trackDone_->setText(percentText(p.partPercent));
        total_->setValue(static_cast<int>(p.percent));
        totalDone_->setText(percentText(p.percent));
        setWindowTitle((kind_ == Kind::OnTheFly ? QStringLiteral("Extracting (%1%)")
                                                : QStringLiteral("Working (%1%)"))
                           .arg(p.percent, 0, 'f', 1));
    });
}

void CopyProgressDialog::ShowTimes(const TimesInfo& t) {
    post([this, t] {
        trackElapsed_->setText(FormatJobTime(t.trackElapsed));
        trackSpeed_->setText(speedText(t.trackSpeed));
        // While the speed is zero or less, the remaining time shows as unknown rather than a
        // computed value.
        trackRemaining_->setText(FormatJobTime(t.trackRemaining, t.trackSpeed > 0));
        // totalElapsed_ exists only in the on-the-fly layout, and the other total labels exist
        // with it.
        if (totalElapsed_) {
            totalElapsed_->setText(FormatJobTime(t.totalElapsed));
            totalSpeed_->setText(speedText(t.totalSpeed));
            totalRemaining_->setText(FormatJobTime(t.totalRemaining, t.totalSpeed > 0));
        }
    });
}

void CopyProgressDialog::Finished(const JobEnd& end) {
    post([this, finalLine = end.line] {
        if (!finalLine.isEmpty())
            status_->addItem(finalLine);
        done_ = true;
        cancel_->setText(QStringLiteral("Close"));
        cancel_->setEnabled(true);
        // The final line and the Close button are in place before finishJob waits on the job's
        // thread.
        finishJob();
    });
}

void CopyProgressDialog::finishJob() {
    // jobEnded_ makes this run once, although Finished, a Close click and the window's close can
    // all reach it.
    if (jobEnded_ || !job_)
        return;
    // Finished is the job's last report; its thread ends right after.
    job_->Wait();
    jobEnded_ = true;
    emit jobEnded();
}

// Works in two phases: while running it only asks the job to stop, and once done_ is set the next
// press waits for the job's threads and closes the dialog.
void CopyProgressDialog::cancelClicked() {
    if (done_) {
        finishJob();
        accept();
        return;
    }
    // The job notices before its next block; its Finished makes the button "Close". Both
    // kinds return at once: the window never waits for a job that waits for the window.
    job_->RequestStop();
    done_ = true;
    cancel_->setText(QStringLiteral("Close"));
}

void CopyProgressDialog::priorityChanged(int position) {
    // Positions outside 0..3 would index past kNiceOfPosition. After the job is done, the niceness
    // is left alone.
    if (done_ || !job_ || position < 0 || position > 3)
        return;
    job_->SetNice(kNiceOfPosition[position]);
}

void CopyProgressDialog::reject() {
    // Esc does not close a running job's window directly; like the button, the first press only
    // asks the job to stop.
    cancelClicked();
}

void CopyProgressDialog::closeEvent(QCloseEvent* event) {
    // The window manager's close acts as the button: a running job is asked to stop and the
    // dialog stays; once stopping or done, the dialog goes after the job's threads ended.
    if (!done_) {
        cancelClicked();
        event->ignore();
        return;
    }
    finishJob();
    event->accept();
}

} // namespace vx
