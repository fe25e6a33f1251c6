// The pace of the display adapter the program was made for, which took real time for every
// pixel: the window (and `tavik-headless show --paced`) holds the drawing back to it, so that a
// pass of the pattern cycle can be watched. The show itself never waits; only the display does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "machine/steady_time.h"

namespace tavik::machine {

using Nanoseconds = std::chrono::nanoseconds;

// What the adapter's work costs. Chosen so that a pass of the pattern cycle takes 17 to 18
// seconds, as on a PC of the program's time: each video call pays a fixed overhead, then each
// pixel it writes on the screen (clipped ones cost nothing); a clear is one sweep of video memory.
namespace adapter_costs {
inline constexpr Nanoseconds kPixelCall{100'000};   // a call that writes pixels: drawing, text
inline constexpr Nanoseconds kPerPixel{1'200};
inline constexpr Nanoseconds kClearScreen{5'000'000};
inline constexpr Nanoseconds kSetPalette{10'000};
}  // namespace adapter_costs

// Real time, to read and to sleep on; tests give a fake one.
class PaceTimer {
public:
    virtual ~PaceTimer() = default;
    virtual SteadyTime now() = 0;
    virtual void sleepUntil(SteadyTime when) = 0;
    // Whether the last sleepUntil() was cut short by something the show must see at once (a
    // key): the pace's wait then gives up, its time still owed, so that the show looks.
    virtual bool woken() { return false; }
};

// The host's monotonic clock; sleeps the thread.
class SteadyPaceTimer final : public PaceTimer {
public:
    SteadyTime now() override;
    void sleepUntil(SteadyTime when) override;
};

// Keeps the adapter's modelled time: every call adds its cost, and when the model is ahead of
// real time by a sleep's worth, sleeps until the absolute deadline where the model stands.
// Deadlines come from the sum of the costs, never from the time a sleep woke up, so late wake-ups
// do not add up. Owed time under a sleep's worth is kept for the next call.
//
// With a display that wants pictures (WhileWaiting gives the time of the next), the model may run
// ahead of real time until that picture is due: the show then sleeps once a picture, not once a
// sleep's worth.
class AdapterPace {
public:
    // Called while the pace waits, before each sleep, with the time then: present and pump
    // events there. Returns when it wants to be called again (the next picture); a time not
    // after `now`, or SteadyTime::max(), means no wish.
    using WhileWaiting = std::function<SteadyTime(SteadyTime now)>;

    // The least owed time worth a sleep, where no picture is wanted.
    static constexpr Nanoseconds kLeastSleep{2'000'000};
    // Real time further ahead of the model than this was idle (waiting for a key, start-up):
    // the model starts again from now instead of racing to catch up.
    static constexpr Nanoseconds kMostLag{50'000'000};
    // The model runs no further ahead of real time than this, whatever the display's wish.
    static constexpr Nanoseconds kMostAhead{50'000'000};
    // Unpaced (infinite speed) but bounded: the drawing a picture may take before the show
    // sleeps until the next one, so that a screen saver's `max` does not keep a core busy.
    static constexpr Nanoseconds kBoundedDrawing{1'000'000};

    // `speed` divides every cost: 2 draws twice as fast as the adapter did (as --speed allows).
    // An infinite speed draws unpaced: without pause, or `bounded`, kBoundedDrawing a picture.
    explicit AdapterPace(PaceTimer& timer, WhileWaiting whileWaiting = {}, double speed = 1.0, bool bounded = false);

    void pixelsWritten(std::uint32_t pixels);
    void screenCleared();
    void paletteChanged();

    // The real time at which the modelled adapter has finished the calls so far.
    SteadyTime modelled() const { return modelled_; }
    // Everything charged so far (after the speed), idle restarts aside.
    Nanoseconds charged() const { return charged_; }

private:
    void charge(Nanoseconds cost);
    void waitUntil(SteadyTime deadline, SteadyTime now);
    // Unpaced and bounded: sleeps to the next picture once this one's drawing is used up.
    void bound();

    PaceTimer& timer_;
    WhileWaiting whileWaiting_;
    double speed_;
    bool bounded_;
    bool started_ = false;
    SteadyTime modelled_{};
    Nanoseconds charged_{0};
    SteadyTime wish_{};          // when the display wants its next picture, as last told
    SteadyTime drawingSince_{};  // bounded: the start of this picture's drawing
};

}  // namespace tavik::machine
