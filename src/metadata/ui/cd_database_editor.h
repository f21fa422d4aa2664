#pragma once
// "CD Database Editor": every entry of the local CD database as a tree (disc, then its
// tracks) beside the fields of the selected one. Edits and deletions stay in the window
// until "Save changes"; closing with unsaved ones asks first.

#include <QDialog>
#include <functional>
#include <vector>

#include "metadata/cd_database_edits.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TSettings;

class TBrowser : public QDialog {
    Q_OBJECT
public:
    explicit TBrowser(TSettings& settings, QWidget* parent = nullptr,
                      const QString& databasePath = CdDatabasePath());
    ~TBrowser() override;

    // "Save changes": false (and said so in a message box) when the file could not be
    // written; the unsaved edits then stay.
    bool SaveChanges();
    bool HasUnsavedChanges() const;
    const std::vector<CDiscKeeper>& Keepers() const { return keepers_; }

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* addDiscNode(int keeperIndex);
    void showSelection();
    void setDiscFieldsEnabled(bool on);
    void setTrackFieldsEnabled(bool on);
    void clearFields();
    CDiscKeeper* current(int* trackIndex = nullptr);
    QTreeWidgetItem* currentDiscNode();
    void edited(const std::function<void(CDiscKeeper&, int track)>& change);
    void relabel();
    void deleteDisc();
    void nextTrack();
    bool mayClose();
    void restoreWindowState();
    void saveWindowState();

    TSettings& settings_;
    QString path_;
    std::vector<CDiscKeeper> keepers_;
    bool showing_ = false; // fields being filled from the entry: not an edit
    QTreeWidget* tree_;
    QLineEdit* artist_;
    QLineEdit* title_;
    QComboBox* category_;
    QPlainTextEdit* discExtended_;
    QLineEdit* trackTitle_;
    QPlainTextEdit* trackExtended_;
    QAction* save_;
    QAction* delete_;
};

} // namespace vx
