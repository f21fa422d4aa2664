#pragma once
// The writer page's task list: a report list that takes dropped files and rows dragged
// within it, and draws "Drag MP3 & WAV files here" until it has held a row.

#include <QTreeWidget>

namespace vx {

class TaskListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TaskListView(QWidget* parent);
    // Once a row has existed the hint is gone for good.
    void NoteRowsAdded() { hadRows_ = true; }
    bool HintShown() const { return !hadRows_; }
    // The hint's font size for the current width (18 down to 10 points).
    int HintPointSize() const;

signals:
    void filesDropped(const QStringList& paths);
    void rowDropped(int from, int target);
    void deletePressed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hadRows_ = false;
};

} // namespace vx
