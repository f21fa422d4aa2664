#pragma once
// "Erasing CD-RW...": the notice shown while the erase runs. It has no close button and
// refuses Escape; only the end of the erase closes it.

#include <QDialog>

namespace vx {

class TErasing : public QDialog {
    Q_OBJECT
public:
    explicit TErasing(QWidget* parent = nullptr);
    // The erase has ended: the notice closes.
    void Finish();

protected:
    void reject() override;

private:
    bool finished_ = false;
};

} // namespace vx
