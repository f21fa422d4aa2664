#pragma once
// One piece of drive work for a dialog, on a thread of its own: a recorder may take seconds
// (a full erase, minutes) to answer, and the window keeps painting meanwhile. The result
// comes back to the dialog's thread. The dialog keeps the call as a member, so the thread
// has ended before the dialog is gone, and a result still queued then is dropped with it.

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace vx {

class DialogDriveCall {
public:
    DialogDriveCall() = default;
    ~DialogDriveCall() { Wait(); }
    DialogDriveCall(const DialogDriveCall&) = delete;
    DialogDriveCall& operator=(const DialogDriveCall&) = delete;

    // Runs work on a new thread and done(result) on context's thread afterwards. False when
    // no thread could be started.
    template <typename T>
    bool Start(QObject* context, std::function<T()> work, std::function<void(T)> done) {
        Wait();
        try {
            thread_ = std::thread([context, work = std::move(work), done = std::move(done)] {
                auto result = std::make_shared<T>(work());
                QMetaObject::invokeMethod(
                    context, [done, result] { done(std::move(*result)); }, Qt::QueuedConnection);
            });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void Wait() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

} // namespace vx
