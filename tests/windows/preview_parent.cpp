// A window of the test's own for tavik.scr /p: prints its handle, then takes commands on
// standard input, one a line, and answers each on standard output:
//   child          the size of its child window's client area ("child W H", or "child none")
//   size W H       resizes its client area to W x H ("sized")
//   destroy        destroys the window ("destroyed"), as the settings dialog does when it closes
//   desktop        the desktop window's handle ("desktop HWND")
//   hold PATH      opens the file PATH, shared with nobody, until its input ends ("held", or
//                  "not held")
//   tavik W H      resizes tavik's picture window to W x H, which then draws its picture whole
//                  again ("resized", or "no window")
//   activate       brings the window to the foreground, as a program that starts does ("active"
//                  once the window is the foreground window, "not active" when it is not)
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr UINT kResize = WM_APP + 1, kDestroy = WM_APP + 2, kActivate = WM_APP + 3;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kResize: {
            RECT r{0, 0, static_cast<LONG>(wParam), static_cast<LONG>(lParam)};
            AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
            SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
            std::puts("sized");
            std::fflush(stdout);
            return 0;
        }
        case kDestroy:
            DestroyWindow(window);
            std::puts("destroyed");
            std::fflush(stdout);
            return 0;
        case kActivate:
            SetForegroundWindow(window);
            SetActiveWindow(window);
            std::puts(GetForegroundWindow() == window ? "active" : "not active");
            std::fflush(stdout);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main() {
    WNDCLASSW c{};
    c.lpfnWndProc = Procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = L"tavik-test-parent";
    RegisterClassW(&c);
    RECT r{0, 0, 152, 112};  // the size of the settings dialog's preview
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND window = CreateWindowW(L"tavik-test-parent", L"preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, c.hInstance, nullptr);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    std::fflush(stdout);
    std::thread commands([window] {
        for (std::string command; std::getline(std::cin, command);) {
            if (!command.empty() && command.back() == '\r') command.pop_back();
            if (command == "child") {
                const HWND child = GetWindow(window, GW_CHILD);
                RECT cr{};
                if (child && GetClientRect(child, &cr)) {
                    std::printf("child %ld %ld\n", cr.right, cr.bottom);
                } else {
                    std::puts("child none");
                }
                std::fflush(stdout);
            } else if (command.rfind("size ", 0) == 0) {
                unsigned w = 0, h = 0;
                std::sscanf(command.c_str() + 5, "%u %u", &w, &h);
                PostMessageW(window, kResize, w, h);
            } else if (command == "destroy") {
                PostMessageW(window, kDestroy, 0, 0);
            } else if (command.rfind("hold ", 0) == 0) {
                const std::wstring path(command.begin() + 5, command.end());
                const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                std::puts(file != INVALID_HANDLE_VALUE ? "held" : "not held");
                std::fflush(stdout);
            } else if (command.rfind("tavik ", 0) == 0) {
                int w = 0, h = 0;
                std::sscanf(command.c_str() + 6, "%d %d", &w, &h);
                const HWND tavik = FindWindowW(L"tavik", L"tavik");
                const bool done = tavik && SetWindowPos(tavik, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                std::puts(done ? "resized" : "no window");
                std::fflush(stdout);
            } else if (command == "desktop") {
                std::printf("desktop %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
                std::fflush(stdout);
            } else if (command == "activate") {
                PostMessageW(window, kActivate, 0, 0);
            }
        }
    });
    commands.detach();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Stays until its input ends, so that the test can still ask after the window went.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}
