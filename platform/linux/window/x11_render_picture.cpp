#include "platform/linux/window/x11_render_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cstring>

#include "platform/shared/damage_rects.h"
#include "platform/shared/nearest_transform.h"
#include "platform/shared/picture_scaler.h"

namespace tavik::platform {
namespace {

// All rectangles go in one request: one costs the server little more than its pixels.
constexpr long long kRectangleCost = 64;

std::vector<XRectangle> ToX(const std::vector<PixelRect>& rects) {
    std::vector<XRectangle> out;
    out.reserve(rects.size());
    for (const PixelRect& r : rects)
        if (r.w > 0 && r.h > 0)
            out.push_back({static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.w),
                           static_cast<unsigned short>(r.h)});
    return out;
}

bool DeepEnough(const XRenderPictFormat& format) {
    const XRenderDirectFormat& d = format.direct;
    return std::min({d.redMask, d.greenMask, d.blueMask}) >= 0xFF;
}

// The picture's pixmap is of 24 bits whatever the window's depth.
bool HasPixmapDepth24(Display* display) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i) found |= formats[i].depth == 24 && formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return found;
}

}  // namespace

bool X11RenderPicture::take(SDL_Window* window) {
    drop();
    X11Window target;
    if (!SharedMemoryWindow(window, target, false)) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRenderQueryExtension(target.display, &event, &error) || !XRenderQueryVersion(target.display, &major, &minor) ||
        (major == 0 && minor < 6))
        return false;
    // The picture goes at 8 bits a channel and the server converts it to the window's: nothing
    // is lost where the window's channels are as deep (24 bits) or deeper (30 bits). Shallower
    // windows are drawn by the program, through the visual's masks.
    XRenderPictFormat* format = XRenderFindVisualFormat(target.display, static_cast<Visual*>(target.visual));
    if (!format || format->type != PictTypeDirect || !DeepEnough(*format) || !HasPixmapDepth24(target.display))
        return false;
    display_ = target.display;
    window_ = target.window;
    visual_ = target.visual;
    windowWidth_ = target.width;
    windowHeight_ = target.height;
    area_ = PictureArea(windowWidth_, windowHeight_);
    windowPicture_ = XRenderCreatePicture(display_, window_, format, 0, nullptr);
    drawnSerial_ = 0;
    return true;
}

void X11RenderPicture::dropPicture() {
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    if (pixmapPicture_) XRenderFreePicture(display_, pixmapPicture_);
    pixmapPicture_ = 0;
    if (pixmap_) XFreePixmap(display_, pixmap_);
    pixmap_ = 0;
    image_.drop();
    width_ = height_ = 0;
    drawnSerial_ = 0;
}

void X11RenderPicture::drop() {
    if (!display_) return;
    dropPicture();
    if (windowPicture_) XRenderFreePicture(display_, windowPicture_);
    windowPicture_ = 0;
    display_ = nullptr;
}

// Memory, pixmap and scale for pictures of this size.
bool X11RenderPicture::size(int width, int height) {
    if (width == width_ && height == height_) return true;
    dropPicture();
    const auto across = NearestTransform(width, area_.w), down = NearestTransform(height, area_.h);
    XRenderPictFormat* format = XRenderFindStandardFormat(display_, PictStandardRGB24);
    if (!across || !down || !format) return false;
    if (!image_.make(display_, visual_, width, height)) return false;
    pixmap_ = XCreatePixmap(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height), 24);
    gc_ = XCreateGC(display_, pixmap_, 0, nullptr);  // of the pixmap's depth, which may not be the window's
    pixmapPicture_ = XRenderCreatePicture(display_, pixmap_, format, 0, nullptr);
    XRenderSetPictureFilter(display_, pixmapPicture_, const_cast<char*>(FilterNearest), nullptr, 0);
    XTransform transform{};
    transform.matrix[0][0] = across->scale;
    transform.matrix[0][2] = across->offset;
    transform.matrix[1][1] = down->scale;
    transform.matrix[1][2] = down->offset;
    transform.matrix[2][2] = XDoubleToFixed(1);
    XRenderSetPictureTransform(display_, pixmapPicture_, &transform);
    FirstShowing(firstColumn_, width, area_.w);
    FirstShowing(firstRow_, height, area_.h);
    width_ = width;
    height_ = height;
    return true;
}

// The memory holds the picture drawn last: of each row of each part, only the bytes that differ
// from `before` (all of it without one) are converted, found eight at a time. Each part is then cut to the columns that
// changed in it, and left out when nothing did: the server scales only that. Its rows stay as they
// are, on the tiles' rows: the server's clip region is cut into bands at every top and bottom of
// a rectangle, and more, shorter boxes cost it more than the rows they save.
void X11RenderPicture::upload(const Frame& frame, const Frame* before, std::vector<PixelRect>& parts,
                              const std::array<std::uint32_t, 256>& colours) {
    const _XImage* image = image_.get();
    std::size_t kept = 0;
    for (const PixelRect& part : parts) {
        int left = part.x + part.w, right = part.x - 1;
        for (int y = part.y; y < part.y + part.h; ++y) {
            const std::uint8_t* source = frame.row(y);
            auto* row = reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            auto convert = [&](int first, int end) {
                for (int x = first; x < end; ++x) row[x] = colours[source[x]];
                left = std::min(left, first), right = std::max(right, end - 1);
            };
            if (!before) {
                convert(part.x, part.x + part.w);
                continue;
            }
            changed_span::ForEachDifference(source + part.x, before->row(y) + part.x, part.w,
                                            [&](int first, int end) { convert(part.x + first, part.x + end); });
        }
        if (left <= right) parts[kept++] = {left, part.y, right - left + 1, part.h};
    }
    parts.resize(kept);
}

void X11RenderPicture::fill() {
    XRenderPictureAttributes none{};
    none.clip_mask = None;
    XRenderChangePicture(display_, windowPicture_, CPClipMask, &none);
    const XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangle(display_, PictOpSrc, windowPicture_, &black, 0, 0, static_cast<unsigned>(windowWidth_),
                         static_cast<unsigned>(windowHeight_));
}

void X11RenderPicture::clear() {
    if (!display_) return;
    fill();
    XSync(display_, False);
    drawnSerial_ = 0;
}

bool X11RenderPicture::present(const Frame& frame, const Frame* before, const std::array<std::uint32_t, 256>& colours,
                               bool whole) {
    if (!display_ || frame.width <= 0 || frame.height <= 0) return true;
    if (frame.width != width_ || frame.height != height_) whole = true;
    if (!size(frame.width, frame.height)) return false;
    const bool same = frame.serial != 0 && frame.serial == drawnSerial_;
    const bool known = same || (before && before->serial != 0 && before->serial == drawnSerial_);
    const bool all = whole || !known || colours != drawnColours_;
    if (!all && same) return true;
    std::vector<PixelRect> parts;
    if (all) {
        parts.push_back({0, 0, frame.width, frame.height});
    } else {
        parts = DamageRects(frame.damage, frame.width, frame.height, kRectangleCost);
        if (parts.empty()) return true;
    }
    upload(frame, all ? nullptr : before, parts, colours);
    if (parts.empty() && !whole) {
        drawnSerial_ = frame.serial;
        drawnColours_ = colours;
        return true;
    }
    std::vector<PixelRect> shown;
    PixelRect box{windowWidth_, windowHeight_, 0, 0};
    int right = 0, bottom = 0;
    for (const PixelRect& p : parts) {
        const int left = firstColumn_[p.x], top = firstRow_[p.y];
        const PixelRect r{area_.x + left, area_.y + top, firstColumn_[p.x + p.w] - left, firstRow_[p.y + p.h] - top};
        if (r.w <= 0 || r.h <= 0) continue;
        shown.push_back(r);
        box.x = std::min(box.x, r.x), box.y = std::min(box.y, r.y);
        right = std::max(right, r.x + r.w), bottom = std::max(bottom, r.y + r.h);
    }
    const std::vector<XRectangle> clip = ToX(parts);
    XSetClipRectangles(display_, gc_, 0, 0, const_cast<XRectangle*>(clip.data()), static_cast<int>(clip.size()), Unsorted);
    XShmPutImage(display_, pixmap_, gc_, image_.get(), 0, 0, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                 False);
    if (whole) fill();
    if (!shown.empty()) {
        std::vector<XRectangle> windowClip = ToX(shown);
        XRenderSetPictureClipRectangles(display_, windowPicture_, 0, 0, windowClip.data(),
                                        static_cast<int>(windowClip.size()));
        XRenderComposite(display_, PictOpSrc, pixmapPicture_, None, windowPicture_, box.x - area_.x, box.y - area_.y, 0,
                         0, box.x, box.y, static_cast<unsigned>(right - box.x), static_cast<unsigned>(bottom - box.y));
    }
    // The next picture is written into the same memory: the server must have read this one.
    XSync(display_, False);
    drawnSerial_ = frame.serial;
    drawnColours_ = colours;
    return true;
}

}  // namespace tavik::platform
