#pragma once
// "CD Information": what the recorder's disc reports (its state, capacity, the next
// writable address) and the tracks of its full table of contents. The drive is asked on a
// thread of the dialog's own; the rows fill in when it has answered.

#include <QDialog>
#include <vector>

#include "writer/disc_information.h"
#include "writer/ui/dialog_drive_call.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vx {

class CDevice;

class TCDInfoForm : public QDialog {
    Q_OBJECT
public:
    // The dialog's result when "&Erase..." closed it: the erase dialog comes next.
    static constexpr int kEraseWanted = 2;

    // recorderText: the recorder as the writer page lists it, for the caption. The
    // recorder must outlive the dialog.
    TCDInfoForm(CDevice& recorder, const QString& recorderText, QWidget* parent = nullptr);
    ~TCDInfoForm() override;

    // Whether the drive has answered and the rows are filled.
    bool IsRead() const { return read_; }

signals:
    void discRead();

protected:
    void reject() override;

private:
    struct Replies {
        DiscInfoReplies disc;
        std::vector<uint8_t> fullToc;
    };
    void fill(const Replies& replies);

    QTreeWidget* properties_;
    QTreeWidget* tracks_;
    QLabel* reading_;
    QPushButton* erase_;
    QPushButton* close_;
    bool read_ = false;
    DialogDriveCall call_; // last: its thread ends before the widgets go
};

} // namespace vx
