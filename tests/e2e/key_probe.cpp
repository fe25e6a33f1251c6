// Opens the host back end's window and prints every key it gives as "code scan", one a line,
// until Esc: what the keyboard test compares with the PC's codes.
#include <cstdio>
#include <string>

#include "platform/host/host_backend.h"

using namespace tavik::platform;

int main() {
    auto backend = OpenHostBackend();
    std::string why;
    if (!backend->canShow(DisplayMode::Graphics640, why)) return 2;
    VideoMemory& video = backend->video();
    video.mode = DisplayMode::Graphics640;
    video.width = 640;
    video.height = 480;
    backend->switchMode(DisplayMode::Graphics640);
    backend->setSystemBreakHandling(false);
    for (;;) {
        const PcKey key = backend->waitKey();
        std::printf("%d %d\n", key.code, key.scan);
        std::fflush(stdout);
        if (key.code == 27) break;
    }
    backend->restoreConsole();
    backend->setSystemBreakHandling(true);
}
