#pragma once
// The pages' folder browser: the folder box (the folder and those above it), the up
// button, the list/details choice, optionally a filter button an extension, and the
// folder's audio files, which are dragged from here onto a page's list.

#include <QWidget>

class QAbstractItemView;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QFileSystemModel;
class QHBoxLayout;
class QListView;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace vx {

class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    // extensions: the files listed, with their dots (".mp3"), in the order of the buttons.
    FolderBrowser(QStringList extensions, bool filterButtons, QWidget* parent = nullptr);

    // A folder that does not exist leaves the current one.
    void SetFolder(const QString& folder);
    QString Folder() const { return folder_; }
    void SetListView(bool list);
    bool IsListView() const;
    // The filter button's extension (".mp3"), or empty for "all".
    QString FilterExtension() const { return extension_; }
    void SelectAll();
    // The files selected in the view (folders left out).
    QStringList SelectedFiles() const;
    QAbstractItemView* CurrentView() const;

signals:
    void filterChanged(const QString& extension);
    // A file double-clicked (or Enter on it); a folder is opened instead.
    void fileActivated(const QString& path);
    void viewChanged(bool list);

private:
    QHBoxLayout* buildFilterRow();
    void setFilter(const QString& extension);
    void updateFolderBox();

    QStringList extensions_;
    QString folder_;
    QString extension_;
    QComboBox* folderBox_;
    QToolButton* up_;
    QToolButton* viewButton_;
    QActionGroup* viewGroup_;
    QButtonGroup* filters_;
    QFileSystemModel* model_;
    QStackedWidget* views_;
    QListView* list_;
    QTreeView* details_;
};

} // namespace vx
