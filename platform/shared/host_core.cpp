/*
 * Ties the display to the show's own calls: pixel writes, key reads, ticks and pauses run
 * service(), which does the host's checks, offers the screen a picture and rings owed bells.
 * shown_ decides whether that picture is textPicture() or video_. pace_ calls back through
 * whilePaced(), so frames go on while the show is held back. screen_ is used untested, so it must
 * be adopted before these calls.
 */
#include "platform/shared/host_core.h"

#include <algorithm>
#include <utility>

namespace tavik::platform {

using namespace machine;

// Members are initialised in declaration order: paceTimer_ must stay declared before pace_, which
// takes *paceTimer_.
HostCore::HostCore(std::unique_ptr<PaceTimer> paceTimer, double speed, bool boundedMax)
    : video_(std::make_unique<VideoMemory>()),
      paceTimer_(std::move(paceTimer)),
      pace_(*paceTimer_, [this](SteadyTime now) { return whilePaced(now); }, speed, boundedMax) {}

bool HostCore::canShow(DisplayMode mode, std::string& why) {
    if (mode == DisplayMode::Text || screen_->isOpen()) return true;
    if (openScreen(why)) return true;
    screenRefused(why);
    // Told once per HostCore; screenRefused() runs at each refusal, and first, so the notice
    // carries its wording.
    if (!reportedNoDisplay_) {
        // The report on standard output says only that the mode was refused; this says why.
        notice("tavik: cannot open the graphics window: " + why + "\n");
        reportedNoDisplay_ = true;
    }
    return false;
}

void HostCore::switchMode(DisplayMode mode) {
    shown_ = mode;
    if (mode == DisplayMode::Text) {
        if (!textPicture()) screen_->close();
        drawText(true);
        return;
    }
    std::string why;
    if (!openScreen(why)) return;
    screen_->markChanged();
    service(std::chrono::steady_clock::now());
}

void HostCore::pixelsWritten(std::uint32_t pixels) {
    // Marked before pacing, because pace_ can call whilePaced(), which should already find the
    // change to offer.
    screen_->markChanged();
    pace_.pixelsWritten(pixels);
    service(std::chrono::steady_clock::now());
}

void HostCore::paletteChanged() {
    // A text screen drawn in the palette's colours shows the change.
    if (shown_ == DisplayMode::Text) drawText(false);
    screen_->markChanged();
    pace_.paletteChanged();
    service(std::chrono::steady_clock::now());
}

void HostCore::screenCleared() {
    if (shown_ == DisplayMode::Text) return drawText(true);
    screen_->markChanged();
    pace_.screenCleared();
    service(std::chrono::steady_clock::now());
}

void HostCore::textChanged() {
    if (shown_ == DisplayMode::Text) drawText(false);
}

void HostCore::restoreStartupDisplay() {
    // The start-up display is the text screen as found; it keeps what was written to it.
    if (!textPicture()) screen_->close();
    shown_ = DisplayMode::Text;
    freezeText();
}

std::optional<PcKey> HostCore::takeKey() {
    service(std::chrono::steady_clock::now());
    if (keys_.empty()) readHostKeys();
    return keys_.take();
}

std::optional<PcKey> HostCore::waitKey() {
    for (;;) {
        // Keys already queued are handed out before a pending close ends the wait with nullopt.
        if (auto key = takeKey()) return key;
        if (keys_.closePending()) return std::nullopt;
        waitForKey();
    }
}

std::uint32_t HostCore::ticks() {
    const SteadyTime now = std::chrono::steady_clock::now();
    service(now);
    return ticks_.at(now);
}

void HostCore::pauseMs(int ms) {
    const SteadyTime end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (SteadyTime now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        service(now);
        // Wakes for whichever comes first: with 50 ms to go and an offer possible in 16, it sleeps
        // 16, services, then continues. Keys do not shorten the pause.
        sleepUntil(std::min(end, screen_->nextOffer()), false);
    }
}

void HostCore::service(SteadyTime now) {
    checkHost();
    VideoMemory* text = shown_ == DisplayMode::Text ? textPicture() : nullptr;
    screen_->offer(text ? *text : *video_, now);
    for (int n = keys_.takeBells(); n > 0; --n) bell();
    serviced(now);
}

SteadyTime HostCore::whilePaced(SteadyTime now) {
    service(now);
    return screen_->nextPicture();
}

void HostCore::waitForKey() {
    service(std::chrono::steady_clock::now());
    // Looked at again because service() may just have queued a key or a close.
    if (!keys_.empty() || keys_.closePending()) return;
    sleepUntil(screen_->nextOffer(), true);
}

}  // namespace tavik::platform
