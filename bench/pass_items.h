// The items of one pass of the pattern cycle, taken from the show's own trace before any timing:
// what each phase draws, in order, with its colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "runtime/program.h"
#include "runtime/screen_services.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"

namespace tavik::bench {

struct Draw {
    enum Kind : std::uint8_t { Point, Line, Box, Circle } kind;
    std::uint8_t colour;  // SetColor's for points and lines; the one passed with boxes and circles
    std::int16_t a, b, c, d;  // x1 y1 x2 y2; x y radius for a circle
};

struct Phase {
    std::string name;
    long items = 0;  // the cycle's items: a burst item is four lines
    std::vector<Draw> draws;
};

inline constexpr long kPollsPerPass = 10900 + 3000 + 4 * 3000 + 1000 + 5000 + 2000;

// The first pass of the show seeded at noon, phase by phase (the four fans as one), and the
// palette its shuffle set.
struct PassItems {
    std::vector<Phase> phases;
    machine::Rgb6 palette[16]{};
    long items() const {
        long n = 0;
        for (const auto& p : phases) n += p.items;
        return n;
    }
};

inline machine::Rgb6 Channels(int value) {
    return {static_cast<std::uint8_t>(value & 63), static_cast<std::uint8_t>(value >> 8 & 63),
            static_cast<std::uint8_t>(value >> 16 & 63)};
}

inline PassItems TakePassItems() {
    PassItems pass;
    for (const char* n : {"dots", "lines", "fans", "bursts", "boxes", "circles"})
        pass.phases.push_back({n, 0, {}});
    int phase = -1, clears = 0, colour = 15, palettes = 0;
    long polls = 0;
    ServiceHooks hooks;
    hooks.trace = [&](std::string_view view) {
        const std::string l(view);
        if (l == "SetScreenMode Mode640") phase = 0;
        if (phase < 0 || polls >= kPollsPerPass) return;
        char call[16] = {};
        int v[5] = {};
        const int values =
            std::sscanf(l.c_str(), "%15s %d %d %d %d %d", call, &v[0], &v[1], &v[2], &v[3], &v[4]) - 1;
        const std::string name = call;
        auto put = [&](Draw::Kind kind, int withColour) {
            auto at = [&](int k) { return static_cast<std::int16_t>(v[k]); };
            pass.phases[phase].draws.push_back(
                {kind, static_cast<std::uint8_t>(withColour), at(0), at(1), at(2), at(3)});
        };
        if (name == "SetPalette" && values == 2 && ++palettes <= 15) pass.palette[v[0]] = Channels(v[1]);
        // Clears: the pass's first, then one after each phase; the four fans share a phase.
        if (name == "ClearScreen" && ++clears > 1 && (clears < 4 || clears > 6)) ++phase;
        if (name == "PollKey") ++polls, ++pass.phases[phase].items;
        if (name == "SetColor") colour = v[0];
        if (name == "PlotPoint") put(Draw::Point, colour);
        if (name == "DrawLine") put(Draw::Line, colour);
        if (name == "DrawBox") put(Draw::Box, v[4]);
        if (name == "DrawCircle") put(Draw::Circle, v[3]);
    };
    SetServiceHooks(std::move(hooks));
    platform::HeadlessOptions options;
    options.timeOfDay = 43200;
    options.keys = "\r";
    options.keyAtPoll = kPollsPerPass + 1;
    std::string output;
    options.output = &output;
    platform::HeadlessBackend backend(options);
    RunProgram(ShowDriver, backend);
    SetServiceHooks({});
    return pass;
}

// Taken once, on first use, outside every timed loop.
inline const PassItems& Pass() {
    static const PassItems pass = TakePassItems();
    return pass;
}

}  // namespace tavik::bench
