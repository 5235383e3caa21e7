// Runs test code for which file permission bits count, also when the tests
// run as root (as in CI), where they would not stop a write: the code runs on
// a thread of its own without the capabilities that override the bits, and
// programs that thread starts lack them too.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tsuzuri::testing {

// Runs `body` with permission bits in force and returns true, or returns
// false with `why` set when they cannot be put in force here (then the
// caller skips).
inline bool RunObeyingPermissionBits(const std::function<void()>& body, std::string& why) {
    if (::geteuid() != 0) {
        body();
        return true;
    }
    bool dropped = false;
    std::thread thread([&] {
        // Capabilities are a thread's own: dropping them here leaves the rest
        // of the test program as it was. Out of the bounding and inheritable
        // sets as well, so a program started from this thread cannot regain them.
        const unsigned overriding[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
        for (unsigned capability : overriding)
            if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0) return;
        for (unsigned capability : overriding) {
            data[0].effective &= ~(1u << capability);
            data[0].permitted &= ~(1u << capability);
            data[0].inheritable &= ~(1u << capability);
        }
        if (::syscall(SYS_capset, &header, data) != 0) return;
        dropped = true;
        body();
    });
    thread.join();
    if (!dropped)
        why = "running as root, and the capabilities that override file permissions "
              "cannot be dropped here";
    return dropped;
}

} // namespace tsuzuri::testing
