// The machine in a web page, all on the page's one thread: the canvas for every mode (the text
// screen drawn in the 8x16 font, its blinking on a layer of its own), the page's keyboard, the
// browser's clocks. The show runs as the blocking program it is: each of its waits, and a turn
// at least every frame's time of a busy one, is the presenter's pump(), the browser's turn, in
// which keys and resizes come in. A picture goes to the presenter only after a change, at most
// once its refresh.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "machine/adapter_pace.h"
#include "machine/backend.h"
#include "machine/host_clock.h"
#include "platform/shared/frame.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/offer_pace.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/page.h"
#include "platform/web/paced_ticks.h"

namespace tavik::platform {

struct WebSettings {
    double speed = 1.0;  // divides the adapter pace's costs; infinity draws unpaced
    bool screenSaver = false;  // the keys are the page's, not the program's
};

class WebBackend final : public Backend {
public:
    // The longest a busy wait keeps the browser from its turn.
    static constexpr std::chrono::milliseconds kLongestBusy{16};
    // The shortest sleep of the pace: each costs the page a turn, and the pace makes up what a
    // longer one lost (its deadlines add up, its lag limit is 50 ms) while the pictures are
    // taken far less often anyway.
    static constexpr std::chrono::milliseconds kShortestSleep{10};

    WebBackend(Page& page, WebSettings settings);

    // From the page's handlers, between the show's turns. keyDown: true when the key was the
    // program's. typed: text a soft keyboard or an input method gave. tap: a touch or a click,
    // a key where the show looks for any (true then), else nothing.
    bool keyDown(const DomKeyEvent& event);
    void typed(std::string_view utf8);
    bool tap();

    VideoMemory& video() override { return *video_; }
    bool canShow(DisplayMode, std::string&) override { return true; }
    void switchMode(DisplayMode mode) override;
    void pixelsWritten(std::uint32_t pixels) override;
    void screenCleared() override;
    void paletteChanged() override;
    void textChanged() override;
    void restoreStartupDisplay() override;
    bool isStartupDisplay() const override { return startupShown_; }

    std::optional<PcKey> takeKey() override;
    std::optional<PcKey> waitKey() override;
    void discardTypeAhead() override { keys_.clear(); }
    void beforePoll() override;
    void bell() override { page_.bell(); }

    ClockReading clock() override { return LocalTimeOfDay(); }
    std::uint32_t ticks() override;
    void pauseMs(int ms) override;

    // The page is the console: keys from it, reports on its screen.
    bool stdinIsConsole() override { return true; }
    bool stdoutIsConsole() override { return true; }
    std::optional<std::string> readInputLine() override { return std::nullopt; }
    void writeOutput(std::string_view bytes) override;
    void setSystemBreakHandling(bool) override {}
    void restoreConsole() override {}

    // Shows what the screen holds at once, as at the end of the run.
    void presentNow() { present(SteadyClock::now()); }

private:
    using SteadyClock = std::chrono::steady_clock;

    // The pace's sleeps are the browser's turns.
    class PageTimer final : public PaceTimer {
    public:
        explicit PageTimer(WebBackend& backend) : backend_(backend) {}
        SteadyTime now() override { return SteadyClock::now(); }
        void sleepUntil(SteadyTime when) override { backend_.waitUntil(when); }

    private:
        WebBackend& backend_;
    };

    void changed() { offer_.markChanged(); }
    void service(SteadyTime now);
    void present(SteadyTime now);
    void pump(std::chrono::milliseconds timeout);
    void waitUntil(SteadyTime when);

    Page& page_;
    const WebSettings settings_;
    std::unique_ptr<VideoMemory> video_;
    KeyQueue keys_;
    CanvasPresenter picture_;
    CanvasPresenter blink_;
    bool blinkOpen_ = false;
    DisplayMode shown_ = DisplayMode::Text;
    bool startupShown_ = true;
    std::string transcript_;  // what standard output wrote, for the start-up text screen at the end

    bool polling_ = false;  // the show's last look for keys was a poll, which any key ends
    OfferPace offer_;
    SteadyTime lastTurn_{};
    TickCounter ticks_;
    PacedTicks pacedTicks_;
    PageTimer timer_{*this};
    std::optional<AdapterPace> pace_;

    // What each layer shows and showed before it: the presenter draws the difference.
    struct Frames {
        std::unique_ptr<Frame> shown = std::make_unique<Frame>(), before = std::make_unique<Frame>();
        std::uint64_t serial = 0;
        // The next frame to fill; after it is filled, present(*shown, previous()).
        Frame& next();
        const Frame* previous() const { return serial > 1 ? before.get() : nullptr; }
    };
    Frames frames_, blinkFrames_;
    std::string textShown_;
    SteadyTime wordsRead_{};
};

}  // namespace tavik::platform
