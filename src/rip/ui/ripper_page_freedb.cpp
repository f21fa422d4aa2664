// The ripper page's freedb side: the lookup with its match list, and the submission.

#include "rip/ui/ripper_page.h"

#include <QMetaMethod>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <random>

#include "app/settings.h"
#include "metadata/disc_metadata.h"
#include "metadata/freedb_submit.h"
#include "rip/ui/category_dialog.h"

namespace vx {

// Hands what the query's thread reads to the window's thread.
class RipperPage::FreedbBridge : public FreedbQueryObserver {
public:
    // The page pointer is stored unguarded, but each call is posted with the page as context
    // object, so Qt drops a post whose page has already been destroyed.
    explicit FreedbBridge(RipperPage* page) : page_(page) {}
    // Runs on the query's thread. The match is copied into a shared object because the reference
    // lasts only for this call, while the queued lambda runs later on the window's thread.
    void MatchRead(const FreedbMatch& match, bool first) override {
        auto copy = std::make_shared<const FreedbMatch>(match);
        QMetaObject::invokeMethod(
            page_, [p = page_, copy, first] { p->matchRead(copy, first); }, Qt::QueuedConnection);
    }
    // The success flag is not passed on: queryFinished tells the outcome by whether any match
    // arrived.
    void QueryFinished(bool) override {
        QMetaObject::invokeMethod(
            page_, [p = page_] { p->queryFinished(); }, Qt::QueuedConnection);
    }

private:
    RipperPage* page_;
};

// The lookup uses discToc_, the table of contents as read, not the working toc_. The bridge is
// held by the job's lambda, so it lives as long as the query runs.
void RipperPage::StartFreedbQuery() {
    if (list_.rows.empty())
        return;
    // Cancelling comes before the clears, so matches the old query posts during the wait are wiped
    // with the rest.
    CancelFreedbWork();
    matchList_.clear();
    matches_->clear();
    matches_->addItem(QString::fromLatin1(kNoFreedbData));
    matches_->setEnabled(false);
    animation_->start();
    freedbRunning_ = true;
    retrieve_->setText(QStringLiteral("Cancel"));
    setStatus(3, QString::fromLatin1(kRetrievingStatus));
    const FreedbDisc disc = FreedbDiscOf(discToc_);
    const FreedbServerSettings server = FreedbServerSettings::FromSettings(ctx_.settings);
    auto bridge = std::make_shared<FreedbBridge>(this);
    freedb_.Start([disc, server, bridge](const std::atomic<bool>& cancel) {
        RunFreedbQuery(disc, server, cancel, bridge.get());
    });
}

// Without a running query this does nothing. Calling queryFinished here restores the button and
// status at once. The worker's own later post then finds freedbRunning_ false and is ignored.
void RipperPage::CancelFreedbWork() {
    if (!freedbRunning_)
        return;
    // What the worker posted meanwhile is still handled: the window goes on while it waits.
    freedb_.Cancel([] { QCoreApplication::processEvents(); });
    queryFinished();
}

// matchList_ and the combo stay index-aligned. Both start empty apart from the placeholder, which
// the first match clears. The first match is also applied at once; later ones are only listed.
void RipperPage::matchRead(std::shared_ptr<const FreedbMatch> match, bool first) {
    if (!freedbRunning_)
        return;
    if (first) {
        animation_->stop();
        matches_->clear();
    }
    matchList_.push_back(match);
    matches_->addItem(match->ListText());
    if (first) {
        matches_->setCurrentIndex(0);
        applyMatch(0);
    }
}

// A running animation means no match ever arrived, since the first match stops it. For example,
// with 0 matches the placeholder returns and the list stays disabled; with 3 matches the list is
// enabled with all three.
void RipperPage::queryFinished() {
    if (!freedbRunning_)
        return;
    freedbRunning_ = false;
    if (!matchList_.empty())
        matches_->setEnabled(true);
    if (animation_->isActive()) {
        animation_->stop();
        matches_->clear();
        matches_->addItem(QString::fromLatin1(kNoFreedbData));
        matches_->setEnabled(false);
    }
    retrieve_->setText(QStringLiteral("Retrieve"));
    setStatus(3, QString());
}

// The widgets are read into list_ first, so typed edits are not lost when the match merges. After
// a successful apply the disc is stored locally and dirty_ is cleared.
void RipperPage::applyMatch(int item) {
    if (item < 0 || size_t(item) >= matchList_.size() || JobRunning())
        return;
    readListEdits();
    // A match read for another disc changes nothing.
    if (!ApplyFreedbMatch(*matchList_[size_t(item)], discToc_, list_, revision_))
        return;
    fillList();
    QString error;
    if (!vx::SaveDiscData(discToc_, list_, revision_, &error))
        QMessageBox::warning(this, QStringLiteral("Message"),
                             QStringLiteral("The disc data could not be saved: %1").arg(error));
    dirty_ = false;
    emit discChanged();
}

// The loop re-runs PrepareSubmission after each problem the user resolves, until it reports none
// or the user gives up. The number sent is revision_ + 1: with revision_ 0 the submission carries
// 1.
void RipperPage::SubmitDisc() {
    if (list_.rows.empty() || JobRunning())
        return;
    readListEdits();
    QString email = ctx_.settings.Read(codes::Email);
    FreedbSubmission submission;
    QString category;
    for (;;) {
        switch (PrepareSubmission(discToc_, list_, email, category, revision_ + 1, submission)) {
        case SubmitProblem::None:
            break;
        case SubmitProblem::NoEmail: {
            if (isSignalConnected(QMetaMethod::fromSignal(&RipperPage::emailAddressWanted))) {
                // The settings dialog on its freedb page; no address after it: no submission.
                emit emailAddressWanted(QString::fromLatin1(kSubmitNeedsEmail));
                // The connected slot stores the address in the settings rather than returning it,
                // so it is read back from there.
                email = ctx_.settings.Read(codes::Email).trimmed();
                if (email.isEmpty())
                    return;
                continue;
            }
            bool ok = false;
            email = QInputDialog::getText(this, QString::fromLatin1(kSubmitCaption),
                                          QString::fromLatin1(kSubmitNeedsEmail), QLineEdit::Normal,
                                          QString(), &ok)
                        .trimmed();
            if (!ok || email.isEmpty())
                return;
            // The typed address is stored, so later submissions do not ask again.
            ctx_.settings.Write(codes::Email, email);
            continue;
        }
        case SubmitProblem::EmptyData:
            QMessageBox::information(this, QString::fromLatin1(kSubmitCaption),
                                     QString::fromLatin1(kSubmitEmptyDataMessage));
            return;
        case SubmitProblem::NoCategory: {
            // Cancelling the category choice abandons the submission.
            TCDDBSelectCategory choose(this);
            if (choose.exec() != QDialog::Accepted)
                return;
            category = choose.Category();
            continue;
        }
        }
        // Only SubmitProblem::None reaches here; every other case returns or continues.
        break;
    }
    // The lookup and the submission share the freedb_ slot, so a running lookup is stopped first.
    CancelFreedbWork();
    ++revision_; // a second submission sends the next number
    // The callbacks run off the window's thread and get a QPointer instead of this. Posting with
    // it as context lets Qt drop the call once the page is gone.
    QPointer<RipperPage> self(this);
    StartFreedbSubmit(
        freedb_, FreedbServerSettings::FromSettings(ctx_.settings), submission,
        [self](const QString& status) {
            QMetaObject::invokeMethod(
                self, [self, status] { self->setStatus(3, status); }, Qt::QueuedConnection);
        },
        [self](bool answered) {
            // An unanswered submission shows no box; only the status lines already posted report
            // it.
            if (!answered)
                return;
            QMetaObject::invokeMethod(
                self,
                [self] {
                    QMessageBox::information(self, QStringLiteral("Vexcord 6"),
                                             QString::fromLatin1(kSubmitCompleted));
                },
                Qt::QueuedConnection);
        });
}

} // namespace vx
