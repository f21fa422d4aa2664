/*
 * Builds the main window as a tab control of ripper, converter and writer pages, each with its own
 * menu-bar entries. The constructor loads encoders and codecs, opens the CD readers and detects
 * devices before creating the pages that borrow them. It also records each page's menu actions,
 * which pageChanged swaps into the bar. The first show calls pageChanged, starts the disc poll and
 * may show notices. closeEvent refuses or confirms while work runs, then saves every page's state
 * and syncs the settings. AnotherInstanceWantsThisToEnd is a separate single-instance check built
 * on a lock file.
 */
#include "gui/main_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLockFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QTabWidget>

#include "app/settings.h"
#include "app/ui/window_state.h"
#include "cd/cdr.h"
#include "cd/device_table.h"
#include "convert/ui/converter_page.h"
#include "encode/ui/wma_notice.h"
#include "gui/about_form.h"
#include "gui/loading_splash.h"
#include "gui/settings_form.h"
#include "metadata/ui/cd_database_editor.h"
#include "platform/folders.h"
#include "playback/ui/player_toolbar.h"
#include "rip/ui/ripper_page.h"
#include "writer/ui/writer_page.h"
#include "writer/ui/writer_tools.h"

namespace vx {

TMainform::TMainform(TSettings& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings), pages_(new QTabWidget(this)) {
    setWindowTitle(QStringLiteral("Vexcord 6"));
    // Up while plug-ins, readers and pages load; gone before the window shows.
    TLoadingVEXCORD splash;
    // The splash is a local, so it disappears when the constructor returns, before the caller
    // shows the window.
    splash.ShowNow();
    setMinimumWidth(kMinimumWidth);
    resize(kWidth, kHeight);
    encoders_.LoadEncoderPlugins();
    codecs_.LoadAcmFormat(settings_);
    encoders_.SetSystemCodecs(&codecs_);
    readers_ = OpenCDReaders(LibraryFolder());
    // These are non-owning pointers into readers_, which this window owns for its whole life. This
    // is why the destructor deletes the ripper page before the readers are destroyed.
    std::vector<CDR*> drives;
    for (auto& r : readers_)
        drives.push_back(r.get());

    ripper_ = new RipperPage({settings_, encoders_, &codecs_, drives, &sound_}, pages_);
    pages_->addTab(ripper_, QStringLiteral("Audio CD Ripper"));
    converter_ = new ConverterPage({settings_, encoders_, &codecs_, &sound_}, pages_);
    pages_->addTab(converter_, QString::fromLatin1(kConverterPageCaption));
    // The writer page is given Devices(), so device detection must come before it is created.
    DetectDevices();
    writer_ = new WriterPage({settings_, Devices()}, pages_);
    pages_->addTab(writer_, QStringLiteral("Audio CD Creator"));
    setCentralWidget(pages_);

    // The ripper page's menus; the other pages bring their own, File among them.
    const qsizetype ripperMenusFrom = menuBar()->actions().size();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    ripper_->AddMenus(menuBar());
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Tools"));
    options->addAction(QStringLiteral("CD &Database Editor"), this, [this] {
        TBrowser browser(settings_, this);
        browser.exec();
    });
    options->addSeparator();
    options->addAction(QStringLiteral("&Settings..."), QKeySequence(Qt::Key_F4), this,
                       [this] { ShowSettings(TSettingsForm::LastShown); });
    options->addAction(QStringLiteral("&General Settings"), this,
                       [this] { ShowSettings(TSettingsForm::General); });
    options->addAction(QStringLiteral("&freedb Settings"), this,
                       [this] { ShowSettings(TSettingsForm::Freedb); });
    options->addAction(QStringLiteral("&CD-reader Settings"), this,
                       [this] { ShowSettings(TSettingsForm::CdReader); });
    connect(ripper_, &RipperPage::emailAddressWanted, this,
            [this](const QString& prompt) { ShowSettings(TSettingsForm::Freedb, true, prompt); });
    ripper_->Player()->AddMenu(menuBar()->addMenu(QStringLiteral("CD-&Player Controls")));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Home&page"), this, [this] { OpenProgramManual(this); });
    help->addAction(QStringLiteral("&About..."), this, [this] { TAboutForm(this).exec(); });
    pageMenus_[kRipperPage] = menuBar()->actions().mid(ripperMenusFrom);
    // The converter and writer menus are also added to the bar here, but pageChanged later keeps
    // only the current page's set.
    for (QMenu* menu : converter_->AddMenus(menuBar()))
        pageMenus_[kConverterPage] << menu->menuAction();
    connect(converter_, &ConverterPage::aboutWanted, this, [this] { TAboutForm(this).exec(); });
    connect(converter_, &ConverterPage::helpWanted, this, [this] { OpenProgramManual(this); });
    connect(converter_, &ConverterPage::homepageWanted, this, [this] { OpenProgramManual(this); });
    for (QMenu* menu : writer_->AddMenus(menuBar()))
        pageMenus_[kWriterPage] << menu->menuAction();
    connect(writer_, &WriterPage::discInformationWanted, this,
            [this] { ShowDiscInformation(*writer_); });
    connect(writer_, &WriterPage::driveInformationWanted, this,
            [this] { ShowDriveInformation(*writer_); });
    connect(writer_, &WriterPage::eraseWanted, this, [this] { EraseRecorderDisc(*writer_); });
    connect(writer_, &WriterPage::exitWanted, this, &QWidget::close);
    connect(writer_, &WriterPage::helpWanted, this, [this] { OpenProgramManual(this); });
    connect(writer_, &WriterPage::homepageWanted, this, [this] { OpenProgramManual(this); });
    connect(writer_, &WriterPage::aboutWanted, this, [this] { TAboutForm(this).exec(); });
    connect(pages_, &QTabWidget::currentChanged, this, &TMainform::pageChanged);

    // A control's hint also goes to the status bar's last panel while the pointer is on it.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->toolTip().isEmpty() && w->statusTip().isEmpty())
            w->setStatusTip(w->toolTip());

    const int page = settings_.Read(codes::StartPage);
    // A saved index outside the tab range, such as -1 or 5 with three tabs, falls back to the
    // ripper page.
    pages_->setCurrentIndex(page >= 0 && page < pages_->count() ? page : 0);
    restoreWindowState();
}

TMainform::~TMainform() {
    // The page's player and job use the readers, which go with this window.
    delete ripper_;
    ripper_ = nullptr;
}

PlayerToolbar* TMainform::Player() const {
    return ripper_->Player();
}

void TMainform::ShowSettings(int page, bool focusEmail, const QString& emailPrompt) {
    // The form is modal and built from the ripper's current drive and list look.
    TSettingsForm form(settings_, ripper_->CurrentDrive(), page, focusEmail,
                       ripper_->CurrentListLook(), this);
    if (!emailPrompt.isEmpty())
        form.SetEmailLabel(emailPrompt);
    // Changes to the list look reach both list pages at once, while the dialog is still open.
    form.lookChanged = [this](const ListLook& look) {
        ripper_->ShowListLook(look);
        converter_->ShowListLook(look);
    };
    form.exec();
    // Runs after the dialog closes whichever way, whether or not anything was applied.
    ripper_->SettingsChanged();
}

void TMainform::restoreWindowState() {
    if (RestoreWindowState(*this, settings_, codes::WindowState, codes::WindowBounds))
        return;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        // The design position: centred on the screen.
        move(screen->availableGeometry().center() - rect().center());
}

void TMainform::saveWindowState() {
    SaveWindowState(*this, settings_, codes::WindowState, codes::WindowBounds);
}

bool TMainform::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Status tips go to panel 3 of the ripper page's status display. Returning true stops
        // QMainWindow from handling them too.
        ripper_->ShowStatus(3, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainform::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The work below runs only on the first show, so its dialogs open over a visible window.
    if (!activated_) {
        activated_ = true;
        firstActivation();
    }
}

void TMainform::pageChanged(int page) {
    // Each page brings its own menus. Those of the other pages leave the bar altogether: a
    // hidden entry would still claim its Alt key, and its items their keys (F8 is Copy,
    // Start Converter and Begin Recording).
    for (QAction* menu : menuBar()->actions())
        menuBar()->removeAction(menu);
    // pageMenus_ is indexed by tab index, which matches the order the constructor added the pages.
    menuBar()->addActions(pageMenus_[page]);
    if (page == kConverterPage)
        converter_->PageActivated();
    // The writer's disc watch runs only while its page is shown.
    if (page == kWriterPage)
        writer_->PageActivated();
    else
        writer_->PageDeactivated();
}

void TMainform::firstActivation() {
    // Needed because setCurrentIndex in the constructor emits no currentChanged when index 0 is
    // already current. Until this call the bar holds every page's menus.
    pageChanged(pages_->currentIndex());
    ripper_->StartPolling();
    if (!encoders_.IsWmaAvailable() && !settings_.Read(codes::HideWmaNotice))
        TWmaNotice(settings_, this).exec();
    // The warning appears only when there is no reader and no recording device.
    if (readers_.empty() && Devices().Count() == 0)
        QMessageBox::warning(this, QStringLiteral("No Devices Found"),
                             QStringLiteral("No CD-readers detected! (see the README's \"CD drives "
                                            "and disc images\" for troubleshooting)"));
}

// The order matters: refuse outright while a disc is being recorded, then confirm stopping a rip
// or a conversion. Only after that are the start page, window state and page states written, with
// Sync last. Answering No at any prompt leaves the window open with nothing saved.
void TMainform::closeEvent(QCloseEvent* event) {
    if (writer_->Recording()) {
        event->ignore(); // a disc being recorded would be spoiled
        return;
    }
    if (ripper_->JobRunning()) {
        // A rip is under way: closing stops it cleanly, or not at all.
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Vexcord 6"),
            QStringLiteral("Tracks are being extracted. Stop the extraction and quit?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        ripper_->StopJob();
    }
    if (converter_->Running()) {
        // Stopping waits for every worker: no file is left half-written.
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Vexcord 6"), QString::fromLatin1(kStopConversionQuestion),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        converter_->StopAndWait();
    }
    ripper_->Player()->StopPlayback();
    settings_.Write(codes::StartPage, pages_->currentIndex());
    saveWindowState();
    ripper_->SaveState();
    writer_->SaveState();
    converter_->SaveState();
    settings_.Sync();
    event->accept();
}

// The lock is taken on every start, whatever the arguments, and the static member keeps it held
// until the process ends.
bool AnotherInstanceWantsThisToEnd(const QStringList& arguments) {
    static std::unique_ptr<QLockFile> lock;
    const QString folder = QString::fromStdString(UserRuntimeFolder());
    QDir().mkpath(folder);
    lock = std::make_unique<QLockFile>(folder + QStringLiteral("/instance.lock"));
    lock->setStaleLockTime(0);
    // A timeout of 0 means the call returns at once, without waiting for another holder.
    const bool first = lock->tryLock(0);
    // Only the exact argument list [program, -NN] counts; for example "-nn" counts, but "-NN file"
    // does not.
    const bool quiet = arguments.size() == 2 &&
                       arguments[1].compare(QStringLiteral("-NN"), Qt::CaseInsensitive) == 0;
    return quiet && !first;
}

} // namespace vx
