// ReadLine: editing keys, the bell, the length limit, trimming and quotes, "Redo from start",
// the break keys, the cursor in the graphics modes, and lines read from redirected input.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/forwarding_backend.h"
#include "tests/support/headless_machine.h"
#include "tests/support/run_report.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"
#include "tests/support/text_screen.h"

namespace tavik {
namespace {

using namespace std::string_literals;
using machine::VideoMemory;
using testing::HeadlessMachine;
using testing::ReportedMessage;
using testing::RowText;

// The count is converted to an unsigned size, so it must not be negative.
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Extended keys, code 0 then the scan code.
const std::string kLeft = "\0K"s, kRight = "\0M"s, kHome = "\0G"s, kEnd = "\0O"s, kIns = "\0R"s,
                  kDel = "\0S"s, kF1 = "\0;"s, kCtrlBreak = "\0\0"s;

// What one run of ReadLines leaves behind. The exit code stays -1 until the run has returned, and
// the screen stays null when no ReadLine came back, so check the number of lines before using it.
struct Reading {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string output;
    int bells = 0;
    std::size_t keysLeft = 0;
    std::unique_ptr<VideoMemory> screen;  // as the last ReadLine left it
};

// Runs `before`, then `reads` ReadLine calls on a machine with `keys` waiting.
Reading ReadLines(const std::string& keys, int reads = 1, const std::function<void()>& before = [] {},
                  std::istream* redirected = nullptr) {
    platform::HeadlessOptions options;
    options.keys = keys;
    options.redirectedInput = redirected;
    HeadlessMachine machine(options);
    Reading r;
    r.exitCode = machine.run([&] {
        before();
        for (int n = 0; n < reads; ++n) {
            // A break key or the end of redirected input ends the program inside ReadLine. The
            // line is then not added, so the list holds completed lines only.
            r.lines.push_back(ReadLine(""));
            // The copy is made inside the program, before a later read or the end of the program
            // can change the display.
            r.screen = std::make_unique<VideoMemory>(machine.video());
        }
    });
    r.output = machine.output;
    r.bells = machine.backend->bells();
    r.keysLeft = machine.backend->keysWaiting();
    return r;
}

// One key sequence and its outcome. The returned line and the row on the screen are kept apart
// because trimming and the removal of quotes change only what is returned, not what was echoed.
struct EditCase {
    const char* name;
    std::string keys;
    std::string line;   // what ReadLine returns
    std::string shown;  // row 1 afterwards
    int bells;
};

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, GivesTheEditedLineAndShowsIt) {
    const EditCase& c = GetParam();
    const Reading r = ReadLines(c.keys);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Stops here unless a line was read, since the checks below use the first line and the saved
    // screen.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], c.line);
    EXPECT_EQ(RowText(*r.screen, 1), c.shown);
    EXPECT_EQ(r.bells, c.bells);
    // Every sequence in the table fits on row 1, so Enter always leaves the cursor at the start of
    // row 2.
    EXPECT_EQ(r.screen->cursorRow, 2);
    EXPECT_EQ(r.screen->cursorColumn, 1);
}

// After "abc" two Left keys put the cursor on b: X then gives aXc by overwriting, or aXbc once Ins
// has switched to inserting. Ins a second time switches back. In the bell case Tab, F1, 7F and 01
// ring once each, four in all, and none enters the line. Blanks are trimmed outside quotes but
// kept inside, a missing closing quote is accepted, and a quote within a word is an ordinary
// character.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(
        EditCase{"Typed", "abc\r", "abc", "abc", 0},
        EditCase{"Empty", "\r", "", "", 0},
        EditCase{"BlanksTrimmed", "  a b  \r", "a b", "  a b", 0},
        EditCase{"OnlyBlanks", "   \r", "", "", 0},
        EditCase{"LeftThenTypeOverwrites", "abc" + kLeft + kLeft + "X\r", "aXc", "aXc", 0},
        EditCase{"InsInserts", "abc" + kLeft + kLeft + kIns + "X\r", "aXbc", "aXbc", 0},
        EditCase{"InsTwiceOverwritesAgain", "abc" + kLeft + kLeft + kIns + kIns + "X\r", "aXc", "aXc", 0},
        EditCase{"Home", "abc" + kHome + "X\r", "Xbc", "Xbc", 0},
        EditCase{"End", "abc" + kHome + kEnd + "d\r", "abcd", "abcd", 0},
        EditCase{"Right", "abc" + kHome + kRight + "X\r", "aXc", "aXc", 0},
        EditCase{"RightStopsAtTheEnd", "ab" + kRight + kRight + "c\r", "abc", "abc", 0},
        EditCase{"LeftStopsAtTheStart", kLeft + "ab" + kHome + kLeft + "X\r", "Xb", "Xb", 0},
        EditCase{"Backspace", "abc\b\r", "ab", "ab", 0},
        EditCase{"BackspaceInTheMiddle", "abc" + kLeft + "\b\r", "ac", "ac", 0},
        EditCase{"BackspaceAtTheStartRingsTheBell", "\bab\r", "ab", "ab", 1},
        EditCase{"Del", "abc" + kHome + kDel + "\r", "bc", "bc", 0},
        EditCase{"DelAtTheEndDoesNothing", "abc" + kDel + "\r", "abc", "abc", 0},
        EditCase{"EscClears", "abcd\x1bxy\r", "xy", "xy", 0},
        EditCase{"OtherKeysRingTheBell", "a\tb" + kF1 + "c\x7f\x01\r", "abc", "abc", 4},
        EditCase{"CommaInQuotes", "\"a,b\"\r", "a,b", "\"a,b\"", 0},
        EditCase{"QuotesKeepBlanks", "  \"  x  \"  \r", "  x  ", "  \"  x  \"", 0},
        EditCase{"NoClosingQuote", "\"abc\r", "abc", "\"abc", 0},
        EditCase{"QuoteInsideAWord", "a\"b\r", "a\"b", "a\"b", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With 80 columns the 100 characters fill row 1 and put 20 on row 2. Enter has to go below the
// last row of the echo, to row 3, not merely below the row where typing began.
TEST(LineEditing, EchoWrapsAndEnterGoesBelowTheLine) {
    const Reading r = ReadLines(Repeat('a', 100) + "\r");
    EXPECT_EQ(r.lines[0], Repeat('a', 100));
    EXPECT_EQ(RowText(*r.screen, 1), Repeat('a', 80));
    EXPECT_EQ(RowText(*r.screen, 2), Repeat('a', 20));
    EXPECT_EQ(r.screen->cursorRow, 3);
    EXPECT_EQ(r.screen->cursorColumn, 1);
}

TEST(LineEditing, ThePromptComesFirstWithoutAQuestionMark) {
    HeadlessMachine machine({.keys = "abc\r"});
    std::string line;
    ASSERT_EQ(machine.run([&] { line = ReadLine("Name: "); }), 0);
    EXPECT_EQ(line, "abc");
    EXPECT_EQ(RowText(machine.video(), 1), "Name: abc");
}

TEST(LineEditing, ALineTypedOnTheLastWindowRowScrollsTheWindow) {
    // Row 25 lies outside the scrolling window of rows 1 to 24. LineEnd::Stay keeps the cursor
    // from moving on after the status text, so preparing the screen scrolls nothing.
    const Reading r = ReadLines(Repeat('s', 100) + "\r", 1, [] {
        LocateCursor(25, 1);
        PrintText("status", LineEnd::Stay);
        LocateCursor(1, 1);
        PrintText("top", LineEnd::Stay);
        LocateCursor(24, 1);
    });
    EXPECT_EQ(r.lines[0], Repeat('s', 100));
    // The echo starts on row 24. Its wrap after 80 characters scrolls once and Enter scrolls
    // again, so the two parts end on rows 22 and 23, row 24 is blank and the status row has not
    // moved.
    EXPECT_EQ(RowText(*r.screen, 22), Repeat('s', 80));
    EXPECT_EQ(RowText(*r.screen, 23), Repeat('s', 20));
    EXPECT_EQ(RowText(*r.screen, 24), "");
    EXPECT_EQ(RowText(*r.screen, 25), "status");
    EXPECT_EQ(r.screen->cursorRow, 24);
}

TEST(LineEditing, AtMost255CharactersAndTheBellForMore) {
    const Reading r = ReadLines(Repeat('x', 300) + "\r");
    EXPECT_EQ(r.lines[0], Repeat('x', 255));
    // Of the 300 keys 255 are taken and the other 45 ring the bell once each. Enter still works on
    // the full line.
    EXPECT_EQ(r.bells, 45);
    // 255 characters are three full rows of 80 and 15 more on row 4.
    EXPECT_EQ(RowText(*r.screen, 4), Repeat('x', 15));
    EXPECT_EQ(r.screen->cursorRow, 5);

    // Inserting into a full line would make it longer, so y is turned away with one bell and no
    // character is pushed off the end.
    const Reading inserting = ReadLines(Repeat('x', 255) + kHome + kIns + "y\r");
    EXPECT_EQ(inserting.lines[0], Repeat('x', 255));
    EXPECT_EQ(inserting.bells, 1);

    // Overwriting keeps the length at 255, so the same key is accepted on a full line without a
    // bell.
    const Reading overwriting = ReadLines(Repeat('x', 255) + kHome + "y\r");
    EXPECT_EQ(overwriting.lines[0], std::string(1, 'y').append(Repeat('x', 254)));
    EXPECT_EQ(overwriting.bells, 0);
}

TEST(LineEditing, KeysTypedAheadAreReadFirstAndNothingIsDiscarded) {
    // The second ReadLine finds its line already in the buffer. The four keys of "left" remain
    // because a normal read discards nothing before or after it.
    const Reading r = ReadLines("first\rsecond\rleft", 2);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(r.keysLeft, 4u);
    EXPECT_EQ(RowText(*r.screen, 1), "first");
    EXPECT_EQ(RowText(*r.screen, 2), "second");
}

// A comma, or text after a closing quote: a line break, "Redo from start", a line break, and
// the line is read again.
TEST(LineEditing, MoreThanOneItemIsReadAgain) {
    // The lone comma shows that two empty items are also more than one. In the second text the
    // closing quote ends the item, so the c after it is surplus.
    for (const std::string first : {"a,b", "\"ab\" c", ","}) {
        SCOPED_TRACE(first);
        // A single ReadLine call takes both typed lines. The rejected one is never returned, which
        // is why the list below holds "ok" alone.
        const Reading r = ReadLines(first + "\rok\r");
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.lines, (std::vector<std::string>{"ok"}));
        EXPECT_EQ(RowText(*r.screen, 1), first);
        int redo = 0;
        // Looks for the first row with the message and leaves 0 when there is none. The checks
        // after it are relative to that row, so they do not depend on how many rows lie between it
        // and the rejected line.
        for (int row = 2; row <= 24 && !redo; ++row)
            if (RowText(*r.screen, row) == "Redo from start") redo = row;
        ASSERT_NE(redo, 0);
        EXPECT_EQ(RowText(*r.screen, redo + 1), "ok");
        EXPECT_EQ(r.screen->cursorRow, redo + 2);
    }
}

// Standard output is redirected on the headless machine: the words go there, nothing waits.
TEST(LineBreakKeys, CtrlCAndCtrlBreakPrintBreakAndEndTheProgramWithZero) {
    // Ctrl+Break is two zero characters, which only a literal with the s suffix keeps, as a plain
    // C string would end at the first.
    for (const std::string& key : {"\x03"s, kCtrlBreak}) {
        SCOPED_TRACE(key == kCtrlBreak ? "Ctrl+Break" : "Ctrl+C");
        // The key is joined on at run time. Written as one literal, the c and d after \x03 would
        // be read as further hex digits.
        const Reading r = ReadLines("ab" + key + "cd\r");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.lines.empty());
        // A break prints its word and a line break only, with no module or address, and the typed
        // "ab" went to the screen and not to standard output.
        EXPECT_EQ(r.output, "*Break*\n");
        EXPECT_EQ(r.keysLeft, 0u);  // typed ahead and discarded
    }
}

// The break is met inside ReadLine while Mode320 is set, yet the program has to end as after
// EndProgram: 80-column text and the system's break handling on again.
TEST(LineBreakKeys, ABreakInAGraphicsModeEndsInTheStartUpTextMode) {
    HeadlessMachine machine({.keys = "\x03"});
    ASSERT_EQ(machine.run([] {
                  SetScreenMode(Mode320);
                  ReadLine("");
              }),
              0);
    EXPECT_EQ(machine.output, "*Break*\n");
    EXPECT_EQ(machine.video().mode, machine::DisplayMode::Text);
    EXPECT_EQ(machine.video().columns, 80);
    EXPECT_TRUE(machine.backend->systemBreakHandling());
}

// A keyboard on which every key is waited for, so that the cursor shows; the screen is kept
// at every wait.
class WaitingKeyboard : public testing::ForwardingBackend {
public:
    explicit WaitingKeyboard(std::string keys) {
        for (const machine::PcKey k : platform::KeysFromText(keys)) keys_.push_back(k);
    }
    // Claims that no key is ready, which makes ReadLine go through waitKey for each one.
    std::optional<machine::PcKey> takeKey() override { return std::nullopt; }
    // Saves the screen before handing over the key, so entry n shows the display after n keys have
    // been dealt with, cursor included. The queue must not be empty here, so the text given to the
    // constructor has to finish the line with \r.
    std::optional<machine::PcKey> waitKey() override {
        atWait.push_back(std::make_unique<VideoMemory>(inner.video()));
        const machine::PcKey k = keys_.front();
        keys_.pop_front();
        return k;
    }
    std::vector<std::unique_ptr<VideoMemory>> atWait;

private:
    std::deque<machine::PcKey> keys_;
};

// A graphics mode with the height of its character cells in pixels; the cells are 8 pixels wide in
// both modes used.
struct CursorMode {
    ScreenMode mode;
    int cellHeight;
};

class GraphicsCursor : public ::testing::TestWithParam<CursorMode> {
protected:
    // The colour of each pixel row of a cell, when the row has one colour; -1 when it has more.
    static std::vector<int> RowColours(const VideoMemory& v, int row, int column, int h) {
        std::vector<int> colours;
        // Rows and columns count from 1. With h = 8 the cell in row 3, column 5 covers y 16 to 23
        // and x 32 to 39.
        for (int y = (row - 1) * h; y < row * h; ++y) {
            int colour = v.pixels[y * v.width + (column - 1) * 8];
            for (int x = (column - 1) * 8; x < column * 8; ++x)
                if (v.pixels[y * v.width + x] != colour) colour = -1;
            colours.push_back(colour);
        }
        return colours;
    }
};

// The lower half of the cell is exclusive-ored with the foreground while a key is awaited.
TEST_P(GraphicsCursor, IsTheLowerHalfOfTheCellXoredWithTheForeground) {
    const auto [mode, h] = GetParam();
    auto backend = std::make_unique<WaitingKeyboard>("a\r");
    std::unique_ptr<VideoMemory> after;
    ASSERT_EQ(RunProgram(
                  [&] {
                      SetScreenMode(mode);
                      // Puts colour 9 on the bottom pixel row of the cell the cursor reaches after
                      // the first key, so the exclusive-or is also seen on a pixel that is not 0.
                      DrawLine(8 * 5, 2 * h + h - 1, 8 * 6 - 1, 2 * h + h - 1, 9);  // cell (3, 6), last row
                      SetColor(14);
                      LocateCursor(3, 5);
                      ReadLine("");
                      // Copied inside the program, because its end sets the start-up display again
                      // and clears the pixels.
                      after = std::make_unique<VideoMemory>(backend->video());
                  },
                  *backend),
              0);
    ASSERT_EQ(backend->atWait.size(), 2u);
    std::vector<int> cursor(static_cast<std::size_t>(h), 0);
    // The upper half stays 0 and the lower half becomes 0 xor 14 = 14. For h = 8 these are pixel
    // rows 4 to 7.
    std::fill(cursor.begin() + h / 2, cursor.end(), 14);
    EXPECT_EQ(RowColours(*backend->atWait[0], 3, 5, h), cursor);
    // On the line drawn earlier the result is 9 xor 14 = 7. Applying 14 once more gives 9 again,
    // which is how the cell can be restored without saving it.
    cursor.back() = 9 ^ 14;
    EXPECT_EQ(RowColours(*backend->atWait[1], 3, 6, h), cursor);
    // Gone once the key came: the cell as it was.
    std::vector<int> untouched(static_cast<std::size_t>(h), 0);
    untouched.back() = 9;
    EXPECT_EQ(RowColours(*after, 3, 6, h), untouched);
}

TEST_P(GraphicsCursor, InForegroundZeroEchoAndCursorAreInvisible) {
    const auto [mode, h] = GetParam();
    auto backend = std::make_unique<WaitingKeyboard>("secret\r");
    std::string line;
    ASSERT_EQ(RunProgram(
                  [&] {
                      SetScreenMode(mode);
                      // Exclusive-or with 0 changes no pixel, and the echo is drawn in the colour
                      // of the background. The line is still read in full.
                      SetColor(0);
                      LocateCursor(3, 5);
                      line = ReadLine("");
                  },
                  *backend),
              0);
    EXPECT_EQ(line, "secret");
    // Six letters and Enter make seven waits, each with its own copy of the screen.
    ASSERT_EQ(backend->atWait.size(), 7u);
    for (const auto& screen : backend->atWait)
        EXPECT_TRUE(std::all_of(screen->pixels.begin(), screen->pixels.end(), [](auto p) { return p == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicsCursor, ::testing::Values(CursorMode{Mode320, 8}, CursorMode{Mode640, 16}));

struct RedirectedCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // the lines read before its end
};

class RedirectedInput : public ::testing::TestWithParam<RedirectedCase> {};

// When standard input is not the console the lines come from it, whatever keys are waiting;
// its end before a line is complete is refused.
TEST_P(RedirectedInput, ReadsItsLinesThenRefusesItsEnd) {
    const RedirectedCase& c = GetParam();
    std::istringstream in(c.input);
    // Asks for one line more than the input holds, so the last ReadLine meets the end and is
    // refused. The six keys of "typed\r" must all be left, since the keyboard is not a substitute
    // for exhausted input.
    const Reading r = ReadLines("typed\r", static_cast<int>(c.lines.size()) + 1, [] {}, &in);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(ReportedMessage(r.output), "Input past end of file") << r.output;
    EXPECT_EQ(r.keysLeft, 6u);
}

// A line counts only with its line break, so "two" and the final long line are refused and not
// returned. Of 300 characters the first 255 are kept and the other 45 dropped up to the line
// break, so the next read starts cleanly at "next". A comma makes the same call go on to the
// following line, as at the keyboard.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RedirectedInput,
    ::testing::Values(RedirectedCase{"Lines", "first line\nsecond\n", {"first line", "second"}},
                      RedirectedCase{"Empty", "", {}},
                      RedirectedCase{"TrimmedAndCrLf", "  padded  \r\n", {"padded"}},
                      RedirectedCase{"EmptyLine", "\n", {""}},
                      RedirectedCase{"CommaReadsTheNextLine", "a,b\nok\n", {"ok"}},
                      RedirectedCase{"Quoted", "\"x, y\"\n", {"x, y"}},
                      RedirectedCase{"LastLineWithoutItsEnd", "one\ntwo", {"one"}},
                      RedirectedCase{"LongLineCutTo255", Repeat('q', 300) + "\n", {Repeat('q', 255)}},
                      RedirectedCase{"LongLineDroppedUpToItsEnd", Repeat('q', 300) + "\nnext\n", {Repeat('q', 255), "next"}},
                      RedirectedCase{"LongLastLineWithoutItsEnd", "one\n" + Repeat('q', 300), {"one"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
