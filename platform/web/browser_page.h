// The page as the browser has it (emscripten only): the calls go to the page's script, which
// passes itself in as Module.page (see shell.html). Keys, typed text and taps come back through
// the exported tavik_key_down, tavik_typed and tavik_tap, to the back end attached here.
#pragma once

#include "platform/web/page.h"
#include "platform/web/web_backend.h"

namespace tavik::platform {

class BrowserPage final : public Page {
public:
    void wait(double ms) override;
    void put(Layer layer, const std::uint32_t* pixels, int width, int height,
             const std::vector<PixelRect>& rects) override;
    void showBlinkLayer(bool shown) override;
    void textLines(const std::string& utf8) override;
    void bell() override;
    void output(const std::string& utf8) override;

    // One line for the visitor beside the picture (a parameter not taken, a warning).
    static void notice(const std::string& line);
    // The back end the page's key and touch handlers reach; null detaches it.
    static void attach(WebBackend* backend);
    // Tells the page that the program ended with `code` (`summary`: in the page's words, else
    // its own); nothing of it runs after that. (The runtime's own exit is not used: after the
    // show's waits it would end in an exception.)
    static void end(int code, const std::string& summary = {});
};

}  // namespace tavik::platform
