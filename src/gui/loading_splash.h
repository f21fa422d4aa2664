#pragma once
// TLoadingVEXCORD: the picture shown while the main window is being built.

#include <QWidget>

class QPainter;

namespace vx {

// The program's picture (a disc and its name) on a square of `side` pixels, with one line
// of text under the name.
void PaintVexcordPicture(QPainter& p, int side, const QString& line);

class TLoadingVEXCORD : public QWidget {
    Q_OBJECT
public:
    TLoadingVEXCORD();
    // Shown centred on the screen, drawn at once, held 50 ms so it is seen at all.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vx
