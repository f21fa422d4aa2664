// The niceness of a thread group: members now and later take it; a member that left does not.

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/thread_nice.h"

namespace vx {
namespace {

// A thread in the group until released; reports its id and niceness.
class Member {
public:
    explicit Member(ThreadNiceGroup& group)
        : thread_([this, &group] {
              ThreadNiceGroup::Membership m(&group);
              {
                  std::lock_guard lock(mutex_);
                  tid_ = static_cast<pid_t>(syscall(SYS_gettid));
              }
              ready_.notify_all();
              std::unique_lock lock(mutex_);
              release_.wait(lock, [this] { return released_; });
          }) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return tid_ != 0; });
    }
    ~Member() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
        thread_.join();
    }
    int Nice() const {
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(tid_));
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_, release_;
    pid_t tid_ = 0;
    bool released_ = false;
    std::thread thread_;
};

TEST(ThreadNiceGroup, MembersNowAndLaterTakeTheNiceness) {
    const int before = getpriority(PRIO_PROCESS, 0);
    ThreadNiceGroup group;
    EXPECT_FALSE(group.Nice().has_value());
    Member a(group);
    EXPECT_EQ(a.Nice(), before); // nothing set yet
    ASSERT_TRUE(group.SetNice(before + 5));
    EXPECT_EQ(a.Nice(), before + 5);
    Member b(group); // joins later
    EXPECT_EQ(b.Nice(), before + 5);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before); // the calling thread is no member
}

} // namespace
} // namespace vx
