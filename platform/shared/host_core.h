// What a real host's back end does alike on every system: the display mode between the host's
// text screen and the picture screen, the marks that make a frame due and feed the adapter pace,
// the keys taken and waited for, the ticks and pauses that keep the display alive.
//
// A host gives the rest through the hooks: its text screen, its screen's opening and refusal,
// what every call must look at (signals, the console's end, keys of its own), and its sleeps;
// and the screen of its pictures (screen.h): a handover to another thread, or the same thread's.
// The host makes the screen in its constructor (adoptScreen) before any call comes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "machine/adapter_pace.h"
#include "machine/backend.h"
#include "machine/host_clock.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/screen.h"

namespace tavik::platform {

using namespace machine;

class HostCore : public Backend {
public:
    VideoMemory& video() override { return *video_; }

    bool canShow(DisplayMode mode, std::string& why) override;
    void switchMode(DisplayMode mode) override;
    void pixelsWritten(std::uint32_t pixels) override;
    void paletteChanged() override;
    void screenCleared() override;
    void textChanged() override;
    void restoreStartupDisplay() override;
    bool isStartupDisplay() const override { return shown_ == DisplayMode::Text; }

    std::optional<PcKey> takeKey() override;
    std::optional<PcKey> waitKey() override;
    void beforePoll() override { service(std::chrono::steady_clock::now()); }

    ClockReading clock() override { return LocalTimeOfDay(); }
    std::uint32_t ticks() override;
    void pauseMs(int ms) override;

protected:
    // `boundedMax`: an infinite speed draws only a little a picture and sleeps between pictures
    // (a screen saver's or a preview's --speed max, which nobody sits and watches for speed).
    HostCore(std::unique_ptr<PaceTimer> paceTimer, double speed, bool boundedMax = false);

    // The screen, kept here; the host may go on using it as what it is.
    template <class S>
    S& adoptScreen(std::unique_ptr<S> screen) {
        S& adopted = *screen;
        screen_ = std::move(screen);
        return adopted;
    }

    // The host's text screen: drawn (`clear`: afresh), and left as it is from the end on.
    virtual void drawText(bool clear) = 0;
    virtual void freezeText() = 0;
    // The screen opened; a host may say more about how than the handover does.
    virtual bool openScreen(std::string& why) { return screen_->open(why); }
    // canShow() found that the screen does not open: `why` may be made more exact, or the run end.
    virtual void screenRefused(std::string& why) = 0;
    // A line on standard error.
    virtual void notice(const std::string& line) = 0;
    // At the start of every call into the back end (a run's end is seen here), and at its end.
    virtual void checkHost() = 0;
    virtual void serviced(SteadyTime /*now*/) {}
    // A host that shows its text screen on the picture screen, as a picture: that picture,
    // offered while the text mode is shown, the screen staying open for it. Null: the text
    // screen is the host's own, and the picture screen closes for it.
    virtual VideoMemory* textPicture() { return nullptr; }
    // Keys that come only when looked for, read when the queue has none.
    virtual void readHostKeys() {}
    // Sleeps until `end`; `forKey`: or until a key comes.
    virtual void sleepUntil(SteadyTime end, bool forKey) = 0;

    // Done from every call into the back end: the host's checks, a frame when one is due, bells.
    void service(SteadyTime now);

    DisplayMode shown() const { return shown_; }
    PaceTimer& paceTimer() { return *paceTimer_; }

    std::unique_ptr<VideoMemory> video_;
    KeyQueue keys_;
    std::unique_ptr<Screen> screen_;

private:
    // While the modelled adapter is ahead of real time: frames and keys go on.
    SteadyTime whilePaced(SteadyTime now);
    // Until a key (or the window's close), the run's end, or a frame that is due.
    void waitForKey();

    std::unique_ptr<PaceTimer> paceTimer_;
    AdapterPace pace_;
    TickCounter ticks_;
    DisplayMode shown_ = DisplayMode::Text;
    bool reportedNoDisplay_ = false;
};

}  // namespace tavik::platform
