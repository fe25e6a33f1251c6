/*
 * Carries calls from C++ into the page's script through EM_JS functions, and brings keys and
 * resizes back through two exported C functions. Pixels and rectangles cross as addresses in the
 * WebAssembly heap, strings as UTF-8 that the script side decodes. Events coming back go to the
 * one back end held in a file-wide pointer; while that is null a key is reported as not taken and
 * a resize is dropped.
 */
#include "platform/web/browser_page.h"

#include <emscripten.h>

namespace {

// put() passes the vector's data as a plain int array of count * 4, so padding or a fifth field
// would shift every rectangle after the first.
static_assert(sizeof(tavik::platform::PixelRect) == 4 * sizeof(int), "the page reads a rectangle as four ints");

tavik::platform::WebBackend* attached = nullptr;

// The show's blocking waits: the stack is put aside (Asyncify) until the page calls back.
EM_JS(void, tavik_page_wait, (double ms), {
    Asyncify.handleSleep(function(wakeUp) { Module.page.wait(ms, wakeUp); });
});
// HEAP32 is indexed in ints, hence the shift of each byte address: address 4096 is index 1024.
EM_JS(void, tavik_page_size, (int* width, int* height), {
    var size = Module.page.surfaceSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
// The script gets views of the heap, not copies: a later draw writes into the same bytes, and
// growing the memory can detach them.
EM_JS(void, tavik_page_put, (int layer, const void* pixels, int width, int height, const int* rects, int count), {
    Module.page.put(layer, new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height,
                    HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
});
EM_JS(void, tavik_page_blink, (int shown), { Module.page.showBlinkLayer(!!shown); });
EM_JS(void, tavik_page_text, (const char* utf8), { Module.page.textLines(UTF8ToString(utf8)); });
EM_JS(void, tavik_page_bell, (), { Module.page.bell(); });
EM_JS(void, tavik_page_output, (const char* utf8), { Module.page.output(UTF8ToString(utf8)); });
EM_JS(void, tavik_page_end, (int code), { Module.page.end(code); });

}  // namespace

extern "C" {

// Flags: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta, 16 NumLock, 32 AltGraph. 1 when the key was the program's.
EMSCRIPTEN_KEEPALIVE int tavik_key_down(const char* code, const char* key, int flags) {
    if (!attached) return 0;
    // Flags 34, for example, is Ctrl with AltGraph (2 + 32), which TranslateKeyDown then treats as
    // no Ctrl at all.
    return attached->keyDown({code, key, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0,
                              (flags & 16) != 0, (flags & 32) != 0})
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE void tavik_resized() {
    if (attached) attached->surfaceResized();
}

}  // extern "C"

namespace tavik::platform {

void BrowserPage::wait(double ms) { tavik_page_wait(ms); }
void BrowserPage::surfaceSize(int& width, int& height) { tavik_page_size(&width, &height); }

void BrowserPage::put(Layer layer, const std::uint32_t* pixels, int width, int height,
                      const std::vector<PixelRect>& rects) {
    tavik_page_put(layer == Layer::Blink ? 1 : 0, pixels, width, height, reinterpret_cast<const int*>(rects.data()),
                   static_cast<int>(rects.size()));
}

void BrowserPage::showBlinkLayer(bool shown) { tavik_page_blink(shown ? 1 : 0); }
void BrowserPage::textLines(const std::string& utf8) { tavik_page_text(utf8.c_str()); }
void BrowserPage::bell() { tavik_page_bell(); }
void BrowserPage::output(const std::string& utf8) { tavik_page_output(utf8.c_str()); }

void BrowserPage::attach(WebBackend* backend) { attached = backend; }

void BrowserPage::end(int code) {
    // Detached first, so that a handler called from here on finds no back end.
    attached = nullptr;
    tavik_page_end(code);
}

}  // namespace tavik::platform
