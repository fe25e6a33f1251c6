/*
 * Tells whether a window can be drawn to through MIT-SHM, and owns an image whose pixels lie in a
 * System V segment attached by both this process and the X server. SharedMemoryWindow() supplies
 * the display, visual and size that make() takes; make() then builds the image, the segment and
 * the server's attachment in that order, and drop() undoes however much of it was reached. Xlib's
 * error handler is one for the whole process and so is the flag it sets here, so two make() calls
 * must not overlap.
 */
#include "platform/linux/window/x11_shared_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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

// Bounds the area, not the sides: 16384x4096 is just allowed. The product is taken in long long,
// so that large sides cannot overflow int.
constexpr long long kLargest = 8192LL * 8192;

// A display on this machine: the memory can be shared with it.
bool Local(Display* display) {
    // ":0" and "unix:0" pass; "localhost:10.0", as ssh forwarding names its display, does not.
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

bool SharedMemoryWindow(SDL_Window* window, X11Window& out, bool eightBitChannels) {
    SDL_SysWMinfo info;
    // SDL reads the version out of the struct before filling it, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    if (!Local(display) || !XShmQueryExtension(display)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    if (attributes.width <= 0 || attributes.height <= 0 ||
        static_cast<long long>(attributes.width) * attributes.height > kLargest)
        return false;
    const Visual* visual = attributes.visual;
    // SDL gives its own windows a DirectColor visual where there is one, its ramps linear.
    const bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (!direct) return false;
    if (eightBitChannels && (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
                             visual->blue_mask != 0xFF))
        return false;
    out = {display, info.info.x11.window, attributes.width, attributes.height, attributes.visual};
    return true;
}

bool X11SharedImage::make(Display* display, void* visual, int width, int height) {
    // Releases an earlier image while display_ is still the connection it was attached on.
    drop();
    display_ = display;
    // On the heap because Xlib keeps the pointer in the image and reads it at each put, long after
    // this returns.
    auto* segment = new XShmSegmentInfo{};
    image_ = XShmCreateImage(display_, static_cast<Visual*>(visual), 24, ZPixmap, nullptr, segment, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
    if (!image_ || image_->bits_per_pixel != 32) {
        delete segment;
        if (image_) XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    image_->obdata = reinterpret_cast<char*>(segment);
    const int id = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (id >= 0) memory_ = shmat(id, nullptr, 0);
    // shmat() fails with -1, not null; memory_ is nulled so that drop() does not detach it, and
    // the id is removed here since the later removal is not reached.
    if (id < 0 || memory_ == reinterpret_cast<void*>(-1)) {
        memory_ = nullptr;
        if (id >= 0) shmctl(id, IPC_RMID, nullptr);
        drop();
        return false;
    }
    segment->shmid = id;
    segment->shmaddr = image_->data = static_cast<char*>(memory_);
    segment->readOnly = False;
    // Errors of earlier requests reach the usual handler first, and are not taken for a refusal.
    XSync(display_, False);
    refused = false;
    const auto previous = XSetErrorHandler(NoteRefusal);
    attached_ = XShmAttach(display_, segment) != 0;
    // XShmAttach() only queues the request; the server's error, if any, arrives during this wait,
    // while NoteRefusal is still installed.
    XSync(display_, False);
    XSetErrorHandler(previous);
    // Freed once both sides have let go of it, even should the program not.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached_ || refused) {
        // Keeps drop() from detaching a segment the server never took, which would be an X error
        // of its own.
        attached_ = false;
        drop();
        return false;
    }
    return true;
}

void X11SharedImage::drop() {
    // Fetched before obdata is cleared below, and deleted last, as the detach still reads it.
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
    display_ = nullptr;
}

}  // namespace tavik::platform
