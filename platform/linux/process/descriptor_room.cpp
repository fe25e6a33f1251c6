/*
 * Puts a failed open into words and probes how many descriptor numbers are still free under the
 * soft limit.
 */
#include "platform/linux/process/descriptor_room.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace tavik::platform {

std::string CauseOf(int error) {
    if (error == EMFILE) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            return "too many open files (ulimit -n is " + std::to_string(limit.rlim_cur) + ")";
        }
        return "too many open files";
    }
    if (error == ENFILE) return "too many open files in the system";
    return std::strerror(error);
}

bool FewerFreeDescriptorsThan(int count) {
    rlimit limit{};
    // A limit that is unknown or infinite counts as room enough.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    // Stops at the first `count` free numbers, so a generous limit costs a few calls.
    int free = 0;
    for (rlim_t fd = 0; fd < limit.rlim_cur && free < count; ++fd) {
        // EBADF marks a number not in use. With 0 to 3 open and `count` 8, the loop probes 0 to 11
        // and the answer is false.
        if (::fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF) ++free;
    }
    return free < count;
}

}  // namespace tavik::platform
