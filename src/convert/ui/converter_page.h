#pragma once
// The "Audio File Format Converter" page: the folder browser, the conversion list with
// its tags, the output format and options, and the run with its parallel workers, whose
// files show "Processing" side by side.

#include <QWidget>
#include <array>
#include <memory>
#include <set>

#include "app/list_font.h"
#include "convert/conversion_run.h"
#include "convert/converter_model.h"
#include "encode/format_selection.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTreeWidgetItem;

namespace vx {

class CompletionSound;
class ConverterFileList;
class EncoderHost;
class FolderBrowser;
class SystemCodecs;
class TSettings;

struct ConverterPageContext {
    TSettings& settings;
    EncoderHost& encoders;
    SystemCodecs* systemCodecs = nullptr;
    CompletionSound* sound = nullptr;
};

inline constexpr const char* kConverterPageCaption = "Audio File Format Converter";
inline constexpr const char* kAddFilesTitle = "Add audio file(s)";
inline constexpr const char* kBrowseOutputTitle = "Browse for an output folder";
inline constexpr const char* kPriorityRefusedText =
    "The system refused the priority change: raising a priority needs administrator rights.";
// The window asks this before it closes during a run.
inline constexpr const char* kStopConversionQuestion =
    "A conversion is running. Stop it and close? Files not finished are not kept.";

class ConverterPage : public QWidget {
    Q_OBJECT
public:
    explicit ConverterPage(ConverterPageContext context, QWidget* parent = nullptr);
    ~ConverterPage() override;
    // Font, colours and grid lines of the list, shown at once (the settings dialog's
    // choices before they are stored).
    void ShowListLook(const ListLook& look);

    // The page's menus ("&File", "&Action", "&Help") into the bar; the window shows them
    // only while the page is current.
    QList<QMenu*> AddMenus(QMenuBar* bar);
    // The page became current: the folder view follows "baa".
    void PageActivated();
    bool Running() const { return running_; }
    // Cancels a run and returns once its workers have ended; no partial output is left.
    void StopAndWait();
    // Window closing: the page's values into the settings store.
    void SaveState();

    // Files and folders dropped on the window while the page shows; ignored during a run.
    void AddDroppedPaths(const QStringList& paths);
    // "Start Co&nverter" (with the delete-source question) and "&Cancel".
    void Start();
    void Cancel();
    // Workers of the next run (0: one per core).
    void SetWorkerCount(int workers) { workerCount_ = workers; }

    const ConverterModel& Model() const { return model_; }
    // Status bar 1 (output) or 2 (input).
    QString StatusText(int bar) const;
    int Progress() const;

signals:
    void runningChanged(bool running);
    // "&About..." (the window owns the about box).
    void aboutWanted();
    // The window knows where the manual is.
    void helpWanted();
    void homepageWanted();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class RunBridge;
    void buildControls();
    QWidget* buildOutputTab();
    QWidget* buildTagTab();
    QWidget* buildOptionsTab();
    void restoreState();
    void fillList();
    void listChanged();
    void addFiles();
    void removeSelected();
    void clearList();
    void encoderChanged(int item);
    void updateOptionEnabling();
    ConverterOptions optionsFromControls() const;
    void setRunning(bool running);
    void updateStartAction();
    std::vector<int> selectedRows() const;
    QTreeWidgetItem* itemOfKey(int key) const;

    // Tags of the selection.
    void selectionChanged();
    void fieldEdited(TagField field, const QString& text);

    // Run events, on this thread.
    void namesChanged(const QString& input, const QString& output, bool rename);
    void fileStarted(int key);
    void fileFailed(int key, const QString& error);
    void fileDone(int key);
    void fileProgress(const JobProgress& progress);
    void runEnded(bool cancelled);

    ConverterPageContext ctx_;
    ConverterFormatSelection format_;
    ConverterModel model_;
    std::unique_ptr<RunBridge> bridge_; // outlives run_, which reports to it
    std::unique_ptr<ConversionRun> run_;
    int workerCount_ = 0;
    bool running_ = false;
    bool fillingTags_ = false;
    QString runExtension_;
    bool soundCardRun_ = false;
    std::set<int> runningKeys_; // the files being converted
    QStringList keptSources_;   // sources to be deleted that stayed, with why

    FolderBrowser* browser_;
    QSplitter* vertical_;
    QSplitter* horizontal_;
    ConverterFileList* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QTabWidget* tabs_;
    QComboBox* driver_;
    QComboBox* subformat_;
    QPushButton* configure_;
    QCheckBox* useFolder_;
    QLineEdit* folder_;
    QPushButton* browse_;
    QPushButton* start_;
    QPushButton* cancel_;
    QSlider* priority_;
    std::array<QWidget*, kTagFieldCount> tagFields_{};
    QCheckBox* deleteSource_;
    QCheckBox* normalize_;
    QSpinBox* percent_;
    QCheckBox* fadeIn_;
    QLineEdit* fadeInValue_;
    QCheckBox* fadeOut_;
    QLineEdit* fadeOutValue_;
    QCheckBox* deleteSilence_;
    QProgressBar* progress_;
    QStatusBar* outputBar_;
    QStatusBar* inputBar_;
    QLabel* outputText_;
    QLabel* inputText_;
    QAction* startAction_ = nullptr;
};

} // namespace vx
