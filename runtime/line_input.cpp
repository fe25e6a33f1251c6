// ReadLine: the line editor on the keyboard, or a line of redirected standard input.
#include <optional>
#include <string>

#include "machine/scan_codes.h"
#include "runtime/run_error.h"
#include "runtime/screen_services.h"
#include "runtime/services_state.h"
#include "runtime/system_services.h"
#include "runtime/text_output.h"
#include "runtime/trace_format.h"

namespace tavik {
namespace {

using detail::Machine;
using detail::Video;
using machine::PcKey;
namespace scan = machine::scan;

constexpr std::size_t kMaxLine = 255;

struct Cell {
    int row, column;
};

// The line being typed, drawn from where the cursor stood when input began.
class LineEditor {
public:
    // The window that scrolls is the one the cursor stood in when input began: the whole screen
    // when that was the last row, so that the echo scrolls as PrintText would.
    LineEditor()
        : startRow_(Video().cursorRow),
          startColumn_(Video().cursorColumn),
          bottom_(detail::ScrollBottom(startRow_)) {}

    std::string Edit() {
        for (;;) {
            const PcKey key = NextKey();
            if (key.code == 13) return Finish();
            if (key == machine::kCtrlBreak || key.code == 3) detail::BreakProgram();
            Apply(key);
        }
    }

private:
    Cell CellOf(std::size_t i) const {
        const int columns = Video().columns;
        const int p = startColumn_ - 1 + static_cast<int>(i);
        return {startRow_ + p / columns, p % columns + 1};
    }

    // The cell of character i, scrolling the text window up while it lies below it.
    Cell Place(std::size_t i) {
        Cell c = CellOf(i);
        while (c.row > bottom_) {
            pixels_ += detail::ScrollUp(bottom_);
            --startRow_;
            c = CellOf(i);
        }
        return c;
    }

    PcKey NextKey() {
        PlaceCursor();
        if (auto k = Machine().takeKey()) return *k;
        const Cell c{Video().cursorRow, Video().cursorColumn};
        Flush(detail::XorCursorCell(c.row, c.column));
        const std::optional<PcKey> k = Machine().waitKey();
        // The window closed while the line was being typed: the program ends there.
        if (!k) EndProgram();
        Flush(detail::XorCursorCell(c.row, c.column));
        return *k;
    }

    void PlaceCursor() {
        const Cell c = Place(pos_);
        Video().cursorRow = c.row;
        Video().cursorColumn = c.column;
        Flush(0);
    }

    void Flush(std::uint32_t pixels) {
        detail::TextDrawn(pixels_ + pixels);
        pixels_ = 0;
    }

    // Edits the line; only the cells whose characters changed are repainted.
    void Apply(PcKey key) {
        const std::size_t oldLength = line_.size();
        if (key.code == 0) return ApplyExtended(key.scan, oldLength);
        if (key.code == 8) {
            if (pos_ == 0) return Machine().bell();
            line_.erase(--pos_, 1);
            return Redraw(pos_, oldLength);
        }
        if (key.code == 27) {
            line_.clear();
            pos_ = 0;
            return Redraw(0, oldLength);
        }
        if (key.code < 32 || key.code == 127) return Machine().bell();
        if (pos_ < line_.size() && !insert_) {
            line_[pos_++] = static_cast<char>(key.code);
            return Repaint(pos_ - 1, pos_);
        }
        if (line_.size() >= kMaxLine) return Machine().bell();
        line_.insert(pos_++, 1, static_cast<char>(key.code));
        Redraw(pos_ - 1, oldLength);
    }

    void ApplyExtended(std::uint8_t code, std::size_t oldLength) {
        switch (code) {
            case scan::kLeft: pos_ -= pos_ > 0; break;
            case scan::kRight: pos_ += pos_ < line_.size(); break;
            case scan::kHome: pos_ = 0; break;
            case scan::kEnd: pos_ = line_.size(); break;
            case scan::kInsert: insert_ = !insert_; break;
            case scan::kDelete:
                if (pos_ < line_.size()) line_.erase(pos_, 1);
                Redraw(pos_, oldLength);
                break;
            default: Machine().bell(); break;
        }
    }

    // The characters from index `from` on, and blanks in the cells the line no longer uses.
    void Redraw(std::size_t from, std::size_t oldLength) { Repaint(from, std::max(line_.size(), oldLength)); }

    void Repaint(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Cell c = Place(i);
            pixels_ += detail::PutCell(c.row, c.column, i < line_.size() ? line_[i] : ' ');
        }
    }

    // Enter: a line break after the last character, in the same window as the echo.
    std::string Finish() {
        const int lastRow = line_.empty() ? startRow_ : Place(line_.size() - 1).row;
        auto& v = Video();
        v.cursorColumn = 1;
        if (lastRow < bottom_) {
            v.cursorRow = lastRow + 1;
        } else {
            pixels_ += detail::ScrollUp(bottom_);
            v.cursorRow = bottom_;
        }
        Flush(0);
        return line_;
    }

    int startRow_, startColumn_;
    const int bottom_;
    std::string line_;
    std::size_t pos_ = 0;
    bool insert_ = false;
    std::uint32_t pixels_ = 0;
};

std::string ReadRedirected(Site site) {
    std::optional<std::string> line = Machine().readInputLine();
    if (!line && Machine().inputLineBroken()) detail::BreakProgram();
    if (!line) RefuseCall(kInputPastEnd, site);
    if (line->size() > kMaxLine) line->resize(kMaxLine);
    detail::TextDrawn(detail::PutText(*line, true));
    return *line;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The value of an input line, or nothing when it holds more than one item.
std::optional<std::string> InputValue(std::string_view line) {
    line = TrimBlanks(line);
    if (!line.empty() && line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return std::string(line.substr(1));
        if (!TrimBlanks(line.substr(close + 1)).empty()) return std::nullopt;
        return std::string(line.substr(1, close - 1));
    }
    if (line.find(',') != std::string_view::npos) return std::nullopt;
    return std::string(line);
}

}  // namespace

Text ReadLine(const Text& prompt, Site site) {
    trace::Call call("ReadLine");
    call.text(prompt);
    for (;;) {
        detail::TextDrawn(detail::PutText(prompt, false));
        const std::string line = Machine().stdinIsConsole() ? LineEditor().Edit() : ReadRedirected(site);
        if (auto value = InputValue(line)) {
            call.result(trace::QuoteText(*value));
            if (detail::services.hooks.lineRead) detail::services.hooks.lineRead();
            return *value;
        }
        detail::TextDrawn(detail::PutLineBreak() + detail::PutText("Redo from start", true));
    }
}

}  // namespace tavik
