#include "platform/windows/windows_host.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <timeapi.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/adapter_pace.h"
#include "machine/host_clock.h"
#include "machine/scan_codes.h"
#include "platform/shared/safe_standard_streams.h"
#include "platform/shared/screen_handover.h"
#include "platform/windows/console_text.h"
#include "platform/windows/user_message.h"
#include "platform/windows/vk_keys.h"

namespace tavik::platform {

using namespace machine;
namespace {

class Host;
std::atomic<Host*> theHost{nullptr};

// Sleeps to a whole millisecond at or after the time asked: the system's sleeps are counted in
// milliseconds, and one cut short would leave a remainder to spin on.
void SleepUntil(SteadyTime when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
    if (left > 0) Sleep(static_cast<DWORD>(left));
}

class WholeMillisecondTimer final : public PaceTimer {
public:
    SteadyTime now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(SteadyTime when) override {
        while (std::chrono::steady_clock::now() < when) SleepUntil(when);
    }
};

BOOL WINAPI OnConsoleControl(DWORD event);

// The console was made for this process alone, as when it was started from Explorer or the Start
// menu: it closes when the process ends. wine gives a program started from a Unix terminal a
// console of its own too, but on that terminal, which stays: it has no window to show.
bool ConsoleIsOwn() {
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return false;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return !wine || IsWindowVisible(GetConsoleWindow());
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

class Host final : public WindowsHost {
public:
    Host(const WindowsScreenMaker& makeScreen, const WindowsHostSettings& settings)
        : WindowsHost(std::make_unique<WholeMillisecondTimer>(), settings.speed, settings.screenSaver), settings_(settings) {
        handover_ = &adoptScreen(std::make_unique<ScreenHandover>(makeScreen(keys_)));
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        stdinConsole_ = IsConsole(in);
        stdoutConsole_ = IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
        if (stdinConsole_ && !settings_.screenSaver) {
            consoleIn_ = in;
            GetConsoleMode(in, &consoleInMode_);
            ownConsole_ = stdoutConsole_ && ConsoleIsOwn();
        }
        if (!stdinConsole_) _setmode(0, _O_BINARY);  // its line ends as they are, and no Ctrl+Z end
        // The pace sleeps a few milliseconds at a time; the system's default tick is 15.6 ms.
        timeBeginPeriod(1);
        theHost = this;
    }

    [[noreturn]] void run(const std::function<int()>& show) override {
        std::thread showThread([this, show] { leave(show()); });
        showThread.detach();  // it ends parked in leave(); the process ends here
        handover_->serve();
        int code = 0;
        {
            const std::lock_guard lock(endMutex_);
            code = endCode_;
        }
        handover_->shutDown();
        std::fflush(nullptr);
        if (ownConsole_ && !endRequested_) waitForKeyBeforeClosing();
        restoreConsoleInput();
        ExitProcess(static_cast<UINT>(code));
    }

    [[noreturn]] void leave(int code) override {
        {
            const std::lock_guard lock(endMutex_);
            endCode_ = code;
        }
        handover_->stop();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }

    // From the console's control thread.
    void consoleControl(DWORD event) {
        if (event == CTRL_C_EVENT) return keys_.push(kCtrlCKey);
        if (event == CTRL_BREAK_EVENT) return keys_.push(kCtrlBreak);
        endRequested_ = true;  // the console closed, or the user logs off
        keys_.pushClose();
    }

    bool takeCloseRequest() override { return keys_.takeClose(); }

    void discardTypeAhead() override {
        if (consoleIn_) FlushConsoleInputBuffer(consoleIn_);
        keys_.clear();
    }

    void bell() override { MessageBeep(0xFFFFFFFF); }

    // A console is where keys can come from: the window, or the console itself.
    bool stdinIsConsole() override { return stdinConsole_ && (screen_->isOpen() || consoleIn_); }
    bool stdoutIsConsole() override { return stdoutConsole_; }

    std::optional<std::string> readInputLine() override {
        std::string line;
        for (;;) {
            const int c = std::getc(stdin);
            if (c == EOF) return std::nullopt;
            if (c == '\n') break;
            if (line.size() < kLongestInputLine + 1) line.push_back(static_cast<char>(c));
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a Windows line end
        if (line.size() > kLongestInputLine) line.resize(kLongestInputLine);
        return line;
    }

    void writeOutput(std::string_view bytes) override {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }

    void setSystemBreakHandling(bool on) override {
        if (!consoleIn_) return;
        if (on) {
            restoreConsoleInput();
            return;
        }
        // Ctrl+C as a key, as in the window; Ctrl+Break, which the console always signals, and a
        // Ctrl+C sent from outside through the handler.
        SetConsoleCtrlHandler(OnConsoleControl, TRUE);
        SetConsoleMode(consoleIn_, (consoleInMode_ & ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                       ENABLE_QUICK_EDIT_MODE)) | ENABLE_EXTENDED_FLAGS);
        if (!readerStarted_) {
            readerStarted_ = true;
            std::thread([this] { readConsoleKeys(); }).detach();  // blocked in its read when the process ends
        }
    }

private:
    void drawText(bool clear) override { text_.draw(*video_, clear); }
    void freezeText() override { text_.freeze(); }

    void screenRefused(std::string& why) override {
        if (settings_.screenSaver) {
            TellUser("tavik: " + why, MessageKind::Error);
            leave(1);
        }
    }
    void notice(const std::string& line) override {
        if (!settings_.screenSaver) {
            std::fputs(line.c_str(), stderr);
        } else {
            TellUser(line.substr(0, line.find_last_not_of('\n') + 1), MessageKind::Error);
        }
    }

    // Every call into the back end sees the console's end.
    void checkHost() override {
        if (endRequested_) leave(0);
    }
    void sleepUntil(SteadyTime end, bool forKey) override {
        if (forKey) {
            keys_.waitUntil(end);
        } else {
            SleepUntil(end);
        }
    }

    // The console's reader: the console gives its keys to a read that waits for them (wine's
    // reads the terminal only then), so a thread of its own waits, as the window's thread does.
    void readConsoleKeys() {
        VkTranslator translator;
        std::vector<std::optional<PcKey>> keys;
        for (;;) {
            INPUT_RECORD records[32];
            DWORD got = 0;
            if (!ReadConsoleInputW(consoleIn_, records, 32, &got)) {
                // A read cut short, as by a discard of the type-ahead: read again.
                Sleep(10);
                continue;
            }
            keys.clear();
            for (DWORD i = 0; i < got; ++i) {
                if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
                const KEY_EVENT_RECORD& e = records[i].Event.KeyEvent;
                VkStroke stroke;
                stroke.vk = e.wVirtualKeyCode;
                stroke.scan = static_cast<std::uint8_t>(e.wVirtualScanCode);
                stroke.extended = (e.dwControlKeyState & ENHANCED_KEY) != 0;
                stroke.shift = (e.dwControlKeyState & SHIFT_PRESSED) != 0;
                stroke.ctrl = (e.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
                stroke.alt = (e.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
                const UINT base = MapVirtualKeyW(stroke.vk, MAPVK_VK_TO_CHAR) & 0x7FFF;
                stroke.base = base < 0x80 ? static_cast<char>(base) : 0;
                for (WORD n = 0; n < std::max<WORD>(e.wRepeatCount, 1); ++n) {
                    translator.keyDown(stroke, keys);
                    if (e.uChar.UnicodeChar) translator.character(static_cast<char16_t>(e.uChar.UnicodeChar), keys);
                }
            }
            for (const auto& key : keys) keys_.push(key);
        }
    }

    // The console goes with the process: what it shows stays until a key (or the console's close).
    void waitForKeyBeforeClosing() {
        SetConsoleTitleW(L"tavik - press a key to close this window");
        FlushConsoleInputBuffer(consoleIn_);
        keys_.clear();
        if (!readerStarted_) {
            readerStarted_ = true;
            std::thread([this] { readConsoleKeys(); }).detach();
        }
        const auto forever = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
        while (!keys_.waitUntil(forever)) {
        }
    }

    void restoreConsoleInput() {
        if (!consoleIn_) return;
        SetConsoleMode(consoleIn_, consoleInMode_);
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    }

    const WindowsHostSettings settings_;
    ScreenHandover* handover_ = nullptr;  // the screen, served on the main thread
    ConsoleText text_;
    HANDLE consoleIn_ = nullptr;
    DWORD consoleInMode_ = 0;
    bool readerStarted_ = false;
    bool ownConsole_ = false;
    bool stdinConsole_ = false, stdoutConsole_ = false;
    std::atomic<bool> endRequested_{false};

    std::mutex endMutex_;
    int endCode_ = 0;
};

BOOL WINAPI OnConsoleControl(DWORD event) {
    Host* host = theHost.load();
    if (!host) return FALSE;
    host->consoleControl(event);
    // A closing console ends the process when this returns: time for the run's own end first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(5000);
    return TRUE;
}

}  // namespace

std::unique_ptr<WindowsHost> OpenWindowsHost(const WindowsScreenMaker& makeScreen, const WindowsHostSettings& settings) {
    OpenClosedStandardDescriptors();
    return std::make_unique<Host>(makeScreen, settings);
}

}  // namespace tavik::platform
