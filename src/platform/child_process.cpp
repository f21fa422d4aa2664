/*
 * Starts a program with posix_spawnp in a process group of its own with a clean signal state, and
 * tracks it by pid. Running and Wait both reap through waitpid and store the outcome once in
 * exitCode_, which later calls return without asking the system again. Terminate signals the whole
 * group, so it also reaches what the program started.
 */
#include "platform/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace vx {

std::optional<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                std::string& error) {
    if (argv.empty() || argv[0].empty()) {
        error = "no command given";
        return std::nullopt;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so stopping it also stops what it started.
    short flags = POSIX_SPAWN_SETPGROUP;
    // Group id 0 makes the child's pid its group id, which is what kill(-pid_) addresses.
    posix_spawnattr_setpgroup(&attr, 0);
    // The caller's blocked signals and ignored ones (SIGPIPE, SIGXFSZ) would survive the
    // exec: the child could never be asked to stop, nor die of a broken pipe.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawnp returns the error number itself rather than setting errno.
        error = argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), exitCode_(other.exitCode_), signal_(other.signal_) {
    // A pid of -1 makes Running, Wait and Terminate on the moved-from object do nothing.
    other.pid_ = -1;
}

void ChildProcess::record(int status) {
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        signal_ = WTERMSIG(status);
        // So SIGKILL (9) gives 137.
        exitCode_ = 128 + signal_;
    }
}

bool ChildProcess::Running() {
    // An exit code, 0 included, is kept once known, so a reaped pid is never waited for again.
    if (exitCode_ || pid_ <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        record(status);
        return false;
    }
    if (r < 0 && errno == ECHILD) {
        exitCode_ = -1;
        return false;
    }
    return true;
}

int ChildProcess::Wait() {
    while (!exitCode_ && pid_ > 0) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, 0);
        if (r == pid_)
            record(status);
        else if (r < 0 && errno != EINTR)
            exitCode_ = -1;
    }
    return exitCode_.value_or(-1);
}

void ChildProcess::Terminate(int graceMs) {
    if (!Running())
        return;
    kill(-pid_, SIGTERM);
    // Checks every 20 ms, so the default 2000 ms grace polls about 100 times.
    for (int waited = 0; waited < graceMs; waited += 20) {
        if (!Running())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);
    // Reaps the killed process so its exit code records the signal.
    Wait();
}

} // namespace vx
