#pragma once
// Answers the modal windows a window test runs into, in order: each handler gets the
// active modal window and returns true when it dealt with it. Message boxes are recorded
// with their text before they are answered.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace vx::test {

class ModalReplies {
public:
    using Handler = std::function<bool(QWidget*)>;
    explicit ModalReplies(std::vector<Handler> handlers) : handlers_(std::move(handlers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || next_ >= handlers_.size() || modal == last_)
                return;
            if (handlers_[next_](modal)) {
                last_ = modal;
                ++next_;
            }
        });
        timer_.start(10);
    }
    size_t Answered() const { return next_; }

    // A handler for a message box: records its text and presses the button.
    static Handler Box(QString* text, QMessageBox::StandardButton button = QMessageBox::Ok) {
        return [text, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return false;
            if (text)
                *text = box->text();
            box->button(button)->click();
            return true;
        };
    }

private:
    std::vector<Handler> handlers_;
    size_t next_ = 0;
    QPointer<QWidget> last_;
    QTimer timer_;
};

} // namespace vx::test
