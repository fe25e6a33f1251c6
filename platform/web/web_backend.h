// The machine in a web page, all on the page's one thread: the canvas for every mode (the text
// screen through PageText, the graphics modes through a SameThreadScreen), the page's keyboard,
// the browser's clocks. The show runs as the blocking program it is: each of its waits, and a
// turn at least every frame's time of a busy one, is the browser's turn, in which keys and
// taps come in. The pace, the keys and the pauses are HostCore's, as on every host; the tick of
// the show's busy waits is counted in reads held to real time (PacedTicks).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "machine/adapter_pace.h"
#include "platform/shared/host_core.h"
#include "platform/web/dom_keys.h"
#include "platform/web/paced_ticks.h"
#include "platform/web/page.h"
#include "platform/web/page_text.h"

namespace tavik::platform {

using namespace machine;

struct WebSettings {
    double speed = 1.0;  // divides the adapter pace's costs; infinity draws unpaced
    bool screenSaver = false;  // the keys are the page's, not the program's
};

class WebBackend final : public HostCore {
public:
    // The longest a busy wait keeps the browser from its turn.
    static constexpr std::chrono::milliseconds kLongestBusy{16};
    // The shortest sleep of the pace: each costs the page a turn, and the pace makes up what a
    // longer one lost (its deadlines add up, its lag limit is 50 ms); short enough for a picture
    // at the display's rate.
    static constexpr std::chrono::milliseconds kShortestSleep{PacedTicks::kLeastSleep};

    WebBackend(Page& page, WebSettings settings);

    // From the page's handlers, between the show's turns. keyDown: true when the key was the
    // program's. typed: text a soft keyboard or an input method gave. tap: a touch or a click,
    // a key where the show looks for any (true then), else nothing.
    bool keyDown(const DomKeyEvent& event);
    void typed(std::string_view utf8);
    bool tap();

    std::optional<PcKey> waitKey() override;
    void beforePoll() override;
    std::uint32_t ticks() override;
    void discardTypeAhead() override { keys_.clear(); }
    void bell() override { page_.bell(); }

    // The page is the console: keys from it, reports on its screen.
    bool stdinIsConsole() override { return true; }
    bool stdoutIsConsole() override { return true; }
    std::optional<std::string> readInputLine() override { return std::nullopt; }
    void writeOutput(std::string_view bytes) override;
    void setSystemBreakHandling(bool) override {}

    // Shows the text screen at once, as every end of the run leaves it.
    void presentNow();

private:
    // The pace's sleeps are the browser's turns.
    class PageTimer final : public PaceTimer {
    public:
        explicit PageTimer(WebBackend& backend) : backend_(backend) {}
        SteadyTime now() override { return std::chrono::steady_clock::now(); }
        void sleepUntil(SteadyTime when) override { backend_.sleepUntil(when, false); }

    private:
        WebBackend& backend_;
    };

    void drawText(bool clear) override { text_.changed(clear); }
    // After a graphics mode, the start-up text screen again.
    void freezeText() override;
    bool openScreen(std::string& why) override;
    void screenRefused(std::string&) override {}
    void notice(const std::string& line) override;
    void checkHost() override {}
    void serviced(SteadyTime now) override;
    void sleepUntil(SteadyTime end, bool forKey) override;

    // The browser's turn, back after `timeout` or sooner.
    void turn(std::chrono::milliseconds timeout);

    Page& page_;
    const WebSettings settings_;
    PageText text_;
    std::string transcript_;  // what standard output wrote, for the start-up text screen at the end
    SteadyTime lastTurn_{};
    PacedTicks pacedTicks_;
    bool polling_ = false;  // the show's last look for keys was a poll, which any key ends
    std::string wordsShown_;  // a graphics screen's, for screen readers
    SteadyTime wordsRead_{};
};

}  // namespace tavik::platform
