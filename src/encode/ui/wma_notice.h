#pragma once
// The notice shown at start-up when the Windows Media Audio encoder is missing, until the
// user asks not to see it again ("ba7").

#include <QDialog>

class QCheckBox;

namespace vx {

class TSettings;

class TWmaNotice : public QDialog {
    Q_OBJECT
public:
    explicit TWmaNotice(TSettings& settings, QWidget* parent = nullptr);
    QCheckBox* DontShowAgain() const { return dontShow_; }

protected:
    void done(int result) override; // closing saves the check box

private:
    TSettings& settings_;
    QCheckBox* dontShow_;
};

} // namespace vx
