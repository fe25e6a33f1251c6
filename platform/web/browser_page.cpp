#include "platform/web/browser_page.h"

#include <emscripten.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// put() passes the vector's data as a plain int array of count * 4, so padding or a fifth field
// would shift every rectangle after the first.
static_assert(sizeof(tavik::platform::PixelRect) == 4 * sizeof(int), "the page reads a rectangle as four ints");

tavik::platform::WebBackend* attached = nullptr;

constexpr std::size_t kTextSize = 512;
std::array<char, 2 * kTextSize> texts{};

std::string_view Text(int which) {
    const char* text = texts.data() + which * kTextSize;
    return {text, strnlen(text, kTextSize)};
}

// The show's blocking waits: the stack is put aside (Asyncify) until the page calls back.
EM_JS(void, tavik_page_wait, (double ms), {
    Asyncify.handleSleep(function(wakeUp) { Module.page.wait(ms, wakeUp); });
});
EM_JS(void, tavik_page_put, (int layer, const void* pixels, int width, int height, const int* rects, int count), {
    Module.page.put(layer, new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height,
                    HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
});
EM_JS(void, tavik_page_blink, (int shown), { Module.page.showBlinkLayer(!!shown); });
EM_JS(void, tavik_page_text, (const char* utf8), { Module.page.textLines(UTF8ToString(utf8)); });
EM_JS(void, tavik_page_bell, (), { Module.page.bell(); });
EM_JS(void, tavik_page_output, (const char* utf8), { Module.page.output(UTF8ToString(utf8)); });
EM_JS(void, tavik_page_notice, (const char* utf8), { Module.page.notice(UTF8ToString(utf8)); });
EM_JS(void, tavik_page_end, (int code, const char* summary), { Module.page.end(code, UTF8ToString(summary)); });

}  // namespace

extern "C" {

// Where the page writes the texts it passes (UTF-8, each ended by a zero byte): calling an
// export directly, not through ccall, which under Asyncify answers with a promise while the
// show sleeps and keeps its stack until the show ends.
EMSCRIPTEN_KEEPALIVE char* tavik_texts() { return texts.data(); }

// The key's code and key at kTextSize and 0. Flags: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta, 16
// NumLock, 32 AltGraph. The page has decided already that the key is the program's
// (IsBrowsersKey, in its own words).
EMSCRIPTEN_KEEPALIVE void tavik_key_down(int flags) {
    if (!attached) return;
    attached->keyDown({Text(1), Text(0), (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0,
                       (flags & 16) != 0, (flags & 32) != 0});
}

// Text typed by a soft keyboard or an input method, at 0.
EMSCRIPTEN_KEEPALIVE void tavik_typed() {
    if (attached) attached->typed(Text(0));
}

// 1 when the tap was a key.
EMSCRIPTEN_KEEPALIVE int tavik_tap() { return attached && attached->tap() ? 1 : 0; }

}  // extern "C"

namespace tavik::platform {

void BrowserPage::wait(double ms) { tavik_page_wait(ms); }

void BrowserPage::put(Layer layer, const std::uint32_t* pixels, int width, int height,
                      const std::vector<PixelRect>& rects) {
    tavik_page_put(layer == Layer::Blink ? 1 : 0, pixels, width, height, reinterpret_cast<const int*>(rects.data()),
                   static_cast<int>(rects.size()));
}

void BrowserPage::showBlinkLayer(bool shown) { tavik_page_blink(shown ? 1 : 0); }
void BrowserPage::textLines(const std::string& utf8) { tavik_page_text(utf8.c_str()); }
void BrowserPage::bell() { tavik_page_bell(); }
void BrowserPage::output(const std::string& utf8) { tavik_page_output(utf8.c_str()); }

void BrowserPage::notice(const std::string& line) { tavik_page_notice(line.c_str()); }

void BrowserPage::attach(WebBackend* backend) { attached = backend; }

void BrowserPage::end(int code, const std::string& summary) {
    attached = nullptr;
    tavik_page_end(code, summary.c_str());
}

}  // namespace tavik::platform
