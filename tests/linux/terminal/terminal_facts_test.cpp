// The terminal's record as a pure function of what it is found from: the environment, then
// what the terminal answers to the queries (with keys typed around the answers).
#include "platform/linux/terminal/terminal_facts.h"

#include <gtest/gtest.h>

namespace tavik::platform {
namespace {

using D = ColourDepth;
// An unset variable, as opposed to one set to "": NO_COLOR tells the two apart in the record only
// when it has text, while TERM gives "no TERM" for both.
constexpr auto kUnset = std::nullopt;

TEST(TerminalFacts, FromTheEnvironment) {
    const struct Case {
        const char* what;
        // In order: TERM, COLORTERM, NO_COLOR, and whether the locale is UTF-8.
        TerminalEnvironment environment;
        bool sequences;
        // The reason pictures are ruled out, or "" if the environment gives none. A missing TERM
        // gives a reason yet leaves `sequences` true; TERM=dumb turns both off.
        std::string noPictures;
        // The two depths part in two cases: a 256-colour TERM without COLORTERM raises pictures
        // alone to Ansi256, and a non-empty NO_COLOR lowers text alone to Monochrome.
        D text, picture;
        bool utf8;
    } cases[] = {
        {"xterm, 256 colours", {"xterm-256color", kUnset, kUnset, true}, true, "", D::Ansi16, D::Ansi256, true},
        {"24-bit", {"xterm", "truecolor", kUnset, true}, true, "", D::TrueColour, D::TrueColour, true},
        {"24-bit, the other name", {"tmux-256color", "24bit", kUnset, true}, true, "", D::TrueColour, D::TrueColour,
         true},
        {"COLORTERM of no meaning", {"xterm", "yes", kUnset, true}, true, "", D::Ansi16, D::Ansi16, true},
        {"NO_COLOR: text without colour, pictures still in colour", {"xterm-256color", "truecolor", "1", true}, true,
         "", D::Monochrome, D::TrueColour, true},
        {"NO_COLOR set but empty", {"xterm", "truecolor", "", true}, true, "", D::TrueColour, D::TrueColour, true},
        {"not UTF-8", {"xterm", kUnset, kUnset, false}, true, "", D::Ansi16, D::Ansi16, false},
        {"dumb", {"dumb", "truecolor", kUnset, true}, false, "TERM=dumb", D::TrueColour, D::TrueColour, true},
        {"no TERM", {kUnset, kUnset, kUnset, true}, true, "no TERM", D::Ansi16, D::Ansi16, true},
        {"TERM empty", {"", kUnset, kUnset, true}, true, "no TERM", D::Ansi16, D::Ansi16, true},
    };
    for (const Case& c : cases) {
        const TerminalFacts f = ProbeEnvironment(c.environment);
        EXPECT_EQ(f.sequences, c.sequences) << c.what;
        EXPECT_EQ(f.noPictures, c.noPictures) << c.what;
        EXPECT_EQ(f.textDepth, c.text) << c.what;
        EXPECT_EQ(f.pictureDepth, c.picture) << c.what;
        EXPECT_EQ(f.utf8, c.utf8) << c.what;
        // The environment alone must not count as having queried the terminal; ProbeAnswers is
        // what sets this.
        EXPECT_FALSE(f.asked) << c.what;
    }
}

TEST(TerminalFacts, FromTheAnswers) {
    // Two replies to the device attributes query. The parameter 4 announces sixel, and the lists
    // differ in it: the first has 4 after 2, the second goes from 2 to 6.
    const std::string vt340 = "\x1b[?63;1;2;4;6;9;15;16;22;28c", vt220 = "\x1b[?62;1;2;6;9;15;16;22;28c";
    const struct Case {
        const char* what;
        std::string input;
        bool sixel;
        // Width, then height, whereas the answer carries the height first: "\x1b[6;16;8t" gives
        // {8, 16}.
        CellPixels cell;
        // What is left of the input once whole answers are cut out, in the order typed. The arrow
        // key's "\x1b[A" stays, as do malformed or unfinished answers.
        std::string typed;
        // Turns on the attributes answer alone: a missing cell size does not hold it up, and a
        // cell size without attributes does not complete it.
        bool complete;
    } cases[] = {
        {"xterm as a VT340 with its cell", "\x1b[6;16;8t" + vt340, true, {8, 16}, "", true},
        {"a VT220: no sixel", "\x1b[6;20;10t" + vt220, false, {10, 20}, "", true},
        {"keys typed around the answers", "a\x1b[A\x1b[6;16;8tb" + vt340 + "\r", true, {8, 16}, "a\x1b[Ab\r", true},
        {"no answer to the cell size", vt340, true, {}, "", true},
        {"no answer at all", "", false, {}, "", false},
        {"keys only", "x\r", false, {}, "x\r", false},
        {"a huge cell, as answered", "\x1b[6;99999;99999t" + vt340, true, {99999, 99999}, "", true},
        {"junk: kept as keys", "\x1b[6;;t\x1b[?;c", false, {}, "\x1b[6;;t\x1b[?;c", false},
        {"half an answer", "\x1b[6;16;8t\x1b[?63;4", false, {8, 16}, "\x1b[?63;4", false},
    };
    const TerminalFacts start = ProbeEnvironment({"xterm", kUnset, kUnset, true});
    for (const Case& c : cases) {
        // Filled beforehand to show that ProbeAnswers replaces the string instead of appending to
        // it, also when no key was typed.
        std::string typed = "left over";
        const TerminalFacts f = ProbeAnswers(start, c.input, typed);
        EXPECT_TRUE(f.asked) << c.what;
        EXPECT_EQ(f.sixel, c.sixel) << c.what;
        EXPECT_EQ(f.answeredCell, c.cell) << c.what;
        EXPECT_EQ(typed, c.typed) << c.what;
        EXPECT_EQ(AnswersComplete(c.input), c.complete) << c.what;
        EXPECT_EQ(f.attributesAnswered, c.complete) << c.what;
        // With the four fields that answers may set put back to their defaults, the rest must
        // equal `start`. A change to any field taken from the environment shows up here.
        TerminalFacts environmentPart = f;
        environmentPart.asked = false;
        environmentPart.sixel = false;
        environmentPart.attributesAnswered = false;
        environmentPart.answeredCell = {};
        EXPECT_EQ(environmentPart, start) << c.what << ": the environment's part changed";
    }
}

// The window size's pixels win over the answer; a cell no font has, or a terminal of more than
// 8192 pixels a side, is not believed.
// Answers after the wait fill in only what the record lacks: the first answers stay.
TEST(TerminalFacts, LateAnswersFillInWhatIsMissing) {
    TerminalFacts none;
    none.asked = true;
    TerminalFacts cells = none;  // answered in time: no sixel, a cell of 9x18
    cells.attributesAnswered = true;
    cells.answeredCell = {9, 18};
    const struct Case {
        const char* what;
        TerminalFacts before;
        std::string late;
        // `answered` follows the attributes answer, so a late cell size alone leaves it false
        // while still filling in the cell.
        bool sixel, answered;
        CellPixels cell;
    } cases[] = {
        {"attributes with sixel, and a cell", none, "\x1b[6;16;8t\x1b[?63;1;4c", true, true, {8, 16}},
        {"attributes without sixel", none, "\x1b[?62;1;6c", false, true, {}},
        {"a cell alone", none, "\x1b[6;16;8t", false, false, {8, 16}},
        {"a second answer changes nothing", cells, "\x1b[6;16;8t\x1b[?63;1;4c", false, true, {9, 18}},
    };
    for (const Case& c : cases) {
        const TerminalFacts f = WithLateAnswers(c.before, c.late);
        EXPECT_EQ(f.sixel, c.sixel) << c.what;
        EXPECT_EQ(f.attributesAnswered, c.answered) << c.what;
        EXPECT_EQ(f.answeredCell, c.cell) << c.what;
    }
}

TEST(TerminalFacts, CellPixels) {
    TerminalFacts answered;
    answered.answeredCell = {8, 16};
    TerminalFacts huge;
    huge.answeredCell = {99999, 99999};
    const struct Case {
        const char* what;
        // A reference, so the temporary TerminalFacts{} in the table lives as long as `cases`
        // does, because it is bound in a braced aggregate initialiser.
        const TerminalFacts& facts;
        // Rows, columns, then width and height in pixels. {60, 160, 1600, 1200} gives 1600/160 =
        // 10 by 1200/60 = 20.
        TerminalSize size;
        // Width and height are chosen separately: 1600 pixels over 160 columns give 10, and the
        // missing height falls back to the answered 16. {} means no believable cell. A window size
        // that gives a 1-pixel cell ends there too, without falling back to the answer, and 1100
        // columns of 8 pixels make 8800, past the limit.
        CellPixels cell;
    } cases[] = {
        {"from the window size", answered, {60, 160, 1600, 1200}, {10, 20}},
        {"from the answer", answered, {60, 160, 0, 0}, {8, 16}},
        {"the window size's width alone", answered, {60, 160, 1600, 0}, {10, 16}},
        {"neither", TerminalFacts{}, {60, 160, 0, 0}, {}},
        {"a huge answer", huge, {30, 100, 0, 0}, {}},
        {"a huge window size", answered, {30, 100, 65535, 65535}, {}},
        {"a cell of 1 pixel", answered, {30, 100, 100, 30}, {}},
        {"wider than 8192 pixels", answered, {30, 1100, 0, 0}, {}},
        {"no size", answered, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CellPixelsOf(c.facts, c.size), c.cell) << c.what;
}

}  // namespace
}  // namespace tavik::platform
