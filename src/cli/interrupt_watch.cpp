#include "cli/interrupt_watch.h"

#include <pthread.h>

namespace vx::cli {

InterruptWatch::InterruptWatch() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGUSR1); // ends the watcher
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

void InterruptWatch::Arm(std::function<void()> onInterrupt) {
    watcher_ = std::thread([this, onInterrupt = std::move(onInterrupt)] {
        int sig = 0;
        sigwait(&set_, &sig);
        if (sig != SIGUSR1)
            onInterrupt();
    });
}

InterruptWatch::~InterruptWatch() {
    if (watcher_.joinable()) {
        pthread_kill(watcher_.native_handle(), SIGUSR1);
        watcher_.join();
    }
    // After the job the signals act as usual again (a pending one takes effect now).
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

} // namespace vx::cli
