/*
 * Keeps the kernel thread ids of a group's live members and gives all of them one niceness through
 * setpriority, which acts per thread when given a tid. A thread joins by building a Membership on
 * itself and leaves when that is destroyed. SetNice also records the value, so later members take
 * it when they join.
 */
#include "platform/thread_nice.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vx {
namespace {
pid_t currentTid() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}
bool setNice(pid_t tid, int nice) {
    // On Linux a thread id names that one thread here.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}
} // namespace

ThreadNiceGroup::Membership::Membership(ThreadNiceGroup* group)
    : group_(group), tid_(currentTid()) {
    if (!group_)
        return;
    std::lock_guard lock(group_->mutex_);
    group_->members_.push_back(tid_);
    if (group_->nice_)
        setNice(tid_, *group_->nice_);
}

ThreadNiceGroup::Membership::~Membership() {
    if (!group_)
        return;
    std::lock_guard lock(group_->mutex_);
    auto& m = group_->members_;
    m.erase(std::remove(m.begin(), m.end(), tid_), m.end());
}

bool ThreadNiceGroup::SetNice(int nice) {
    std::lock_guard lock(mutex_);
    nice_ = nice;
    bool all = true;
    // Every member is tried even after one fails, and the result is false if any failed.
    for (pid_t tid : members_)
        all = setNice(tid, nice) && all;
    return all;
}

std::optional<int> ThreadNiceGroup::Nice() const {
    std::lock_guard lock(mutex_);
    return nice_;
}

bool SetProgramHighPriority(bool high) {
    const int wanted = high ? -5 : 0;
    // errno is cleared first because -1 is a valid niceness, so only errno can show that
    // getpriority failed.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && now == wanted)
        return true;
    return setpriority(PRIO_PROCESS, 0, wanted) == 0;
}

} // namespace vx
