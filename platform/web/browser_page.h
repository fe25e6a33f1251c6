// The page as the browser has it (emscripten only): the calls go to the page's script, which
// passes itself in as Module.page (see shell.html). Keys and resizes come back through the
// exported tavik_key_down and tavik_resized, to the back end attached here.
#pragma once

#include "platform/web/page.h"
#include "platform/web/web_backend.h"

namespace tavik::platform {

class BrowserPage final : public Page {
public:
    void wait(double ms) override;
    void surfaceSize(int& width, int& height) override;
    void put(Layer layer, const std::uint32_t* pixels, int width, int height,
             const std::vector<PixelRect>& rects) override;
    void showBlinkLayer(bool shown) override;
    void textLines(const std::string& utf8) override;
    void bell() override;
    void output(const std::string& utf8) override;

    // The back end the page's key and resize handlers reach; null detaches it.
    static void attach(WebBackend* backend);
    // Tells the page that the program ended with `code`; nothing of it runs after that. (The
    // runtime's own exit is not used: after the show's waits it would end in an exception.)
    static void end(int code);
};

}  // namespace tavik::platform
