#include "platform/linux/terminal/picture/terminal_picture_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/terminal/picture/cell_writer.h"
#include "platform/linux/process/signals.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kInterval = std::chrono::nanoseconds(1'000'000'000 / 30);
// Also how soon a resize without a new frame is drawn.
constexpr auto kLongestWait = 100ms;

// Cursor hidden, the screen erased. The last cell of the last row leaves the cursor waiting to
// wrap, and the cells after it are placed by cursor moves: nothing scrolls.
constexpr std::string_view kStartDrawing = "\x1b[?25l\x1b[0m\x1b[2J";
// Black where the sixel images do not reach (the last rows), whatever the terminal's own
// background: the 256-colour cube's black, since the 16 colours' black is a theme's dark grey
// in some terminals.
constexpr std::string_view kBlackScreen = "\x1b[0;48;5;16m\x1b[2J\x1b[0m";
// The text screen's start: attributes reset, erased, the cursor home and shown.
constexpr std::string_view kStopDrawing = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";

DisplayMode ModeOf(int width) { return width == 320 ? DisplayMode::Graphics320 : DisplayMode::Graphics640; }

}  // namespace

TerminalPictureScreen::TerminalPictureScreen(TerminalDevice* terminal)
    : terminal_(terminal), pending_(std::make_unique<Frame>()), picture_(std::make_unique<VideoMemory>()),
      sixelPicture_(std::make_unique<SixelPicture>()) {}

TerminalPictureScreen::~TerminalPictureScreen() = default;

// ---- the show's thread

bool TerminalPictureScreen::open(std::string& why) {
    if (open_) return true;
    open_ = ask({.open = true}, why);
    pace_.start(kInterval);
    return open_;
}

void TerminalPictureScreen::close() {
    if (!open_) return;
    open_ = false;
    {
        const std::lock_guard lock(mutex_);
        framePending_ = false;
    }
    std::string unused;
    ask({.close = true}, unused);
}

bool TerminalPictureScreen::ask(Requests request, std::string& why) {
    std::unique_lock lock(mutex_);
    const unsigned before = replies_;
    requests_.open |= request.open;
    requests_.close |= request.close;
    mainWakes_.notify_one();
    replied_.wait(lock, [&] { return replies_ != before; });
    if (!openResult_) why = openWhy_;
    return openResult_;
}

void TerminalPictureScreen::offer(const VideoMemory& video, SteadyTime now) {
    if (!open_ || !pace_.due(now)) return;
    {
        const std::lock_guard lock(mutex_);
        pending_->copyFrom(video);
        framePending_ = true;
    }
    mainWakes_.notify_one();
    pace_.offered(now);
}

SteadyTime TerminalPictureScreen::nextOffer() const {
    return open_ ? pace_.next() : SteadyTime::max();
}

void TerminalPictureScreen::stop() { post({.stop = true}); }

void TerminalPictureScreen::post(const Requests& add) {
    const std::lock_guard lock(mutex_);
    requests_.stop |= add.stop;
    mainWakes_.notify_one();
}

// ---- the main thread

void TerminalPictureScreen::serve() {
    Frame frame;
    for (;;) {
        std::unique_lock lock(mutex_);
        auto due = [&] { return requests_.open || requests_.close || requests_.stop || framePending_; };
        if (drawing_) {
            mainWakes_.wait_for(lock, kLongestWait, due);
        } else {
            mainWakes_.wait(lock, due);
        }
        const Requests work = requests_;
        requests_ = {};
        const bool haveFrame = framePending_;
        if (haveFrame) {
            frame = *pending_;  // the copy lets the show's thread hand the next one over at once
            framePending_ = false;
        }
        lock.unlock();
        if (work.stop) return;
        if (work.close) {
            closeHere();
            reply(true, {});
        }
        if (work.open) {
            std::string why;
            const bool ok = openHere(why);
            reply(ok, why);
        }
        if (haveFrame && drawing_) {
            picture_->mode = ModeOf(frame.width);
            picture_->width = frame.width;
            picture_->height = frame.height;
            std::memcpy(picture_->pixels.data(), frame.pixels.data(),
                        static_cast<std::size_t>(frame.width) * frame.height);
            picture_->palette = frame.palette;
            havePicture_ = true;
        }
        if (drawing_ && havePicture_) draw(haveFrame || sixelOwed_);
    }
}

void TerminalPictureScreen::reply(bool ok, const std::string& why) {
    const std::lock_guard lock(mutex_);
    openResult_ = ok;
    openWhy_ = why;
    ++replies_;
    replied_.notify_all();
}

bool TerminalPictureScreen::openHere(std::string& why) {
    if (!terminal_ || !terminal_->readsKeys()) return why = "no terminal", false;
    if (!terminal_->isSameTerminal(STDOUT_FILENO)) return why = "output not on the terminal", false;
    if (!terminal_->facts().noPictures.empty()) return why = terminal_->facts().noPictures, false;
    const TerminalSize size = terminal_->size();
    if (size.columns < kPictureColumns || size.rows < kPictureRows) {
        why = "terminal under " + std::to_string(kPictureColumns) + "x" + std::to_string(kPictureRows);
        return false;
    }
    terminal_->askOnce();
    write(std::string(kStartDrawing));
    SignalTraps::CrashErasesScreen(true);
    drawing_ = true;
    havePicture_ = false;
    shownCells_ = {};
    sixelPicture_->forget();
    sixelWaiting_.clear();
    shape_ = {};
    seen_ = {};
    return true;
}

void TerminalPictureScreen::draw(bool newFrame) {
    const TerminalSize size = terminal_->size();
    const TerminalFacts& facts = terminal_->facts();
    const TerminalPixels seen{size.columns, size.rows, size.width, size.height};
    if (!newFrame && seen == seen_) return;
    seen_ = seen;
    if (size.columns <= 0 || size.rows <= 0) return;
    const CellPixels cell = CellPixelsOf(facts, size);
    const int cellWidth = cell.width, cellHeight = cell.height;
    if (facts.sixel && cellWidth > 0 && cellHeight > 0) {
        // The last two rows stay free: an image that reaches the last row scrolls the terminal,
        // and some terminals take an image's last band of six pixel rows whole, a few rows below
        // its cells.
        const TerminalPixels block{size.columns, size.rows - 2, cellWidth, cellHeight};
        if (block != shape_) {
            write(std::string(kBlackScreen));
            sixelPicture_->forget();
            sixelWaiting_.clear();
            shape_ = block;
        }
        // The images made last wait for the budget before any others are made.
        if (sixelWaiting_.empty()) {
            sixelWaiting_ = sixelPicture_->update(*picture_, block);
            // Some terminals blank the cells below an image to their own background: the free
            // rows are made black again.
            if (!sixelWaiting_.empty())
                sixelWaiting_ += "\x1b[" + std::to_string(block.rows + 1) + ";1H\x1b[48;5;16m\x1b[J\x1b[0m";
        }
        sixelOwed_ = !sixelBudget_.allows(sixelWaiting_.size(), std::chrono::steady_clock::now());
        if (sixelOwed_) return;
        sixelBudget_.spent(sixelWaiting_.size());
        write(sixelWaiting_);
        sixelWaiting_.clear();
        return;
    }
    CellGrid now = MakeCellGrid(*picture_, size.columns, size.rows, CellRowsFor(facts.utf8));
    write(CellUpdate(shownCells_, now, facts.pictureDepth));
    shownCells_ = std::move(now);
}

void TerminalPictureScreen::closeHere() {
    if (!drawing_) return;
    drawing_ = false;
    write(std::string(kStopDrawing));
    SignalTraps::CrashErasesScreen(false);
}

void TerminalPictureScreen::shutDown() { closeHere(); }

void TerminalPictureScreen::write(const std::string& bytes) { terminal_->write(bytes); }

}  // namespace tavik::platform
