#include "platform/linux/host_backend.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/adapter_pace.h"
#include "platform/linux/process/line_reader.h"
#include "platform/linux/process/redirected_console.h"
#include "platform/linux/process/descriptor_room.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/process/write_all.h"
#include "platform/linux/process/way_out.h"
#include "platform/linux/terminal/terminal_device.h"
#include "platform/linux/terminal/terminal_keys.h"
#include "platform/linux/terminal/terminal_text.h"
#include "platform/host_clock.h"
#include "platform/shared/screen_handover.h"
#include "platform/pc/scan_codes.h"
#include "platform/safe_standard_streams.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

// How often the drawing calls look at the terminal's keys: at once for a person, and seldom
// enough that a drawing call does not pay for a read.
constexpr auto kTerminalReadInterval = 1ms;
// With fewer free descriptors than this, a screen that does not open is taken to have failed
// for want of them: an X connection, the graphics driver's devices and the libraries it loads.
constexpr int kScreenDescriptors = 8;

class Host final : public HostBackend {
public:
    Host(const ScreenMaker& makeScreen, const HostSettings& settings)
        : settings_(settings),
          video_(std::make_unique<VideoMemory>()),
          terminal_(settings.screenSaver ? nullptr
                                         : TerminalDevice::OpenControlling(
                                               ProbeEnvironment(TerminalEnvironment::OfThisProcess()))),
          text_(terminal_.get()),
          screen_(std::make_unique<ScreenHandover>(makeScreen(keys_, terminal_.get()))) {
        stdoutOnTerminal_ = terminal_ && terminal_->isSameTerminal(STDOUT_FILENO);
        stderrOnTerminal_ = terminal_ && terminal_->isSameTerminal(STDERR_FILENO);
        text_.guardWith(signals_);
        if (settings_.screenSaver) signals_.interruptIsKey(true);
    }

    [[noreturn]] void run(const std::function<int()>& show) override {
        // The signals that stand for keys or ask the run to end go to the show's thread alone, so
        // that they break its blocking reads; this thread and SDL's, started from it, block them.
        const sigset_t asking = AskingSignals();
        ::pthread_sigmask(SIG_BLOCK, &asking, nullptr);
        std::thread showThread([this, show, asking] {
            ::pthread_sigmask(SIG_UNBLOCK, &asking, nullptr);
            SignalTraps::GiveThreadAnAlternateStack();
            const int code = show();
            leave(code, 0);
        });
        showThread.detach();  // it ends parked in leave(); the process ends here
        screen_->serve();
        ending_ = wayOut_.asked();
        screen_->shutDown();
        End(ending_, EndBy::Run, [](void* host) { static_cast<Host*>(host)->putBack(); }, this);
    }

    [[noreturn]] void leave(int code, int signal) override { leave(Ending{code, signal}); }

    VideoMemory& video() override { return *video_; }

    bool canShow(DisplayMode mode, std::string& why) override {
        if (mode == DisplayMode::Text || screen_->isOpen()) return true;
        if (openScreen(why)) return true;
        if (FewerFreeDescriptorsThan(kScreenDescriptors)) why = CauseOf(EMFILE);
        if (settings_.screenSaver) {
            WriteAll(STDERR_FILENO, "tavik: " + why + "\n");
            leave(1, 0);
        }
        if (!reportedNoDisplay_) {
            // The report on standard output says only that the mode was refused; this says why.
            notice("tavik: cannot open the graphics window: " + why + "\n");
            reportedNoDisplay_ = true;
        }
        return false;
    }

    void switchMode(DisplayMode mode) override {
        shown_ = mode;
        if (mode == DisplayMode::Text) {
            screen_->close();
            text_.draw(*video_, true);
            return;
        }
        std::string why;
        if (!openScreen(why)) return;
        screen_->markChanged();
        service(std::chrono::steady_clock::now());
    }

    void pixelsWritten(std::uint32_t pixels) override {
        screen_->markChanged();
        pace_.pixelsWritten(pixels);
        service(std::chrono::steady_clock::now());
    }
    void paletteChanged() override {
        screen_->markChanged();
        pace_.paletteChanged();
        service(std::chrono::steady_clock::now());
    }
    void screenCleared() override {
        if (shown_ == DisplayMode::Text) return text_.draw(*video_, true);
        screen_->markChanged();
        pace_.screenCleared();
        service(std::chrono::steady_clock::now());
    }
    void textChanged() override {
        if (shown_ == DisplayMode::Text) text_.draw(*video_, false);
    }

    void restoreStartupDisplay() override {
        // The start-up display is the terminal as found; it keeps what was written to it.
        screen_->close();
        shown_ = DisplayMode::Text;
        text_.freeze();
    }
    bool isStartupDisplay() const override { return shown_ == DisplayMode::Text; }

    std::optional<PcKey> takeKey() override {
        service(std::chrono::steady_clock::now());
        if (keys_.empty()) readTerminalKeys();
        return keys_.take();
    }

    std::optional<PcKey> waitKey() override {
        for (;;) {
            if (auto key = takeKey()) return key;
            if (keys_.closePending()) return std::nullopt;
            waitForKey();
        }
    }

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
        if (terminal_) {
            terminal_->discardInput();
            terminalKeys_ = TerminalKeyDecoder{};
        }
    }

    void beforePoll() override { service(std::chrono::steady_clock::now()); }

    void bell() override { text_.bell(); }

    ClockReading clock() override { return LocalTimeOfDay(); }
    std::uint32_t ticks() override {
        const SteadyTime now = std::chrono::steady_clock::now();
        service(now);
        return ticks_.at(now);
    }
    void pauseMs(int ms) override {
        const SteadyTime end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (SteadyTime now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            service(now);
            sleepUntil(std::min(end, screen_->nextOffer()), false);
        }
    }

    // A console is where keys can come from: the screen, or a terminal that is the program's.
    bool stdinIsConsole() override {
        return console_.stdinIsConsole() && (screen_->isOpen() || (terminal_ && terminal_->readsKeys()));
    }
    bool stdoutIsConsole() override { return console_.stdoutIsConsole(); }
    std::optional<std::string> readInputLine() override {
        auto line = console_.readLine([this] { checkSignals(); });
        if (!line && console_.failure()) notice(UnreadableInputLine(console_.failure()));
        return line;
    }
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
    void restoreConsole() override {}  // done on the way out, for every end alike

private:
    [[noreturn]] void leave(const Ending& ending) {
        wayOut_.begin(ending);
        screen_->stop();
        Park();
    }

    // The way out's part of the run, on the main thread once the screen is shut: the terminal as
    // found, then the lines that waited for it.
    void putBack() {
        text_.restore(*video_, shown_ == DisplayMode::Text, ending_.signal != 0);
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
    void notice(const std::string& line) {
        if (stderrOnTerminal_ && picturesOnTerminal()) return holdToEnd(STDERR_FILENO, line);
        WriteAll(STDERR_FILENO, line);
        if (stderrOnTerminal_) text_.noticeWritten(*video_, line);
    }

    // While the modelled adapter is ahead of real time: frames and keys go on.
    SteadyTime whilePaced(SteadyTime now) {
        service(now);
        return screen_->nextOffer();
    }

    // The screen opened. When the terminal stands in for a window the user asked for, or one
    // that the descriptors did not allow, a line on standard error says why: at once, or when
    // the terminal is given back if that is where the pictures go and the line would be drawn
    // over.
    bool openScreen(std::string& why) {
        if (!screen_->open(why)) return false;
        if (!why.empty()) {
            if (FewerFreeDescriptorsThan(kScreenDescriptors)) {
                why = CauseOf(EMFILE);
            } else if (!settings_.windowAsked) {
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

    // Done from every call into the back end: signals, a frame when one is due, terminal keys.
    void service(SteadyTime now) {
        checkSignals();
        screen_->offer(*video_, now);
        for (int n = keys_.takeBells(); n > 0; --n) bell();
        if (now >= nextTerminalRead_) {
            readTerminalKeys();
            nextTerminalRead_ = now + kTerminalReadInterval;
        }
    }

    void readTerminalKeys() {
        if (!terminal_) return;
        const std::string bytes = terminal_->readAvailable();
        if (bytes.empty()) return;
        std::vector<std::optional<PcKey>> keys;
        terminalKeys_.feed(bytes, keys);
        for (const auto& key : keys) keys_.push(key);
    }

    void checkSignals() {
        if (const int signal = signals_.endRequest()) leave(wayOut_.forSignal(signal));
        if (settings_.screenSaver) {
            if (signals_.takeInterrupts() != 0) leave(0, 0);
            return;
        }
        if (signals_.takeStopRequest()) stopForShell();
        if (signals_.takeContinued()) takeTerminalAgain();
        for (int n = signals_.takeInterrupts(); n > 0; --n) keys_.push(kCtrlCKey);
    }

    // SIGTSTP: the terminal is the shell's and the screen hidden until the process is continued.
    void stopForShell() {
        text_.giveToShell();
        screen_->hideForStop();
        signals_.stopNow();
        signals_.takeContinued();
        takeTerminalAgain();
    }

    // After a stop (also one the run could not see, SIGSTOP), in the foreground: raw mode again,
    // the text screen over whatever the shell wrote meanwhile, the screen shown again.
    void takeTerminalAgain() {
        // A display lost or a deadline met on another thread has given the terminal back.
        if (EndIsClaimed()) return;
        text_.takeFromShell(*video_, shown_ == DisplayMode::Text);
        screen_->showAfterStop();
    }

    // Until a key (or the window's close), a signal, or a frame that is due.
    void waitForKey() {
        const SteadyTime now = std::chrono::steady_clock::now();
        service(now);
        if (!keys_.empty() || keys_.closePending()) return;
        sleepUntil(screen_->nextOffer(), true);
    }

    // Sleeps until `end` (the far future: no limit), a signal, or, `forKey`, a queued key or
    // the terminal's input.
    void sleepUntil(SteadyTime end, bool forKey) {
        int timeout = -1;
        if (end != SteadyTime::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        pollfd fds[3] = {{signals_.wakeFd(), POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (forKey) {
            fds[1].fd = keys_.wakeFd();
            if (terminal_) fds[2].fd = terminal_->keyFd();
        }
        ::poll(fds, 3, timeout);
        signals_.drainWake();
    }

    const HostSettings settings_;
    std::unique_ptr<VideoMemory> video_;
    SignalTraps signals_;
    WayOut wayOut_{signals_, settings_.screenSaver};
    KeyQueue keys_;
    std::unique_ptr<TerminalDevice> terminal_;
    TerminalText text_;
    std::unique_ptr<ScreenHandover> screen_;
    TerminalKeyDecoder terminalKeys_;
    RedirectedConsole console_;
    TickCounter ticks_;
    SteadyPaceTimer paceTimer_;
    AdapterPace pace_{paceTimer_, [this](SteadyTime now) { return whilePaced(now); }, settings_.speed};
    SteadyTime nextTerminalRead_{};
    DisplayMode shown_ = DisplayMode::Text;
    bool reportedNoDisplay_ = false;
    bool stdoutOnTerminal_ = false;
    bool stderrOnTerminal_ = false;

    Ending ending_;  // the main thread's, once the screen is served
    std::mutex noticesMutex_;
    std::vector<std::pair<int, std::string>> heldToEnd_;  // descriptor, bytes
};

}  // namespace

std::unique_ptr<HostBackend> OpenHostBackend(const ScreenMaker& makeScreen, const HostSettings& settings) {
    OpenClosedStandardDescriptors();
    return std::make_unique<Host>(makeScreen, settings);
}

}  // namespace tavik::platform
