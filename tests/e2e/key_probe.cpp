// Opens the host back end's window and prints every key it gives as "code scan", one a line,
// until Esc: what the keyboard test compares with the PC's codes.
#include <cstdio>
#include <string>

#include "platform/linux/host_backend.h"
#include "platform/linux/window/window_presenter.h"

using namespace tavik::platform;

int main() {
    auto backend = OpenHostBackend([](KeyQueue& keys, TerminalDevice*) { return std::make_unique<WindowPresenter>(keys); });
    backend->run([&] {
        std::string why;
        if (!backend->canShow(DisplayMode::Graphics640, why)) return 2;
        VideoMemory& video = backend->video();
        video.mode = DisplayMode::Graphics640;
        video.width = 640;
        video.height = 480;
        backend->switchMode(DisplayMode::Graphics640);
        backend->setSystemBreakHandling(false);
        for (;;) {
            const auto key = backend->waitKey();
            if (!key) return 0;
            std::printf("%d %d\n", key->code, key->scan);
            std::fflush(stdout);
            if (key->code == 27) break;
        }
        backend->setSystemBreakHandling(true);
        return 0;
    });
}
