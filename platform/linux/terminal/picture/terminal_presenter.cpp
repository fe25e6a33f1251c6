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
// Also how soon a resize without a new frame is drawn.
constexpr auto kLongestWait = 100ms;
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

struct WindowSize {
    int rows = 0, columns = 0, width = 0, height = 0;
    friend bool operator==(WindowSize, WindowSize) = default;
};

WindowSize SizeOf(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

// A descriptor on the controlling terminal: one whose session is ours (the device numbers of
// /dev/tty and of the terminal itself differ).
bool OnControllingTerminal(int fd) {
    const pid_t session = ::tcgetsid(fd);
    return session != -1 && session == ::getsid(0);
}

DisplayMode ModeOf(int width) { return width == 320 ? DisplayMode::Graphics320 : DisplayMode::Graphics640; }

}  // namespace

TerminalPictureScreen::TerminalPictureScreen(KeyQueue& keys)
    : keys_(keys), pending_(std::make_unique<Frame>()), picture_(std::make_unique<VideoMemory>()),
      sixelPicture_(std::make_unique<SixelPicture>()) {}

TerminalPictureScreen::~TerminalPictureScreen() {
    if (fd_ >= 0) ::close(fd_);
}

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
    if (fd_ < 0) fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return why = "no terminal", false;
    if (!OnControllingTerminal(STDOUT_FILENO)) return why = "output not on the terminal", false;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
        return why = term == nullptr || *term == '\0' ? "no TERM" : "TERM=dumb", false;
    }
    const WindowSize size = SizeOf(fd_);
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
    havePicture_ = false;
    shownCells_ = {};
    sixelPicture_->forget();
    shape_ = {};
    seen_ = {};
    return true;
}

// Once: whether the terminal shows sixel, and its cell size when the window size lacks it.
// What the person typed meanwhile goes to the key queue.
void TerminalPictureScreen::askTerminal() {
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

void TerminalPictureScreen::draw(bool newFrame) {
    const WindowSize size = SizeOf(fd_);
    const TerminalPixels seen{size.columns, size.rows, size.width, size.height};
    if (!newFrame && seen == seen_) return;
    seen_ = seen;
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
        std::string bytes = sixelPicture_->update(*picture_, block);
        // Some terminals blank the cells below an image to their own background: the free rows
        // are made black again.
        if (!bytes.empty()) bytes += "\x1b[" + std::to_string(block.rows + 1) + ";1H\x1b[48;5;16m\x1b[J\x1b[0m";
        sixelBudget_.spent(bytes.size(), now);
        write(bytes);
        return;
    }
    CellGrid now = MakeCellGrid(*picture_, size.columns, size.rows, cellRows_);
    write(CellUpdate(shownCells_, now, depth_));
    shownCells_ = std::move(now);
}

void TerminalPictureScreen::closeHere() {
    if (!drawing_) return;
    drawing_ = false;
    write(std::string(kStopDrawing));
    SignalTraps::CrashErasesScreen(false);
}

void TerminalPictureScreen::shutDown() { closeHere(); }

void TerminalPictureScreen::write(const std::string& bytes) { WriteAll(fd_, bytes); }

}  // namespace tavik::platform
