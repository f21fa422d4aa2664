#pragma once
// The converter's folder browser: the folder box, the up button, the list/details choice,
// the extension filter buttons and the folder's audio files, which are dragged from here
// onto the conversion list.

#include <QWidget>

class QAbstractItemView;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QFileSystemModel;
class QListView;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace vx {

class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    FolderBrowser(bool wmaAvailable, QWidget* parent = nullptr);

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
    void viewChanged(bool list);

private:
    void setFilter(const QString& extension);
    void updateFolderBox();

    bool wma_;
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
