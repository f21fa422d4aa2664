#pragma once
// "Erase CD": erases the CD-RW in the recorder, quickly (its table of contents) or in
// full. The disc is checked first; the BLANK runs on a thread of its own behind the
// "Erasing CD-RW..." notice, and the dialog cannot be closed until it has ended. At the
// end the outcome is shown and the dialog closes.

#include <QDialog>
#include <QPointer>

#include "writer/ui/dialog_drive_call.h"

class QPushButton;
class QRadioButton;

namespace vx {

class CDevice;
class TErasing;

class TEraseDisc : public QDialog {
    Q_OBJECT
public:
    // recorderText: the recorder as the writer page lists it, for the caption. The
    // recorder must outlive the dialog.
    TEraseDisc(CDevice& recorder, const QString& recorderText, QWidget* parent = nullptr);
    ~TEraseDisc() override;

    // "&Start": the check, then the erase.
    void StartErase();
    bool IsBusy() const { return state_ != State::Idle; }
    // The notice while the erase runs, else null.
    TErasing* Notice() const { return notice_; }

signals:
    // The erase has ended (before the outcome is shown); the disc is to be probed again.
    void eraseFinished(bool succeeded);

protected:
    void reject() override;

private:
    enum class State { Idle, Checking, Erasing };
    void checked(const QString& refusal);
    void erased(bool succeeded);
    void setState(State state);

    CDevice& recorder_;
    QRadioButton* quick_;
    QRadioButton* full_;
    QPushButton* start_;
    QPushButton* close_;
    QPointer<TErasing> notice_;
    State state_ = State::Idle;
    DialogDriveCall call_; // last: its thread ends before the widgets go
};

} // namespace vx
