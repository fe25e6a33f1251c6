#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>

#include "machine/codepage437.h"
#include "machine/display_modes.h"
#include "machine/palettes.h"
#include "platform/web/screen_words.h"
#include "platform/web/text_picture.h"

namespace tavik::platform {
namespace {

constexpr std::chrono::milliseconds kLongestKeyWait{1000};
constexpr std::chrono::milliseconds kWordsEvery{250};

std::chrono::milliseconds Until(SteadyTime when, SteadyTime now) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(when - now), std::chrono::milliseconds{0});
}

// Bytes as a terminal writes them: the code page's characters, line ends kept.
std::string Utf8Of(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') text += c;
        else text += GlyphUtf8(static_cast<std::uint8_t>(c));
    }
    return text;
}

}  // namespace

WebBackend::WebBackend(Page& page, WebSettings settings)
    : page_(page),
      settings_(settings),
      video_(std::make_unique<VideoMemory>()),
      picture_(page, keys_),
      blink_(page, keys_, Page::Layer::Blink, kSeeThrough) {
    video_->palette = palettes::SixteenColours();
    if (std::isfinite(settings_.speed)) {
        pace_.emplace(timer_, [this](SteadyTime now) {
            if (offer_.due(now)) present(now);
            return offer_.next();
        }, settings_.speed);
    }
    std::string why;
    picture_.open(why);  // the start-up text screen, black
    offer_.start(picture_.size().refresh);
    lastTurn_ = SteadyClock::now();
}

bool WebBackend::keyDown(const DomKeyEvent& event) {
    if (settings_.screenSaver) return false;
    return picture_.keyDown(event, polling_);
}

void WebBackend::typed(std::string_view utf8) {
    if (settings_.screenSaver) return;
    for (const auto& key : TypedKeys(utf8)) keys_.push(key);
}

bool WebBackend::tap() {
    if (settings_.screenSaver || !polling_) return false;
    keys_.push(PcKey{' ', 0x39});
    return true;
}

void WebBackend::beforePoll() {
    polling_ = true;
    service(SteadyClock::now());
}

void WebBackend::switchMode(DisplayMode mode) {
    shown_ = mode;
    startupShown_ = false;
    changed();
    service(SteadyClock::now());
}

void WebBackend::pixelsWritten(std::uint32_t pixels) {
    changed();
    if (pace_) pace_->pixelsWritten(pixels);
    service(SteadyClock::now());
}

void WebBackend::screenCleared() {
    changed();
    if (pace_ && shown_ != DisplayMode::Text) pace_->screenCleared();
    service(SteadyClock::now());
}

void WebBackend::paletteChanged() {
    changed();
    if (pace_) pace_->paletteChanged();
    service(SteadyClock::now());
}

void WebBackend::textChanged() {
    if (shown_ != DisplayMode::Text) return;
    changed();
    service(SteadyClock::now());
}

void WebBackend::restoreStartupDisplay() {
    // The text screen was the start-up display and keeps what was written on it; after a
    // graphics mode it is the start-up screen again, with what standard output wrote meanwhile,
    // as a terminal shows it once the window has gone.
    if (shown_ != DisplayMode::Text) {
        VideoMemory& v = *video_;
        const ModeGeometry text = GeometryOf(DisplayMode::Text);
        v.mode = DisplayMode::Text;
        v.width = text.width, v.height = text.height;
        v.columns = text.columns, v.rows = text.rows;
        v.palette = palettes::SixteenColours();
        v.cells.fill({});
        int row = 1, column = 1;
        for (const char c : transcript_) {
            if (c == '\r') column = 1;
            if (c == '\r') continue;
            if (c == '\n' || column > kTextColumns) ++row, column = 1;
            if (row > kTextRows) {
                std::copy(v.cells.begin() + kTextColumns, v.cells.end(), v.cells.begin());
                std::fill(v.cells.end() - kTextColumns, v.cells.end(), TextCell{});
                row = kTextRows;
            }
            if (c != '\n') v.cell(row, column++).ch = static_cast<std::uint8_t>(c);
        }
        v.cursorRow = row, v.cursorColumn = column;
        shown_ = DisplayMode::Text;
    }
    startupShown_ = true;
    changed();
}

std::optional<PcKey> WebBackend::takeKey() {
    service(SteadyClock::now());
    return keys_.take();
}

std::optional<PcKey> WebBackend::waitKey() {
    polling_ = false;
    for (;;) {
        if (auto key = takeKey()) return key;
        const SteadyTime now = SteadyClock::now();
        pump(Until(std::min(offer_.next(), now + kLongestKeyWait), now));
    }
}

std::uint32_t WebBackend::ticks() {
    const SteadyTime now = SteadyClock::now();
    service(now);
    const PacedTicks::Read read = pacedTicks_.read(now, ticks_.at(now));
    if (read.sleepUntil) waitUntil(*read.sleepUntil);
    return read.tick;
}

void WebBackend::pauseMs(int ms) {
    const SteadyTime end = SteadyClock::now() + std::chrono::milliseconds(ms);
    for (SteadyTime now = SteadyClock::now(); now < end; now = SteadyClock::now()) {
        service(now);
        waitUntil(std::min(end, offer_.next()));
    }
}

void WebBackend::writeOutput(std::string_view bytes) {
    transcript_.append(bytes);
    page_.output(Utf8Of(bytes));
}

void WebBackend::service(SteadyTime now) {
    if (offer_.due(now)) present(now);
    // A character the PC has no byte for.
    for (int n = keys_.takeBells(); n > 0; --n) bell();
    if (now - lastTurn_ >= kLongestBusy) pump(std::chrono::milliseconds{0});
}

void WebBackend::pump(std::chrono::milliseconds timeout) {
    picture_.pump(timeout);
    lastTurn_ = SteadyClock::now();
}

void WebBackend::waitUntil(SteadyTime when) {
    const SteadyTime now = SteadyClock::now();
    if (when > now) pump(Until(std::max(when, now + kShortestSleep), now));
}

Frame& WebBackend::Frames::next() {
    std::swap(shown, before);
    shown->serial = ++serial;
    return *shown;
}

void WebBackend::present(SteadyTime now) {
    const bool text = shown_ == DisplayMode::Text;
    Frame& frame = frames_.next();
    if (text) DrawTextScreen(*video_, frame);
    else frame.copyFrom(*video_);
    picture_.present(frame, frames_.previous());

    // The blink layer over the text screen, while a character blinks.
    Frame& blinkFrame = blinkFrames_.next();
    const bool blink = text && DrawBlinkLayer(*video_, blinkFrame);
    std::string why;
    if (blink && !blinkOpen_) blink_.open(why);
    if (!blink && blinkOpen_) blink_.close();
    blinkOpen_ = blink;
    if (blink) blink_.present(blinkFrame, blinkFrames_.previous());
    else blinkFrames_.serial = 0;  // nothing drawn: the next one whole

    // The words on the screen, for screen readers: a graphics screen's read from its pixels, not
    // at every picture.
    if (text || now - wordsRead_ >= kWordsEvery) {
        std::string lines = text ? TextScreenLines(*video_) : ScreenWords(*video_);
        if (lines != textShown_) page_.textLines(lines);
        textShown_ = std::move(lines);
        wordsRead_ = now;
    }
    offer_.offered(now);
}

}  // namespace tavik::platform
