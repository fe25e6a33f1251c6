/*
 * Asks the X server, over a short connection of its own, for the depth and class of one visual,
 * then tests the class before the depth. An empty result means either no objection or no display
 * to ask.
 */
#include "platform/linux/window/display_colours.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/shared/presenter.h"

namespace tavik::platform {
namespace {

const char* ClassName(int c) {
    switch (c) {
        case StaticGray: return "StaticGray";
        case GrayScale: return "GrayScale";
        case StaticColor: return "StaticColor";
        case PseudoColor: return "PseudoColor";
        case DirectColor: return "DirectColor";
        default: return "TrueColor";
    }
}

}  // namespace

std::string UndrawableColours(std::uint32_t window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    int depth = DefaultDepth(display, DefaultScreen(display));
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    XWindowAttributes attributes{};
    // For window 0, or when no visual comes back, the default screen's depth and visual stay in
    // place.
    if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.visual) {
        depth = attributes.depth;
        visual = attributes.visual;
    }
    // Copied out first, since closing the display frees the Visual it is read from.
    const int kind = visual->c_class;
    XCloseDisplay(display);
    const std::string colours = std::string(kUndrawableColours) + std::to_string(depth) + "-bit ";
    if (kind != TrueColor) return colours + ClassName(kind) + ": only TrueColor of 15 to 32 bits is drawn";
    // SDL has no surface of 10-bit channels: the X server's Render draws those, on this machine.
    if (depth == 30) return colours + "TrueColor: drawn only by a local X server with MIT-SHM and Render";
    // An 8-bit TrueColor visual is refused here; an 8-bit PseudoColor one has already returned
    // above.
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return colours + "TrueColor: only 15, 16, 24, 30 and 32 bits are drawn";
    return {};
}

}  // namespace tavik::platform
