#include "platform/linux/terminal/picture/terminal_presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/terminal/picture/cell_writer.h"
#include "platform/linux/terminal/device_attributes.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/process/write_all.h"
#include "platform/linux/terminal/terminal_encoding.h"
#include "platform/linux/terminal/terminal_keys.h"

namespace tavik::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kInterval = std::chrono::nanoseconds(1'000'000'000 / 30);
// A terminal on the far side of a slow link still answers in this time; a later answer would
// be read as keys.
constexpr int kAnswerWaitMs = 1000;

// Cursor hidden, the screen erased. The last cell of the last row leaves the cursor waiting to
// wrap, and the cells after it are placed by cursor moves: nothing scrolls.
constexpr std::string_view kStartDrawing = "\x1b[?25l\x1b[0m\x1b[2J";
// Black where the sixel images do not reach (the last rows), whatever the terminal's own
// background: the 256-colour cube's black, since the 16 colours' black is a theme's dark grey
// in some terminals.
constexpr std::string_view kBlackScreen = "\x1b[0;48;5;16m\x1b[2J\x1b[0m";
// The text screen's start: attributes reset, erased, the cursor home and shown.
constexpr std::string_view kStopDrawing = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";

TerminalSize SizeOf(int fd) {
    winsize ws{};
    if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

// A descriptor on the controlling terminal: one whose session is ours (the device numbers of
// /dev/tty and of the terminal itself differ).
bool OnControllingTerminal(int fd) {
    const pid_t session = ::tcgetsid(fd);
    return session != -1 && session == ::getsid(0);
}

}  // namespace

TerminalPresenter::TerminalPresenter(KeyQueue& keys) : keys_(keys), sixelPicture_(std::make_unique<SixelPicture>()) {}

TerminalPresenter::~TerminalPresenter() {
    if (fd_ >= 0) ::close(fd_);
}

bool TerminalPresenter::open(std::string& why) {
    if (fd_ < 0) fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return why = "no terminal", false;
    if (!OnControllingTerminal(STDOUT_FILENO)) return why = "output not on the terminal", false;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
        return why = term == nullptr || *term == '\0' ? "no TERM" : "TERM=dumb", false;
    }
    const TerminalSize size = SizeOf(fd_);
    if (size.columns < kPictureColumns || size.rows < kPictureRows) {
        why = "terminal under " + std::to_string(kPictureColumns) + "x" + std::to_string(kPictureRows);
        return false;
    }
    depth_ = ColourDepthFromEnv(std::getenv("COLORTERM"), term);
    cellRows_ = CellRowsFor(LocaleIsUtf8());
    if (!asked_) askTerminal();
    write(std::string(kStartDrawing));
    SignalTraps::CrashErasesScreen(true);
    drawing_ = true;
    shownFrame_ = beforeFrame_ = nullptr;
    shownCells_ = {};
    sixelPicture_->forget();
    shape_ = {};
    seen_ = {};
    return true;
}

// Once: whether the terminal shows sixel, and its cell size when the window size lacks it.
// What the person typed meanwhile goes to the key queue.
void TerminalPresenter::askTerminal() {
    asked_ = true;
    std::string bytes;
    write(std::string(kAskCellSize) + std::string(kAskPrimaryAttributes));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    PrimaryAttributes answer;
    for (;;) {
        answer = FindPrimaryAttributes(bytes);
        if (answer.found == PrimaryAttributes::Found::Answer) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;  // the back end read them first
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    sixel_ = answer.offersSixel();
    if (answer.found == PrimaryAttributes::Found::Answer) bytes.erase(answer.begin, answer.end - answer.begin);
    if (const CellSizeAnswer cell = FindCellSize(bytes); cell.found) {
        cellWidth_ = cell.width;
        cellHeight_ = cell.height;
        bytes.erase(cell.begin, cell.end - cell.begin);
    }
    TerminalKeyDecoder decoder;
    std::vector<std::optional<PcKey>> keys;
    decoder.feed(bytes, keys);
    for (const auto& key : keys) keys_.push(key);
}

void TerminalPresenter::present(const Frame& frame, const Frame* before) {
    shownFrame_ = &frame;
    beforeFrame_ = before;
    if (drawing_) draw();
}

void TerminalPresenter::pump(std::chrono::milliseconds timeout) {
    wakeup_.waitFor(timeout);
    if (!drawing_ || !shownFrame_) return;
    const TerminalSize size = SizeOf(fd_);
    const bool newPixels = size.columns == seen_.columns && size.rows == seen_.rows && size != seen_;
    if (sixelOwed_ || newPixels) draw();
}

ScreenSize TerminalPresenter::size() const {
    const TerminalSize size = SizeOf(fd_);
    return {size.columns, size.rows, kInterval};
}

void TerminalPresenter::draw() {
    const Frame& picture = *shownFrame_;
    const TerminalSize size = SizeOf(fd_);
    seen_ = size;
    if (size.columns <= 0 || size.rows <= 0) return;
    int cellWidth = size.width > 0 ? size.width / size.columns : cellWidth_;
    int cellHeight = size.height > 0 ? size.height / size.rows : cellHeight_;
    if (!BelievableCellSize(size.columns, size.rows, cellWidth, cellHeight)) cellWidth = cellHeight = 0;
    if (sixel_ && cellWidth > 0 && cellHeight > 0) {
        // The last two rows stay free: an image that reaches the last row scrolls the terminal,
        // and some terminals take an image's last band of six pixel rows whole, a few rows below
        // its cells.
        const TerminalPixels block{size.columns, size.rows - 2, cellWidth, cellHeight};
        if (block != shape_) {
            write(std::string(kBlackScreen));
            sixelPicture_->forget();
            shape_ = block;
        }
        const SteadyTime now = std::chrono::steady_clock::now();
        if (!sixelBudget_.allows(now)) {
            sixelOwed_ = true;
            return;
        }
        sixelOwed_ = false;
        std::string bytes = sixelPicture_->update(picture, beforeFrame_, block);
        // Some terminals blank the cells below an image to their own background: the free rows
        // are made black again.
        if (!bytes.empty()) bytes += "\x1b[" + std::to_string(block.rows + 1) + ";1H\x1b[48;5;16m\x1b[J\x1b[0m";
        sixelBudget_.spent(bytes.size(), now);
        write(bytes);
        return;
    }
    CellGrid now = MakeCellGrid(picture, size.columns, size.rows, cellRows_);
    write(CellUpdate(shownCells_, now, depth_));
    shownCells_ = std::move(now);
}

void TerminalPresenter::close() {
    shownFrame_ = beforeFrame_ = nullptr;
    if (!drawing_) return;
    drawing_ = false;
    write(std::string(kStopDrawing));
    SignalTraps::CrashErasesScreen(false);
}

void TerminalPresenter::write(const std::string& bytes) { WriteAll(fd_, bytes); }

}  // namespace tavik::platform
