#include "platform/linux/window/x11_shm_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace tavik::platform {
namespace {

// The X server's refusal of the memory, while it is being attached; any other error is the
// program's usual handler's.
bool refused = false;
int NoteRefusal(Display*, XErrorEvent*) {
    refused = true;
    return 0;
}

constexpr long long kLargest = 8192LL * 8192;

// A display on this machine: the memory can be shared with it.
bool Local(Display* display) {
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

bool X11ShmPicture::take(SDL_Window* window) {
    drop();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    if (!Local(display) || !XShmQueryExtension(display)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    // A window larger than any display is left to SDL's surface, and its refusal.
    if (static_cast<long long>(attributes.width) * attributes.height > kLargest) return false;
    const Visual* visual = attributes.visual;
    // SDL gives its own windows a DirectColor visual where there is one, its ramps linear.
    const bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (attributes.depth != 24 || !direct || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return false;
    display_ = display;
    window_ = info.info.x11.window;
    XShmSegmentInfo* segment = new XShmSegmentInfo{};
    image_ = XShmCreateImage(display_, attributes.visual, 24, ZPixmap, nullptr, segment,
                             static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
    if (!image_ || image_->bits_per_pixel != 32) {
        delete segment;
        if (image_) XDestroyImage(image_);
        image_ = nullptr;
        display_ = nullptr;
        return false;
    }
    image_->obdata = reinterpret_cast<char*>(segment);
    shmId_ = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (shmId_ >= 0) memory_ = shmat(shmId_, nullptr, 0);
    if (shmId_ < 0 || memory_ == reinterpret_cast<void*>(-1)) {
        memory_ = nullptr;
        drop();
        return false;
    }
    segment->shmid = shmId_;
    segment->shmaddr = image_->data = static_cast<char*>(memory_);
    segment->readOnly = False;
    XSync(display_, False);
    refused = false;
    const auto previous = XSetErrorHandler(NoteRefusal);
    attached_ = XShmAttach(display_, segment) != 0;
    XSync(display_, False);
    XSetErrorHandler(previous);
    // Freed once both sides have let go of it, even should the program not.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (!attached_ || refused) {
        attached_ = false;
        drop();
        return false;
    }
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(memory_, image_->width, image_->height, 32, image_->bytes_per_line,
                                                  SDL_PIXELFORMAT_XRGB8888);
    if (!surface_) {
        drop();
        return false;
    }
    return true;
}

void X11ShmPicture::drop() {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    auto* segment = image_ ? reinterpret_cast<XShmSegmentInfo*>(image_->obdata) : nullptr;
    if (attached_) {
        XShmDetach(display_, segment);
        XSync(display_, False);
    }
    attached_ = false;
    if (memory_) shmdt(memory_);
    memory_ = nullptr;
    if (image_) {
        image_->data = nullptr;  // the shared memory, not Xlib's to free
        image_->obdata = nullptr;
        XDestroyImage(image_);
    }
    image_ = nullptr;
    delete segment;
    shmId_ = -1;
    display_ = nullptr;
}

void X11ShmPicture::send(const std::vector<SDL_Rect>& rects) {
    if (!gc_ || rects.empty()) return;
    std::vector<XRectangle> clip;
    clip.reserve(rects.size());
    int left = image_->width, top = image_->height, right = 0, bottom = 0;
    for (const SDL_Rect& r : rects) {
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(image_->width, r.x + r.w), y1 = std::min(image_->height, r.y + r.h);
        if (x0 >= x1 || y0 >= y1) continue;
        clip.push_back({static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
                        static_cast<unsigned short>(y1 - y0)});
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
    if (clip.empty()) return;
    XSetClipRectangles(display_, gc_, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
    XShmPutImage(display_, window_, gc_, image_, left, top, left, top, static_cast<unsigned>(right - left),
                 static_cast<unsigned>(bottom - top), False);
    // The next picture is drawn into the same memory: the server must have read this one.
    XSync(display_, False);
}

}  // namespace tavik::platform
