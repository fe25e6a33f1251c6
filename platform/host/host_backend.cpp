#include "platform/host/host_backend.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/adapter_pace.h"
#include "platform/host/console_io.h"
#include "platform/host/descriptor_room.h"
#include "platform/host_clock.h"
#include "platform/host/pc_keys.h"
#include "platform/host/sdl_window.h"
#include "platform/host/signals.h"
#include "platform/host/terminal_device.h"
#include "platform/host/terminal_encoding.h"
#include "platform/host/terminal_keys.h"
#include "platform/host/terminal_screen.h"
#include "platform/standard_streams.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "tavik";
// Often enough that keys and the window manager get an answer at once, seldom enough that a
// drawing call does not pay for an event poll.
constexpr auto kPumpInterval = 1ms;
// SDL's event wait does not wake for a signal; this bounds how late one is noticed.
constexpr auto kLongestWait = 50ms;
// With fewer free descriptors than this, a window that does not open is taken to have failed
// for want of them: an X connection, the GL driver's devices and the libraries it loads.
constexpr int kWindowDescriptors = 8;
constexpr PcKey kCtrlC{3, 46};
constexpr PcKey kEsc{27, 1};

class HostBackend final : public Backend {
public:
    HostBackend()
        : video_(std::make_unique<VideoMemory>()),
          terminal_(TerminalDevice::OpenControlling()),
          screen_(TerminalStyleFromEnvironment()),
          stdinLines_(STDIN_FILENO, kLongestInputLine) {
        stdoutOnTerminal_ = terminal_ && terminal_->isSameTerminal(STDOUT_FILENO);
        if (terminal_) terminal_->guardWith(signals_, screen_.reset());
    }

    ~HostBackend() override { shutDown(); }

    VideoMemory& video() override { return *video_; }

    bool canShow(DisplayMode mode, std::string& why) override {
        if (mode == DisplayMode::Text || window_.isOpen()) return true;
        if (window_.open(kTitle, why)) return true;
        if (FewerFreeDescriptorsThan(kWindowDescriptors)) why = CauseOf(EMFILE);
        if (!reportedNoDisplay_) {
            // The report on standard output says only that the mode was refused; this says why.
            const std::string line = "tavik: cannot open the graphics window: " + why + "\n";
            WriteAll(STDERR_FILENO, line);
            reportedNoDisplay_ = true;
        }
        return false;
    }

    void switchMode(DisplayMode mode) override {
        shown_ = mode;
        frozen_ = false;
        if (mode == DisplayMode::Text) {
            window_.close();
            showText(true);
            return;
        }
        std::string why;
        if (!window_.open(kTitle, why)) return;
        window_.setPictureSize(video_->width, video_->height);
        polledSinceSwitch_ = false;
        closeQueued_ = false;
        service(std::chrono::steady_clock::now());
    }

    void pixelsWritten(std::uint32_t pixels) override {
        window_.markChanged();
        pace_.pixelsWritten(pixels);
        service(std::chrono::steady_clock::now());
    }
    void paletteChanged() override {
        window_.markChanged();
        pace_.paletteChanged();
        service(std::chrono::steady_clock::now());
    }
    void screenCleared() override {
        if (shown_ == DisplayMode::Text) return showText(true);
        window_.markChanged();
        pace_.screenCleared();
        service(std::chrono::steady_clock::now());
    }
    void textChanged() override {
        if (shown_ == DisplayMode::Text) showText(false);
    }

    void restoreStartupDisplay() override {
        // The start-up display is the terminal as found; it keeps what was written to it.
        window_.close();
        shown_ = DisplayMode::Text;
        frozen_ = true;
    }
    bool isStartupDisplay() const override { return shown_ == DisplayMode::Text; }

    std::optional<PcKey> takeKey() override {
        service(std::chrono::steady_clock::now());
        if (typeAhead_.empty() && !window_.isOpen()) readTerminalKeys();
        return popKey();
    }

    PcKey waitKey() override {
        for (;;) {
            if (auto key = takeKey()) return *key;
            sleepUntil(std::chrono::steady_clock::now() + kLongestWait, true);
        }
    }

    void discardTypeAhead() override {
        pumpWindow();
        typeAhead_.clear();
        if (terminal_ && !window_.isOpen()) {
            terminal_->discardInput();
            terminalKeys_ = TerminalKeyDecoder{};
        }
    }

    void beforePoll() override {
        polledSinceSwitch_ = true;
        service(std::chrono::steady_clock::now());
    }

    void bell() override {
        if (terminal_) terminal_->write("\a");
    }

    ClockReading clock() override { return LocalTimeOfDay(); }
    std::uint32_t ticks() override {
        const SteadyTime now = std::chrono::steady_clock::now();
        service(now);
        return ticks_.at(now);
    }
    void pauseMs(int ms) override {
        const SteadyTime end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) sleepUntil(end, false);
    }

    // A console is where keys can come from: a terminal that is the program's, or the window.
    bool stdinIsConsole() override {
        return ::isatty(STDIN_FILENO) == 1 && (window_.isOpen() || (terminal_ && terminal_->readsKeys()));
    }
    bool stdoutIsConsole() override { return ::isatty(STDOUT_FILENO) == 1; }
    std::optional<std::string> readInputLine() override {
        auto line = stdinLines_.next([this] { checkSignals(); });
        if (!line && stdinLines_.failure()) ReportUnreadableInput(stdinLines_.failure());
        return line;
    }
    void writeOutput(std::string_view bytes) override {
        WriteAll(STDOUT_FILENO, bytes);
        // Written behind the text screen's back: the terminal's cursor is now after it.
        if (stdoutOnTerminal_) {
            outputSinceText_ = true;
            screen_.wroteBehind(bytes);
            if (terminal_) terminal_->cursorAtLineStart(screen_.atLineStart());
        }
    }

    void setSystemBreakHandling(bool on) override { signals_.interruptIsKey(!on); }
    void restoreConsole() override { restoreTerminal(); }

private:
    // While the modelled adapter is ahead of real time: present and answer the window.
    PaceTime whilePaced(PaceTime now) {
        service(now);
        return window_.nextPresentation();
    }

    // Done from every call into the back end: signals, the window's events and presentation.
    void service(SteadyTime now) {
        checkSignals();
        if (!window_.isOpen()) return;
        if (now >= nextPump_) {
            pumpWindow();
            nextPump_ = now + kPumpInterval;
        }
        window_.presentIfDue(*video_, now);
    }

    void pumpWindow() {
        window_.pumpEvents([this](const SDL_Event& e) { onWindowEvent(e); });
    }

    void onWindowEvent(const SDL_Event& event) {
        const bool closing = event.type == SDL_QUIT ||
                             (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
        if (closing) return onWindowClosed();
        std::vector<std::optional<PcKey>> keys;
        windowKeys_.feed(event, keys);
        queue(keys);
    }

    void onWindowClosed() {
        // In the pattern cycle the close is the key that ends the show; anywhere else it ends
        // the program at once.
        if (shown_ == DisplayMode::Graphics640 && polledSinceSwitch_) {
            if (!closeQueued_) typeAhead_.push_back(kEsc);
            closeQueued_ = true;
            return;
        }
        shutDown();
        std::exit(0);
    }

    void queue(const std::vector<std::optional<PcKey>>& keys) {
        for (const auto& key : keys) {
            if (key) {
                typeAhead_.push_back(*key);
            } else {
                bell();  // a character with no PC byte
            }
        }
    }

    void readTerminalKeys() {
        if (!terminal_) return;
        const std::string bytes = terminal_->readAvailable();
        if (bytes.empty()) return;
        std::vector<std::optional<PcKey>> keys;
        terminalKeys_.feed(bytes, keys);
        queue(keys);
    }

    std::optional<PcKey> popKey() {
        if (typeAhead_.empty()) return std::nullopt;
        const PcKey key = typeAhead_.front();
        typeAhead_.pop_front();
        return key;
    }

    void checkSignals() {
        if (const int signal = signals_.endRequest()) {
            shutDown(true);
            signals_.dieOf(signal);
        }
        if (signals_.takeStopRequest()) stopForShell();
        if (signals_.takeContinued()) takeTerminalAgain();
        for (int n = signals_.takeInterrupts(); n > 0; --n) typeAhead_.push_back(kCtrlC);
    }

    // SIGTSTP: the terminal is the shell's until the process is continued. The window is to
    // hide here and show again in takeTerminalAgain().
    void stopForShell() {
        if (terminal_ && !terminalRestored_) terminal_->giveBack(screen_.reset());
        signals_.stopNow();
        signals_.takeContinued();
        takeTerminalAgain();
    }

    // After a stop, in the foreground: raw mode again, and the text screen over whatever the
    // shell wrote meanwhile.
    void takeTerminalAgain() {
        if (!terminal_ || terminalRestored_) return;
        terminal_->takeOver();
        if (shown_ == DisplayMode::Text && textDrawn_ && terminal_->keyFd() >= 0) showText(true);
    }

    // Sleeps until `end`, a key (when `forKey`), a signal, or a presentation that is due.
    void sleepUntil(SteadyTime end, bool forKey) {
        const SteadyTime now = std::chrono::steady_clock::now();
        service(now);
        if (forKey && !typeAhead_.empty()) return;
        const SteadyTime wake = std::min({end, window_.nextPresentation(), now + kLongestWait});
        const auto timeout =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, SteadyTime::duration::zero()));
        if (window_.isOpen()) {
            window_.waitEvents(timeout, [this](const SDL_Event& e) { onWindowEvent(e); });
            nextPump_ = std::chrono::steady_clock::now() + kPumpInterval;
            return;
        }
        pollfd fds[2] = {{signals_.wakeFd(), POLLIN, 0}, {-1, POLLIN, 0}};
        if (forKey && terminal_) fds[1].fd = terminal_->keyFd();
        ::poll(fds, 2, static_cast<int>(timeout.count()));
        signals_.drainWake();
    }

    void showText(bool clear) {
        if (!terminal_ || frozen_) return;
        const TerminalSize size = terminal_->size();
        // The first drawing erases what the shell left on the terminal.
        const bool erase = clear || !textDrawn_;
        terminal_->write(erase ? screen_.clearAndDraw(*video_, size) : screen_.update(*video_, size));
        terminal_->cursorAtLineStart(screen_.atLineStart());
        textDrawn_ = true;
        outputSinceText_ = false;
    }

    // Ending in the text mode, the shell's prompt comes where the text cursor is; `dying` of
    // a signal, on a line of its own.
    void restoreTerminal(bool dying = false) {
        if (!terminal_ || terminalRestored_) return;
        terminalRestored_ = true;
        const bool atTextCursor = shown_ == DisplayMode::Text && !frozen_ && !outputSinceText_;
        terminal_->restore(screen_.leave(*video_, terminal_->size(), atTextCursor, dying));
    }

    void shutDown(bool dying = false) {
        window_.close();
        restoreTerminal(dying);
    }

    std::unique_ptr<VideoMemory> video_;
    SignalTraps signals_;
    SdlWindow window_;
    std::unique_ptr<TerminalDevice> terminal_;
    TerminalScreen screen_;
    TerminalKeyDecoder terminalKeys_;
    KeyTranslator windowKeys_;
    std::deque<PcKey> typeAhead_;
    TickCounter ticks_;
    LineReader stdinLines_;
    SteadyPaceTimer paceTimer_;
    AdapterPace pace_{paceTimer_, [this](PaceTime now) { return whilePaced(now); }};

    DisplayMode shown_ = DisplayMode::Text;
    bool frozen_ = false;  // the start-up display is back: the terminal keeps what it has
    bool polledSinceSwitch_ = false;
    bool closeQueued_ = false;
    bool reportedNoDisplay_ = false;
    bool stdoutOnTerminal_ = false;
    bool outputSinceText_ = false;
    bool terminalRestored_ = false;
    bool textDrawn_ = false;
    SteadyTime nextPump_{};
};

}  // namespace

std::unique_ptr<Backend> OpenHostBackend() {
    // Before any descriptor is opened: none of ours may take the number of a closed standard one.
    OpenClosedStandardDescriptors();
    return std::make_unique<HostBackend>();
}

}  // namespace tavik::platform
