#pragma once
// TLoadingVEXCORD: the picture shown while the main window is being built.

#include <QWidget>

namespace vx {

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
