#pragma once
// The main window: one page control with the ripper, converter and writer pages, the disc
// poll, the window's state kept between runs, and an orderly close.

#include <QMainWindow>
#include <memory>
#include <vector>

#include "encode/encoder_host.h"
#include "encode/system_codecs.h"
#include "encode/wav_completion_sound.h"

class QTabWidget;

namespace vx {

class CDR;
class ConverterPage;
class PlayerToolbar;
class RipperPage;
class TSettings;
class WriterPage;

class TMainform : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 738;
    static constexpr int kMinimumWidth = 585;

    explicit TMainform(TSettings& settings, QWidget* parent = nullptr);
    ~TMainform() override;

    QTabWidget* Pages() const { return pages_; }
    RipperPage* Ripper() const { return ripper_; }
    PlayerToolbar* Player() const;
    WriterPage* Writer() const { return writer_; }
    ConverterPage* Converter() const { return converter_; }
    // The settings dialog on a page (-1: the one last shown), modal.
    void ShowSettings(int page, bool focusEmail = false, const QString& emailPrompt = {});

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void restoreWindowState();
    void saveWindowState();
    void firstActivation();
    void pageChanged(int page);

    static constexpr int kRipperPage = 0, kConverterPage = 1, kWriterPage = 2, kPageCount = 3;

    TSettings& settings_;
    EncoderHost encoders_;
    SystemCodecs codecs_;
    WavCompletionSound sound_; // outlives the jobs that play it
    std::vector<std::unique_ptr<CDR>> readers_;
    QTabWidget* pages_;
    RipperPage* ripper_ = nullptr;
    WriterPage* writer_ = nullptr;
    ConverterPage* converter_ = nullptr;
    bool activated_ = false;
    QList<QAction*> pageMenus_[kPageCount]; // the menu bar's entries of each page
};

// True when this start should end at once: "-NN" (any case) while another instance runs.
// The instance lock is held for the process's life once taken.
bool AnotherInstanceWantsThisToEnd(const QStringList& arguments);

} // namespace vx
