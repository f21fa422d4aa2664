#pragma once
// A program started with an argument vector: no shell ever sees the arguments.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vx {

class ChildProcess {
public:
    // Starts argv[0] (looked up in PATH when it has no "/") with the arguments as given,
    // in a process group of its own, with no signal blocked and every signal's default
    // action, whatever the caller blocks or ignores.
    // On failure returns nothing and sets error to a readable reason.
    static std::optional<ChildProcess> Start(const std::vector<std::string>& argv,
                                             std::string& error);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    // A process still running is left to run; it is reaped by nobody but init.
    ~ChildProcess() = default;

    // True while the process runs; once it has ended, ExitCode() tells how.
    bool Running();

    // Waits for the end. Returns the exit code, or 128 + signal when it was killed.
    int Wait();

    // Ends the process and everything it started: a polite request, then after the grace
    // period a kill.
    void Terminate(int graceMs = 2000);

    std::optional<int> ExitCode() const { return exitCode_; }
    // The signal that ended the process; 0 when it exited by itself or still runs.
    int Signal() const { return signal_; }
    pid_t Pid() const { return pid_; }

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    void record(int status);

    pid_t pid_;
    std::optional<int> exitCode_;
    int signal_ = 0;
};

} // namespace vx
