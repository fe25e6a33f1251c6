#include "platform/shared/safe_standard_streams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>

namespace tavik::platform {

#ifdef _WIN32

// A program without a console (the screen saver, or one started with its streams closed) has
// no standard handles at all; the C library's streams then go to the null device.
void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) >= 0) continue;
        const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0) continue;
        if (opened != fd) {
            ::_dup2(opened, fd);
            ::_close(opened);
        }
    }
}

// Windows has no SIGPIPE: a write to a pipe without a reader already fails.
void IgnoreBrokenPipes() {}

void BinaryStandardOutput() { ::_setmode(1, _O_BINARY); }

#else

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) ::close(opened);
    }
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void BinaryStandardOutput() {}

#endif

void ReportLostOutput(const char* program) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    std::fprintf(stderr, "%s: standard output could not be written; what went there is lost\n", program);
}

}  // namespace tavik::platform
