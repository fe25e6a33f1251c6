// The intro on the headless machine with its virtual clock: the picture it leaves, its pace,
// the keys it reads, the gaps its invisible echo cuts, and the ways out of its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/fonts.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"
#include "show/stages.h"
#include "show/tick_delay.h"
#include "tests/support/tick_counting_backend.h"

namespace tavik {
namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr std::uint8_t kRed = 4, kBarBlack = 16, kLastGrey = 28;

// A Mode320 screen, one colour index a pixel.
struct Screen {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);

    std::uint8_t& at(int x, int y) { return pixels[y * kWidth + x]; }
    std::uint8_t at(int x, int y) const { return pixels[y * kWidth + x]; }

    // An 8x8 text cell as text output paints it: glyph pixels in `colour`, the rest 0.
    void cell(int row, int column, char ch, std::uint8_t colour) {
        const auto& glyph = machine::font::Glyph8x8(static_cast<std::uint8_t>(ch));
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b)
                at((column - 1) * 8 + b, (row - 1) * 8 + r) = (glyph[r] >> (7 - b) & 1) ? colour : 0;
    }
    void text(int row, int column, const std::string& s, std::uint8_t colour) {
        for (std::size_t i = 0; i < s.size(); ++i) cell(row, column + static_cast<int>(i), s[i], colour);
    }
    // A character echoed in colour 0: the whole cell black.
    void blank(int row, int firstColumn, int count) {
        for (int c = firstColumn; c < firstColumn + count; ++c) cell(row, c, ' ', 0);
    }
};

// What the intro leaves before anything is typed, from the written outcome rather than by
// drawing boxes: each bar's black boxes (one pixel right of the red ones, rows 0 to 198, the
// right bar's clipped at x = 319) under the last red box, drawn whole; the texts in grey 28.
Screen FinalPicture() {
    Screen s;
    for (const int left : {0, 299}) {
        for (int y = 0; y <= 198; ++y)
            for (int x = left + 1; x <= std::min(left + 21, kWidth - 1); ++x) s.at(x, y) = kBarBlack;
        for (int y = 0; y < kHeight; ++y) s.at(left, y) = s.at(left + 20, y) = kRed;
        for (int x = left; x <= left + 20; ++x) s.at(x, 0) = s.at(x, kHeight - 1) = kRed;
    }
    s.text(11, 5, "WELCOME TO MY TAVIK SCREEN SAVER", kLastGrey);
    s.text(13, 8, "PRESS ANY KEY TO EXIT IT", kLastGrey);
    s.text(15, 7, "= PRESS ENTER TO CONTINUE =", kLastGrey);
    return s;
}

// "" when equal, else the number of differing pixels and the first few.
std::string Differences(const Screen& actual, const Screen& expected) {
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (actual.at(x, y) != expected.at(x, y) && ++count <= 8)
                out << " (" << x << "," << y << ")=" << int{actual.at(x, y)} << " not "
                    << int{expected.at(x, y)};
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ:" + out.str();
}

using OnCall = std::function<void(testing::TickCountingBackend&, const std::string&)>;

class IntroTest : public ::testing::Test {
protected:
    // Runs `show` as the program with `keys` waiting; `onCall` sees each traced call as it ends.
    void Run(const std::function<void()>& show, const std::string& keys, const OnCall& onCall = {}) {
        platform::HeadlessOptions options;
        options.keys = keys;
        options.output = &output;
        backend = std::make_unique<testing::TickCountingBackend>(std::move(options));
        ForgetTickCalibration();  // a fresh run
        std::uint64_t reads = 0;
        ServiceHooks hooks;
        hooks.trace = [&](std::string_view line) {
            trace.emplace_back(line);
            readsBefore.push_back(backend->tickReads - reads);
            reads = backend->tickReads;
            if (onCall) onCall(*backend, trace.back());
        };
        SetServiceHooks(hooks);
        exitCode = RunProgram(show, *backend);
        SetServiceHooks({});
    }

    // The intro as the driver enters it, in a fresh Mode320. The screen is taken before the
    // program's end sets the start-up text screen again.
    void RunIntro(const std::string& keys, const OnCall& onCall = {}) {
        Run(
            [&] {
                SetScreenMode(Mode320);
                IntroStage();
                returned = true;
                const auto& v = backend->video();
                screen.pixels.assign(v.pixels.begin(), v.pixels.begin() + kWidth * kHeight);
            },
            keys, onCall);
    }

    // The traced calls that start with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : trace)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    std::unique_ptr<testing::TickCountingBackend> backend;
    std::string output;  // standard output of the run
    int exitCode = -1;
    bool returned = false;  // IntroStage came back
    Screen screen;          // as IntroStage left it
    std::vector<std::string> trace;
    std::vector<std::uint64_t> readsBefore;  // tick reads made since the call traced before
};

TEST_F(IntroTest, LeavesTwoRedOutlinesAndTheTextsInGrey28) {
    RunIntro("\r");
    ASSERT_TRUE(returned) << output;
    EXPECT_EQ(Differences(screen, FinalPicture()), "");
    // Red is 42/0/0, the bars' black boxes true black, and grey 28 the ramp's level 45.
    const auto& palette = backend->video().palette;
    EXPECT_EQ(palette[kRed], (machine::Rgb6{42, 0, 0}));
    EXPECT_EQ(palette[kBarBlack], (machine::Rgb6{0, 0, 0}));
    EXPECT_EQ(palette[kLastGrey], (machine::Rgb6{45, 45, 45}));
    std::vector<std::string> colours;
    for (int c = 16; c <= 28; ++c) colours.push_back("SetColor " + std::to_string(c));
    colours.push_back("SetColor 0");
    EXPECT_EQ(Calls("SetColor"), colours);
    EXPECT_EQ(trace.back(), "ReadLine \"\" -> \"\"");
}

// With 540 tick reads a tick, a 10 ms wait is 100 turns (99 reads, the last turn meets 0
// first) and a 55 ms wait 550 turns.
TEST_F(IntroTest, CalibratesOnTheFirstRowThenWaits10MsARowAnd55MsAFadeStep) {
    RunIntro("\r");
    std::vector<std::size_t> waitsAfter;  // index of the traced call each wait follows
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (readsBefore[i] != 0) waitsAfter.push_back(i - 1);
    ASSERT_EQ(waitsAfter.size(), 1u + 399 + 13);
    EXPECT_EQ(trace[waitsAfter[0]], "DrawBox 0 0 20 0 4");
    EXPECT_EQ(trace[waitsAfter[0] + 1], "DrawBox 1 0 21 0 16");
    const std::uint64_t calibration = readsBefore[waitsAfter[0] + 1];
    EXPECT_GT(calibration, 540u);       // more than one tick
    EXPECT_LE(calibration, 2u * 540 + 1);  // up to the first read after two ticks
    for (std::size_t w = 1; w < waitsAfter.size(); ++w) {
        const std::string& call = trace[waitsAfter[w]];
        const bool fade = w > 399;
        EXPECT_EQ(readsBefore[waitsAfter[w] + 1], fade ? 549u : 99u) << "wait " << w << " after " << call;
        if (fade)
            EXPECT_EQ(call, "PrintText \"= PRESS ENTER TO CONTINUE =\" break") << "wait " << w;
        else
            EXPECT_TRUE(call.starts_with("DrawBox") && call.ends_with(" 4")) << "wait " << w << " after " << call;
    }
    EXPECT_EQ(trace[waitsAfter[399]], "DrawBox 299 199 319 0 4");  // the right bar's last row
}

TEST_F(IntroTest, KeysTypedDuringTheBarsAndTheFadeWaitAndBecomeTheLine) {
    std::size_t waitingAtInput = 0;
    RunIntro("", [&](testing::TickCountingBackend& b, const std::string& call) {
        if (call == "DrawBox 0 50 20 0 4") b.inner.pushKeys("hi");
        if (call == "DrawBox 300 120 320 0 16") b.inner.pushKeys(" t");
        if (call == "SetColor 20") b.inner.pushKeys("here\r");  // Enter typed mid-fade
        if (call == "SetColor 0") waitingAtInput = b.inner.keysWaiting();
    });
    ASSERT_TRUE(returned) << output;
    EXPECT_EQ(waitingAtInput, 9u);  // none read before the input
    EXPECT_EQ(trace.back(), "ReadLine \"\" -> \"hi there\"");
    EXPECT_EQ(Calls("SetColor").size(), 14u);  // all 13 fade steps and colour 0 came first
}

// The echo is drawn in colour 0 from row 16, column 1 (pixel rows 120 to 127): each typed
// character blanks its whole cell, cutting the bars' lines where it falls.
struct EchoCase {
    int typed;
    std::vector<int> cut, kept;  // bar lines (x) cut and still whole over rows 120 to 127
};

class IntroEcho : public IntroTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(IntroEcho, TypedCharactersCutGapsIntoTheBarsLines) {
    const EchoCase e = GetParam();
    RunIntro(std::string(static_cast<std::size_t>(e.typed), 'W') + "\r");
    ASSERT_TRUE(returned) << output;
    Screen expected = FinalPicture();
    expected.blank(16, 1, e.typed);
    EXPECT_EQ(Differences(screen, expected), "");
    for (int y = 120; y <= 127; ++y) {
        for (const int x : e.cut) EXPECT_EQ(screen.at(x, y), 0) << "x " << x << ", y " << y;
        for (const int x : e.kept) EXPECT_EQ(screen.at(x, y), kRed) << "x " << x << ", y " << y;
    }
    for (const int x : {0, 20, 299, 319})  // the rows around the gap stay red
        for (const int y : {119, 128}) EXPECT_EQ(screen.at(x, y), kRed) << "x " << x << ", y " << y;
}

INSTANTIATE_TEST_SUITE_P(Lengths, IntroEcho,
                         ::testing::Values(EchoCase{1, {0}, {20, 299, 319}},
                                           EchoCase{2, {0}, {20, 299, 319}},
                                           EchoCase{3, {0, 20}, {299, 319}},
                                           EchoCase{37, {0, 20}, {299, 319}},
                                           EchoCase{38, {0, 20, 299}, {319}},
                                           EchoCase{40, {0, 20, 299, 319}, {}}),
                         [](const auto& info) { return "Typed" + std::to_string(info.param.typed); });

TEST_F(IntroTest, ACommaGivesAnInvisibleRedoFromStartAndANewLine) {
    RunIntro("a,b\rxy\r");
    ASSERT_TRUE(returned) << output;
    EXPECT_EQ(trace.back(), "ReadLine \"\" -> \"xy\"");
    // "a,b" on row 16; Enter, a line break and "Redo from start" on row 18; "xy" on row 19.
    Screen expected = FinalPicture();
    expected.blank(16, 1, 3);
    expected.blank(18, 1, 15);
    expected.blank(19, 1, 2);
    EXPECT_EQ(Differences(screen, expected), "");
    EXPECT_EQ(output, "");
}

// Ctrl+C and Ctrl+Break during the input end the whole program: no cycle, no farewell.
class IntroBreak : public IntroTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(IntroBreak, EndsTheProgramWithBreakAndExitCode0WithoutTheCycle) {
    Run(ShowDriver, "ab" + GetParam() + "cd\r");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output, "*Break*\n");
    EXPECT_EQ(trace.back(), "ReadLine \"\"");  // never had its line
    EXPECT_TRUE(Calls("SetScreenMode Mode640").empty());
    EXPECT_TRUE(Calls("PollKey").empty());
    EXPECT_EQ(backend->inner.keysWaiting(), 0u);  // the keys typed after it were discarded
    EXPECT_EQ(backend->video().mode, machine::DisplayMode::Text);  // the start-up screen again
    EXPECT_TRUE(backend->inner.systemBreakHandling());
}

INSTANTIATE_TEST_SUITE_P(Keys, IntroBreak, ::testing::Values(std::string("\x03"), std::string("\0\0", 2)),
                         [](const auto& info) { return info.param == "\x03" ? "CtrlC" : "CtrlBreak"; });

}  // namespace
}  // namespace tavik
