#pragma once
// The conversion list: "Filename" and "Status" columns, entries reordered by dragging them
// inside the list, files and folders dropped from outside handed to the page, the hint
// while it is still empty, and a bar behind the status of a file being converted.

#include <QTreeWidget>
#include <functional>

namespace vx {

class ConverterFileList : public QTreeWidget {
    Q_OBJECT
public:
    // Item data of the status column: the file's progress in percent while it converts.
    static constexpr int kProgressRole = Qt::UserRole + 1;

    explicit ConverterFileList(QWidget* parent = nullptr);

    std::function<void(const QStringList& paths)> pathsDropped;
    std::function<void(int from, int onto)> moved;
    std::function<void()> deletePressed;
    // False while a run lasts: no drops, no reordering.
    void SetEditable(bool editable) { editable_ = editable; }
    // The hint shows until the first file is listed.
    bool HintShown() const { return topLevelItemCount() == 0 && !everFilled_; }
    void NoteFilled() { everFilled_ = true; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Refused while read-only, taken from outside; false for a move within the list.
    bool handledDrag(QDragMoveEvent* event);
    bool editable_ = true;
    bool everFilled_ = false;
};

} // namespace vx
