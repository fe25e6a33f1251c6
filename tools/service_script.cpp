/*
 * Parses a script into checked calls, then runs them in order against a headless backend. Parsing
 * splits a line into tokens and holds them against a table of signatures, so a malformed line
 * throws before anything has run. The running half relies on that: it converts arguments and looks
 * up names without testing again. Integer widths are the exception, checked only when the call is
 * made. Calls with a result print a trace line to standard output, while snapshot failures go to
 * standard error.
 */
#include "tools/service_script.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "runtime/number_text.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"
#include "runtime/system_services.h"
#include "runtime/trace_format.h"
#include "tools/snapshots.h"
#include "tools/text_escapes.h"

namespace tavik::tools {
namespace {

// What an argument may look like, which decides both how CheckArg tests it and how TraceArg writes
// it back.
enum class Kind { Int, Number, Text, Mode, LineEnd, Path };

struct Signature {
    std::vector<Kind> required;
    std::vector<Kind> optional;
};

// The one list of names a script may use. A service added here also needs a branch in RunCall or
// RunScreenCall, since a name matching none of them falls through and does nothing.
const std::map<std::string, Signature, std::less<>>& Signatures() {
    using enum Kind;
    static const std::map<std::string, Signature, std::less<>> table{
        {"SetScreenMode", {{Mode}, {}}},
        {"ClearScreen", {{}, {}}},
        {"SetColor", {{Int}, {Int}}},
        {"SetPalette", {{Int, Int}, {}}},
        {"PlotPoint", {{Int, Int}, {}}},
        {"DrawLine", {{Int, Int, Int, Int}, {Int}}},
        {"DrawBox", {{Int, Int, Int, Int, Int}, {}}},
        {"DrawCircle", {{Int, Int, Number, Int}, {}}},
        {"LocateCursor", {{Int, Int}, {}}},
        {"PrintText", {{Text, LineEnd}, {}}},
        {"ReadLine", {{Text}, {}}},
        {"PollKey", {{}, {}}},
        {"Keys", {{Text}, {}}},
        {"Snapshot", {{Path}, {}}},
        {"Rnd", {{}, {}}},
        {"SeedRandom", {{Number}, {}}},
        {"TimeOfDay", {{}, {}}},
        {"ReadTickByte", {{}, {}}},
        {"RoundToInt", {{Number}, {}}},
        {"FloorToInt", {{Number}, {}}},
        {"Mul32", {{Int, Int}, {}}},
        {"Div32", {{Int, Int}, {}}},
    };
    return table;
}

[[noreturn]] void Fail(int line, const std::string& why) {
    throw ScriptError("line " + std::to_string(line) + ": " + why);
}

std::optional<long long> ParseInt(std::string_view s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be used up, so "12x" and "1.5" are refused, as are an empty word and a
    // value too large for long long.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> ParseNumber(std::string_view s) { return numbers::ParseDouble(s); }

// Splits a line into words and quoted texts; stops at "->".
std::vector<ScriptArg> Tokens(std::string_view line, int lineNo) {
    std::vector<ScriptArg> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i == line.size()) break;
        if (line[i] == '"') {
            // Steps over the opening quote. The scan then takes a backslash together with the
            // character after it, so \" does not end the text.
            std::size_t j = ++i;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            // A backslash as the last character moves j one past the end, hence >= and not ==.
            if (j >= line.size()) Fail(lineNo, "unterminated text");
            auto bytes = Unescape(line.substr(i, j - i));
            if (!bytes) Fail(lineNo, "bad escape in text");
            tokens.push_back({*bytes, true});
            // No space is needed after the closing quote: "a"5 gives two tokens.
            i = j + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        std::string_view word = line.substr(i, j - i);
        // Only a bare -> ends the call; a quoted one is an ordinary text. What follows it is never
        // read, so a recorded value need not even be well formed.
        if (word == "->") break;
        tokens.push_back({std::string(word), false});
        i = j;
    }
    return tokens;
}

Kind KindOf(const Signature& sig, std::size_t k) {
    // Needs k below the two sizes together, which ParseLine makes sure of first. For DrawLine, k =
    // 4 is past the four required arguments and gives optional[0], the fifth Int.
    return k < sig.required.size() ? sig.required[k] : sig.optional[k - sig.required.size()];
}

void CheckArg(const ScriptArg& a, Kind kind, int lineNo) {
    const bool ok = [&] {
        switch (kind) {
            case Kind::Int: return !a.quoted && ParseInt(a.text).has_value();
            case Kind::Number: return !a.quoted && ParseNumber(a.text).has_value();
            // A bare word will do as well as a quoted one, so Keys abc is accepted.
            case Kind::Text: return true;
            case Kind::Mode:
                return !a.quoted && (a.text == "ModeText" || a.text == "Mode320" || a.text == "Mode640");
            case Kind::LineEnd: return !a.quoted && (a.text == "break" || a.text == "stay");
            case Kind::Path: return !a.text.empty();
        }
        return false;
    }();
    if (!ok) Fail(lineNo, "bad argument '" + a.text + "'");
}

ScriptCall ParseLine(std::string_view line, int lineNo) {
    std::vector<ScriptArg> tokens = Tokens(line, lineNo);
    // No tokens are left when the line starts with a bare ->, so that ends here too.
    if (tokens.empty() || tokens[0].quoted) Fail(lineNo, "expected a service name");
    const auto found = Signatures().find(tokens[0].text);
    if (found == Signatures().end()) Fail(lineNo, "unknown service '" + tokens[0].text + "'");
    const Signature& sig = found->second;
    ScriptCall call{lineNo, tokens[0].text, {tokens.begin() + 1, tokens.end()}};
    const std::size_t n = call.args.size();
    // Must come before the loop below, because KindOf does no bounds check of its own.
    if (n < sig.required.size() || n > sig.required.size() + sig.optional.size())
        Fail(lineNo, "wrong number of arguments for " + call.name);
    for (std::size_t k = 0; k < n; ++k) CheckArg(call.args[k], KindOf(sig, k), lineNo);
    return call;
}

// --- running ---

platform::HeadlessBackend* runningBackend = nullptr;

// An argument as the trace writes it, however the script spelled it.
std::string TraceArg(const ScriptArg& a, Kind kind) {
    switch (kind) {
        // Dereferenced untested, as CheckArg has already parsed the same text under the same kind.
        // The round trip drops leading zeros: 007 is written as 7.
        case Kind::Int: return std::to_string(*ParseInt(a.text));
        case Kind::Number: return numbers::Shortest(*ParseNumber(a.text));
        case Kind::Text: return trace::QuoteText(a.text);
        default: return a.text;
    }
}

// The call's trace line, ending with its value.
void PrintResult(const ScriptCall& call, const std::string& value) {
    // The name passed ParseLine, so the lookup cannot miss.
    const Signature& sig = Signatures().find(call.name)->second;
    std::string line = call.name;
    for (std::size_t k = 0; k < call.args.size(); ++k) (line += ' ') += TraceArg(call.args[k], KindOf(sig, k));
    ((line += " -> ") += value) += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed line by line, so that results already printed are out even if a later call ends the
    // run abruptly.
    std::fflush(stdout);
}

// A value that must fit the service's integer width, as the program would have it.
long long Ranged(const ScriptArg& a, long long lo, long long hi) {
    const long long v = *ParseInt(a.text);
    // Parsing lets through whatever fits long long, so SetColor 40000 is a valid line and is
    // refused only when its turn comes, after the calls before it have run.
    if (v < lo || v > hi) RefuseCall(kOverflow, Site::current());
    return v;
}

std::int16_t I16(const ScriptArg& a) { return static_cast<std::int16_t>(Ranged(a, -32768, 32767)); }
std::int32_t I32(const ScriptArg& a) {
    return static_cast<std::int32_t>(Ranged(a, INT32_MIN, INT32_MAX));
}
double Num(const ScriptArg& a) { return *ParseNumber(a.text); }

ScreenMode ModeOf(const ScriptArg& a) {
    // ModeText can be the fallback because CheckArg admits just the three mode names.
    return a.text == "Mode320" ? Mode320 : a.text == "Mode640" ? Mode640 : ModeText;
}

// Calls whose result is not printed. Where a service has an optional argument, the argument count
// picks the overload, so the shorter form is tested before the general one.
void RunScreenCall(const ScriptCall& c) {
    const auto& a = c.args;
    if (c.name == "SetScreenMode") SetScreenMode(ModeOf(a[0]));
    else if (c.name == "ClearScreen") ClearScreen();
    else if (c.name == "SetColor" && a.size() == 1) SetColor(I16(a[0]));
    else if (c.name == "SetColor") SetColor(I16(a[0]), I16(a[1]));
    else if (c.name == "SetPalette") SetPalette(I16(a[0]), I32(a[1]));
    else if (c.name == "PlotPoint") PlotPoint(I16(a[0]), I16(a[1]));
    else if (c.name == "DrawLine" && a.size() == 4) DrawLine(I16(a[0]), I16(a[1]), I16(a[2]), I16(a[3]));
    else if (c.name == "DrawLine") DrawLine(I16(a[0]), I16(a[1]), I16(a[2]), I16(a[3]), I16(a[4]));
    else if (c.name == "DrawBox") DrawBox(I16(a[0]), I16(a[1]), I16(a[2]), I16(a[3]), I16(a[4]));
    else if (c.name == "DrawCircle")
        DrawCircle(I16(a[0]), I16(a[1]), static_cast<float>(Num(a[2])), I16(a[3]));
    else if (c.name == "LocateCursor") LocateCursor(I16(a[0]), I16(a[1]));
    else if (c.name == "PrintText") PrintText(a[0].text, a[1].text == "break" ? LineEnd::Break : LineEnd::Stay);
}

// Handles the calls that print a value, along with SeedRandom and the two that act on the backend
// directly, Keys and Snapshot; other names go on to RunScreenCall.
void RunCall(const ScriptCall& c) {
    const auto& a = c.args;
    if (c.name == "ReadLine") PrintResult(c, trace::QuoteText(ReadLine(a[0].text)));
    else if (c.name == "PollKey") PrintResult(c, trace::QuoteText(PollKey()));
    else if (c.name == "Keys") runningBackend->pushKeys(a[0].text);
    else if (c.name == "Snapshot") {
        // Tested before writing so the message can give the real cause. Text mode passes, since
        // its dump needs no libpng. Either failure is only reported, and the script goes on.
        if (runningBackend->video().mode != machine::DisplayMode::Text && !CanWritePictureFiles())
            std::fprintf(stderr, "tavik-headless: line %d: a graphics snapshot is a PNG, and this build has no libpng\n",
                         c.line);
        else if (!WriteSnapshot(runningBackend->video(), a[0].text))
            std::fprintf(stderr, "tavik-headless: line %d: cannot write %s\n", c.line, a[0].text.c_str());
    }
    else if (c.name == "Rnd") PrintResult(c, trace::FormatFloat(Rnd()));
    else if (c.name == "SeedRandom") SeedRandom(Num(a[0]));
    else if (c.name == "TimeOfDay") PrintResult(c, trace::FormatFloat(TimeOfDay()));
    else if (c.name == "ReadTickByte") PrintResult(c, std::to_string(ReadTickByte()));
    else if (c.name == "RoundToInt") PrintResult(c, std::to_string(RoundToInt(Num(a[0]))));
    else if (c.name == "FloorToInt") PrintResult(c, std::to_string(FloorToInt(Num(a[0]))));
    else if (c.name == "Mul32") PrintResult(c, std::to_string(Mul32(I32(a[0]), I32(a[1]))));
    else if (c.name == "Div32") PrintResult(c, std::to_string(Div32(I32(a[0]), I32(a[1]))));
    else RunScreenCall(c);
}

}  // namespace

std::vector<ScriptCall> ParseScript(std::istream& in) {
    std::vector<ScriptCall> calls;
    std::string line;
    // Skipped lines are counted too, so an error names the line as an editor shows it.
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        // '\r' is in the set so that an empty line with a CRLF ending counts as blank. The '#' may
        // be indented.
        if (first == std::string::npos || line[first] == '#') continue;
        calls.push_back(ParseLine(line, lineNo));
    }
    return calls;
}

int RunScript(const std::vector<ScriptCall>& calls, platform::HeadlessBackend& backend) {
    // Set before the run because Keys and Snapshot reach the backend through this pointer. It is
    // not cleared or owned here, so the backend must outlive the run, and two scripts cannot run
    // at once.
    runningBackend = &backend;
    return RunProgram([&] {
        for (const ScriptCall& c : calls) RunCall(c);
    }, backend);
}

}  // namespace tavik::tools
