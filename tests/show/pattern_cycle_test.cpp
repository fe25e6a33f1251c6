// The pattern cycle on the headless machine, seen through its service-call trace and its screen:
// the order and counts of a pass, the values the generator gives its items, where a key is
// noticed, black items, the circle picture recoloured by the next pass, and whole passes drawn
// with the plain drawing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/raster_reference.h"
#include "runtime/screen_services.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"

namespace tavik {
namespace {

constexpr long kPollsPerPass = 10900 + 3000 + 4 * 3000 + 1000 + 5000 + 2000;

// Called with every trace line of the cycle as it is written: a drawing call's line comes before
// its pixels, a poll's line after the poll.
using Observer = std::function<void(const std::string& line, testing::HeadlessMachine& machine)>;

// The show from the switch to 640x480 until it leaves the cycle for the text mode.
std::vector<std::string> RunCycle(platform::HeadlessOptions options, const Observer& observe = {}) {
    options.keys = "\r" + options.keys;  // ends the intro's input
    testing::HeadlessMachine machine(std::move(options));
    std::vector<std::string> lines;
    bool inCycle = false;
    ServiceHooks hooks;
    hooks.trace = [&](std::string_view l) {
        if (l == "SetScreenMode Mode640") return void(inCycle = true);
        if (l.rfind("SetScreenMode", 0) == 0) inCycle = false;
        if (!inCycle) return;
        lines.emplace_back(l);
        if (observe) observe(lines.back(), machine);
    };
    SetServiceHooks(hooks);
    const int code = machine.run(ShowDriver);
    SetServiceHooks({});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(machine.output, "");  // no error report
    return lines;
}

// The show seeded at `time` seconds since midnight; the poll `keyAtPoll` finds a key.
platform::HeadlessOptions Seed(double time, long keyAtPoll = 0) {
    platform::HeadlessOptions options;
    options.timeOfDay = time;
    options.keyAtPoll = keyAtPoll;
    return options;
}

std::string Name(const std::string& line) { return line.substr(0, line.find(' ')); }

// Items as the trace shows them: the calls up to and including a poll, or a lone call that
// is not followed by one (a palette change, a clear).
std::vector<std::vector<std::string>> Items(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> items;
    std::vector<std::string> open;
    for (const auto& l : lines) {
        const std::string name = Name(l);
        if (open.empty() && (name == "SetPalette" || name == "ClearScreen")) {
            items.push_back({l});
            continue;
        }
        open.push_back(l);
        if (name == "PollKey") items.push_back(std::move(open)), open.clear();
    }
    if (!open.empty()) items.push_back(open);
    return items;
}

// Consecutive items with the same sequence of call names, and how many there are.
std::vector<std::pair<std::string, long>> Runs(const std::vector<std::vector<std::string>>& items) {
    std::vector<std::pair<std::string, long>> runs;
    for (const auto& item : items) {
        std::string shape;
        for (const auto& l : item) {
            if (!shape.empty()) shape += ' ';
            shape += Name(l);
        }
        if (!runs.empty() && runs.back().first == shape)
            ++runs.back().second;
        else
            runs.emplace_back(shape, 1);
    }
    return runs;
}

TEST(PatternCycle, APassCallsTheServicesInTheWrittenOrderAndCounts) {
    // Three dots into the second pass.
    const auto lines = RunCycle(Seed(43200, kPollsPerPass + 3));
    const std::string line = "SetColor DrawLine PollKey";
    const std::string burst =
        "SetColor DrawLine SetColor DrawLine SetColor DrawLine SetColor DrawLine PollKey";
    const std::vector<std::pair<std::string, long>> expected = {
        {"SetPalette", 15}, {"ClearScreen", 1},              // no poll in the shuffle
        {"SetColor PlotPoint PollKey", 10900}, {"ClearScreen", 1},
        {line, 3000}, {"ClearScreen", 1},                     // random lines
        {line, 3000}, {"ClearScreen", 1}, {line, 3000}, {"ClearScreen", 1},  // the four fans
        {line, 3000}, {"ClearScreen", 1}, {line, 3000}, {"ClearScreen", 1},
        {burst, 1000}, {"ClearScreen", 1},                    // one poll after the fourth line
        {"DrawBox PollKey", 5000}, {"ClearScreen", 1},
        {"DrawCircle PollKey", 2000},                         // no clear: the next shuffle first
        {"SetPalette", 15}, {"ClearScreen", 1}, {"SetColor PlotPoint PollKey", 3},
    };
    EXPECT_EQ(Runs(Items(lines)), expected);
}

// The generator's written arithmetic in integers: S' = (S * 16598013 + 12820163) mod 2^24 and
// u = S / 2^24, so u * n is S * n / 2^24 exactly.
struct Generator {
    std::uint32_t state;
    std::uint32_t next() { return state = (state * 16598013u + 12820163u) & 0xFFFFFFu; }
    void skip(long calls) {
        while (calls-- > 0) next();
    }
    // v / 2^24 to the nearest integer, ties to even.
    static int Nearest(std::uint64_t v) {
        std::uint64_t q = v >> 24;
        const std::uint64_t rest = v & 0xFFFFFF;
        if (rest > 0x800000 || (rest == 0x800000 && (q & 1))) ++q;
        return static_cast<int>(q);
    }
    int F(int n) { return static_cast<int>(std::uint64_t{next()} * n >> 24); }
    int R(int n) { return Nearest(std::uint64_t{next()} * n); }
    int K() { return Nearest(std::uint64_t{next()} * 15 + (std::uint64_t{1} << 24)); }
};

TEST(PatternCycle, TheIndependentGeneratorAgreesWithTheWrittenExamples) {
    Generator unseeded{0x050000};
    const double first[] = {0.7055475, 0.5334240, 0.5795186};
    for (double u : first) EXPECT_NEAR(unseeded.next() / 16777216.0, u, 5e-8);
    // 43200 seconds: words 0x1800 and 0x40E5 of the double, XORed into bits 8..23.
    Generator noon{0x58E500};
    EXPECT_NEAR(noon.next() / 16777216.0, 0.5505335, 5e-8);
    // Ties: K rounds u * 15 + 1 once, so u = 1/2 gives 8 (8.5 to even), where 1 + R(15) gives 9.
    EXPECT_EQ(Generator::Nearest(0x800000ull * 15 + (1ull << 24)), 8);
    EXPECT_EQ(1 + Generator::Nearest(0x800000ull * 15), 9);
}

struct Point {
    int x, y;
};
constexpr Point kFanPoints[] = {{640, 0}, {1, 0}, {0, 480}, {640, 480}};

std::string Poll() { return "PollKey -> \"\""; }
void AddFanLine(Point from, Generator& g, std::vector<std::string>& out) {
    const int c = g.F(16), x = g.F(640), y = g.F(480);
    out.push_back("SetColor " + std::to_string(c));
    out.push_back("DrawLine " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                  std::to_string(x) + " " + std::to_string(y));
}

// The trace of item `index` of phase `phase` (0 palette, 1 dots, 2 lines, 3..6 fans, 7 burst,
// 8 boxes, 9 circles), the generator standing just before it.
std::vector<std::string> ExpectedItem(int phase, int index, Generator g) {
    std::vector<std::string> out;
    auto n = [](int v) { return std::string(1, ' ').append(std::to_string(v)); };
    switch (phase) {
        case 0: {
            const int r = g.R(63), gr = g.R(63), b = g.R(63);
            out.push_back("SetPalette" + n(index + 1) + n(r + 256 * gr + 65536 * b));
            return out;
        }
        case 1: {
            const int c = g.F(16), x = g.F(640), y = g.F(480);
            out = {"SetColor" + n(c), "PlotPoint" + n(x) + n(y)};
            break;
        }
        case 2: {
            const int c = g.F(16), x1 = g.F(640), y1 = g.F(640), x2 = g.F(640), y2 = g.F(640);
            out = {"SetColor" + n(c), "DrawLine" + n(x1) + n(y1) + n(x2) + n(y2)};
            break;
        }
        case 3: case 4: case 5: case 6:
            AddFanLine(kFanPoints[phase - 3], g, out);
            break;
        case 7:
            for (Point p : kFanPoints) AddFanLine(p, g, out);
            break;
        case 8: {
            const int x1 = g.R(640), y1 = g.R(480), x2 = g.F(640), y2 = g.F(480), c = g.K();
            out.push_back("DrawBox" + n(x1) + n(y1) + n(x2) + n(y2) + n(c));
            break;
        }
        case 9: {
            const int x = g.R(640), y = g.R(480), c = g.K(), r = g.R(480);
            out.push_back("DrawCircle" + n(x) + n(y) + n(r) + n(c));
            break;
        }
    }
    out.push_back(Poll());
    return out;
}

TEST(PatternCycle, ItemsCarryTheValuesOfTheGeneratorsArithmetic) {
    const auto items = Items(RunCycle(Seed(43200, kPollsPerPass + 3)));
    // Worked out by hand from the first Rnd values after the seed 0x58E500: 0.5505335,
    // 0.5140911, 0.0906423 give R(63) = 35, 32, 6.
    ASSERT_GT(items.size(), 20u);
    EXPECT_EQ(items[0], (std::vector<std::string>{"SetPalette 1 401443"}));

    struct Phase {
        int items, rndPerItem;
        bool clearAfter;
    };
    const Phase pass[] = {{15, 3, true}, {10900, 3, true}, {3000, 5, true}, {3000, 3, true},
                          {3000, 3, true}, {3000, 3, true}, {3000, 3, true}, {1000, 12, true},
                          {5000, 5, true}, {2000, 4, false}};
    Generator g{0x58E500};
    std::size_t at = 0;  // item of the trace where the phase starts
    for (int round = 0; round < 2; ++round) {
        for (int phase = 0; phase < 10; ++phase) {
            const Phase& p = pass[phase];
            // The first two and the last item of each phase; in the second pass, its beginning.
            for (int index : {0, 1, p.items - 1}) {
                if (round == 1 && (phase > 1 || (phase == 1 && index > 1))) continue;
                Generator here = g;
                here.skip(static_cast<long>(index) * p.rndPerItem);
                ASSERT_LT(at + index, items.size());
                EXPECT_EQ(items[at + index], ExpectedItem(phase, index, here))
                    << "pass " << round + 1 << ", phase " << phase << ", item " << index + 1;
            }
            g.skip(static_cast<long>(p.items) * p.rndPerItem);
            at += p.items + (p.clearAfter ? 1 : 0);
        }
    }
}

// A key typed at some moment of the pass (during the call whose trace line it follows), and the
// calls that still come before the poll that finds it.
struct KeyMoment {
    const char* what;
    std::string after;  // the call the key is typed during
    int occurrence;     // of that line
    std::vector<std::string> untilFound;  // call names from there to the poll that finds it
};

TEST(PatternCycle, AKeyIsNoticedOnlyByTheNextPoll) {
    const std::vector<KeyMoment> moments = {
        {"during the palette shuffle", "SetPalette", 5,
         {"SetPalette", "SetPalette", "SetPalette", "SetPalette", "SetPalette", "SetPalette",
          "SetPalette", "SetPalette", "SetPalette", "SetPalette", "ClearScreen", "SetColor",
          "PlotPoint", "PollKey"}},
        {"during the clear after the dots", "ClearScreen", 2, {"SetColor", "DrawLine", "PollKey"}},
        {"during the second line of a burst item", "DrawLine", 3000 + 12000 + 4 * 6 + 2,
         {"SetColor", "DrawLine", "SetColor", "DrawLine", "PollKey"}},
        {"after a box", "DrawBox", 17, {"PollKey"}},
    };
    for (const KeyMoment& m : moments) {
        int seen = 0;
        const auto lines = RunCycle(Seed(3600.5), [&](const std::string& l, auto& machine) {
            if (Name(l) == m.after && ++seen == m.occurrence) machine.backend->pushKeys("q");
        });
        ASSERT_GE(lines.size(), m.untilFound.size() + 1) << m.what;
        std::vector<std::string> tail;
        for (auto it = lines.end() - static_cast<long>(m.untilFound.size()); it != lines.end(); ++it)
            tail.push_back(Name(*it));
        EXPECT_EQ(tail, m.untilFound) << m.what;
        EXPECT_EQ(lines.back(), "PollKey -> \"q\"") << m.what;
        EXPECT_EQ(Name(lines[lines.size() - m.untilFound.size() - 1]), m.after) << m.what;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "PollKey -> \"q\""), 1) << m.what;
    }
}

TEST(PatternCycle, AKeyWaitingAtTheStartEndsItAfterTheShuffleTheClearAndTheFirstDot) {
    const auto lines = RunCycle({.timeOfDay = 43200, .keys = "x"});
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "SetPalette 1 401443");
    EXPECT_EQ(Name(lines[14]), "SetPalette");
    EXPECT_EQ(lines[15], "ClearScreen");
    EXPECT_EQ(Name(lines[16]), "SetColor");
    EXPECT_EQ(Name(lines[17]), "PlotPoint");
    EXPECT_EQ(lines[18], "PollKey -> \"x\"");
}

// The numbers of a drawing call of the trace; empty for other lines.
std::vector<int> DrawingValues(const std::string& l) {
    static const char* drawings[] = {"PlotPoint", "DrawLine", "DrawBox", "DrawCircle"};
    if (std::find(std::begin(drawings), std::end(drawings), Name(l)) == std::end(drawings)) return {};
    int a[5];
    const int n = std::sscanf(l.c_str(), "%*s %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4]);
    return std::vector<int>(a, a + std::max(n, 0));
}

machine::Rgb6 Channels(int value) {
    return {static_cast<std::uint8_t>(value & 63), static_cast<std::uint8_t>(value >> 8 & 63),
            static_cast<std::uint8_t>(value >> 16 & 63)};
}

// The screen drawn again from the trace with the plain drawing rules.
class ReferenceScreen {
public:
    ReferenceScreen() : pixels_(640 * 480, 0) {}

    void apply(const std::string& l) {
        const raster::Surface s{pixels_.data(), 640, 480};
        const std::string name = Name(l);
        if (name == "ClearScreen") std::fill(pixels_.begin(), pixels_.end(), 0);
        if (name == "SetColor") std::sscanf(l.c_str(), "SetColor %d", &colour_);
        const std::vector<int> v = DrawingValues(l);
        const auto c = [](int k) { return static_cast<std::uint8_t>(std::min(k, 15)); };
        if (name == "PlotPoint") raster::reference::Plot(s, v[0], v[1], c(colour_));
        if (name == "DrawLine") raster::reference::Line(s, v[0], v[1], v[2], v[3], c(colour_));
        if (name == "DrawBox") raster::reference::Box(s, v[0], v[1], v[2], v[3], c(v[4]));
        if (name == "DrawCircle") raster::reference::Circle(s, v[0], v[1], v[2], c(v[3]));
    }
    bool sameAs(testing::HeadlessMachine& machine) const {
        return std::equal(pixels_.begin(), pixels_.end(), machine.video().pixels.begin());
    }

private:
    std::vector<std::uint8_t> pixels_;
    int colour_ = 15;
};

TEST(PatternCycle, TwoWholePassesOnTheScreenAreThoseOfThePlainDrawingRules) {
    ReferenceScreen reference;
    long polls = 0, compared = 0, differing = 0;
    const auto lines = RunCycle(Seed(51234.56, 2 * kPollsPerPass + 1),
                                [&](const std::string& l, auto& machine) {
                                    reference.apply(l);
                                    // Every 97th item, so each phase is looked at many times.
                                    if (Name(l) == "PollKey" && ++polls % 97 == 0) {
                                        ++compared;
                                        differing += !reference.sameAs(machine);
                                    }
                                });
    EXPECT_GT(compared, 600);
    EXPECT_EQ(differing, 0);
    // The passes met the far edges: circles centred at x = 640 or y = 480, and of radius 0.
    long farEdge = 0, radiusZero = 0;
    for (const auto& l : lines) {
        const std::vector<int> v = DrawingValues(l);
        if (Name(l) != "DrawCircle" || v.size() != 4) continue;
        farEdge += v[0] == 640 || v[1] == 480;
        radiusZero += v[2] == 0;
    }
    EXPECT_GT(farEdge, 0);
    EXPECT_GT(radiusZero, 0);
}

// A drawing call's trace line comes before its effect, the poll's after it: between the two
// lies what the item changed.
TEST(PatternCycle, BlackItemsEraseWhatTheyCross) {
    std::vector<std::uint8_t> before;
    int colour = -1;
    long blackItems = 0, erased = 0, paintedOtherThanBlack = 0;
    RunCycle(Seed(43200, 10900 + 1500), [&](const std::string& l, auto& machine) {
        const auto& px = machine.video().pixels;
        const std::string name = Name(l);
        if (name == "SetColor") std::sscanf(l.c_str(), "SetColor %d", &colour);
        if (colour == 0 && (name == "PlotPoint" || name == "DrawLine"))
            before.assign(px.begin(), px.begin() + 640 * 480);
        if (name != "PollKey" || before.empty()) return;
        ++blackItems;
        for (std::size_t i = 0; i < before.size(); ++i) {
            erased += before[i] != 0 && px[i] == 0;
            paintedOtherThanBlack += px[i] != before[i] && px[i] != 0;
        }
        before.clear();
    });
    EXPECT_GT(blackItems, 500);  // about one dot or line in sixteen
    EXPECT_GT(erased, 1000);
    EXPECT_EQ(paintedOtherThanBlack, 0);
}

// Looked at when the shuffle's last palette change is called: the first fourteen are in force,
// the circles still on the screen; at the first dot the clear has removed them.
TEST(PatternCycle, TheNextShuffleRecoloursTheCirclePictureBeforeItsClear) {
    std::vector<std::string> shuffle;
    long litAtTheLastChange = -1, litAtTheFirstDot = -1;
    std::array<machine::Rgb6, 16> palette{};
    RunCycle(Seed(43200, kPollsPerPass + 1), [&](const std::string& l, auto& machine) {
        const auto& v = machine.video();
        auto lit = [&] {
            return 640 * 480 - std::count(v.pixels.begin(), v.pixels.begin() + 640 * 480, 0);
        };
        if (Name(l) == "SetPalette") shuffle.push_back(l);
        if (shuffle.size() == 30 && Name(l) == "SetPalette") {
            litAtTheLastChange = lit();
            std::copy_n(v.palette.begin(), 16, palette.begin());
        }
        if (shuffle.size() == 30 && Name(l) == "PollKey") litAtTheFirstDot = lit();
    });
    EXPECT_GT(litAtTheLastChange, 20000);  // the circles
    ASSERT_EQ(shuffle.size(), 30u);
    for (int a = 1; a <= 14; ++a) {
        int attribute = 0, value = 0;
        ASSERT_EQ(std::sscanf(shuffle[14 + a].c_str(), "SetPalette %d %d", &attribute, &value), 2);
        EXPECT_EQ(attribute, a);
        EXPECT_EQ(palette[a], Channels(value));
    }
    EXPECT_LE(litAtTheFirstDot, 1);
}

TEST(PatternCycle, TheWrittenEdgeShapesDrawWithoutError) {
    struct Shape {
        const char* what;
        std::function<void()> draw;
        long lit;  // pixels on the screen afterwards
    };
    const std::vector<Shape> shapes = {
        {"box with equal corners", [] { DrawBox(5, 5, 5, 5, 16); }, 1},
        {"box with x1 = x2", [] { DrawBox(7, 2, 7, 11, 3); }, 10},
        {"box with a corner at 640, 480", [] { DrawBox(640, 480, 630, 470, 3); }, 19},
        {"radius 0 on the screen", [] { DrawCircle(639, 479, 0.0f, 16); }, 1},
        {"radius 0 at 640, 480", [] { DrawCircle(640, 480, 0.0f, 16); }, 0},
        {"centre at x = 640", [] { DrawCircle(640, 240, 3.0f, 5); }, 7},
        {"centre at y = 480", [] { DrawCircle(320, 480, 3.0f, 5); }, 7},
    };
    for (const Shape& s : shapes) {
        testing::HeadlessMachine machine;
        EXPECT_EQ(machine.run([&] {
                      SetScreenMode(Mode640);
                      s.draw();
                  }),
                  0)
            << s.what;
        EXPECT_EQ(machine.output, "") << s.what;
        const auto& px = machine.video().pixels;
        EXPECT_EQ(std::count_if(px.begin(), px.end(), [](auto p) { return p != 0; }), s.lit) << s.what;
        EXPECT_EQ(std::count_if(px.begin(), px.end(), [](auto p) { return p > 15; }), 0) << s.what;
    }
}

}  // namespace
}  // namespace tavik
