// The machine in a web page, all on the page's one thread: the canvas for every mode (the text
// screen drawn in the 8x16 font), the page's keyboard, the browser's clocks. The show runs as
// the blocking program it is; each of its waits, and a turn at least every frame's time of a
// busy one, gives the browser its turn, in which keys and resizes come in. Pictures go to the
// page only after a change, at most once an offer interval.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/adapter_pace.h"
#include "platform/backend.h"
#include "platform/host_clock.h"
#include "platform/shared/offer_pace.h"
#include "platform/shared/picture_scaler.h"
#include "platform/web/dom_keys.h"
#include "platform/web/page.h"

namespace tavik::platform {

struct WebSettings {
    double speed = 1.0;  // divides the adapter pace's costs; infinity draws unpaced
    bool screenSaver = false;  // the keys are the page's, not the program's
};

class WebBackend final : public Backend {
public:
    // Pictures go to the page at most this often: the page's CPU in the cycle stays small.
    static constexpr std::chrono::milliseconds kOfferInterval{100};
    // The longest a busy wait keeps the browser from its turn.
    static constexpr std::chrono::milliseconds kLongestBusy{16};
    // The shortest sleep of the pace: each costs the page a turn, and the pace makes up what a
    // longer one lost (its deadlines add up, its lag limit is 50 ms) while the pictures are
    // taken far less often anyway.
    static constexpr std::chrono::milliseconds kShortestSleep{25};

    WebBackend(Page& page, WebSettings settings);

    // From the page's handlers, between the show's turns. keyDown: true when the key was the
    // program's. surfaceResized: the canvas is to follow the window.
    bool keyDown(const DomKeyEvent& event);
    void surfaceResized();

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
    void beforePoll() override { service(SteadyClock::now()); }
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

    // Shows what is due at once, as at the end of the run.
    void presentNow();

private:
    using SteadyClock = std::chrono::steady_clock;

    // The pace's sleeps are the browser's turns.
    class PageTimer final : public PaceTimer {
    public:
        explicit PageTimer(WebBackend& backend) : backend_(backend) {}
        PaceTime now() override { return PaceClock::now(); }
        void sleepUntil(PaceTime when) override { backend_.waitUntil(when); }

    private:
        WebBackend& backend_;
    };

    void changed() { offer_.markChanged(); }
    void service(SteadyTime now);
    void present(SteadyTime now);
    void waitUntil(SteadyTime when);
    void layOutSurfaces();

    Page& page_;
    const WebSettings settings_;
    std::unique_ptr<VideoMemory> video_;
    std::deque<PcKey> keys_;
    DisplayMode shown_ = DisplayMode::Text;
    bool startupShown_ = true;
    std::string transcript_;  // what standard output wrote, for the start-up text screen at the end

    OfferPace offer_;
    SteadyTime lastTurn_{};
    TickCounter ticks_;
    PageTimer timer_{*this};
    std::optional<AdapterPace> pace_;

    // The canvas and its blink layer, in device pixels.
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::vector<std::uint32_t> surface_, blinkSurface_;
    PictureScaler scaler_, blinkScaler_;
    std::unique_ptr<Frame> frame_;
    bool blinkShown_ = false;
    std::string textShown_;
};

}  // namespace tavik::platform
