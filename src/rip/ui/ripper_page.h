#pragma once
// The "Audio CD Ripper" page: drive and speed, the disc fields and track list, the output
// and option controls, and the copy command with its progress dialog. The drive is driven
// from a thread of its own (DriveWorker); the CD player's controls (PlayerToolbar) sit
// under the track list and play the disc shown.

#include <QThread>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/list_font.h"
#include "cd/cdda_layout.h"
#include "cd/track_list.h"
#include "metadata/freedb_lookup.h"
#include "metadata/freedb_worker.h"
#include "metadata/track_list_edits.h"
#include "rip/ui/drive_worker.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenuBar;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class CDR;
class CompletionSound;
class CopyProgressDialog;
class EncoderHost;
class PlayerToolbar;
class RipOptionsPanel;
class SystemCodecs;
class TSettings;
struct RipOptions;

struct RipperPageContext {
    TSettings& settings;
    EncoderHost& encoders;
    SystemCodecs* systemCodecs = nullptr;
    std::vector<CDR*> drives;
    CompletionSound* sound = nullptr;
};

class RipperPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 350;

    explicit RipperPage(RipperPageContext context, QWidget* parent = nullptr);
    ~RipperPage() override;

    // Window closing: the page's values into the settings store.
    void SaveState();
    // "Save disc data": the disc into the local CD database, when the user changed it.
    void SaveDiscData();
    // The freedb lookup of the disc shown ("Retrieve"), and its cancel.
    void StartFreedbQuery();
    void CancelFreedbWork();
    bool FreedbRunning() const { return freedbRunning_; }
    QComboBox* MatchList() const { return matches_; }
    // freedb > Submit: the checks, the category when the genre is none, the worker.
    void SubmitDisc();
    // The name preview (the button beside the template).
    void ShowNamePreview();
    // The output and option tabs.
    RipOptionsPanel* Options() const { return options_; }
    // Edit > Combine Tracks: one row covering the whole disc, for a rip into one file.
    void CombineTracks();
    // Edit > Track properties (F3) for the current row.
    void ShowTrackProperties();
    // The page's menus ("&Edit", "&Disc", "free&db") into the window's menu bar.
    void AddMenus(QMenuBar* bar);
    // The table of contents as read: the disc ids of the databases come from it.
    const CDDA_TOC& DiscToc() const { return discToc_; }
    // Starts the disc poll (first activation).
    void StartPolling();
    // The copy command (F8).
    void Copy();
    // Whether an extraction job runs; the poll and the drive controls wait meanwhile.
    bool JobRunning() const { return dialog_ != nullptr; }
    // Asks a running job to stop and waits for it (closing the window).
    void StopJob();
    // The CD player's controls under the list.
    PlayerToolbar* Player() const { return player_; }
    const TrackListModel& TrackList() const { return list_; }
    const CDDA_TOC& Toc() const { return toc_; }
    int CurrentDriveIndex() const;
    CDR* CurrentDrive() const;
    // The row of the list that has the focus (-1 none), and the rows in the order shown.
    int FocusedRow() const;
    CopyProgressDialog* ProgressDialog() const { return dialog_; }
    QString StatusText(int panel) const;
    // The Edit menu's commands, by their captions ("&UPPER CASE", "&Copy to clipboard" …).
    QList<QAction*> EditActions() const;
    // False while a job runs.
    bool ControlsEnabled() const { return controlsEnabled_; }
    // Status bar panel 0-3 (the player writes panels 0 and 2 too).
    void ShowStatus(int panel, const QString& text) { setStatus(panel, text); }
    // Font, colours, grid lines and check boxes of the list, shown at once (the settings
    // dialog's choices before they are stored).
    void ShowListLook(const ListLook& look);
    const ListLook& CurrentListLook() const { return look_; }
    // The settings changed (naming among them): the name preview follows.
    void SettingsChanged() { readListEdits(); }
    // The tray, through the drive's thread.
    void Eject();
    void CloseTray();

signals:
    void discChanged(); // a disc was loaded or cleared, or the list reordered
    // Submission without an e-mail address: the window asks for it (the settings dialog on
    // its freedb page, with this prompt) before the signal returns; with nothing connected
    // a plain input box asks.
    void emailAddressWanted(const QString& prompt);
    void statusChanged(int panel, const QString& text);
    void jobFinished();

private:
    class FreedbBridge;
    // Runs call on the drive's thread, after what is queued there.
    template <typename Call> void onDriveThread(Call call) {
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, call] { call(*worker); }, Qt::QueuedConnection);
    }
    void buildControls();
    void buildPlayer();
    void showDiscInPlayer();
    void stopPlayback();
    void restoreState();
    void applyListLook(); // what the settings keep (c13-c17)
    void setStatus(int panel, const QString& text);
    void showDisc(std::shared_ptr<const LoadedDiscView> disc);
    void clearDisc();
    void fillList();
    void readListEdits();
    void pollTick();
    void updateExtractButton();
    void jobEnded();
    void setControlsEnabled(bool enabled);
    void buildEditActions();
    // An edit of the list: what the widgets show is read first, the list shown again after.
    void editList(const std::function<void(TrackListModel&)>& edit);
    std::vector<size_t> highlightedRows() const;
    void selectionChanged();
    void artistTyped(const QString& text);
    void matchRead(std::shared_ptr<const FreedbMatch> match, bool first);
    void queryFinished();
    void applyMatch(int item);
    void currentRowChanged();
    void refresh(int mode);

    RipperPageContext ctx_;
    QThread driveThread_;
    DriveWorker* worker_ = nullptr; // lives on driveThread_
    QTimer* pollTimer_ = nullptr;
    bool pollBusy_ = false;
    bool driveBusy_ = false;
    bool driveInUse_ = false;
    bool filling_ = false;
    ListLook look_;
    bool controlsEnabled_ = true;
    bool combined_ = false; // never saved: one title would replace the disc's
    bool dirty_ = false;    // the user changed the disc's data since it was loaded

    TrackListModel list_;
    TrackSorter sorter_;
    CDDA_TOC toc_{};     // the working one: what a rip reads and the player plays
    CDDA_TOC discToc_{}; // as read
    int memoRow_ = -1;   // the row whose extended data the memo shows
    bool cdTextFound_ = false;
    CopyProgressDialog* dialog_ = nullptr;

    QComboBox* device_;
    QComboBox* speed_;
    QPushButton* extract_;
    QLineEdit* artist_;
    QLineEdit* album_;
    QComboBox* genre_;
    QLineEdit* year_;
    QTreeWidget* tracks_;
    QPlainTextEdit* trackMemo_;
    QGroupBox* trackMemoBox_;
    QGroupBox* discMemoBox_;
    QPlainTextEdit* discMemo_;
    RipOptionsPanel* options_;
    QComboBox* matches_;
    QPushButton* retrieve_;
    QTimer* animation_;
    unsigned animationTick_ = 0;
    FreedbWorkerSlot freedb_;
    bool freedbRunning_ = false;
    std::vector<std::shared_ptr<const FreedbMatch>> matchList_;
    uint32_t revision_ = 0;
    QWidget* playerSlot_;
    PlayerToolbar* player_ = nullptr;
    std::array<QLabel*, 4> statusPanels_{};
};

} // namespace vx
