#pragma once
// The niceness of a group of threads (a job's threads), changed together while they run.
// Unprivileged, a thread's niceness can only be raised (its priority lowered); lowering it
// again below where it started needs CAP_SYS_NICE.

#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace vx {

class ThreadNiceGroup {
public:
    // The calling thread belongs to the group while this lives; it takes the group's
    // niceness at once.
    class Membership {
    public:
        explicit Membership(ThreadNiceGroup* group);
        ~Membership();
        Membership(const Membership&) = delete;
        Membership& operator=(const Membership&) = delete;

    private:
        ThreadNiceGroup* group_;
        pid_t tid_;
    };

    // Sets the niceness of every member and of later ones. False when the system refused
    // it for a member (see above); the others have it.
    bool SetNice(int nice);
    std::optional<int> Nice() const;

private:
    mutable std::mutex mutex_;
    std::vector<pid_t> members_;
    std::optional<int> nice_;
};

// "Run at higher priority": nice -5 for the program, or back to 0. Raising needs
// CAP_SYS_NICE; false when the system refused (the program then runs as it was).
bool SetProgramHighPriority(bool high);

} // namespace vx
