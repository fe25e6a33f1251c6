#include "platform/web/web_backend.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "machine/codepage437.h"
#include "machine/display_modes.h"
#include "machine/palettes.h"
#include "platform/shared/same_thread_screen.h"
#include "platform/web/canvas_presenter.h"
#include "platform/web/screen_words.h"

namespace tavik::platform {

using namespace machine;
namespace {

// A key's wait still gives the show a turn now and then, with nothing due.
constexpr std::chrono::milliseconds kLongestKeyWait{1000};
constexpr std::chrono::milliseconds kWordsEvery{250};

std::chrono::milliseconds Until(SteadyTime when, SteadyTime now) {
    // Rounded up, since 0.4 ms rounded down would be a wait of 0 and the callers' loops would spin
    // until the time came. A time already past gives 0.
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

// The start-up text screen as a terminal shows it once the window has gone: what standard
// output wrote, scrolled up as it went.
void DrawTranscript(VideoMemory& v, const std::string& transcript) {
    const ModeGeometry text = GeometryOf(DisplayMode::Text);
    v.mode = DisplayMode::Text;
    v.width = text.width, v.height = text.height;
    v.columns = text.columns, v.rows = text.rows;
    v.palette = palettes::SixteenColours();
    v.cells.fill({});
    int row = 1, column = 1;
    for (const char c : transcript) {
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
}

}  // namespace

WebBackend::WebBackend(Page& page, WebSettings settings)
    : HostCore(std::make_unique<PageTimer>(*this), settings.speed),
      page_(page),
      settings_(settings),
      text_(page) {
    adoptScreen(std::make_unique<SameThreadScreen>(std::make_unique<CanvasPresenter>(page)));
    video_->palette = palettes::SixteenColours();
    lastTurn_ = std::chrono::steady_clock::now();
}

bool WebBackend::keyDown(const DomKeyEvent& event) {
    if (settings_.screenSaver) return false;
    const DomKeyResult result = TranslateKeyDown(event);
    // Where the show looks for any key, a key that gives none of its own stands for one.
    if (polling_ && result.anyKey) keys_.push(result.anyKey);
    else
        for (const auto& key : result.keys) keys_.push(key);
    return result.taken;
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

std::optional<PcKey> WebBackend::waitKey() {
    polling_ = false;
    return HostCore::waitKey();
}

void WebBackend::beforePoll() {
    polling_ = true;
    HostCore::beforePoll();
}

std::uint32_t WebBackend::ticks() {
    const SteadyTime now = std::chrono::steady_clock::now();
    const PacedTicks::Read read = pacedTicks_.read(now, HostCore::ticks());
    if (read.sleepUntil) sleepUntil(*read.sleepUntil, false);
    return read.tick;
}

void WebBackend::writeOutput(std::string_view bytes) {
    // Kept because restoreStartupDisplay() replays it onto the text screen after a graphics mode.
    transcript_.append(bytes);
    page_.output(Utf8Of(bytes));
}

void WebBackend::presentNow() { text_.present(*video_, std::chrono::steady_clock::now()); }

void WebBackend::freezeText() {
    // The text screen was the start-up display and keeps what was written on it.
    if (video_->mode != DisplayMode::Text) DrawTranscript(*video_, transcript_);
    text_.changed(true);
}

bool WebBackend::openScreen(std::string& why) {
    if (!HostCore::openScreen(why)) return false;
    text_.hide();
    return true;
}

void WebBackend::notice(const std::string& line) { std::fputs(line.c_str(), stderr); }

void WebBackend::serviced(SteadyTime now) {
    if (shown() == DisplayMode::Text) text_.offer(*video_, now), wordsShown_.clear();
    // A graphics screen's words, read from its pixels now and then.
    if (shown() != DisplayMode::Text && now - wordsRead_ >= kWordsEvery) {
        std::string words = ScreenWords(*video_);
        if (words != wordsShown_) page_.textLines(words);
        wordsShown_ = std::move(words);
        wordsRead_ = now;
    }
    if (now - lastTurn_ >= kLongestBusy) turn(std::chrono::milliseconds{0});
}

// Until `end`, or sooner when a picture of the text screen is due; `forKey`: or a key came,
// and a second at most.
void WebBackend::sleepUntil(SteadyTime end, bool forKey) {
    const SteadyTime now = std::chrono::steady_clock::now();
    SteadyTime when = shown() == DisplayMode::Text ? std::min(end, text_.nextOffer()) : end;
    if (forKey) return turn(Until(std::min(when, now + kLongestKeyWait), now));
    if (when > now) turn(Until(std::max(when, now + kShortestSleep), now));
}

void WebBackend::turn(std::chrono::milliseconds timeout) {
    page_.wait(static_cast<double>(timeout.count()));
    lastTurn_ = std::chrono::steady_clock::now();
}

}  // namespace tavik::platform
