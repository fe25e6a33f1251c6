// What the web back end needs of the page around it: the browser's turn, the canvas and its
// blink layer, the text of the screen, the bell and the program's output. browser_page.cpp is
// the browser's; tests give their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/picture_area.h"

namespace tavik::platform {

class Page {
public:
    enum class Layer : std::uint8_t { Picture, Blink };

    virtual ~Page() = default;
    // The browser's turn (events, painting, key handlers): back after `ms` milliseconds, or
    // sooner when a key or a resize came; 0 is one turn.
    virtual void wait(double ms) = 0;
    // `rects` of a picture of `width` x `height` RGBA pixels (R first in memory) onto a layer,
    // which takes that size (and is then blank but for them); the page scales it to the 4:3 area.
    // The page may draw them at the display's next frame, from `pixels` as they are then: they
    // stay valid, and change only by later puts.
    virtual void put(Layer layer, const std::uint32_t* pixels, int width, int height,
                     const std::vector<PixelRect>& rects) = 0;
    virtual void showBlinkLayer(bool shown) = 0;
    // The text screen's 25 lines, for reading and copying.
    virtual void textLines(const std::string& utf8) = 0;
    virtual void bell() = 0;
    // What the program wrote to standard output, as UTF-8.
    virtual void output(const std::string& utf8) = 0;
};

}  // namespace tavik::platform
