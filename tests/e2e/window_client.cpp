// A window of someone else's for the screen-saver mode: maps an X window, prints its id, then
// obeys lines on standard input: "resize W H", "destroy", "quit". A third argument "input-only"
// makes it a window of class InputOnly, which nothing can be drawn into.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "input-only") == 0)) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT [input-only]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const unsigned width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const Window window =
        argc == 4 ? XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, InputOnly,
                                  CopyFromParent, 0, nullptr)
                  : XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0,
                                        WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "tavik-test-host");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "resize") {
            unsigned width = 0, height = 0;
            words >> width >> height;
            XResizeWindow(display, window, width, height);
        } else if (command == "destroy") {
            XDestroyWindow(display, window);
        } else if (command == "quit") {
            break;
        }
        XSync(display, False);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    XCloseDisplay(display);
}
