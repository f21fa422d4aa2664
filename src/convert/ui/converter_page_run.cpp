// The run: start with its question, the workers' reports brought to this thread, the
// statuses and progress of the files, cancel and the end of the run.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>

#include "app/settings.h"
#include "app/ui/folder_browser.h"
#include "convert/ui/converter_file_list.h"
#include "convert/ui/converter_page.h"
#include "encode/completion_sound.h"
#include "platform/folders.h"

namespace vx {

// The workers report from their threads; everything is handed to the page's thread. A
// report that arrives after the page has gone is dropped with it.
class ConverterPage::RunBridge : public ConversionObserver {
public:
    // Keeps the page as a raw pointer; every report goes through post.
    explicit RunBridge(ConverterPage* page) : page_(page) {}
    // The first argument is not used; only the names and the rename flag reach the page.
    void NamesChanged(int, const QString& input, const QString& output, bool rename) override {
        post([=](ConverterPage* p) { p->namesChanged(input, output, rename); });
    }
    void FileStarted(int key) override {
        post([=](ConverterPage* p) { p->fileStarted(key); });
    }
    void FileFailed(int key, const QString& error) override {
        post([=](ConverterPage* p) { p->fileFailed(key, error); });
    }
    void FileDone(int key, const QString&) override {
        post([=](ConverterPage* p) { p->fileDone(key); });
    }
    void SourceKept(int, const QString& source, const QString& why) override {
        // Each kept source is stored as "source: why" and shown once in runEnded.
        post([=](ConverterPage* p) { p->keptSources_ << source + QStringLiteral(": ") + why; });
    }
    void Progress(const JobProgress& progress) override {
        post([=](ConverterPage* p) { p->fileProgress(progress); });
    }
    void Finished(const JobEnd& end) override {
        // Only the Stopped outcome counts as cancelled. Any other outcome ends the run with the
        // file statuses left as they are.
        const bool stopped = end.outcome == JobOutcome::Stopped;
        post([=](ConverterPage* p) { p->runEnded(stopped); });
    }

private:
    // The page is passed as the context object with a queued connection, so fn runs later on the
    // page's thread. The values captured by copy in each [=] lambda live until that call.
    template <typename Fn> void post(Fn fn) {
        ConverterPage* page = page_;
        QMetaObject::invokeMethod(
            page, [page, fn] { fn(page); }, Qt::QueuedConnection);
    }
    ConverterPage* page_;
};

// ctx_ is declared before format_, so format_ can use ctx_.encoders. bridge_ is declared before
// run_, so the bridge exists before any run can report to it.
ConverterPage::ConverterPage(ConverterPageContext context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)), format_(ctx_.encoders),
      bridge_(std::make_unique<RunBridge>(this)), run_(std::make_unique<ConversionRun>()) {
    setObjectName(QStringLiteral("converterPage"));
    setAcceptDrops(true);
    buildControls();
    restoreState();
}

ConverterPage::~ConverterPage() {
    // The workers end before the page they report to.
    if (run_)
        run_->Cancel();
    // run_ is cancelled and destroyed here in the destructor body, before the members and child
    // widgets are destroyed.
    run_.reset();
}

void ConverterPage::Start() {
    // Does nothing during a run or when the model reports that it cannot start.
    if (running_ || !model_.CanStart())
        return;
    if (deleteSource_->isChecked()) {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(kDeleteSourceCaption),
                        QString::fromLatin1(kDeleteSourceQuestion),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("DeleteSourceQuestion"));
        // No is the default, so pressing Enter or closing the box does not start a run that
        // deletes sources.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    const ConverterOptions options = optionsFromControls();
    ConversionSetup setup;
    setup.host = &ctx_.encoders;
    setup.observer = bridge_.get();
    setup.runExtension = format_.OutputExtension();
    setup.companions = CompanionSuffixes(ctx_.encoders, options.encoder);
    setup.workers = workerCount_;
    setup.programFolder = LibraryFolder();
    setup.copyFolder = UserRuntimeFolder();
    // Counted before StartConversion, so the error path can reset each row's status.
    const int files = static_cast<int>(model_.Entries().size());
    const QString error = run_->StartConversion(model_.BuildTaskList(options), setup);
    // An empty string means the run started. On error, every row's status is set to empty, the
    // list is redrawn, and the message is shown.
    if (!error.isEmpty()) {
        for (int row = 0; row < files; ++row)
            model_.SetStatus(row, QString());
        fillList();
        QMessageBox::warning(this, QStringLiteral("Vexcord 6"), error);
        return;
    }
    // These are kept for namesChanged, which passes them to ConverterStatusBarTexts.
    runExtension_ = setup.runExtension;
    soundCardRun_ = IsSoundCardEncoder(ctx_.encoders, options.encoder);
    runningKeys_.clear();
    setRunning(true);
    fillList(); // every file "Queued"
}

void ConverterPage::Cancel() {
    StopAndWait();
}

void ConverterPage::StopAndWait() {
    if (!running_)
        return;
    // sendPostedEvents with QEvent::MetaCall delivers this page's queued reports now and in order,
    // including a possible runEnded.
    run_->Cancel(); // returns once every worker has ended
    // What the workers reported before they ended, then the end of the run.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // If the Finished report was not among them, the run is ended here as cancelled. The running_
    // guard in runEnded keeps it from running twice.
    if (running_)
        runEnded(true);
}

void ConverterPage::setRunning(bool running) {
    // Set first, because updateStartAction and updateOptionEnabling read running_.
    running_ = running;
    for (QWidget* w : std::initializer_list<QWidget*>{driver_, subformat_, configure_, normalize_,
                                                      deleteSource_, add_, remove_})
        w->setEnabled(!running);
    // The list refuses drops and reordering during the run.
    list_->SetEditable(!running);
    start_->setVisible(!running);
    cancel_->setVisible(running);
    updateStartAction();
    updateOptionEnabling();
    selectionChanged();
    emit runningChanged(running);
}

QTreeWidgetItem* ConverterPage::itemOfKey(int key) const {
    const int row = model_.RowOfKey(key);
    // Returns null if the key is no longer in the model or its row is beyond the tree, for example
    // after fileDone has removed it.
    return row >= 0 && row < list_->topLevelItemCount() ? list_->topLevelItem(row) : nullptr;
}

void ConverterPage::namesChanged(const QString& input, const QString& output, bool rename) {
    if (!running_)
        return;
    const QFontMetrics fm(outputText_->font());
    // The space left for the texts is the bar width minus 24, never less than 40. A bar 300 wide
    // gives 276; one 50 wide gives 40.
    const int width = std::max(40, outputBar_->width() - 24);
    const ConverterStatusTexts texts = ConverterStatusBarTexts(
        input, output, rename, runExtension_, soundCardRun_,
        [&fm](const QString& s) { return fm.horizontalAdvance(s); }, width);
    outputText_->setText(texts.output);
    inputText_->setText(texts.input);
}

void ConverterPage::fileStarted(int key) {
    if (!running_)
        return;
    if (QTreeWidgetItem* item = itemOfKey(key)) {
        model_.SetStatus(model_.RowOfKey(key), QLatin1String(kStatusProcessing));
        item->setText(1, QLatin1String(kStatusProcessing));
        // A progress value of 0 starts the row's bar empty. The key is still recorded even when no
        // row is found.
        item->setData(1, ConverterFileList::kProgressRole, 0);
    }
    runningKeys_.insert(key);
}

// Has no running_ check, so a failure reported after the run ended is still shown. The error text
// goes into the status tooltip and the row's bar is removed.
void ConverterPage::fileFailed(int key, const QString& error) {
    if (QTreeWidgetItem* item = itemOfKey(key)) {
        model_.SetStatus(model_.RowOfKey(key), QLatin1String(kStatusError));
        item->setText(1, QLatin1String(kStatusError));
        item->setData(1, ConverterFileList::kProgressRole, QVariant());
        item->setToolTip(1, error);
    }
    runningKeys_.erase(key);
}

void ConverterPage::fileDone(int key) {
    // The row is looked up before RemoveKey, and the tree item at that same row is taken and
    // deleted, keeping the tree and model rows in step.
    const int row = model_.RowOfKey(key);
    if (row >= 0) {
        model_.RemoveKey(key);
        delete list_->takeTopLevelItem(row);
        listChanged();
    }
    runningKeys_.erase(key);
}

void ConverterPage::fileProgress(const JobProgress& progress) {
    if (!running_)
        return;
    // The overall percent is truncated and clamped, so 104.7 gives 100.
    progress_->setValue(std::clamp(int(progress.percent), 0, 100));
    // Per-file bars move only for keys still in runningKeys_, so a late report for a file that has
    // finished or failed does not bring its bar back.
    if (!runningKeys_.count(progress.part))
        return;
    if (QTreeWidgetItem* item = itemOfKey(progress.part))
        item->setData(1, ConverterFileList::kProgressRole, int(progress.partPercent));
}

void ConverterPage::runEnded(bool cancelled) {
    // The running_ guard makes this run once, whether it is reached by a posted report or by
    // StopAndWait.
    if (!running_)
        return;
    run_->Wait(); // the workers are ending: let them go
    progress_->setValue(0);
    outputText_->clear();
    inputText_->clear();
    runningKeys_.clear();
    // On cancel, each remaining row goes back to "Queued" without a bar; finished files have
    // already been removed by fileDone. On a normal end, statuses such as errors stay.
    if (cancelled) {
        model_.MarkAllQueued();
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            list_->topLevelItem(i)->setText(1, QLatin1String(kStatusQueued));
            list_->topLevelItem(i)->setData(1, ConverterFileList::kProgressRole, QVariant());
        }
    }
    setRunning(false);
    // The kept sources are shown once and then cleared, so the next run starts with an empty list.
    if (!keptSources_.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Vexcord 6"),
                             QStringLiteral("Converted, but these sources were kept:\n") +
                                 keptSources_.join(QLatin1Char('\n')));
        keptSources_.clear();
    }
    // The sound plays only if a sound object was given and the setting is on.
    if (ctx_.sound && ctx_.settings.Read(codes::PlaySound))
        ctx_.sound->Play(ctx_.settings.Read(codes::SoundFile));
}

} // namespace vx
