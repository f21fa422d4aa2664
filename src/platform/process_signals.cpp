/*
 * Sets SIGXFSZ to be ignored for the whole process.
 */
#include "platform/process_signals.h"

#include <csignal>

namespace vx {

void IgnoreFileSizeLimitSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace vx
