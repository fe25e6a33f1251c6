/*
 * Builds the record of what the terminal can do, first from environment variables and later from
 * the terminal's own answers. The functions that add answers work on a copy of the record and
 * return it. Answers are cut out of the input they arrived in, which leaves the typed keys; a
 * cell's size is then worked out from the record and the terminal's current size.
 */
#include "platform/linux/terminal/terminal_facts.h"

#include <cstdlib>

#include "platform/linux/terminal/device_attributes.h"
#include "platform/linux/terminal/terminal_encoding.h"

namespace tavik::platform {
namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    // Set but empty stays apart from unset: an empty NO_COLOR reaches the colour functions as an
    // empty string, an unset one as a null pointer.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

const char* Text(const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; }

}  // namespace

TerminalEnvironment TerminalEnvironment::OfThisProcess() {
    return {Variable("TERM"), Variable("COLORTERM"), Variable("NO_COLOR"), LocaleIsUtf8()};
}

TerminalFacts ProbeEnvironment(const TerminalEnvironment& environment) {
    TerminalFacts facts;
    const std::string term = environment.term.value_or("");
    // An unset or empty TERM still allows escape sequences but rules out pictures; dumb rules out
    // both.
    facts.sequences = term != "dumb";
    if (term.empty()) facts.noPictures = "no TERM";
    if (term == "dumb") facts.noPictures = "TERM=dumb";
    facts.textDepth = TextColourDepthFromEnv(Text(environment.colorterm), Text(environment.noColor));
    facts.pictureDepth = ColourDepthFromEnv(Text(environment.colorterm), Text(environment.term));
    facts.utf8 = environment.localeUtf8;
    return facts;
}

TerminalFacts ProbeAnswers(TerminalFacts facts, std::string_view input, std::string& typed) {
    std::string rest(input);
    facts.asked = true;
    const PrimaryAttributes attributes = FindPrimaryAttributes(rest);
    facts.sixel = attributes.offersSixel();
    facts.attributesAnswered = attributes.found == PrimaryAttributes::Found::Answer;
    if (attributes.found == PrimaryAttributes::Found::Answer)
        rest.erase(attributes.begin, attributes.end - attributes.begin);
    // Searched after the first erase, so begin and end count in the shortened string.
    if (const CellSizeAnswer cell = FindCellSize(rest); cell.found) {
        facts.answeredCell = {cell.width, cell.height};
        rest.erase(cell.begin, cell.end - cell.begin);
    }
    typed = std::move(rest);
    return facts;
}

TerminalFacts WithLateAnswers(TerminalFacts facts, std::string_view answers) {
    std::string typed;
    const TerminalFacts late = ProbeAnswers(facts, answers, typed);
    if (!facts.attributesAnswered && late.attributesAnswered) {
        facts.attributesAnswered = true;
        facts.sixel = late.sixel;
    }
    // 0 by 0 stands for no answer yet; a size already held is kept.
    if (facts.answeredCell == CellPixels{}) facts.answeredCell = late.answeredCell;
    return facts;
}

bool AnswersComplete(std::string_view input) {
    return FindPrimaryAttributes(input).found == PrimaryAttributes::Found::Answer;
}

CellPixels CellPixelsOf(const TerminalFacts& facts, TerminalSize size) {
    if (size.columns <= 0 || size.rows <= 0) return {};
    // Each side falls back on its own, and the division drops the remainder: 1285 pixels over 80
    // columns give 16.
    const CellPixels cell{size.width > 0 ? size.width / size.columns : facts.answeredCell.width,
                          size.height > 0 ? size.height / size.rows : facts.answeredCell.height};
    return BelievableCellSize(size.columns, size.rows, cell.width, cell.height) ? cell : CellPixels{};
}

}  // namespace tavik::platform
