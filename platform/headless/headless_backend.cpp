/*
 * Runs the machine without a screen or keyboard: keys come from a prepared queue, and time, unless
 * the real clock is chosen, advances by counting calls to ticks(). That read count drives clock()
 * and the modelled time alike, so the same sequence of calls sees the same times. Drawing
 * notifications go to an optional pace, whose modelled timer adds up waits instead of sleeping.
 */
#include "platform/headless/headless_backend.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>

#include "machine/host_clock.h"
#include "machine/display_modes.h"

namespace tavik::platform {

using namespace machine;
namespace {

// Cuts to whole hundredths before splitting, and wraps at 24 hours: 86400.5 seconds is 8640050
// hundredths, which leaves 50, or 0:00:00.50.
ClockReading FromSeconds(double seconds) {
    long hundredths = std::lround(std::floor(seconds * 100.0)) % (86400L * 100);
    ClockReading c;
    c.hundredths = static_cast<int>(hundredths % 100);
    hundredths /= 100;
    c.seconds = static_cast<int>(hundredths % 60);
    c.minutes = static_cast<int>(hundredths / 60 % 60);
    c.hours = static_cast<int>(hundredths / 3600);
    return c;
}

const TickCounter& RealTicks() {
    // Built at the first call, so the count is anchored at the midnight before the first real tick
    // read, not before program start.
    static const TickCounter ticks;
    return ticks;
}

}  // namespace

std::deque<PcKey> KeysFromText(std::string_view text) {
    std::deque<PcKey> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        // A zero byte takes the next byte as its scan code: 0 then 59 is F1. A zero at the very
        // end has no partner and becomes {0, 0}, the Ctrl+Break pair.
        if (code == 0 && i + 1 < text.size())
            keys.push_back({0, static_cast<std::uint8_t>(text[++i])});
        else
            keys.push_back({code, 0});
    }
    return keys;
}

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : options_(std::move(options)), keys_(KeysFromText(options_.keys)) {
    // Counted in reads, from a whole tick. With 4 reads per tick and a start at tick 100 this is
    // 400: the first four reads return 100 and the fifth 101.
    startTickUnits_ = static_cast<std::uint64_t>(
        std::llround(std::floor(options_.timeOfDay * kTicksPerSecond) * options_.readsPerTick));
    // Modelled pacing wins when both options are set. With neither, pace_ stays empty and the
    // drawing hooks pass nothing on.
    if (options_.modelledPace)
        pace_.emplace(modelledTimer_);
    else if (options_.paced)
        pace_.emplace(paceTimer_);
}

// The show's own clock counts its reads only, as in an unpaced run, so that modelled pacing
// changes nothing the show does; the waits are modelled time all the same.
Nanoseconds HeadlessBackend::modelledTime() const {
    const double seconds = static_cast<double>(tickReads_) / options_.readsPerTick / kTicksPerSecond;
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::duration<double>(seconds)) + paceWaits_;
}

void HeadlessBackend::ModelledTimer::sleepUntil(SteadyTime when) {
    const Nanoseconds wait = when - now();
    if (wait <= Nanoseconds{0}) return;
    // Added before the callback runs, so the time it is given already includes this wait.
    backend_.paceWaits_ += wait;
    if (backend_.options_.timePassed) backend_.options_.timePassed(backend_.modelledTime());
}

void HeadlessBackend::pixelsWritten(std::uint32_t pixels) {
    pixelsWritten_ += pixels;
    if (pace_) pace_->pixelsWritten(pixels);
}

void HeadlessBackend::screenCleared() {
    if (pace_) pace_->screenCleared();
}

void HeadlessBackend::paletteChanged() {
    if (pace_) pace_->paletteChanged();
}

void HeadlessBackend::restoreStartupDisplay() {
    video_.mode = DisplayMode::Text;
    const ModeGeometry text = GeometryOf(DisplayMode::Text);
    video_.width = text.width, video_.height = text.height;
    video_.columns = text.columns, video_.rows = text.rows;
    video_.cells.fill({});
    video_.cursorRow = video_.cursorColumn = 1;
    // Makes isStartupDisplay() true even when startupRows differs from the 25 rows set here.
    startupShown_ = true;
}

// The memory screen is always 80x25; a start-up display of another geometry stays in force
// until the first mode switch.
bool HeadlessBackend::isStartupDisplay() const {
    return startupShown_ || (video_.mode == DisplayMode::Text && video_.columns == kTextColumns &&
                             video_.rows == options_.startupRows);
}

std::optional<PcKey> HeadlessBackend::takeKey() {
    if (keys_.empty()) return std::nullopt;
    const PcKey k = keys_.front();
    keys_.pop_front();
    return k;
}

std::optional<PcKey> HeadlessBackend::waitKey() {
    if (auto k = takeKey()) return k;
    // An empty queue throws instead of blocking, which ends a run that would otherwise wait
    // forever for a key.
    throw KeysExhausted();
}

void HeadlessBackend::beforePoll() {
    // Polls count from 1: with keyAtPoll 3, lateKey joins the end of the queue just before the
    // third poll looks at it.
    if (++polls_ == options_.keyAtPoll) pushKeys(options_.lateKey);
}

void HeadlessBackend::pushKeys(std::string_view text) {
    for (const PcKey k : KeysFromText(text)) keys_.push_back(k);
}

double HeadlessBackend::elapsedSeconds() {
    // Moves only when ticks() is read, so repeated clock() calls with no tick read between them
    // return the same time.
    return static_cast<double>(tickReads_) / options_.readsPerTick / kTicksPerSecond;
}

ClockReading HeadlessBackend::clock() {
    if (options_.realClock) return LocalTimeOfDay();
    return FromSeconds(options_.timeOfDay + elapsedSeconds());
}

std::uint32_t HeadlessBackend::ticks() {
    if (options_.realClock) return RealTicks().at(std::chrono::steady_clock::now());
    // The increment comes after the value is used, so the first read returns the starting tick,
    // yet before timePassed is called, so the time reported there includes this read.
    const auto ticks = static_cast<std::uint32_t>((startTickUnits_ + tickReads_++) / options_.readsPerTick);
    if (options_.modelledPace && options_.timePassed) options_.timePassed(modelledTime());
    return ticks;
}

std::optional<std::string> HeadlessBackend::readInputLine() {
    std::istream& in = *options_.redirectedInput;
    std::string line;
    for (;;) {
        const int c = in.get();
        // A line counts only once its '\n' has been read; input that ends earlier gives nullopt,
        // even with bytes already collected. redirectedInput must be set before this is called.
        if (c == std::istream::traits_type::eof()) return std::nullopt;
        if (c == '\n') break;
        // Reached only with a further byte in hand that is not '\n', so a line of exactly
        // kLongestInputLine bytes still ends normally above.
        if (line.size() == kLongestInputLine) {
            // The rest of a longer line is skipped, not held.
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            if (in.eof()) return std::nullopt;
            return line;
        }
        line.push_back(static_cast<char>(c));
    }
    // Drops one carriage return, so lines ending in CR LF read the same as those ending in LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void HeadlessBackend::writeOutput(std::string_view bytes) {
    if (options_.output) {
        options_.output->append(bytes);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed on every call, so output does not linger in the stdio buffer while the program runs
    // on.
    std::fflush(stdout);
}

}  // namespace tavik::platform
