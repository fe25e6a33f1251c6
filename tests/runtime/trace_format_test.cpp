// The trace of the services the program calls: one line a call, in the written format.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"
#include "runtime/service_hooks.h"
#include "runtime/system_services.h"

namespace tavik {
namespace {

using namespace std::string_literals;

// Collects the trace lines of one run. The hooks are set before the machine is built, and the
// result of the run is not checked, so a body that ends in a refused call can be traced as well.
std::vector<std::string> TraceOf(const std::function<void()>& body, const std::string& keys = "") {
    std::vector<std::string> lines;
    ServiceHooks hooks;
    // Each line is copied into a string of its own, as a view doesn't keep its characters alive.
    hooks.trace = [&](std::string_view line) { lines.emplace_back(line); };
    SetServiceHooks(hooks);
    testing::HeadlessMachine machine({.keys = keys});
    machine.run(body);
    // The trace callback refers to the local list, so it has to be removed before this function
    // returns. This also keeps the hooks from carrying over into the next test.
    SetServiceHooks({});
    return lines;
}

struct TraceCase {
    const char* name;
    std::function<void()> calls;
    std::vector<std::string> lines;
    // Keys waiting for the calls that read input; cases without such calls leave it empty.
    std::string keys = "";
};

class TraceLines : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceLines, OneLineACallInTheWrittenFormat) {
    // Whole lists are compared, so an extra, missing or reordered line fails as well as a misspelt
    // one.
    EXPECT_EQ(TraceOf(GetParam().calls, GetParam().keys), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TraceLines,
    ::testing::Values(
        TraceCase{"Modes",
                  [] {
                      SetScreenMode(Mode640);
                      SetScreenMode(Mode320);
                      SetScreenMode(ModeText);
                  },
                  {"SetScreenMode Mode640", "SetScreenMode Mode320", "SetScreenMode ModeText"}},
        TraceCase{"Colours",
                  [] {
                      SetColor(20, 1);
                      // With the second argument left out, the line ends after the 7 and shows no
                      // default value.
                      SetColor(7);
                      SetScreenMode(Mode640);
                      SetPalette(3, 2762301);
                      SetPalette(4, -1);
                  },
                  {"SetColor 20 1", "SetColor 7", "SetScreenMode Mode640", "SetPalette 3 2762301", "SetPalette 4 -1"}},
        TraceCase{"OmittedArgumentsAreNotPrinted",
                  [] {
                      SetScreenMode(Mode640);
                      DrawLine(640, 0, 17, 200);
                      // The same service as the call above, now with its colour: five numbers
                      // instead of four, and the sign of -1 is kept.
                      DrawLine(-1, 2, 3, 4, 5);
                      DrawBox(1, 2, 3, 4, 5);
                      PlotPoint(-7, 8);
                      ClearScreen();
                  },
                  {"SetScreenMode Mode640", "DrawLine 640 0 17 200", "DrawLine -1 2 3 4 5", "DrawBox 1 2 3 4 5",
                   "PlotPoint -7 8", "ClearScreen"}},
        TraceCase{"RadiiInTheShortestDecimal",
                  [] {
                      SetScreenMode(Mode640);
                      DrawCircle(12, 300, 97, 16);
                      DrawCircle(1, 2, 2.5f, 3);
                      // The float nearest to 0.1 prints as 0.1. Widened to double and printed in
                      // full precision it would show a tail of further digits.
                      DrawCircle(1, 2, 0.1f, 3);
                      DrawCircle(1, 2, 479.99f, 3);
                  },
                  {"SetScreenMode Mode640", "DrawCircle 12 300 97 16", "DrawCircle 1 2 2.5 3", "DrawCircle 1 2 0.1 3",
                   "DrawCircle 1 2 479.99 3"}},
        TraceCase{"TextsQuotedAndEscaped",
                  [] {
                      LocateCursor(3, 4);
                      PrintText("My name Is ", LineEnd::Stay);
                      PrintText("", LineEnd::Break);
                      // The quote and the backslash each get a backslash in front; the bytes 01,
                      // 7f and ff become \x and two lowercase hex digits.
                      PrintText("a\"b\\c\x01\x7f\xff"s, LineEnd::Stay);
                  },
                  {"LocateCursor 3 4", "PrintText \"My name Is \" stay", "PrintText \"\" break",
                   "PrintText \"a\\\"b\\\\c\\x01\\x7f\\xff\" stay"}},
        // The echo and "Redo from start" are the line input's own: no lines of their own.
        TraceCase{"ValuesAfterTheArrow",
                  [] {
                      // The first return ends an empty line. The second call gets "  a,b", which
                      // is refused, then " x ", which comes back as "x" without its blanks, and
                      // leaves one line for both tries. The polls then take the two-byte key of a
                      // zero and a semicolon, the return, and nothing. The keys need the s suffix,
                      // since a plain literal would end at the zero byte.
                      ReadLine("");
                      ReadLine("? ");
                      PollKey();
                      PollKey();
                      PollKey();
                  },
                  {"ReadLine \"\" -> \"\"", "ReadLine \"? \" -> \"x\"", "PollKey -> \"\\x00;\"", "PollKey -> \"\\x0d\"",
                   "PollKey -> \"\""},
                  "\r  a,b\r x \r\0;\r"s},
        TraceCase{"OtherServicesAreNotTraced",
                  [] {
                      // None of these calls may leave a line, so the expected list is empty.
                      SeedRandom(1.0);
                      Rnd();
                      TimeOfDay();
                      ReadTickByte();
                      RoundToInt(2.5);
                      Div32(7, 2);
                  },
                  {}},
        TraceCase{"ARefusedCallHasItsLine",
                  [] {
                      SetScreenMode(Mode640);
                      // The line is written although the call is refused. The run ends there, so
                      // ClearScreen leaves no line.
                      SetColor(99);
                      ClearScreen();
                  },
                  {"SetScreenMode Mode640", "SetColor 99"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik
