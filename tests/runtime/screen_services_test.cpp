// Display modes, palettes, colours, the cursor and clearing: what each service sets, and that
// every refusal leaves the display as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "tests/support/forwarding_backend.h"
#include "tests/support/headless_machine.h"
#include "tests/support/run_report.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"
#include "tests/support/text_screen.h"

namespace tavik {
namespace {

using machine::DisplayMode;
using machine::Rgb6;
using machine::VideoMemory;
using testing::HeadlessMachine;
using testing::ReportedMessage;
using testing::RowText;

using ScreenBody = std::function<void(VideoMemory&)>;

// Runs `body`, which must end normally, and returns the screen as it left it.
std::unique_ptr<VideoMemory> ScreenAfter(const ScreenBody& body) {
    // The machine is local, so the screen has to be copied out. The copy is taken inside the run,
    // directly after `body`, so it does not include anything done as the program ends. If `body`
    // does not return, no copy is made and the result is null.
    HeadlessMachine machine;
    std::unique_ptr<VideoMemory> screen;
    EXPECT_EQ(machine.run([&] {
                  body(machine.video());
                  screen = std::make_unique<VideoMemory>(machine.video());
              }),
              0)
        << machine.output;
    return screen;
}

// The arrays are compared with EXPECT_TRUE because EXPECT_EQ would print both sides on a mismatch.
// The colours in force are not part of this comparison; tests that care about them draw or print
// something and look at its colour.
void ExpectSameScreen(const VideoMemory& a, const VideoMemory& b) {
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.cursorRow, b.cursorRow);
    EXPECT_EQ(a.cursorColumn, b.cursorColumn);
    EXPECT_TRUE(a.palette == b.palette);
    EXPECT_TRUE(a.pixels == b.pixels);
    EXPECT_TRUE(a.cells == b.cells);
}

// Runs `setup`, then `call`, which must be refused with "Illegal function call" before it
// changes anything on the screen.
void ExpectRefusedUnchanged(const std::function<void()>& setup, const std::function<void()>& call) {
    std::string output;
    // The report goes to `output` and the backend keeps the screen as it stood at the report, so
    // the message and the display can be checked apart.
    auto backend = std::make_unique<testing::ScreenAtReport>(testing::OutputTo(output));
    std::unique_ptr<VideoMemory> before;
    EXPECT_EQ(RunProgram(
                  [&] {
                      setup();
                      // The copy must come after `setup` and before `call`: earlier it would miss
                      // the prepared state, later it would hide a change made by the refused call.
                      before = std::make_unique<VideoMemory>(backend->video());
                      call();
                      // A refusal ends the program body, so this line is reached only if `call`
                      // returned. The run still gives 0, which is why the message has to be
                      // checked as well.
                      ADD_FAILURE() << "the call was not refused";
                  },
                  *backend),
              0);
    EXPECT_EQ(ReportedMessage(output), "Illegal function call") << output;
    // `before` is null if `setup` itself was refused, and `atReport` if nothing was reported. Both
    // are dereferenced next, so this must stop the function.
    ASSERT_TRUE(before && backend->atReport);
    ExpectSameScreen(*backend->atReport, *before);
}

// Something on the screen of any mode, in a colour that is not a default one.
void Scribble() {
    // Colour 3 is accepted in the text mode and both graphics modes, and the line break moves the
    // cursor off its home position.
    SetColor(3);
    PrintText("scribble", LineEnd::Break);
}

// The text mode has no pixels, so its width and height are 0 and only columns and rows describe
// it.
struct Layout {
    ScreenMode from, to;
    DisplayMode shown;
    int width, height, columns, rows;
};

class ModeSwitch : public ::testing::TestWithParam<Layout> {};

TEST_P(ModeSwitch, GivesTheModesGridBlankScreenDefaultColoursAndCursorHome) {
    const Layout l = GetParam();
    // No attribute or pixel has the value -1, so it shows if the probe below was never reached.
    int drawn = -1;
    const auto v = ScreenAfter([&](VideoMemory& v) {
        SetScreenMode(l.from);
        Scribble();
        // This position is inside the grid of each mode and away from (1, 1), so a cursor found at
        // home afterwards was put there by the switch.
        LocateCursor(5, 6);
        SetScreenMode(l.to);
        EXPECT_EQ(v.cursorRow, 1);
        EXPECT_EQ(v.cursorColumn, 1);
        // In text mode the height is 0 and this loop checks nothing; the row check below covers
        // the cells. Those 25 rows exist in each mode, Mode640 having 30.
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) ASSERT_EQ(v.row(y)[x], 0) << x << ',' << y;
        for (int r = 1; r <= 25; ++r) ASSERT_EQ(RowText(v, r), "") << r;
        // The default colour cannot be read from the screen memory, so it is found by drawing
        // without naming one: a character's attribute in text mode, a pixel in the graphics modes.
        if (l.to == ModeText) {
            PrintText("x", LineEnd::Stay);
            drawn = v.cell(1, 1).attr;
        } else {
            PlotPoint(0, 0);
            drawn = v.row(0)[0];
        }
    });
    EXPECT_EQ(v->mode, l.shown);
    EXPECT_EQ(v->width, l.width);
    EXPECT_EQ(v->height, l.height);
    EXPECT_EQ(v->columns, l.columns);
    EXPECT_EQ(v->rows, l.rows);
    EXPECT_EQ(drawn, l.to == ModeText ? 0x07 : 15);
}

// Leaving Mode640 for text gives 80 columns and leaving Mode320 gives 40, so the result of a
// switch depends on the starting mode as well as the target.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeSwitch,
    ::testing::Values(Layout{ModeText, Mode320, DisplayMode::Graphics320, 320, 200, 40, 25},
                      Layout{ModeText, Mode640, DisplayMode::Graphics640, 640, 480, 80, 30},
                      Layout{Mode320, Mode640, DisplayMode::Graphics640, 640, 480, 80, 30},
                      Layout{Mode640, Mode320, DisplayMode::Graphics320, 320, 200, 40, 25},
                      Layout{Mode640, ModeText, DisplayMode::Text, 0, 0, 80, 25},
                      // The text screen keeps the 40 columns of the mode it comes from.
                      Layout{Mode320, ModeText, DisplayMode::Text, 0, 0, 40, 25}));

class SameMode : public ::testing::TestWithParam<ScreenMode> {};

// The same steps run twice, once with the repeated switch and once without, and the two screens
// must match. The final "y" lands at (4, 7) in colour 3, so a switch that reset the cursor or
// colour would show in it. The changed palette entry would likewise reveal a reload of the default
// palette.
TEST_P(SameMode, SwitchingToTheModeInForceChangesNothing) {
    const auto after = ScreenAfter([&](VideoMemory&) {
        SetScreenMode(GetParam());
        Scribble();
        if (GetParam() == Mode640) SetPalette(2, 0x010203);
        LocateCursor(4, 7);
        SetScreenMode(GetParam());
        PrintText("y", LineEnd::Stay);  // still in colour 3
    });
    const auto expected = ScreenAfter([&](VideoMemory&) {
        SetScreenMode(GetParam());
        Scribble();
        if (GetParam() == Mode640) SetPalette(2, 0x010203);
        LocateCursor(4, 7);
        PrintText("y", LineEnd::Stay);
    });
    ExpectSameScreen(*after, *expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, SameMode, ::testing::Values(ModeText, Mode320, Mode640));

// ExpectRefusedUnchanged cannot serve here because the refusal comes from the display, so the test
// brings its own backend.
TEST(ModeSwitch, ADisplayThatCannotShowTheModeRefusesItAndStaysAsItWas) {
    struct NoMode640 : testing::ScreenAtReport {
        using ScreenAtReport::ScreenAtReport;
        bool canShow(DisplayMode mode, std::string& why) override {
            why = "no such mode";
            // Only Graphics640 is turned down. Mode320 must still work, since the test enters it
            // first to have a screen that should survive.
            return mode != DisplayMode::Graphics640;
        }
    };
    std::string output;
    auto backend = std::make_unique<NoMode640>(testing::OutputTo(output));
    std::unique_ptr<VideoMemory> before;
    EXPECT_EQ(RunProgram(
                  [&] {
                      SetScreenMode(Mode320);
                      Scribble();
                      before = std::make_unique<VideoMemory>(backend->video());
                      SetScreenMode(Mode640);
                  },
                  *backend),
              0);
    // The program sees the same message as for a bad argument; the text in `why` is not what is
    // reported.
    EXPECT_EQ(ReportedMessage(output), "Illegal function call");
    ASSERT_TRUE(before && backend->atReport);
    ExpectSameScreen(*backend->atReport, *before);
}

struct Entry {
    int index;
    Rgb6 rgb;
};

// Mode switches that load a palette, with some entries each must hold.
struct PaletteCase {
    ScreenMode mode;
    std::vector<Entry> entries;
};

// Components run from 0 to 63. The bright half adds 21 to each component of the dark half: entry
// 1, {0, 0, 42}, becomes entry 9, {21, 21, 63}. Entry 6 breaks the pattern, with 21 for green
// where 42 would pair with entry 14.
const std::vector<Entry> kSixteenColours{{0, {0, 0, 0}},     {1, {0, 0, 42}},   {2, {0, 42, 0}},
                                         {4, {42, 0, 0}},    {6, {42, 21, 0}},  {7, {42, 42, 42}},
                                         {8, {21, 21, 21}},  {9, {21, 21, 63}}, {12, {63, 21, 21}},
                                         {14, {63, 63, 21}}, {15, {63, 63, 63}}};

// The first sixteen entries are shared with the other modes, then come greys at 16 to 31, hues at
// 32 to 247 and black to the end. The rings start 24 entries apart, at 32, 56, 80 and 104; nine of
// them fill 216 entries, so the last hue is 32 + 216 - 1 = 247.
std::vector<Entry> TwoFiftySixEntries() {
    std::vector<Entry> e = kSixteenColours;
    const std::uint8_t grey[] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) e.push_back({16 + i, {grey[i], grey[i], grey[i]}});
    // The rings of hues: blue, red, yellow and green at full intensity, then the paler and
    // darker rings, and the last hue of the last ring.
    for (Entry hue : {Entry{32, {0, 0, 63}}, Entry{40, {63, 0, 0}}, Entry{44, {63, 63, 0}}, Entry{48, {0, 63, 0}},
                      Entry{56, {31, 31, 63}}, Entry{80, {45, 45, 63}}, Entry{104, {0, 0, 28}},
                      Entry{176, {0, 0, 16}}, Entry{247, {11, 12, 16}}})
        e.push_back(hue);
    for (int i = 248; i < 256; ++i) e.push_back({i, {0, 0, 0}});
    return e;
}

class DefaultPalette : public ::testing::TestWithParam<PaletteCase> {};

// Loaded by every switch, undoing SetPalette.
TEST_P(DefaultPalette, EverySwitchLoadsIt) {
    // A switch to the mode in force does nothing, so Mode640 has to be left through Mode320 and
    // entered again. For the other two modes the first switch already loads the palette, and the
    // second is a repeat without effect.
    const auto v = ScreenAfter([&](VideoMemory&) {
        SetScreenMode(Mode640);
        for (int a = 0; a < 16; ++a) SetPalette(a, 0x3F3F3F);
        SetScreenMode(GetParam().mode == Mode640 ? Mode320 : GetParam().mode);
        SetScreenMode(GetParam().mode);
    });
    for (const Entry& e : GetParam().entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(v->palette[e.index], e.rgb);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DefaultPalette,
                         ::testing::Values(PaletteCase{Mode320, TwoFiftySixEntries()},
                                           PaletteCase{Mode640, kSixteenColours},
                                           PaletteCase{ModeText, kSixteenColours}));

// `value` packs the colour with red in the lowest byte, then green, then blue. 2762301 is 42 *
// 65536 + 38 * 256 + 61, hence {61, 38, 42}.
struct PaletteValue {
    int attribute;
    std::int32_t value;
    Rgb6 rgb;
};

class SetPaletteAccepts : public ::testing::TestWithParam<PaletteValue> {};

// The line is drawn before the palette changes. Its pixels must still hold the attribute number,
// because recolouring happens in the palette and not in the pixels.
TEST_P(SetPaletteAccepts, ChangesTheAttributesColourWhereItIsOnTheScreen) {
    const auto [attribute, value, rgb] = GetParam();
    const auto v = ScreenAfter([&](VideoMemory&) {
        SetScreenMode(Mode640);
        DrawLine(0, 0, 10, 0, attribute);
        SetPalette(attribute, value);
    });
    EXPECT_EQ(v->palette[attribute], rgb);
    EXPECT_EQ(v->row(0)[5], attribute);
}

INSTANTIATE_TEST_SUITE_P(Values, SetPaletteAccepts,
                         ::testing::Values(PaletteValue{3, 2762301, {61, 38, 42}},
                                           PaletteValue{0, 0x3F3F3F, {63, 63, 63}},
                                           PaletteValue{15, 0, {0, 0, 0}},
                                           PaletteValue{7, 0x3F, {63, 0, 0}},
                                           PaletteValue{7, 0x3F00, {0, 63, 0}},
                                           PaletteValue{7, 0x3F0000, {0, 0, 63}}));

// Entry 5 shows that -1 keeps an earlier change instead of restoring the default, and entry 6 that
// it keeps an untouched default.
TEST(SetPalette, MinusOneChangesNothing) {
    const auto v = ScreenAfter([](VideoMemory&) {
        SetScreenMode(Mode640);
        SetPalette(5, 0x010203);
        SetPalette(5, -1);
        SetPalette(6, -1);
    });
    EXPECT_EQ(v->palette[5], (Rgb6{3, 2, 1}));
    EXPECT_EQ(v->palette[6], (Rgb6{42, 21, 0}));
}

TEST(SetPalette, ClearScreenKeepsIt) {
    const auto v = ScreenAfter([](VideoMemory&) {
        SetScreenMode(Mode640);
        SetPalette(5, 0x010203);
        ClearScreen();
    });
    EXPECT_EQ(v->palette[5], (Rgb6{3, 2, 1}));
}

// Each component is limited to 63, so 64 is tried in each of the three bytes, and 1 << 24 sets a
// bit above them. Of the negative values only -1 has a meaning. The pair {16, -1} shows that the
// attribute is checked even when the value asks for no change.
TEST(SetPalette, AttributesAndValuesOutOfRangeAreRefused) {
    const std::pair<int, std::int32_t> refused[] = {
        {16, 0}, {-1, 0}, {3, 64}, {3, 64 << 8}, {3, 64 << 16}, {3, 1 << 24}, {3, -2}, {3, INT32_MIN}, {16, -1}};
    for (auto [attribute, value] : refused) {
        SCOPED_TRACE(::testing::Message() << attribute << ' ' << value);
        ExpectRefusedUnchanged(
            [] {
                SetScreenMode(Mode640);
                SetPalette(3, 0x0A0B0C);
                DrawLine(0, 0, 5, 5, 3);
            },
            [=] { SetPalette(attribute, value); });
    }
}

// An empty `background` stands for the call with one argument, which is a different case from
// passing 0.
struct ColourCase {
    ScreenMode mode;
    int foreground;
    std::optional<int> background;
};

class SetColorAccepts : public ::testing::TestWithParam<std::pair<ScreenMode, int>> {};

TEST_P(SetColorAccepts, LaterDrawingThatNamesNoColourUsesIt) {
    const auto [mode, colour] = GetParam();
    int plotted = -1, lined = -1;
    ScreenAfter([&](VideoMemory& v) {
        SetScreenMode(mode);
        SetColor(colour);
        PlotPoint(1, 1);
        DrawLine(3, 3, 4, 3);
        plotted = v.row(1)[1];
        lined = v.row(3)[4];
    });
    EXPECT_EQ(plotted, colour);
    EXPECT_EQ(lined, colour);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SetColorAccepts,
                         ::testing::Values(std::pair(Mode320, 0), std::pair(Mode320, 255), std::pair(Mode640, 0),
                                           std::pair(Mode640, 15)));

// The graphics modes refuse a background of any kind: {Mode640, 1, 0} fails although both numbers
// are small. In text mode the foreground runs from 0 to 31 and the background from 0 to 15.
TEST(SetColor, ValuesOutsideTheModesRangeAreRefused) {
    const ColourCase refused[] = {{Mode320, 256, {}}, {Mode320, -1, {}}, {Mode640, 16, {}}, {Mode640, -1, {}},
                                  {Mode640, 1, 0},    {Mode320, 1, 0},   {ModeText, 32, {}}, {ModeText, -1, {}},
                                  {ModeText, 32, 0},  {ModeText, 0, 16}, {ModeText, 0, -1}};
    for (const auto& [mode, foreground, background] : refused) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(mode) << ' ' << foreground << ' '
                                          << background.value_or(-99));
        ExpectRefusedUnchanged([mode] { SetScreenMode(mode); },
                               [=] {
                                   if (background) SetColor(foreground, *background);
                                   else SetColor(foreground);
                               });
    }
}

// On the console the report goes onto the screen in the current colours: those from before
// the refused call.
TEST(SetColor, ARefusedCallKeepsTheColoursInForce) {
    struct Case {
        ScreenMode mode;
        std::function<void()> set, refused;
        std::set<int> reportColours;  // text attributes, or pixel colours
    };
    // In the first case the foreground 3 is valid and only the background 16 is not, so both must
    // be checked before either is stored. Its report then stays in 0x12, background 1 and
    // foreground 2. In the second, 18 gives foreground 2 with the blink bit 0x80, and background 4
    // adds 0x40, making 0xC2.
    const Case cases[] = {
        {ModeText, [] { SetColor(2, 1); }, [] { SetColor(3, 16); }, {0x12}},
        {ModeText, [] { SetColor(18, 4); }, [] { SetColor(40); }, {0xC2}},
        {Mode320, [] { SetColor(200); }, [] { SetColor(256); }, {200}},
        {Mode640, [] { SetColor(9); }, [] { SetColor(16); }, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto backend = std::make_unique<testing::ConsoleBackend>();
        std::unique_ptr<VideoMemory> shown;
        RunProgram(
            [&] {
                SetScreenMode(c.mode);
                c.set();
                c.refused();
            },
            *backend);
        ASSERT_TRUE(backend->screenAtWait);
        const VideoMemory& v = *backend->screenAtWait;
        std::set<int> colours;
        if (c.mode == ModeText) {
            ASSERT_EQ(RowText(v, 2).substr(0, 21), "Illegal function call");
            for (int col = 1; col <= 21; ++col) colours.insert(v.cell(2, col).attr);
        } else {
            // The program body draws nothing itself, so the nonzero pixels are those of the
            // report. Comparing the whole set also fails if the report is missing or partly in
            // another colour.
            for (int i = 0; i < v.width * v.height; ++i)
                if (v.pixels[i] != 0) colours.insert(v.pixels[i]);
        }
        EXPECT_EQ(colours, c.reportColours);
    }
}

struct AttributeCase {
    int foreground, background;
    std::uint8_t attribute;
};

class TextColours : public ::testing::TestWithParam<AttributeCase> {};

// Foreground mod 16, background mod 8, blinking from foreground 16.
TEST_P(TextColours, GiveTheCellAttribute) {
    const auto [foreground, background, attribute] = GetParam();
    const auto v = ScreenAfter([&](VideoMemory&) {
        SetColor(foreground, background);
        PrintText("ab", LineEnd::Stay);
    });
    EXPECT_EQ(v->cell(1, 1).attr, attribute);
    EXPECT_EQ(v->cell(1, 2).attr, attribute);
    // The third cell was not printed to, so it keeps the default attribute: SetColor affects later
    // output and does not recolour the screen.
    EXPECT_EQ(v->cell(1, 3).attr, 0x07);
}

// For {20, 1}: 20 mod 16 is 4, background 1 adds 0x10 and blinking adds 0x80, giving 0x94.
// Background 9 is accepted but shows as 1, so {15, 9} gives 0x1F.
INSTANTIATE_TEST_SUITE_P(Colours, TextColours,
                         ::testing::Values(AttributeCase{20, 1, 0x94}, AttributeCase{8, 0, 0x08},
                                           AttributeCase{7, 0, 0x07}, AttributeCase{31, 15, 0xFF},
                                           AttributeCase{15, 9, 0x1F}, AttributeCase{16, 0, 0x80},
                                           AttributeCase{0, 7, 0x70}));

// The second call replaces foreground 1 with 4 and turns on blinking, while background 2 stays:
// 0x80 + 0x20 + 4 = 0xA4.
TEST(TextColours, AnOmittedBackgroundStaysAsItWas) {
    const auto v = ScreenAfter([](VideoMemory&) {
        SetColor(1, 2);
        SetColor(20);
        PrintText("a", LineEnd::Stay);
    });
    EXPECT_EQ(v->cell(1, 1).attr, 0xA4);
}

struct CursorCase {
    ScreenMode mode;
    int row, column;
};

class LocateCursorAccepts : public ::testing::TestWithParam<CursorCase> {};

TEST_P(LocateCursorAccepts, MovesTheCursor) {
    const auto [mode, row, column] = GetParam();
    const auto v = ScreenAfter([&](VideoMemory&) {
        SetScreenMode(mode);
        LocateCursor(row, column);
    });
    EXPECT_EQ(v->cursorRow, row);
    EXPECT_EQ(v->cursorColumn, column);
}

// Rows and columns count from 1, so the largest accepted position equals the grid's size in that
// mode.
INSTANTIATE_TEST_SUITE_P(Corners, LocateCursorAccepts,
                         ::testing::Values(CursorCase{ModeText, 1, 1}, CursorCase{ModeText, 25, 80},
                                           CursorCase{Mode320, 25, 40}, CursorCase{Mode640, 30, 80}));

// The cursor is first set to (3, 4), away from home, so that a refused call that moved or reset it
// would be caught by the screen comparison.
TEST(LocateCursor, PositionsOffTheGridAreRefusedAndMoveNothing) {
    const CursorCase refused[] = {{ModeText, 0, 1},  {ModeText, 26, 1}, {ModeText, 1, 0},  {ModeText, 1, 81},
                                  {ModeText, -1, -1}, {Mode320, 1, 41},  {Mode320, 26, 1}, {Mode640, 31, 1},
                                  {Mode640, 1, 81}};
    for (const auto& [mode, row, column] : refused) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(mode) << ' ' << row << ' ' << column);
        ExpectRefusedUnchanged(
            [mode] {
                SetScreenMode(mode);
                LocateCursor(3, 4);
            },
            [=] { LocateCursor(row, column); });
    }
}

TEST(ClearScreen, BlanksAGraphicsScreenToColourZeroAndKeepsPaletteAndColours) {
    int drawn = -1;
    const auto v = ScreenAfter([&](VideoMemory& v) {
        SetScreenMode(Mode640);
        SetPalette(3, 0x0A0B0C);
        SetColor(5);
        // The box runs along the screen's border, so the first and last pixels are lit and a clear
        // that stopped short would leave some of it.
        DrawBox(0, 0, 639, 479, 3);
        LocateCursor(6, 7);
        ClearScreen();
        EXPECT_EQ(v.cursorRow, 1);
        EXPECT_EQ(v.cursorColumn, 1);
        for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(v.pixels[i], 0) << i;
        // No colour is named here, so the 5 set before the clear must still be in force.
        PlotPoint(9, 9);
        drawn = v.row(9)[9];
    });
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(v->palette[3], (Rgb6{12, 11, 10}));
}

// The digits fill columns 70 to 79 and stop before the last column, so printing on row 25 does not
// reach the end of the screen. Unlike SetColor alone, clearing recolours cells that were never
// written: 17 gives foreground 1 and blinking, background 2 adds 0x20, so each cell becomes 0xA1.
TEST(ClearScreen, BlanksEveryTextCellInTheCurrentColours) {
    const auto v = ScreenAfter([](VideoMemory&) {
        for (int r = 1; r <= 25; ++r) {
            LocateCursor(r, 70);
            PrintText("0123456789", LineEnd::Stay);
        }
        SetColor(17, 2);
        ClearScreen();
    });
    EXPECT_EQ(v->cursorRow, 1);
    EXPECT_EQ(v->cursorColumn, 1);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(v->cell(r, c).ch, ' ') << r << ',' << c;
            ASSERT_EQ(v->cell(r, c).attr, 0xA1) << r << ',' << c;
        }
}

}  // namespace
}  // namespace tavik
