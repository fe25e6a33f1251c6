#include "platform/linux/terminal/picture/terminal_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/process/signals.h"
#include "platform/linux/process/write_all.h"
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

// Where the sequence or character at `at` ends.
std::size_t TokenEnd(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = at + 1;
    if (byte(at) == 0x1B && i < bytes.size() && bytes[i] == '[') {
        for (++i; i < bytes.size() && byte(i) >= 0x20 && byte(i) < 0x40;) ++i;
        return std::min(i + 1, bytes.size());
    }
    if (byte(at) == 0x1B) return std::min(i + 1, bytes.size());
    if ((byte(at) & 0xC0) == 0xC0)
        while (i < bytes.size() && (byte(i) & 0xC0) == 0x80) ++i;
    return i;
}

// The end of the whole sequences and characters from `from` up to `end`; the first one whole
// when it reaches past `end`.
std::size_t WholeTokens(std::string_view bytes, std::size_t from, std::size_t end) {
    std::size_t i = from;
    for (std::size_t next; i < end && (next = TokenEnd(bytes, i)) <= end;) i = next;
    return i > from ? i : TokenEnd(bytes, from);
}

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
    terminal_->onStatusAnswer([this] { wakeup_.wake(); });
    // The first query before any picture: its answer, soon even on a slow link, tells whether
    // and how fast the terminal reads.
    if (!terminal_->facts().attributesAnswered) pace_.neverAnswers();
    const auto now = std::chrono::steady_clock::now();
    if (pace_.paced(now)) {
        write(std::string(kStartDrawing) + std::string(kStatusQuery));
        pace_.wrote(kStartDrawing.size(), now);
        pace_.asked(now);
    } else {
        write(std::string(kStartDrawing));
    }
    SignalTraps::CrashErasesScreen(true);
    drawing_ = true;
    shownFrame_ = nullptr;
    owedAll_ = true;
    owedAny_ = false;
    cells_.forget();
    shownCells_ = {};
    sixelPicture_->forget();
    out_.clear();
    sent_ = 0;
    shape_ = {};
    seen_ = {};
    return true;
}

void TerminalPresenter::present(const Frame& frame, const Frame* before) {
    shownFrame_ = &frame;
    if (before) owed_.merge(frame.damage);
    else owedAll_ = true;
    owedAny_ = true;
    if (!drawing_) return;
    if (out_.empty()) compose();
    send();
}

void TerminalPresenter::pump(std::chrono::milliseconds timeout) {
    // Waiting bytes go on as soon as the terminal can take them: an answer wakes the wait.
    if (!out_.empty() && (blocked_ || insideImage(sent_))) timeout = std::min(timeout, pace_.untilRoom());
    if (!out_.empty() && blocked_) timeout = std::min(timeout, std::chrono::milliseconds(10));
    wakeup_.waitFor(timeout);
    if (!drawing_ || !shownFrame_) return;
    pace_.answered(terminal_->statusAnswers(), std::chrono::steady_clock::now());
    // An attributes answer later than the wait for it still counts: sixel from the next picture.
    if (terminal_->takeLateAnswers()) owedAll_ = owedAny_ = true;
    const TerminalSize size = terminal_->size();
    const bool newPixels = size.columns == seen_.columns && size.rows == seen_.rows && size != seen_;
    if (newPixels) owedAll_ = owedAny_ = true;
    if (out_.empty() && owedAny_) compose();
    send();
}

ScreenSize TerminalPresenter::size() const {
    if (!terminal_) return {0, 0, kInterval};
    const TerminalSize size = terminal_->size();
    return {size.columns, size.rows, kInterval};
}

void TerminalPresenter::compose() {
    const Frame& picture = *shownFrame_;
    const Damage* changed = owedAll_ ? nullptr : &owed_;
    const TerminalSize size = terminal_->size();
    const TerminalFacts& facts = terminal_->facts();
    seen_ = size;
    out_.clear();
    sent_ = 0;
    budgeted_ = false;
    if (size.columns <= 0 || size.rows <= 0) return;
    const CellPixels cell = CellPixelsOf(facts, size);
    if (facts.sixel && cell.width > 0 && cell.height > 0) {
        // The last two rows stay free: an image that reaches the last row scrolls the terminal,
        // and some terminals take an image's last band of six pixel rows whole, a few rows below
        // its cells.
        const TerminalPixels block{size.columns, size.rows - 2, cell.width, cell.height};
        if (block != shape_) {
            out_ = kBlackScreen;
            sixelPicture_->forget();
            shape_ = block;
        }
        const std::string images = sixelPicture_->update(picture, changed, block);
        // Some terminals blank the cells below an image to their own background: the free rows
        // are made black again.
        if (!images.empty())
            out_ += images + "\x1b[" + std::to_string(block.rows + 1) + ";1H\x1b[48;5;16m\x1b[J\x1b[0m";
    } else {
        const int columns = std::min(size.columns, kLargestPictureColumns);
        const int rows = std::min(size.rows, kLargestPictureRows);
        CellGrid now = cells_.update(picture, changed, columns, rows, CellRowsFor(facts.utf8));
        now.left = (size.columns - columns) / 2;
        now.top = (size.rows - rows) / 2;
        // A block that moved or shrank leaves cells of the old one outside it.
        const bool moved = now.columns != shownCells_.columns || now.rows != shownCells_.rows ||
                           now.left != shownCells_.left || now.top != shownCells_.top;
        if (moved && (columns < size.columns || rows < size.rows)) out_ = EraseToBlack(facts.pictureDepth);
        out_ += CellUpdate(shownCells_, now, facts.pictureDepth);
        shownCells_ = std::move(now);
        budgeted_ = true;  // cells go by the link's pace alone
    }
    owed_.clear();
    owedAll_ = owedAny_ = false;
}

bool TerminalPresenter::insideImage(std::size_t at) const {
    if (at == 0 || at >= out_.size()) return false;
    const std::size_t start = out_.rfind("\x1bP", at - 1);
    if (start == std::string::npos) return false;
    const std::size_t end = out_.find("\x1b\\", start);
    return end == std::string::npos || end + 2 > at;
}

void TerminalPresenter::send() {
    if (out_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!budgeted_) {
        if (!sixelBudget_.allows(out_.size(), now)) return;
        sixelBudget_.spent(out_.size());
        budgeted_ = true;
    }
    blocked_ = false;
    while (sent_ < out_.size()) {
        const bool inside = insideImage(sent_);
        const std::size_t room = pace_.room(now, inside);
        if (room == 0) return;
        std::size_t end = room >= out_.size() - sent_ ? out_.size() : sent_ + room;
        if (inside) {
            // To the image's end at the most, where the question can follow.
            const std::size_t st = out_.find("\x1b\\", sent_);
            if (st != std::string::npos && st + 2 < end) end = st + 2;
        } else {
            // Parts of half a window at least, so that few answers are awaited at a time.
            if (room < std::min(pace_.window() / 2, out_.size() - sent_)) return;
            // To an image's start at the most; within the cells, whole sequences and characters,
            // since the query goes after them.
            const std::size_t image = out_.find("\x1bP", sent_);
            if (image != std::string::npos && image < end) {
                end = image == sent_ ? std::min(end, out_.size()) : image;
            } else if (end < out_.size()) {
                end = WholeTokens(out_, sent_, end);
            }
        }
        const std::size_t n = WriteSome(terminal_->fd(), std::string_view(out_).substr(sent_, end - sent_));
        if (n == 0) {
            blocked_ = true;
            return;
        }
        pace_.wrote(n, std::chrono::steady_clock::now());
        sent_ += n;
        if (!insideImage(sent_) && pace_.paced(now)) {
            write(std::string(kStatusQuery));
            pace_.asked(now);
        }
    }
    out_.clear();
    sent_ = 0;
}

void TerminalPresenter::close() {
    shownFrame_ = nullptr;
    if (!drawing_) return;
    drawing_ = false;
    terminal_->onStatusAnswer(nullptr);
    // What is still to be written of the picture is never shown: an image cut short is ended.
    std::string last = insideImage(sent_) ? "\x1b\\" : "";
    out_.clear();
    sent_ = 0;
    write(last + std::string(kStopDrawing));
    SignalTraps::CrashErasesScreen(false);
}

void TerminalPresenter::write(const std::string& bytes) { terminal_->write(bytes); }

}  // namespace tavik::platform
