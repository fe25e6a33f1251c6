/*
 * Turns the screen over modelled time into an animated GIF through giflib. timePassed and
 * lastFrame pass due slots to take, which compares the scaled picture with shown_ and keeps a
 * changed one in held_. A held frame goes to the file only when another replaces it or finish is
 * called, since its delay is not known earlier. Once error_ is set no more slots are taken, and
 * finish deletes the file it had opened.
 */
#include "tools/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "machine/colour_level.h"
#include "tools/picture_scale.h"

namespace tavik::tools {

// Owns giflib's handle. finish closes it itself to learn the result and then sets `gif` to null,
// so the destructor closes only a file that was never finished.
struct GifRecorder::GifFile {
    GifFileType* gif = nullptr;
    ~GifFile() {
        if (gif) EGifCloseFile(gif, nullptr);
    }
};

// A changed rectangle waiting to be written. endSlot is one past the last slot: a frame shown in
// slots 3 to 5 has firstSlot 3 and endSlot 6.
struct GifRecorder::Frame {
    long firstSlot = 0, endSlot = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;   // the rectangle, row after row
    std::vector<std::uint8_t> colours;  // RGB triples; a power of two of them
    int transparent = NO_TRANSPARENT_COLOR;
};

namespace {

// The mode's colours, then black up to a power of two; below 256 colours that leaves a spare
// number for the transparent pixels.
std::vector<std::uint8_t> ColourTable(const machine::VideoMemory& video) {
    const int used = machine::ColourCount(video.mode);
    // Grows past `used` while there is room: 16 colours give a table of 32 with number 16 spare,
    // and 256 colours give 256 with none.
    int size = 2;
    while (size <= used && size < 256) size *= 2;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(size) * 3, 0);
    for (int i = 0; i < used; ++i) {
        const machine::Rgb6 c = video.palette[i];
        table[3 * i] = machine::Level8(c.r);
        table[3 * i + 1] = machine::Level8(c.g);
        table[3 * i + 2] = machine::Level8(c.b);
    }
    return table;
}

// Frees the map at the end of its scope. giflib makes a map only for a power of two of colours,
// which ColourTable provides: 96 bytes are 32 colours.
struct ColourMap {
    ColorMapObject* map;
    explicit ColourMap(const std::vector<std::uint8_t>& rgb)
        : map(GifMakeMapObject(static_cast<int>(rgb.size() / 3), reinterpret_cast<const GifColorType*>(rgb.data()))) {}
    ~ColourMap() { GifFreeMapObject(map); }
};

}  // namespace

GifRecorder::GifRecorder(GifSettings settings) : settings_(std::move(settings)), file_(std::make_unique<GifFile>()) {
    // Opened here rather than by giflib, which would make the file private to its owner.
    const int fd = ::open(settings_.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int code = 0;
    // After a successful open the descriptor belongs to giflib, so it is closed here only when
    // giflib refuses it. A failed ::open leaves `gif` null too and ends in the same error.
    if (fd >= 0 && !(file_->gif = EGifOpenFileHandle(fd, &code))) ::close(fd);
    if (!file_->gif) error_ = "cannot write " + settings_.path;
}

// Defined here because unique_ptr needs the complete GifFile and Frame to destroy them, and the
// header only declares both.
GifRecorder::~GifRecorder() = default;

// Slot k starts at round(100 k / fps) hundredths, so that the delays add up to the length.
int GifRecorder::hundredthsAt(long slot) const {
    // Adding half the divisor rounds in whole numbers. At 30 fps slots 0 to 3 start at 0, 3, 7 and
    // 10, which gives delays of 3, 4 and 3.
    return static_cast<int>((200 * slot + settings_.fps) / (2 * settings_.fps));
}

void GifRecorder::timePassed(const machine::VideoMemory& video, machine::Nanoseconds now) {
    while (!complete_ && ok()) {
        // Worked out from the slot number each time, so rounding does not build up. One call may
        // fill several slots: at 10 fps from start 0, with slot 2 next, a call at 450 ms takes
        // slots 2, 3 and 4.
        const machine::Nanoseconds due = settings_.start + machine::Nanoseconds{1'000'000'000} * nextSlot_ / settings_.fps;
        if (due > now) return;
        if (video.mode == machine::DisplayMode::Text) {
            if (held_) complete_ = true;
            else ++nextSlot_;  // not begun: the slot passes unrecorded
        } else {
            take(video);
        }
        // Slots passed over on a text screen count too, so a recording can complete with no frame
        // held; finish then reports that.
        if (nextSlot_ == settings_.frames) complete_ = true;
    }
}

void GifRecorder::lastFrame(const machine::VideoMemory& video) {
    // Does nothing before the first frame is held, so leaving early cannot start a recording.
    if (complete_ || !ok() || !held_ || video.mode == machine::DisplayMode::Text) return;
    take(video);
    complete_ = true;
}

namespace {

struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
};

// The bounding box of the pixels whose colour differs from what is shown; all of them when
// nothing is shown yet.
Rect ChangedRect(const std::vector<std::uint32_t>& argb, const std::vector<std::uint32_t>& shown, int w, int h) {
    if (shown.empty()) return {0, 0, w - 1, h - 1};
    // Starts inside out, so the first differing pixel sets all four sides. With no difference
    // `right` stays at -1, below `left`, which take reads as unchanged.
    Rect r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (argb[y * w + x] != shown[y * w + x]) {
                r.left = std::min(r.left, x), r.right = std::max(r.right, x);
                r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
            }
    return r;
}

// The number for pixels left as they were: the spare one after the mode's colours, else one
// that no changed pixel has; none when all 256 are in use.
template <typename Changed>
int TransparentNumber(int tableSize, int used, const IndexedPicture& picture, Rect r, Changed changed) {
    if (tableSize > used) return used;
    // Reached only when the table has no spare number. Unchanged pixels are not counted, since the
    // number found here will replace them.
    std::vector<bool> taken(256);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (changed(x, y)) taken[picture.pixels[y * picture.width + x]] = true;
    const auto unused = std::find(taken.begin(), taken.end(), false);
    return unused == taken.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(unused - taken.begin());
}

}  // namespace

void GifRecorder::take(const machine::VideoMemory& video) {
    // Advanced before any return, so that an unchanged slot is used up as well and the loop in
    // timePassed moves on.
    const long slot = nextSlot_++;
    const IndexedPicture picture = ScalePicture(video, settings_.width, settings_.height);
    const int w = picture.width, h = picture.height;
    std::vector<std::uint32_t> argb(picture.pixels.size());
    // Compared as colours, not as numbers: a palette change alters the picture while the pixels
    // keep their numbers.
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = machine::Rgb24Of(video.palette[picture.pixels[i]]);

    // The first picture counts as changed throughout, so a frame is already held by the time a
    // slot can be found unchanged.
    const Rect r = ChangedRect(argb, shown_, w, h);
    if (r.right < r.left) {  // nothing changed: the frame held lasts a slot longer
        held_->endSlot = slot + 1;
        return;
    }
    auto changed = [&](int x, int y) { return shown_.empty() || argb[y * w + x] != shown_[y * w + x]; };
    auto frame = std::make_unique<Frame>();
    frame->firstSlot = slot, frame->endSlot = slot + 1;
    frame->left = r.left, frame->top = r.top, frame->width = r.right - r.left + 1, frame->height = r.bottom - r.top + 1;
    frame->colours = ColourTable(video);
    frame->transparent = TransparentNumber(static_cast<int>(frame->colours.size() / 3),
                                           machine::ColourCount(video.mode), picture, r, changed);
    frame->pixels.reserve(static_cast<std::size_t>(frame->width) * frame->height);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            frame->pixels.push_back(changed(x, y) || frame->transparent == NO_TRANSPARENT_COLOR
                                        ? picture.pixels[y * w + x]
                                        : static_cast<std::uint8_t>(frame->transparent));

    // `changed` reads shown_, so it is brought up to date only after the frame's pixels are built;
    // sooner, they would all look unchanged.
    if (shown_.empty()) shown_.resize(argb.size());
    for (int y = r.top; y <= r.bottom; ++y)
        std::copy_n(argb.begin() + y * w + r.left, frame->width, shown_.begin() + y * w + r.left);
    // The previous frame's endSlot is final now that another follows, so its delay can be written.
    if (held_ && !write(*held_)) return;
    held_ = std::move(frame);
}

bool GifRecorder::writeHeader(const Frame& first) {
    globalColours_ = first.colours;
    GifFileType* gif = file_->gif;
    // Selects GIF89a, which has the extensions used here. It must come before the screen
    // descriptor, with which giflib writes the version.
    EGifSetGifVersion(gif, true);
    const ColourMap global(globalColours_);
    if (EGifPutScreenDesc(gif, settings_.width, settings_.height, 8, 0, global.map) == GIF_ERROR) return false;
    // Loop for ever.
    static const GifByteType kLoop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 3, kLoop) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

bool GifRecorder::write(const Frame& frame, int extraHundredths) {
    GifFileType* gif = file_->gif;
    bool written = headerWritten_ || writeHeader(frame);
    // Set even when the header failed, so it is not attempted twice.
    headerWritten_ = true;
    GraphicsControlBlock control{};
    // The frame stays in place under the next one, which is why later frames can hold just a
    // rectangle with transparent pixels.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = hundredthsAt(frame.endSlot) - hundredthsAt(frame.firstSlot) + extraHundredths;
    control.TransparentColor = frame.transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    written = written && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR;
    // The first frame always matches here, as writeHeader has just made its colours the global
    // table.
    const bool local = frame.colours != globalColours_;
    const ColourMap colours(frame.colours);
    written = written && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false,
                                          local ? colours.map : nullptr) != GIF_ERROR;
    std::vector<GifPixelType> row(frame.width);
    for (int y = 0; written && y < frame.height; ++y) {
        std::copy_n(frame.pixels.begin() + static_cast<std::size_t>(y) * frame.width, frame.width, row.begin());
        written = EGifPutLine(gif, row.data(), frame.width) != GIF_ERROR;
    }
    if (!written && ok()) error_ = "cannot write " + settings_.path;
    return written;
}

// The held frame goes out before the close, which writes the file's end and can itself fail. A
// further call finds no open handle and returns false.
bool GifRecorder::finish() {
    if (!file_->gif) return false;
    complete_ = true;
    if (!held_ && ok()) error_ = "no graphics screen was shown while recording " + settings_.path;
    if (held_ && ok()) write(*held_, settings_.holdHundredths);
    held_.reset();
    int code = 0;
    if (EGifCloseFile(file_->gif, &code) == GIF_ERROR && ok()) error_ = "cannot write " + settings_.path;
    file_->gif = nullptr;
    if (!ok()) {
        std::error_code ignored;
        std::filesystem::remove(settings_.path, ignored);
    }
    return ok();
}

}  // namespace tavik::tools
