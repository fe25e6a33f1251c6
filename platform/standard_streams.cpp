/*
 * Prepares a program's standard streams and checks them at the end: closed descriptors 0 to 2 are
 * filled with /dev/null, writing to a broken pipe becomes an ordinary error, and lost output is
 * reported on stderr.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace tavik::platform {

void OpenClosedStandardDescriptors() {
    // Upward order matters: with 0 and 2 closed, 0 is filled first, so the open for 2 cannot land
    // on 0.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) ::close(opened);
    }
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void ReportLostOutput(const char* program) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    std::fprintf(stderr, "%s: standard output could not be written; what went there is lost\n", program);
}

}  // namespace tavik::platform
