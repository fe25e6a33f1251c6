// What the program knows of its terminal, found once and kept in one record that the text
// screen and the pictures both go by: from the environment at start (TERM, COLORTERM, NO_COLOR,
// the locale's character set) and, the first time pictures are drawn in it, from its answers
// to the cell-size and device-attributes queries. Both are pure functions of their inputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/terminal/terminal_colours.h"

namespace tavik::platform {

// The environment as the probe reads it; a variable that is not set is nullopt.
struct TerminalEnvironment {
    std::optional<std::string> term, colorterm, noColor;
    bool localeUtf8 = false;  // the locale's character set is UTF-8

    static TerminalEnvironment OfThisProcess();
};

// The terminal's size: cells, and pixels when the terminal tells them (0 when not).
struct TerminalSize {
    int rows = 25, columns = 80;
    int width = 0, height = 0;
    friend bool operator==(TerminalSize, TerminalSize) = default;
};

struct CellPixels {
    int width = 0, height = 0;  // 0: not known
    friend bool operator==(CellPixels, CellPixels) = default;
};

struct TerminalFacts {
    bool sequences = true;        // TERM is not "dumb": escape sequences are understood
    std::string noPictures;       // why TERM rules out pictures ("no TERM", "TERM=dumb"), or empty
    ColourDepth textDepth = ColourDepth::Ansi16;     // the PC's 16 colours, 24-bit, or none (NO_COLOR)
    ColourDepth pictureDepth = ColourDepth::Ansi16;  // 16, 256 (TERM names them) or 24-bit colours
    bool utf8 = false;
    // From the answers, once asked.
    bool asked = false;
    bool sixel = false;
    bool attributesAnswered = false;  // the device-attributes answer came
    CellPixels answeredCell;  // the cell-size answer, believed or not

    friend bool operator==(const TerminalFacts&, const TerminalFacts&) = default;
};

TerminalFacts ProbeEnvironment(const TerminalEnvironment& environment);

// The queries to send; their answers come back as input, among whatever was typed.
inline constexpr std::string_view kTerminalQueries = "\x1b[16t\x1b[c";

// `facts` with what `input` (all read while waiting for the answers) says; what is left of the
// input, the keys typed meanwhile, in `typed`.
TerminalFacts ProbeAnswers(TerminalFacts facts, std::string_view input, std::string& typed);

// `facts`, asked already, with answers that came after the wait: each where the record has
// none of its kind.
TerminalFacts WithLateAnswers(TerminalFacts facts, std::string_view answers);

// Whether `input` holds the device-attributes answer, which comes last: no need to wait longer.
bool AnswersComplete(std::string_view input);

// The pixels of one cell of a terminal of `size` now: from its pixel size when it tells one,
// else from the answer; not known when that is not a believable font's cell.
CellPixels CellPixelsOf(const TerminalFacts& facts, TerminalSize size);

}  // namespace tavik::platform
