// The web back end over a page of the test's own: what reaches the canvas and when, the text
// screen's extras, the keys, and the end's screen.
#include "platform/web/web_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

#include "machine/display_modes.h"
#include "machine/palettes.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"

namespace tavik::platform {

using namespace machine;
namespace {

using namespace std::chrono_literals;

class TestPage final : public Page {
public:
    int width = 0, height = 0;  // of the picture's layer, as put last
    struct Put {
        Layer layer;
        int width, height;
        std::vector<PixelRect> rects;
    };
    std::vector<Put> puts;
    std::vector<std::uint32_t> picture, blinkLayer;  // what the canvas and its layer show
    bool blinkShown = false;
    std::string lines, written;
    int bells = 0;

    void wait(double ms) override { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }
    void put(Layer layer, const std::uint32_t* pixels, int w, int h, const std::vector<PixelRect>& rects) override {
        puts.push_back({layer, w, h, rects});
        auto& shown = layer == Layer::Blink ? blinkLayer : picture;
        if (layer == Layer::Picture && (w != width || h != height)) width = w, height = h, shown.clear();
        shown.resize(static_cast<std::size_t>(w) * h);
        for (const PixelRect& r : rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) shown[y * w + x] = pixels[y * w + x];
    }
    void showBlinkLayer(bool shown) override { blinkShown = shown; }
    void textLines(const std::string& utf8) override { lines = utf8; }
    void bell() override { ++bells; }
    void output(const std::string& utf8) override { written += utf8; }

    std::uint32_t at(int x, int y) const { return picture[y * width + x]; }
};

constexpr std::uint32_t kBlack = 0xFF000000, kBlue = 0xFFAA0000;  // RGBA, R the first byte

// The 640x480 mode laid out as the services lay it out, every pixel colour 4 (red).
void ShowRedScreen(WebBackend& backend) {
    VideoMemory& video = backend.video();
    const ModeGeometry g = GeometryOf(DisplayMode::Graphics640);
    video.mode = DisplayMode::Graphics640;
    video.width = g.width, video.height = g.height;
    video.palette = palettes::SixteenColours();
    std::fill_n(video.pixels.begin(), g.width * g.height, 4);
    backend.switchMode(DisplayMode::Graphics640);
}

TEST(WebBackend, APictureAtTheModesSizeOnlyAfterAChangeAndOnlyItsChangedRows) {
    TestPage page;
    WebBackend backend(page, {.speed = std::numeric_limits<double>::infinity()});
    ShowRedScreen(backend);  // the first picture is due at once, whole
    ASSERT_EQ(page.puts.size(), 1u);
    EXPECT_EQ(page.puts[0].rects, (std::vector<PixelRect>{{0, 0, 640, 480}}));
    EXPECT_NE(page.at(0, 0), kBlack);
    EXPECT_EQ(page.at(0, 0), page.at(639, 479));

    const auto start = std::chrono::steady_clock::now();
    // As the services write and mark them.
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 3}, {0, 479}}) {
        backend.video().pixels[y * 640 + x] = 1;
        backend.video().damage.markPoint(x, y);
    }
    for (int i = 0; i < 100; ++i) backend.pixelsWritten(1);
    if (std::chrono::steady_clock::now() - start < CanvasPresenter::kRefresh) {
        EXPECT_EQ(page.puts.size(), 1u);
    }
    backend.pauseMs(100);
    ASSERT_EQ(page.puts.size(), 2u);  // the change, once: rows 0, 3 and 479
    EXPECT_EQ(page.puts[1].rects, (std::vector<PixelRect>{{0, 0, 640, 1}, {0, 3, 640, 1}, {0, 479, 640, 1}}));
    EXPECT_EQ(page.at(0, 0), kBlue);
    EXPECT_EQ(page.at(5, 3), kBlue);
    EXPECT_NE(page.at(1, 0), kBlue);

    backend.pauseMs(100);
    EXPECT_EQ(page.puts.size(), 2u);  // nothing changed, nothing put

    // A new palette: every row again, in its colours.
    backend.video().palette[4] = {63, 63, 63};
    backend.video().damage.markAll();
    backend.paletteChanged();
    backend.pauseMs(100);
    ASSERT_EQ(page.puts.size(), 3u);
    EXPECT_EQ(page.puts[2].rects, (std::vector<PixelRect>{{0, 0, 640, 480}}));
    EXPECT_EQ(page.at(639, 0), 0xFFFFFFFFu);
}

TEST(WebBackend, AnotherModeIsPutWholeAtItsOwnSize) {
    TestPage page;
    WebBackend backend(page, {.speed = std::numeric_limits<double>::infinity()});
    ShowRedScreen(backend);
    VideoMemory& video = backend.video();
    const ModeGeometry g = GeometryOf(DisplayMode::Graphics320);
    video.mode = DisplayMode::Graphics320;
    video.width = g.width, video.height = g.height;
    std::fill_n(video.pixels.begin(), g.width * g.height, 1);
    backend.switchMode(DisplayMode::Graphics320);
    backend.pauseMs(100);
    ASSERT_EQ(page.puts.size(), 2u);
    EXPECT_EQ(page.puts[1].width, 320);
    EXPECT_EQ(page.puts[1].height, 200);
    EXPECT_EQ(page.puts[1].rects, (std::vector<PixelRect>{{0, 0, 320, 200}}));
    EXPECT_EQ(page.at(319, 199), kBlue);
}

TEST(WebBackend, TheTextScreenAsTextAndItsBlinkOnALayer) {
    TestPage page;
    WebBackend backend(page, {});
    VideoMemory& video = backend.video();
    video.cell(1, 1) = {'H', 0x07};
    video.cell(1, 2) = {'i', 0x9C};  // blinking light red on blue
    backend.textChanged();
    backend.presentNow();
    EXPECT_EQ(page.lines.substr(0, 3), "Hi\n");
    EXPECT_TRUE(page.blinkShown);
    // The layer: the blinking cell's background (blue), see-through elsewhere.
    ASSERT_FALSE(page.blinkLayer.empty());
    const int cellX = 12, cellY = 8;  // inside cell (1, 2) of the 640x400 screen
    EXPECT_EQ(page.blinkLayer[cellY * 640 + cellX], kBlue);
    EXPECT_EQ(page.blinkLayer[cellY * 640 + cellX - 8], 0u);

    video.cell(1, 2).attr = 0x0C;
    backend.textChanged();
    backend.presentNow();
    EXPECT_FALSE(page.blinkShown);
}

TEST(WebBackend, KeysInTheOrderTypedAndTheBellForACharacterWithoutAByte) {
    TestPage page;
    WebBackend backend(page, {});
    EXPECT_TRUE(backend.keyDown({"KeyA", "a"}));
    EXPECT_TRUE(backend.keyDown({"KeyE", "€"}));
    EXPECT_TRUE(backend.keyDown({"Enter", "Enter"}));
    EXPECT_FALSE(backend.keyDown({"ShiftLeft", "Shift", true}));
    EXPECT_EQ(backend.takeKey(), (PcKey{'a', 0x1E}));
    EXPECT_EQ(page.bells, 1);
    EXPECT_EQ(backend.waitKey(), (PcKey{13, 0x1C}));
    EXPECT_EQ(backend.takeKey(), std::nullopt);

    TestPage saverPage;
    WebBackend saver(saverPage, {.screenSaver = true});
    EXPECT_FALSE(saver.keyDown({"KeyA", "a"}));
    EXPECT_EQ(saver.takeKey(), std::nullopt);
}

TEST(WebBackend, AfterAGraphicsModeTheEndShowsWhatStandardOutputWrote) {
    TestPage page;
    WebBackend backend(page, {});
    ShowRedScreen(backend);
    backend.writeOutput("\n*Break*\n");
    EXPECT_EQ(page.written, "\n*Break*\n");
    backend.restoreStartupDisplay();
    backend.presentNow();
    EXPECT_TRUE(backend.isStartupDisplay());
    EXPECT_EQ(page.lines.substr(0, 9), "\n*Break*\n");
    EXPECT_EQ(page.at(0, 0), kBlack);
}

// The page is the console: a refused call's report is drawn on the screen and written to the
// output, a key is waited for, and the end's text screen has the report.
TEST(WebBackend, ARunTimeErrorReportAsTheConsoleShowsIt) {
    TestPage page;
    WebBackend backend(page, {.speed = std::numeric_limits<double>::infinity()});
    backend.keyDown({"KeyQ", "q"});  // typed ahead: dropped before the wait
    std::thread key([&] {
        std::this_thread::sleep_for(400ms);
        backend.keyDown({"Space", " "});
    });
    const int code = RunProgram([] {
        SetScreenMode(Mode640);
        SetColor(300);
    }, backend);
    key.join();
    EXPECT_EQ(code, 0);
    EXPECT_NE(page.written.find("\nIllegal function call in module TAVIK    at address "), std::string::npos)
        << page.written;
    EXPECT_NE(page.written.find("Hit any key to return to system"), std::string::npos);
    backend.presentNow();
    EXPECT_NE(page.lines.find("Illegal function call in module TAVIK"), std::string::npos) << page.lines;
}

}  // namespace
}  // namespace tavik::platform
