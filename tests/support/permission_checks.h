#pragma once
// Tests of refused access (a read-only folder, an unreadable file) as root: root passes
// every permission check, so these drop the two capabilities that let it, for this
// thread (PermissionChecksOn) or for a program a test starts (PermissionCheckedProgram).

#include <QString>
#include <QStringList>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vx::test {

class PermissionChecksOn {
public:
    PermissionChecksOn() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~PermissionChecksOn() { ::syscall(SYS_capset, &header_, saved_); }
    PermissionChecksOn(const PermissionChecksOn&) = delete;
    PermissionChecksOn& operator=(const PermissionChecksOn&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// The program and arguments to start so that permission checks apply to it.
inline void PermissionCheckedProgram(QString& program, QStringList& args) {
    if (::geteuid() != 0)
        return;
    args.prepend(program);
    args.prepend(QStringLiteral("--bounding-set=-dac_override,-dac_read_search"));
    program = QStringLiteral("setpriv");
}

} // namespace vx::test
