#pragma once
// The "Audio CD Creator" page: a file browser, the task list with its CD-Text, the recorder
// and speed, and the record command, which opens TWriterForm. A disc watch every 500 ms,
// run on a thread of its own, says whether the recorder holds a blank disc and how much it
// takes. The disc and drive information and the erase dialogs are the window's: the page
// asks for them with signals and hands out its recorder.

#include <QPointer>
#include <QThread>
#include <QWidget>
#include <array>

#include "writer/ui/writer_form.h"
#include "writer/writer_disc_watch.h"
#include "writer/writer_task_list.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidgetItem;

namespace vx {

class CDevice;
class DeviceTable;
class DiscWatchWorker;
class FolderBrowser;
class TaskListView;
class TSettings;

struct WriterPageContext {
    TSettings& settings;
    DeviceTable& recorders; // filled before the page is made
};

class WriterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWatchMs = 500;

    WriterPage(WriterPageContext context, QWidget* parent = nullptr);
    ~WriterPage() override;

    // The page's menus into the window's bar; the window shows them only on this page.
    QList<QMenu*> AddMenus(QMenuBar* bar);
    // Page switching: the disc watch runs only while the page is shown.
    void PageActivated();
    void PageDeactivated();
    // A recording (or its reading back) runs: the window refuses to close.
    bool Recording() const;
    void SaveState();

    // The recorder chosen in the list (null without recorders), and its index.
    CDevice* CurrentRecorder() const;
    int CurrentRecorderIndex() const;
    // Its line in the recorder list ("%u: (%s) - %s"), which the dialogs take as caption.
    QString CurrentRecorderText() const;
    // After erasing: the next tick probes the disc again.
    void ResetDiscState();
    // Keeps the disc watch off the recorder while another dialog uses it (erasing); a probe
    // already running still ends with probeFinished.
    void SuspendWatch(bool suspended);

    // Adds files and folders as a drop does; messages for the files refused.
    void AddPaths(const QStringList& paths);
    // The record command (F8); refuses with a message when it cannot start.
    void BeginRecording();
    // The recording dialog while it is open.
    TWriterForm* WriterForm() const { return form_; }

    const WriterTaskList& Tasks() const { return tasks_; }
    QString StatusText(int panel) const;
    bool WatchRunning() const;
    bool ProbeBusy() const { return probeBusy_; }
    uint32_t Capacity() const { return capacity_; }
    // The folder the browser shows.
    QString BrowserFolder() const;
    void SetBrowserFolder(const QString& folder);
    bool ListView() const;

signals:
    void discInformationWanted();
    void driveInformationWanted();
    void eraseWanted();
    void exitWanted();
    void helpWanted();
    void homepageWanted();
    void aboutWanted();
    // A recording started or ended (the window's page tabs follow).
    void recordingChanged(bool recording);
    // A probe of the disc watch has ended: the recorder is free.
    void probeFinished();

protected:
    // Files dropped anywhere on the page are added as on the list.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    QWidget* buildBrowser();
    QWidget* buildCreateTab();
    QWidget* buildCdTextTab();
    void restoreState();
    void setStatus(int panel, const QString& text);
    // The list.
    void addFile(const QString& path);
    void refreshAlbumText();
    void fillList(const std::vector<int>& selected, int current);
    std::vector<int> selectedRows() const;
    void moveRows(std::vector<int> (WriterTaskList::*move)(std::vector<int>));
    void removeSelected();
    void clearList();
    void rowDropped(int from, int target);
    void selectionChanged();
    void trackTextEdited(int column, const QString& text);
    void nextRowFromEdit(QLineEdit* edit);
    void updateTimePanels();
    // The disc watch.
    void watchTick();
    void watchDone(const DiscWatchReport& report);
    void recorderChanged(int index);
    void setRecordEnabled(bool enabled);
    void updateTestMode(bool canTestWrite);
    // The recording.
    void startRecording();
    void recordingEnded();
    void setControlsEnabled(bool enabled);
    void message(const QString& text);

    WriterPageContext ctx_;
    WriterTaskList tasks_;
    uint32_t capacity_ = 0;
    bool discRecordable_ = false;
    bool probeBusy_ = false;
    bool startWhenIdle_ = false; // the record command waits for a running probe
    bool visited_ = false;
    bool active_ = false;
    bool suspended_ = false;
    bool filling_ = false;
    QThread watchThread_;
    DiscWatchWorker* watch_ = nullptr; // lives on watchThread_
    QTimer* timer_;
    QPointer<TWriterForm> form_;

    FolderBrowser* browser_;
    QSplitter* splitter_;
    TaskListView* list_;
    QTabWidget* tabs_;
    QComboBox* recorder_;
    QComboBox* speed_;
    QCheckBox* testMode_;
    QCheckBox* writeCdText_;
    QCheckBox* verify_;
    QLineEdit* albumArtist_;
    QLineEdit* albumTitle_;
    QLineEdit* artist_;
    QLineEdit* title_;
    QPushButton* record_;
    QAction* recordAction_ = nullptr;
    QList<QAction*> lockedActions_; // off while recording
    QMenu* popup_;
    std::array<QLabel*, 5> panels_{};
};

} // namespace vx
