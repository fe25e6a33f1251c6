// The text screen on a terminal: the output is run through a small VT interpreter, which must
// end up showing what the video memory holds.
#include "platform/linux/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine/codepage437.h"

namespace tavik::platform {

using namespace machine;
namespace {

// The codes that draw no ink. For these the foreground cannot be seen, so the comparison in
// ExpectShows looks at the background alone.
bool IsBlank(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

// The background part of a rendition: "" is the terminal's default.
std::string BackgroundOf(const std::string& sgr) {
    // Gathers the numbers between "\x1b[" and the final "m". The ";" added below closes the last
    // one, so "\x1b[0;31;44m" gives 0, 31, 44.
    std::vector<std::string> params;
    std::string p;
    for (char c : sgr.substr(2, sgr.size() - 3) + ";") {
        if (c == ';') {
            params.push_back(p);
            p.clear();
        } else {
            p += c;
        }
    }
    std::string bg;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i] == "38") {
            // Steps over the 2;r;g;b of a 24-bit foreground, or a component such as 44 would pass
            // for a background colour.
            i += 4;
        } else if (params[i] == "48") {
            // Expects the 48;2;r;g;b form and keeps the three components, so that two backgrounds
            // compare equal whatever foreground stands beside them.
            bg = params[i + 2] + "," + params[i + 3] + "," + params[i + 4];
            i += 4;
        } else if (params[i].size() == 2 && (params[i][0] == '4')) {
            bg = params[i];
        } else if (params[i].size() == 3 && params[i][0] == '1') {
            // The bright backgrounds, 100 to 107; the two-digit test above takes 40 to 47.
            bg = params[i];
        }
    }
    return bg;
}

// Just enough of a terminal: cursor moves, renditions, erase, UTF-8 text with pending wrap.
class FakeTerminal {
public:
    FakeTerminal(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(rows * columns, Cell{" ", "\x1b[0m"}) {}

    // Takes whole sequences and characters: one cut between two calls fails. It returns void
    // because the ASSERT macros need that, and they leave just the function they stand in, so a
    // failure in control() or put() does not stop this loop.
    void feed(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                ASSERT_EQ(bytes[i + 1], '[') << "only control sequences expected";
                // Looks for the final byte, 0x40 to 0x7E. For "\x1b[20;1H" control() gets "20;1",
                // 'H' and the whole sequence.
                std::size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                ASSERT_LT(end, bytes.size());
                control(bytes.substr(i + 2, end - i - 2), bytes[end], bytes.substr(i, end - i + 1));
                i = end + 1;
                continue;
            }
            ASSERT_GE(b, 0x20) << "a raw control byte reached the terminal";
            // The lead byte gives the length of the UTF-8 character, so that each one fills a
            // single cell.
            std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            put(bytes.substr(i, length));
            i += length;
        }
    }

    struct Cell {
        std::string glyph, sgr;
    };
    // Rows and columns count from 1, as in the cursor sequences: on 80 columns, row 3 column 10 is
    // index 2 * 80 + 9 = 169.
    const Cell& at(int row1, int column1) const { return cells_[(row1 - 1) * columns_ + column1 - 1]; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    // Counts every character put on the terminal, rewritten ones and blanks included; the tests
    // use it to measure how much an update sends.
    int printed = 0;

private:
    // Accepts the few sequences the screen is expected to use with this terminal and fails on
    // others, so a new kind of output has to be taught here first.
    void control(const std::string& params, char final, const std::string& whole) {
        if (final == 'H') {
            const auto semicolon = params.find(';');
            // Missing numbers mean 1: an empty "\x1b[H" goes to the top left corner.
            row_ = params.empty() ? 1 : std::stoi(params.substr(0, semicolon));
            column_ = semicolon == std::string::npos ? 1 : std::stoi(params.substr(semicolon + 1));
            ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_) << whole;
            // An explicit move cancels the wrap left by writing the last column, which is what
            // makes it legal to print again.
            pendingWrap_ = false;
        } else if (final == 'J') {
            ASSERT_EQ(params, "2");
            for (Cell& c : cells_) c = Cell{" ", "\x1b[0m"};
        } else if (final == 'm') {
            // The new rendition replaces the old one whole instead of adding to it. That holds as
            // long as each rendition starts with the reset parameter 0.
            sgr_ = whole;
        } else {
            ASSERT_TRUE(params == "?25" && (final == 'l' || final == 'h')) << whole;
        }
    }

    void put(const std::string& glyph) {
        // A character in the last column leaves the cursor there with the wrap pending. One more
        // without a move would go to the next row or, in the bottom corner, scroll the screen.
        ASSERT_FALSE(pendingWrap_) << "text past the last column would wrap or scroll";
        cells_[(row_ - 1) * columns_ + column_ - 1] = Cell{glyph, sgr_};
        ++printed;
        if (column_ == columns_) {
            pendingWrap_ = true;
        } else {
            ++column_;
        }
    }

    int rows_, columns_;
    std::vector<Cell> cells_;
    int row_ = 1, column_ = 1;
    bool pendingWrap_ = false;
    std::string sgr_ = "\x1b[0m";
};

VideoMemory TextMemory() {
    VideoMemory v;
    for (int i = 0; i < 16; ++i) {
        // Builds the 16 colours in 6-bit levels: 42 for a set colour bit and 21 more on all three
        // for the bright half. Colour 1 is {0, 0, 42} and colour 9 is {21, 21, 63}.
        const auto level = [&](int bit) {
            return static_cast<std::uint8_t>(((i & bit) ? 42 : 0) + ((i & 8) ? 21 : 0));
        };
        v.palette[i] = Rgb6{level(4), level(2), level(1)};
    }
    v.palette[6] = Rgb6{42, 21, 0};  // brown, not dark yellow
    return v;
}

void ExpectShows(const FakeTerminal& t, const VideoMemory& v, TerminalSize size, ColourDepth depth) {
    // Compares just the part both have: a 20x60 terminal shows the top left of the text, and what
    // lies outside the text on a larger one is not checked.
    const int rows = std::min(size.rows, kTextRows), columns = std::min(size.columns, kTextColumns);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const TextCell cell = v.cell(r, c);
            const auto& shown = t.at(r, c);
            const std::string want = Rendition(cell.attr, depth, v.palette);
            // The screen may leave any foreground on a blank, so demanding the full rendition
            // would fail on output that looks right.
            if (IsBlank(cell.ch)) {
                ASSERT_EQ(shown.glyph, " ") << r << "," << c;
                ASSERT_EQ(BackgroundOf(shown.sgr), BackgroundOf(want)) << r << "," << c;
            } else {
                ASSERT_EQ(shown.glyph, GlyphUtf8(cell.ch)) << r << "," << c;
                ASSERT_EQ(shown.sgr, want) << r << "," << c;
            }
        }
    }
    // The cursor may stand outside what the terminal shows, for instance one past the last text
    // column; it is then held at the edge.
    EXPECT_EQ(t.cursorRow(), std::clamp(v.cursorRow, 1, rows));
    EXPECT_EQ(t.cursorColumn(), std::clamp(v.cursorColumn, 1, columns));
}

// Each update is built on what the screen believes it sent before, so every output must reach the
// same terminal, once and in order. An error in that belief then shows as a wrong cell in this
// round or a later one.
TEST(TerminalScreen, UpdatesKeepTheTerminalEqualToTheCells) {
    // Rows by columns: the text's own size, one row short, larger both ways, and smaller both
    // ways.
    const TerminalSize sizes[] = {{25, 80}, {24, 80}, {40, 132}, {20, 60}};
    for (const ColourDepth depth : {ColourDepth::Ansi16, ColourDepth::TrueColour}) {
        for (const TerminalSize size : sizes) {
            SCOPED_TRACE(testing::Message() << size.rows << "x" << size.columns);
            // A fixed seed, started afresh for each depth and size, so that a failure can be
            // repeated.
            std::mt19937 random(7);
            VideoMemory v = TextMemory();
            TerminalScreen screen(depth, true);
            FakeTerminal terminal(size.rows, size.columns);
            terminal.feed(screen.clearAndDraw(v, size));
            for (int round = 0; round < 200; ++round) {
                const int edits = static_cast<int>(random() % 40);
                for (int e = 0; e < edits; ++e) {
                    // Edits also land in cells a small terminal does not show; they must neither
                    // be sent nor disturb the rest.
                    TextCell& cell = v.cell(1 + random() % kTextRows, 1 + random() % kTextColumns);
                    cell.ch = static_cast<std::uint8_t>(random());
                    cell.attr = static_cast<std::uint8_t>(random());
                }
                v.cursorRow = 1 + static_cast<int>(random() % kTextRows);
                // Goes one column past the last, where the text cursor stands after a character is
                // written at the end of a row.
                v.cursorColumn = 1 + static_cast<int>(random() % (kTextColumns + 1));
                terminal.feed(screen.update(v, size));
                ExpectShows(terminal, v, size, depth);
                // The ASSERTs in ExpectShows return from that function alone. Without this the
                // later rounds would bury the first mismatch.
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(TerminalScreen, SendsOnlyWhatChanged) {
    VideoMemory v = TextMemory();
    TerminalScreen screen(ColourDepth::Ansi16, true);
    FakeTerminal terminal(25, 80);
    terminal.feed(screen.clearAndDraw(v, {}));
    EXPECT_EQ(terminal.printed, 0);  // a blank screen is what the erase leaves

    // Five cells here and one in the bottom corner make the six characters expected below. The
    // corner also checks that filling it does not scroll.
    for (int c = 10; c < 15; ++c) v.cell(3, c) = TextCell{'x', 0x1E};
    v.cell(25, 80) = TextCell{'z', 0x07};
    terminal.feed(screen.update(v, {}));
    EXPECT_EQ(terminal.printed, 6);

    const int before = terminal.printed;
    v.cursorRow = 20;
    // With no cell changed the output is the bare cursor move, without hiding the cursor or
    // setting a rendition.
    const std::string cursorOnly = screen.update(v, {});
    terminal.feed(cursorOnly);
    EXPECT_EQ(terminal.printed, before);
    EXPECT_EQ(cursorOnly, "\x1b[20;1H");
    // From the first to the last change of a row all is rewritten, so that what others wrote
    // to the terminal there cannot show between the words.
    v.cell(7, 10) = TextCell{'a', 0x07};
    // Columns 10 and 14 change and 11 to 13 do not, yet all five are sent.
    v.cell(7, 14) = TextCell{'b', 0x07};
    terminal.feed(screen.update(v, {}));
    EXPECT_EQ(terminal.printed, before + 5);
    // Words in one colour are one rendition: the blanks between them need only the background.
    const std::string words = "in dark grey";
    for (std::size_t i = 0; i < words.size(); ++i) v.cell(9, 1 + static_cast<int>(i)) = TextCell{static_cast<std::uint8_t>(words[i]), 0x08};
    const std::string out = screen.update(v, {});
    // The rendition and the whole phrase must stand together in the output: a fresh rendition at
    // either blank would break the match.
    EXPECT_NE(out.find(Rendition(0x08, ColourDepth::Ansi16, v.palette) + words), std::string::npos) << out;
    // A blank keeps its look whatever its foreground.
    v.cell(5, 5) = TextCell{' ', 0x0C};
    // The blank went from foreground 7 to 12 on the same black background, so nothing is redrawn
    // and the cursor move is all that comes out.
    EXPECT_EQ(screen.update(v, {}), "\x1b[20;1H");
}

TEST(TerminalScreen, AsciiTerminalsGetNoEightBitBytes) {
    VideoMemory v = TextMemory();
    // Fills the row with codes from 0x80 upwards, which in UTF-8 would need bytes above 0x7F.
    for (int c = 1; c <= kTextColumns; ++c) v.cell(1, c) = TextCell{static_cast<std::uint8_t>(c + 0x7F), 0x07};
    TerminalScreen screen(ColourDepth::Ansi16, false);
    const std::string out = screen.update(v, {});
    for (char b : out) EXPECT_LT(static_cast<unsigned char>(b), 0x80);
}

// Rows printed one after the other, as the farewell does: `text` at the cursor, which then
// stands after it or, with `lineEnd`, at the start of the next row.
void Print(VideoMemory& v, const std::string& text, bool lineEnd) {
    // The attribute is blinking red on blue, so a plain terminal's output also shows that colour
    // and blinking are dropped.
    for (char c : text) v.cell(v.cursorRow, v.cursorColumn++) = TextCell{static_cast<std::uint8_t>(c), 0x94};
    if (lineEnd) {
        ++v.cursorRow;
        v.cursorColumn = 1;
    }
}

TEST(TerminalScreen, PlainTerminalsGetLinesAndNoSequences) {
    VideoMemory v = TextMemory();
    // The first member turns control sequences off. Output can then only move forward, by text and
    // line ends.
    TerminalScreen screen(TerminalStyle{false, ColourDepth::Ansi16, true});
    std::string out = screen.clearAndDraw(v, {});
    Print(v, "Thanks", true);
    out += screen.update(v, {});
    Print(v, "My name Is ", false);
    out += screen.update(v, {});
    Print(v, "Orvan", true);
    out += screen.update(v, {});
    // The cursor was on row 3 after "Orvan", so three more line ends follow the one that closed
    // row 2.
    v.cursorRow = 6;  // rows left blank are blank lines
    out += screen.update(v, {});
    Print(v, "Hit a key", false);
    // "Hit a key" was not passed to update(): leave() writes it first, then closes the open line.
    EXPECT_EQ(out + screen.leave(v, {}, true, true), "Thanks\r\nMy name Is Orvan\r\n\r\n\r\n\r\nHit a key\r\n");

    // A new page starts on a line of its own; nothing above the cursor is written again.
    VideoMemory page = TextMemory();
    TerminalScreen again(TerminalStyle{false, ColourDepth::Ansi16, true});
    page.cursorRow = 2;
    Print(page, "half", false);
    // The cursor's row is 2, so the blank row 1 comes out as an empty line before the text.
    EXPECT_EQ(again.update(page, {}), "\r\nhalf");
    // The first line end closes the open "half" line, the second is the page's blank row 1, and
    // then the row is written again.
    EXPECT_EQ(again.clearAndDraw(page, {}), "\r\n\r\nhalf");
    page.cursorRow = 1;
    page.cursorColumn = 1;
    // A plain terminal cannot move back up, so the cursor's jump to row 1 just ends the open line,
    // and leave() then finds nothing to close.
    EXPECT_EQ(again.update(page, {}), "\r\n");
    EXPECT_EQ(again.leave(page, {}, false, true), "");

    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        // The random codes include 0x1B, which must come out as something other than a raw escape
        // byte. Every fiftieth round starts a new page, and the others use a small size.
        v.cell(1 + random() % kTextRows, 1 + random() % kTextColumns) = TextCell{static_cast<std::uint8_t>(random()), 0x1F};
        v.cursorRow = 1 + static_cast<int>(random() % kTextRows);
        v.cursorColumn = 1 + static_cast<int>(random() % kTextColumns);
        const std::string part = round % 50 ? screen.update(v, {20, 40}) : screen.clearAndDraw(v, {});
        ASSERT_EQ(part.find('\x1b'), std::string::npos) << part;
    }
}

TEST(TerminalScreen, LeavingEndsTheLineOnlyWhereTheCursorIsInsideOne) {
    VideoMemory v = TextMemory();
    TerminalScreen screen(ColourDepth::Ansi16, true);
    // The output is dropped here: leave() goes by what the screen remembers, not by what a
    // terminal received.
    screen.clearAndDraw(v, {});
    Print(v, "Hit any key", false);
    screen.update(v, {});
    // Eleven characters leave the cursor in column 12. The last argument asks for the line end;
    // without it the cursor stays after the text.
    EXPECT_EQ(screen.leave(v, {}, true, false), "\x1b[0m\x1b[?25h\x1b[1;12H");
    EXPECT_EQ(screen.leave(v, {}, true, true), "\x1b[0m\x1b[?25h\x1b[1;12H\r\n");
    // Written behind the screen's back, the cursor is where that text ended.
    screen.wroteBehind("report\n");
    // The text cursor is still in column 12, but the report ended its line, so no line end is
    // added. With the third argument false there is also no move back to the text cursor.
    EXPECT_EQ(screen.leave(v, {}, false, true), "\x1b[0m\x1b[?25h");
    screen.wroteBehind("Hit any key");
    EXPECT_EQ(screen.leave(v, {}, false, true), "\x1b[0m\x1b[?25h\r\n");
    v.cursorRow = 3;
    v.cursorColumn = 1;
    // With the third argument true the text cursor counts again. It stands in column 1, so no line
    // end follows even though the text written behind did not end its line.
    EXPECT_EQ(screen.leave(v, {}, true, true), "\x1b[0m\x1b[?25h\x1b[3;1H");
}

// A line written on the terminal behind the screen's back (a reason on standard error): where it
// wrapped and ended, the screen goes on below it; nothing is drawn over it until an erase.
TEST(TerminalScreen, NoticesStayReadable) {
    // 86 characters take two rows of 80 columns or three of 30, so from row 1 the free row is 3 or
    // 4.
    const std::string reason(86, 'r');  // wraps once at 80 columns
    const struct Case {
        const char* what;
        TerminalSize size;
        int cursorRow;  // the text cursor's when the notice is written
        std::string notice;
        // Where the text cursor's row is now drawn. At the bottom the terminal scrolls, so this
        // stays the last row however long the notice.
        int freeRow;  // the terminal's first row after it
    } cases[] = {
        {"one row", {25, 80}, 1, "tavik: a reason\n", 2},
        {"wrapped", {25, 80}, 1, reason + "\n", 3},
        {"exactly the width: the wrap waits for the line end", {25, 80}, 1, std::string(80, 'r') + "\n", 2},
        {"wrapped in a narrow terminal", {10, 30}, 1, reason + "\n", 4},
        {"UTF-8 counts characters", {25, 10}, 1, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n", 2},
        {"below the cursor's row", {25, 80}, 5, "x\n", 6},
        {"at the bottom: the terminal scrolled", {25, 80}, 25, reason + "\n", 25},
    };
    for (const Case& c : cases) {
        VideoMemory v = TextMemory();
        TerminalScreen screen(ColourDepth::Ansi16, true);
        v.cursorRow = c.cursorRow;
        screen.clearAndDraw(v, c.size);
        // Tells the screen about text that is already on the terminal. It has to follow
        // clearAndDraw(), since the place is counted from the cursor's row, and it needs the size
        // to count the wraps.
        screen.noticeWritten(v, c.size, c.notice);
        EXPECT_EQ(screen.cursorAt(v, c.size), "\x1b[" + std::to_string(c.freeRow) + ";1H") << c.what;
        EXPECT_TRUE(screen.atLineStart()) << c.what;
        // The text cursor's row and those below it go on from the free row, erased first.
        v.cell(c.cursorRow, 1).ch = 'A';
        if (c.cursorRow > 1) v.cell(c.cursorRow - 1, 1).ch = 'Z';  // above: not drawn over the notice
        const std::string out = screen.update(v, c.size);
        const std::string free = "\x1b[" + std::to_string(c.freeRow) + ";1H";
        // The move and the erase to the end of the screen come straight after the cursor is
        // hidden, before any text, so old rows do not remain below the notice.
        EXPECT_EQ(out.find(free + "\x1b[J"), std::string("\x1b[?25l").size()) << c.what << ": " << out;
        EXPECT_NE(out.find(free + "\x1b[0mA"), std::string::npos) << c.what << ": " << out;
        // The changed row above the cursor is held back, because its place on the terminal may now
        // hold the notice.
        EXPECT_EQ(out.find('Z'), std::string::npos) << c.what << ": " << out;
        // An erase of the whole terminal puts the grid back in its place.
        const std::string again = screen.clearAndDraw(v, c.size);
        // After the erase the rows match the terminal's again, and the 'Z' held back before is
        // drawn.
        EXPECT_EQ(screen.cursorAt(v, c.size), "\x1b[" + std::to_string(c.cursorRow) + ";1H") << c.what;
        if (c.cursorRow > 1) {
            EXPECT_NE(again.find('Z'), std::string::npos) << c.what;
        }
    }
}

TEST(TerminalColours, RenditionsOfTheTextAttributes) {
    const VideoMemory v = TextMemory();
    struct Case {
        // Bit 7 is blinking, bits 4 to 6 the background and the low four bits the foreground. 0x94
        // is blinking, background 1 and foreground 4. The PC has blue as 1 and red as 4 where ANSI
        // has them the other way round, hence 44 and 31.
        std::uint8_t attr;
        const char* ansi;
        // The 6-bit palette levels scaled to 8 bits: 21 becomes 85, 42 becomes 170 and 63 becomes
        // 255.
        const char* truecolour;
        // Without colour, a background other than black becomes inverse video (7), and text in its
        // own background's colour is hidden (8). Brightness is lost.
        const char* monochrome;
    };
    const Case cases[] = {
        {0x07, "\x1b[0m", "\x1b[0m", "\x1b[0m"},  // the terminal's own colours
        {0x00, "\x1b[0;8m", "\x1b[0;8m", "\x1b[0;8m"},
        {0x0F, "\x1b[0;97m", "\x1b[0;38;2;255;255;255m", "\x1b[0m"},
        {0x08, "\x1b[0;90m", "\x1b[0;38;2;85;85;85m", "\x1b[0m"},
        {0x06, "\x1b[0;33m", "\x1b[0;38;2;170;85;0m", "\x1b[0m"},  // brown
        {0x14, "\x1b[0;31;44m", "\x1b[0;38;2;170;0;0;48;2;0;0;170m", "\x1b[0;7m"},
        {0x94, "\x1b[0;5;31;44m", "\x1b[0;5;38;2;170;0;0;48;2;0;0;170m", "\x1b[0;5;7m"},  // blinking red on blue
        {0x17, "\x1b[0;37;44m", "\x1b[0;38;2;170;170;170;48;2;0;0;170m", "\x1b[0;7m"},
        {0x71, "\x1b[0;34;47m", "\x1b[0;38;2;0;0;170;48;2;170;170;170m", "\x1b[0;7m"},
        {0x8B, "\x1b[0;5;96m", "\x1b[0;5;38;2;85;255;255m", "\x1b[0;5m"},
        {0x11, "\x1b[0;34;44m", "\x1b[0;38;2;0;0;170;48;2;0;0;170m", "\x1b[0;7;8m"},  // hidden
    };
    for (const Case& c : cases) {
        // The attribute is cast to int so that a failure prints its number and not a character.
        EXPECT_EQ(Rendition(c.attr, ColourDepth::Ansi16, v.palette), c.ansi) << int(c.attr);
        EXPECT_EQ(Rendition(c.attr, ColourDepth::TrueColour, v.palette), c.truecolour) << int(c.attr);
        EXPECT_EQ(Rendition(c.attr, ColourDepth::Monochrome, v.palette), c.monochrome) << int(c.attr);
    }
    // The arguments are COLORTERM and NO_COLOR, with nullptr for a variable that is not set.
    EXPECT_EQ(TextColourDepthFromEnv("truecolor", "1"), ColourDepth::Monochrome);
    EXPECT_EQ(TextColourDepthFromEnv("truecolor", ""), ColourDepth::TrueColour);  // set but empty
    EXPECT_EQ(TextColourDepthFromEnv(nullptr, nullptr), ColourDepth::Ansi16);
    EXPECT_EQ(ColourDepthFromEnv("truecolor"), ColourDepth::TrueColour);
    EXPECT_EQ(ColourDepthFromEnv("24bit"), ColourDepth::TrueColour);
    EXPECT_EQ(ColourDepthFromEnv(nullptr), ColourDepth::Ansi16);
    EXPECT_EQ(ColourDepthFromEnv("yes"), ColourDepth::Ansi16);
    // Pictures also look at TERM for 256 colours.
    EXPECT_EQ(ColourDepthFromEnv("truecolor", "xterm"), ColourDepth::TrueColour);
    EXPECT_EQ(ColourDepthFromEnv(nullptr, "xterm-256color"), ColourDepth::Ansi256);
    // An empty COLORTERM says nothing, so TERM decides, just as when it is not set.
    EXPECT_EQ(ColourDepthFromEnv("", "tmux-256color"), ColourDepth::Ansi256);
    EXPECT_EQ(ColourDepthFromEnv(nullptr, "xterm"), ColourDepth::Ansi16);
    EXPECT_EQ(ColourDepthFromEnv(nullptr, nullptr), ColourDepth::Ansi16);
}

}  // namespace
}  // namespace tavik::platform
