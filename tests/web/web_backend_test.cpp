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
    int width = 400, height = 300;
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
    void surfaceSize(int& w, int& h) override { w = width, h = height; }
    void put(Layer layer, const std::uint32_t* pixels, int w, int h, const std::vector<PixelRect>& rects) override {
        puts.push_back({layer, w, h, rects});
        auto& shown = layer == Layer::Blink ? blinkLayer : picture;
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

TEST(WebBackend, APictureOnlyAfterAChangeAndAtMostOnceARefresh) {
    TestPage page;
    WebBackend backend(page, {.speed = std::numeric_limits<double>::infinity()});
    ShowRedScreen(backend);  // the first picture is due at once
    ASSERT_EQ(page.puts.size(), 1u);
    // The 4:3 area of 400x300 is all of it.
    EXPECT_NE(page.at(0, 0), kBlack);
    EXPECT_EQ(page.at(0, 0), page.at(399, 299));

    const auto start = std::chrono::steady_clock::now();
    backend.video().pixels[0] = 1;
    backend.video().damage.markPoint(0, 0);  // as the services mark what they write
    for (int i = 0; i < 100; ++i) backend.pixelsWritten(1);
    const bool withinRefresh = std::chrono::steady_clock::now() - start < CanvasPresenter::kRefresh;
    if (withinRefresh) {
        EXPECT_EQ(page.puts.size(), 1u);
    }
    backend.pauseMs(2 * CanvasPresenter::kRefresh.count());
    ASSERT_EQ(page.puts.size(), 2u);  // the change, once
    // Only the changed tile: the picture's first eight rows, five of the canvas.
    ASSERT_EQ(page.puts[1].rects.size(), 1u);
    EXPECT_EQ(page.puts[1].rects[0].y, 0);
    EXPECT_EQ(page.puts[1].rects[0].h, 5);
    EXPECT_NE(page.at(0, 0), page.at(399, 299));

    backend.pauseMs(2 * CanvasPresenter::kRefresh.count());
    EXPECT_EQ(page.puts.size(), 2u);  // nothing changed, nothing put
}

TEST(WebBackend, AResizePutsTheWholeCanvasWithBlackAroundThePicture) {
    TestPage page;
    WebBackend backend(page, {.speed = std::numeric_limits<double>::infinity()});
    ShowRedScreen(backend);
    page.width = 1000, page.height = 300;  // the area: 400x300 at x 300
    backend.surfaceResized();
    backend.pauseMs(2 * CanvasPresenter::kRefresh.count());
    ASSERT_EQ(page.puts.size(), 2u);
    EXPECT_EQ(page.puts[1].rects, (std::vector<PixelRect>{{0, 0, 1000, 300}}));
    EXPECT_EQ(page.at(299, 150), kBlack);
    EXPECT_NE(page.at(300, 150), kBlack);
    EXPECT_NE(page.at(699, 150), kBlack);
    EXPECT_EQ(page.at(700, 150), kBlack);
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
    const int cellX = 400 * 12 / 640, cellY = 300 * 8 / 400;  // inside cell (1, 2)
    EXPECT_EQ(page.blinkLayer[cellY * 400 + cellX], kBlue);
    EXPECT_EQ(page.blinkLayer[cellY * 400 + cellX - 400 * 8 / 640], 0u);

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
