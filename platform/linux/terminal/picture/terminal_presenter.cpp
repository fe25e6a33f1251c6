#include "platform/linux/terminal/picture/terminal_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/process/signals.h"
#include "platform/linux/terminal/picture/cell_writer.h"

namespace tavik::platform {
namespace {

constexpr auto kInterval = std::chrono::nanoseconds(1'000'000'000 / 30);

// Cursor hidden, the screen erased. The last cell of the last row leaves the cursor waiting to
// wrap, and the cells after it are placed by cursor moves: nothing scrolls.
constexpr std::string_view kStartDrawing = "\x1b[?25l\x1b[0m\x1b[2J";
// Black where the sixel images do not reach (the last rows), whatever the terminal's own
// background: the 256-colour cube's black, since the 16 colours' black is a theme's dark grey
// in some terminals.
constexpr std::string_view kBlackScreen = "\x1b[0;48;5;16m\x1b[2J\x1b[0m";
// The text screen's start: attributes reset, erased, the cursor home and shown.
constexpr std::string_view kStopDrawing = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";

}  // namespace

TerminalPresenter::TerminalPresenter(TerminalDevice* terminal)
    : terminal_(terminal), sixelPicture_(std::make_unique<SixelPicture>()) {}

bool TerminalPresenter::open(std::string& why) {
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
    shownFrame_ = beforeFrame_ = nullptr;
    shownCells_ = {};
    sixelPicture_->forget();
    sixelWaiting_.clear();
    sixelOwed_ = false;
    shape_ = {};
    seen_ = {};
    return true;
}

void TerminalPresenter::present(const Frame& frame, const Frame* before) {
    shownFrame_ = &frame;
    beforeFrame_ = before;
    if (drawing_) draw();
}

void TerminalPresenter::pump(std::chrono::milliseconds timeout) {
    wakeup_.waitFor(timeout);
    if (!drawing_ || !shownFrame_) return;
    const TerminalSize size = terminal_->size();
    const bool newPixels = size.columns == seen_.columns && size.rows == seen_.rows && size != seen_;
    if (sixelOwed_ || newPixels) draw();
}

ScreenSize TerminalPresenter::size() const {
    if (!terminal_) return {0, 0, kInterval};
    const TerminalSize size = terminal_->size();
    return {size.columns, size.rows, kInterval};
}

void TerminalPresenter::draw() {
    const Frame& picture = *shownFrame_;
    const TerminalSize size = terminal_->size();
    const TerminalFacts& facts = terminal_->facts();
    seen_ = size;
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
            sixelWaiting_ = sixelPicture_->update(picture, beforeFrame_, block);
            sixelMadeFrom_ = picture.serial;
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
        // A frame that came while the images waited is still to be shown.
        sixelOwed_ = sixelMadeFrom_ != picture.serial;
        return;
    }
    const int columns = std::min(size.columns, kLargestPictureColumns);
    const int rows = std::min(size.rows, kLargestPictureRows);
    CellGrid now = MakeCellGrid(picture, columns, rows, CellRowsFor(facts.utf8));
    now.left = (size.columns - columns) / 2;
    now.top = (size.rows - rows) / 2;
    std::string bytes;
    // A block that moved or shrank leaves cells of the old one outside it.
    const bool moved = now.columns != shownCells_.columns || now.rows != shownCells_.rows ||
                       now.left != shownCells_.left || now.top != shownCells_.top;
    if (moved && (columns < size.columns || rows < size.rows)) bytes = EraseToBlack(facts.pictureDepth);
    write(bytes + CellUpdate(shownCells_, now, facts.pictureDepth));
    shownCells_ = std::move(now);
}

void TerminalPresenter::close() {
    shownFrame_ = beforeFrame_ = nullptr;
    if (!drawing_) return;
    drawing_ = false;
    write(std::string(kStopDrawing));
    SignalTraps::CrashErasesScreen(false);
}

void TerminalPresenter::write(const std::string& bytes) { terminal_->write(bytes); }

}  // namespace tavik::platform
