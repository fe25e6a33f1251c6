#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/codepage437.h"
#include "platform/pc/colour_level.h"
#include "platform/pc/display_modes.h"
#include "platform/pc/palettes.h"
#include "platform/web/text_picture.h"

namespace tavik::platform {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::chrono::milliseconds kLongestKeyWait{1000};

// RGBA as the canvas takes it, R the first byte in memory.
std::array<std::uint32_t, 256> ColoursOf(const std::array<Rgb6, 256>& palette) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = palette[i];
        colours[i] = kOpaqueBlack | std::uint32_t{Level8(c.b)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.r);
    }
    return colours;
}

double MillisecondsUntil(SteadyTime when, SteadyTime now) {
    return std::chrono::duration<double, std::milli>(when - now).count();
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
    : page_(page), settings_(settings), video_(std::make_unique<VideoMemory>()), frame_(std::make_unique<Frame>()) {
    video_->palette = palettes::SixteenColours();
    if (std::isfinite(settings_.speed)) {
        pace_.emplace(timer_, [this](PaceTime now) {
            if (offer_.due(now)) present(now);
            return offer_.next();
        }, settings_.speed);
    }
    offer_.start(kOfferInterval);
    lastTurn_ = SteadyClock::now();
}

bool WebBackend::keyDown(const DomKeyEvent& event) {
    if (settings_.screenSaver) return false;
    const DomKeyResult result = TranslateKeyDown(event);
    for (const auto& key : result.keys) {
        if (key) keys_.push_back(*key);
        else page_.bell();  // a character the PC has no byte for
    }
    return result.taken;
}

void WebBackend::surfaceResized() { changed(); }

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
    if (keys_.empty()) return std::nullopt;
    const PcKey key = keys_.front();
    keys_.pop_front();
    return key;
}

std::optional<PcKey> WebBackend::waitKey() {
    for (;;) {
        if (auto key = takeKey()) return key;
        const SteadyTime now = SteadyClock::now();
        const SteadyTime until = std::min(offer_.next(), now + kLongestKeyWait);
        page_.wait(std::max(0.0, MillisecondsUntil(until, now)));
        lastTurn_ = SteadyClock::now();
    }
}

std::uint32_t WebBackend::ticks() {
    const SteadyTime now = SteadyClock::now();
    service(now);
    return ticks_.at(now);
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

void WebBackend::presentNow() { present(SteadyClock::now()); }

void WebBackend::service(SteadyTime now) {
    if (offer_.due(now)) present(now);
    if (now - lastTurn_ >= kLongestBusy) {
        page_.wait(0);
        lastTurn_ = SteadyClock::now();
    }
}

void WebBackend::waitUntil(SteadyTime when) {
    const SteadyTime now = SteadyClock::now();
    if (when > now) page_.wait(MillisecondsUntil(std::max(when, now + kShortestSleep), now));
    lastTurn_ = SteadyClock::now();
}

void WebBackend::present(SteadyTime now) {
    int width = 0, height = 0;
    page_.surfaceSize(width, height);
    const bool resized = width != surfaceWidth_ || height != surfaceHeight_;
    if (resized) {
        surfaceWidth_ = width, surfaceHeight_ = height;
        const std::size_t size = static_cast<std::size_t>(width) * height;
        surface_.assign(size, kOpaqueBlack);
        blinkSurface_.assign(size, 0);
        scaler_.setSurface(surface_.data(), width, height, width * 4);
        blinkScaler_.setSurface(blinkSurface_.data(), width, height, width * 4);
    }
    const std::vector<PixelRect> whole{{0, 0, width, height}};

    const bool text = shown_ == DisplayMode::Text;
    if (text) DrawTextScreen(*video_, *frame_);
    else frame_->copyFrom(*video_);
    const std::vector<PixelRect> bands = scaler_.draw(*frame_, ColoursOf(frame_->palette));
    if (resized || !bands.empty()) page_.put(Page::Layer::Picture, surface_.data(), width, height, resized ? whole : bands);

    const bool blink = text && DrawBlinkLayer(*video_, *frame_);
    if (blink) {
        auto colours = ColoursOf(frame_->palette);
        colours[kSeeThrough] = 0;
        const std::vector<PixelRect> blinkBands = blinkScaler_.draw(*frame_, colours);
        if (resized || !blinkBands.empty())
            page_.put(Page::Layer::Blink, blinkSurface_.data(), width, height, resized ? whole : blinkBands);
    }
    if (blink != blinkShown_) page_.showBlinkLayer(blink);
    blinkShown_ = blink;

    if (text) {
        std::string lines = TextScreenLines(*video_);
        if (lines != textShown_) page_.textLines(lines);
        textShown_ = std::move(lines);
    }
    offer_.offered(now);
}

}  // namespace tavik::platform
