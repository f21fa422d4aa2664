#pragma once
// "Drive Information": what the recorder can do, from the capabilities page it reported
// when it was opened (no command is sent).

#include <QDialog>

class QTreeWidget;

namespace vx {

class CDevice;

class TDriveInfoForm : public QDialog {
    Q_OBJECT
public:
    // recorderText: the recorder as the writer page lists it, for the caption.
    TDriveInfoForm(CDevice& recorder, const QString& recorderText, QWidget* parent = nullptr);
};

} // namespace vx
