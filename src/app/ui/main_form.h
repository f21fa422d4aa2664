#pragma once
// The main window: one page control with the ripper, converter and writer pages.

#include <QMainWindow>

class QTabWidget;

namespace vx {

class TSettings;

class TMainform : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 738;

    explicit TMainform(TSettings& settings, QWidget* parent = nullptr);

    QTabWidget* Pages() const { return pages_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TSettings& settings_;
    QTabWidget* pages_;
};

} // namespace vx
