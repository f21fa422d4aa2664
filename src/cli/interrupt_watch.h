#pragma once
// Ctrl-C and SIGTERM for a command that runs a job: the signals are blocked from
// construction on (so threads started afterwards never take them), and once armed a thread
// of its own waits for one and calls the handler.

#include <csignal>
#include <functional>
#include <thread>

namespace vx::cli {

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // A signal that came before waits until now.
    void Arm(std::function<void()> onInterrupt);

private:
    sigset_t set_;
    std::thread watcher_;
};

} // namespace vx::cli
