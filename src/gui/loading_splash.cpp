/*
 * Draws and shows a frameless, always-on-top square picture while the caller's thread is busy
 * building its window. ShowNow centres the widget on the primary screen, pumps events twice and
 * sleeps briefly, so the picture is on screen before the caller goes back to blocking work.
 * paintEvent hands all drawing to PaintVexcordPicture, which takes any painter and side length, so
 * the same picture can be drawn elsewhere.
 */
#include "gui/loading_splash.h"

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <thread>

namespace vx {

namespace {
constexpr int kSide = 454;
// 200/255 is about 0.78, so the picture is drawn slightly see-through.
constexpr double kOpacity = 200.0 / 255.0;
} // namespace

TLoadingVEXCORD::TLoadingVEXCORD()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Vexcord 6"));
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TLoadingVEXCORD::ShowNow() {
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // The window is mapped while fully transparent and made visible only after one event pass.
    // repaint() then paints at once instead of waiting for an event loop that the busy caller
    // would not reach.
    setWindowOpacity(0.0);
    show();
    QApplication::processEvents();
    setWindowOpacity(kOpacity);
    repaint();
    QApplication::processEvents();
    // Blocks the calling thread, which keeps the picture up for at least 50 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void PaintVexcordPicture(QPainter& p, int side, const QString& line) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, side, side), QColor(0x1b, 0x26, 0x3b));

    // A disc: silver with a rainbow sheen, the clamping ring and the hole.
    const QPointF centre(side / 2.0, side * 0.42);
    // For side 454: centre (227, 190.68) and r 136.2, so the disc spans y 54.5 to 326.9, above the
    // title band that starts at 0.76 × 454 = 345.
    const double r = side * 0.3;
    QRadialGradient sheen(centre, r);
    sheen.setColorAt(0.0, QColor(0xf4, 0xf6, 0xf8));
    sheen.setColorAt(0.55, QColor(0xc9, 0xd6, 0xe8));
    sheen.setColorAt(0.8, QColor(0xd9, 0xc4, 0xe6));
    sheen.setColorAt(1.0, QColor(0xa8, 0xb4, 0xc4));
    p.setPen(QPen(QColor(0x8a, 0x96, 0xa8), 2));
    p.setBrush(sheen);
    p.drawEllipse(centre, r, r);
    p.setBrush(QColor(0xe6, 0xea, 0xef));
    p.drawEllipse(centre, r * 0.3, r * 0.3);
    p.setBrush(QColor(0x1b, 0x26, 0x3b));
    p.drawEllipse(centre, r * 0.1, r * 0.1);

    QFont title = p.font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, side * 0.76, side, 50), Qt::AlignCenter, QStringLiteral("Vexcord 6"));
    QFont small = p.font();
    small.setPixelSize(15);
    p.setFont(small);
    p.setPen(QColor(0xb8, 0xc4, 0xd6));
    p.drawText(QRectF(0, side * 0.87, side, 24), Qt::AlignCenter, line);
}

void TLoadingVEXCORD::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintVexcordPicture(p, kSide, QStringLiteral("Loading..."));
}

} // namespace vx
