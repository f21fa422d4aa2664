#pragma once
// TAboutForm, "About...": the program's picture with its version; a click closes it.

#include <QDialog>

namespace vx {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    // "Version %u.%u.%u (Build %u)" of a version "a.b.c.d".
    static QString VersionLine(const QString& version);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
};

// Help and Home page: the program's manual (its README), opened in the desktop's viewer;
// a message says where to find it when no copy is installed beside the program.
void OpenProgramManual(QWidget* parent);

} // namespace vx
