#include "platform/linux/host_backend.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "machine/adapter_pace.h"
#include "platform/linux/key_waking_timer.h"
#include "platform/linux/process/line_reader.h"
#include "platform/linux/process/redirected_console.h"
#include "platform/linux/process/descriptor_room.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/process/write_all.h"
#include "platform/linux/process/way_out.h"
#include "platform/linux/terminal/terminal_device.h"
#include "platform/linux/process/start_failure.h"
#include "platform/linux/terminal/terminal_encoding.h"
#include "platform/linux/terminal/terminal_key_reader.h"
#include "platform/linux/terminal/terminal_text.h"
#include "machine/host_clock.h"
#include "platform/shared/screen_handover.h"
#include "machine/text_screen_picture.h"
#include "machine/scan_codes.h"
#include "platform/shared/safe_standard_streams.h"

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

// With fewer free descriptors than this, a screen that does not open is taken to have failed
// for want of them: an X connection, the graphics driver's devices and the libraries it loads.
constexpr int kScreenDescriptors = 8;

// Standard input is a device that is no terminal, such as the /dev/null a launcher gives (or
// that a closed one was opened on).
bool NothingOnStandardInput() {
    struct stat status {};
    return ::fstat(STDIN_FILENO, &status) == 0 && S_ISCHR(status.st_mode) && ::isatty(STDIN_FILENO) != 1;
}

class Host final : public HostBackend {
public:
    Host(const ScreenMaker& makeScreen, const HostSettings& settings)
        : HostBackend(std::make_unique<KeyWakingTimer>(), settings.speed, settings.screenSaver),
          settings_(settings),
          terminal_(settings.screenSaver ? nullptr
                                         : TerminalDevice::OpenControlling(
                                               ProbeEnvironment(TerminalEnvironment::OfThisProcess()))),
          text_(terminal_.get()) {
        static_cast<KeyWakingTimer&>(paceTimer()).watch(keys_);
        // What the run needs is made, and a crash's restore set, before the terminal is raw.
        handover_ = &adoptScreen(std::make_unique<ScreenHandover>(makeScreen(keys_, terminal_.get())));
        stdoutOnTerminal_ = terminal_ && terminal_->isSameTerminal(STDOUT_FILENO);
        stderrOnTerminal_ = terminal_ && terminal_->isSameTerminal(STDERR_FILENO);
        text_.guardWith(signals_);
        if (settings_.screenSaver) signals_.interruptIsKey(true);
        // Started from a desktop's menu or a file manager: no terminal at all, and nothing to read
        // on standard input. The window is the console then, as a console window is on the PC:
        // its keys give the intro's line, and the text screen is drawn in it. Input given in a
        // file or a pipe stays the intro's line, with a terminal or without.
        windowConsole_ = !settings_.screenSaver && !terminal_ && NothingOnStandardInput();
        if (terminal_) terminal_->takeOver();
        if (terminal_ && terminal_->readsKeys())
            terminalKeys_ = std::make_unique<TerminalKeyReader>(*terminal_, keys_, LocaleHighBytes(), signals_.endFd());
    }
    // Only when the run could not start: the key reader stops with the end.
    ~Host() override { signals_.startEnding(); }

    [[noreturn]] void run(const std::function<int()>& show) override {
        // The signals that stand for keys or ask the run to end go to the show's thread alone, so
        // that they break its blocking reads; this thread and SDL's, started from it, block them.
        const sigset_t asking = AskingSignals();
        sigset_t before;
        ::pthread_sigmask(SIG_BLOCK, &asking, &before);
        try {
            std::thread showThread([this, show, asking] {
                ::pthread_sigmask(SIG_UNBLOCK, &asking, nullptr);
                SignalTraps::GiveThreadAnAlternateStack();
                const int code = show();
                if (windowConsole_) keepTextUntilKey();
                leave(code, 0);
            });
            showThread.detach();  // it ends parked in leave(); the process ends here
        } catch (const std::system_error& e) {
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            throw StartFailure("no thread for the show: " + e.code().message());
        }
        handover_->serve();
        ending_ = wayOut_.asked();
        handover_->shutDown();
        End(ending_, EndBy::Run, [](void* host) { static_cast<Host*>(host)->putBack(); }, this);
    }

    [[noreturn]] void leave(int code, int signal) override { leave(Ending{code, signal}); }

    bool takeCloseRequest() override {
        if (!keys_.takeClose()) return false;
        // The saver's window can no longer be drawn into: said as when it could not be at the start.
        if (settings_.screenSaver) {
            if (const std::string why = keys_.closeFailure(); !why.empty()) {
                WriteAll(STDERR_FILENO, "tavik: " + why + "\n");
                leave(1, 0);
            }
        }
        return true;
    }

    void discardTypeAhead() override {
        keys_.clear();
        if (terminalKeys_) terminalKeys_->discard();
    }

    void bell() override { text_.bell(); }

    void switchMode(DisplayMode mode) override {
        if (mode == DisplayMode::Text) keyAwaitedInText_ = false;
        HostCore::switchMode(mode);
    }
    std::optional<PcKey> waitKey() override {
        if (shown() == DisplayMode::Text) keyAwaitedInText_ = true;
        return HostCore::waitKey();
    }

    // A console is where keys can come from: the screen, or a terminal that is the program's.
    bool stdinIsConsole() override {
        if (windowConsole_) return screen_->isOpen();
        return console_.stdinIsConsole() && (screen_->isOpen() || (terminal_ && terminal_->readsKeys()));
    }
    bool stdoutIsConsole() override { return console_.stdoutIsConsole() || (windowConsole_ && screen_->isOpen()); }
    std::optional<std::string> readInputLine() override {
        // Ctrl+C on the terminal breaks a line that does not come, as it would a typed one.
        const int before = interruptsTaken_;
        auto line = console_.readLine([this] { checkSignals(); }, [&] { return interruptsTaken_ != before; });
        lineBroken_ = !line && interruptsTaken_ != before;
        if (!line && !lineBroken_ && console_.failure()) notice(UnreadableInputLine(console_.failure()));
        return line;
    }
    bool inputLineBroken() override { return lineBroken_; }
    void writeOutput(std::string_view bytes) override {
        if (!stdoutOnTerminal_) return console_.write(bytes);
        // Over the pictures it is seen while a key is awaited, and erased when they close: it
        // comes again once the terminal is given back.
        if (picturesOnTerminal()) holdToEnd(STDOUT_FILENO, bytes);
        // Through the terminal's own descriptor, which never blocks: standard output's is the
        // shell's too, and a terminal that stops reading would hold the end up on it.
        terminal_->write(bytes);
        // Written behind the text screen's back: the terminal's cursor is now after it.
        text_.outputWritten(bytes);
    }

    void setSystemBreakHandling(bool on) override {
        if (!settings_.screenSaver) signals_.interruptIsKey(!on);
    }

private:
    void drawText(bool clear) override {
        text_.draw(*video_, clear);
        if (windowConsole_) drawTextInWindow();
    }
    void freezeText() override {
        text_.freeze();
        if (windowConsole_) drawTextInWindow();
    }
    VideoMemory* textPicture() override { return windowConsole_ ? &textScreen_.picture() : nullptr; }

    // The text screen as the window's picture; the window opened for it once there is something
    // to see (a report before any picture, the text after the window was closed).
    void drawTextInWindow() {
        textScreen_.draw(*video_, std::chrono::steady_clock::now());
        if (!screen_->isOpen() && !textScreen_.blank() && !windowRefused_) {
            std::string why;
            windowRefused_ = !openScreen(why);
        }
        screen_->markChanged();
    }

    // At the end of a run whose console is the window: the text left on it (the farewell) stays
    // until a key or the window's close, unless a key was just awaited on it (a report's).
    void keepTextUntilKey() {
        if (shown() != DisplayMode::Text || keyAwaitedInText_ || !screen_->isOpen() || textScreen_.blank()) return;
        discardTypeAhead();
        HostCore::waitKey();
    }

    void screenRefused(std::string& why) override {
        windowRefused_ = true;
        if (FewerFreeDescriptorsThan(kScreenDescriptors)) why = CauseOf(EMFILE);
        if (settings_.screenSaver) {
            WriteAll(STDERR_FILENO, "tavik: " + why + "\n");
            leave(1, 0);
        }
    }

    [[noreturn]] void leave(const Ending& ending) {
        wayOut_.begin(ending);
        handover_->stop();
        Park();
    }

    // The way out's part of the run, on the main thread once the screen is shut: the terminal as
    // found, then the lines that waited for it.
    void putBack() {
        text_.restore(*video_, shown() == DisplayMode::Text, ending_.signal != 0);
        signals_.forgetTerminal();
        const std::lock_guard lock(noticesMutex_);
        for (const auto& [fd, bytes] : heldToEnd_) WriteAll(fd, bytes);
    }

    bool picturesOnTerminal() const { return screen_->drawsOnTerminal(); }

    void holdToEnd(int fd, std::string_view bytes) {
        const std::lock_guard lock(noticesMutex_);
        heldToEnd_.emplace_back(fd, bytes);
    }

    // A line on standard error that stays readable: on a terminal that shows the pictures, once
    // it is given back; else at once, the text screen drawn below it.
    void notice(const std::string& line) override {
        if (stderrOnTerminal_ && picturesOnTerminal()) return holdToEnd(STDERR_FILENO, line);
        WriteAll(STDERR_FILENO, line);
        if (stderrOnTerminal_) text_.noticeWritten(*video_, line);
    }

    // The screen opened. When the terminal stands in for a window the user asked for, or one
    // that the descriptors did not allow, a line on standard error says why: at once, or when
    // the terminal is given back if that is where the pictures go and the line would be drawn
    // over.
    bool openScreen(std::string& why) override {
        if (!screen_->open(why)) return false;
        if (!why.empty()) {
            if (FewerFreeDescriptorsThan(kScreenDescriptors)) {
                why = CauseOf(EMFILE);
            } else if (!settings_.windowAsked && !why.starts_with(kUndrawableColours)) {
                why.clear();
                return true;
            }
            const std::string line = "tavik: cannot open the graphics window: " + why +
                                     "; the pictures are drawn in the terminal\n";
            if (stderrOnTerminal_) {
                holdToEnd(STDERR_FILENO, line);
            } else {
                WriteAll(STDERR_FILENO, line);
            }
            why.clear();
        }
        return true;
    }

    void checkHost() override {
        checkSignals();
        if (terminalKeys_) terminalIsAll(!screen_->isOpen() || screen_->drawsOnTerminal());
    }
    void serviced(SteadyTime now) override {
        if (windowConsole_ && shown() == DisplayMode::Text && textScreen_.blink(now)) screen_->markChanged();
    }

    // A terminal that hangs up when it is all the user has is the end of the run, as the
    // window's close is: every stage ends there alike (SIGHUP may be ignored, as under nohup).
    void terminalIsAll(bool yes) {
        terminalKeys_->hangupCloses(yes);
        if (yes && !closedForHangup_ && terminalKeys_->hungUp()) {
            closedForHangup_ = true;
            keys_.pushClose();
        }
    }

    void checkSignals() {
        if (const int signal = signals_.endRequest()) leave(wayOut_.forSignal(signal));
        if (settings_.screenSaver) {
            if (signals_.takeInterrupts() != 0) leave(0, 0);
            return;
        }
        if (signals_.takeStopRequest()) stopForShell();
        if (signals_.takeContinued()) takeTerminalAgain();
        for (int n = signals_.takeInterrupts(); n > 0; --n, ++interruptsTaken_) keys_.push(kCtrlCKey);
    }

    // SIGTSTP: the terminal is the shell's and the screen hidden until the process is continued.
    void stopForShell() {
        text_.giveToShell();
        handover_->hideForStop();
        signals_.stopNow();
        signals_.takeContinued();
        takeTerminalAgain();
    }

    // After a stop (also one the run could not see, SIGSTOP), in the foreground: raw mode again,
    // the text screen over whatever the shell wrote meanwhile, the screen shown again.
    void takeTerminalAgain() {
        // A display lost or a deadline met on another thread has given the terminal back.
        if (EndIsClaimed()) return;
        text_.takeFromShell(*video_, shown() == DisplayMode::Text);
        handover_->showAfterStop();
    }

    // Sleeps until `end` (the far future: no limit), a signal, or, `forKey`, a queued key or
    // the terminal's input.
    void sleepUntil(SteadyTime end, bool forKey) override {
        // The blink's next half is drawn when it comes.
        if (windowConsole_ && shown() == DisplayMode::Text)
            end = std::min(end, textScreen_.nextBlink(std::chrono::steady_clock::now()));
        int timeout = -1;
        if (end != SteadyTime::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {forKey ? keys_.wakeFd() : -1, POLLIN, 0}};
        ::poll(fds, 2, timeout);
        signals_.drainWake();
    }

    const HostSettings settings_;
    ScreenHandover* handover_ = nullptr;  // the screen, served on the main thread
    SignalTraps signals_;
    WayOut wayOut_{signals_, settings_.screenSaver};
    std::unique_ptr<TerminalDevice> terminal_;
    TerminalText text_;
    RedirectedConsole console_;
    bool closedForHangup_ = false;
    int interruptsTaken_ = 0;  // Ctrl+C as a key, counted
    bool lineBroken_ = false;
    bool stdoutOnTerminal_ = false;
    bool stderrOnTerminal_ = false;
    bool windowConsole_ = false;  // no terminal at all: the window is the console
    TextScreenPicture textScreen_;  // the text screen in the window, when it is the console
    bool windowRefused_ = false;
    bool keyAwaitedInText_ = false;  // since the text mode was last switched to

    Ending ending_;  // the main thread's, once the screen is served
    std::mutex noticesMutex_;
    std::vector<std::pair<int, std::string>> heldToEnd_;  // descriptor, bytes

    std::unique_ptr<TerminalKeyReader> terminalKeys_;  // last: its thread reads into keys_
};

}  // namespace

std::unique_ptr<HostBackend> OpenHostBackend(const ScreenMaker& makeScreen, const HostSettings& settings) {
    OpenClosedStandardDescriptors();
    try {
        return std::make_unique<Host>(makeScreen, settings);
    } catch (const std::bad_alloc&) {
        throw StartFailure("out of memory");
    } catch (const std::system_error& e) {
        throw StartFailure("no thread: " + e.code().message());
    }
}

}  // namespace tavik::platform
