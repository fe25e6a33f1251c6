// One pass of the pattern cycle's items drawn three ways, whole and phase by phase:
//   tavik        the project's services on the headless framebuffer, unpaced;
//   sdl_software SDL2's software renderer on an 8-bit SDL surface;
//   store_floor  one byte store per pixel the project's pass writes, in sequence;
//   line_floor   one byte store per 64-byte line each draw writes into, item by item in address
//                order: what the pass costs if only the cache lines it touches counted.
// Only the drawing is timed: the items are taken from the show's trace beforehand, and the
// clears and palette changes between phases are left out (what is on the screen does not change
// what drawing costs).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/pass_items.h"
#include "platform/headless/headless_backend.h"
#include "machine/colour_level.h"
#include "runtime/program.h"
#include "runtime/raster.h"
#include "runtime/raster_reference.h"
#include "runtime/screen_services.h"

namespace tavik::bench {
namespace {

using Phases = std::vector<const Phase*>;

Phases AllPhases() {
    Phases all;
    for (const auto& p : Pass().phases) all.push_back(&p);
    return all;
}

void CountItems(benchmark::State& state, const Phases& phases) {
    long items = 0;
    for (const Phase* p : phases) items += p->items;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * items);
    state.counters["items"] = static_cast<double>(items);
}

void ThroughServices(const Phase& phase) {
    for (const Draw& d : phase.draws) {
        switch (d.kind) {
            case Draw::Point: SetColor(d.colour), PlotPoint(d.a, d.b); break;
            case Draw::Line: SetColor(d.colour), DrawLine(d.a, d.b, d.c, d.d); break;
            case Draw::Box: DrawBox(d.a, d.b, d.c, d.d, d.colour); break;
            case Draw::Circle: DrawCircle(d.a, d.b, static_cast<float>(d.c), d.colour); break;
        }
    }
}

void Tavik(benchmark::State& state, Phases phases) {
    platform::HeadlessBackend backend;
    RunProgram(
        [&] {
            SetScreenMode(Mode640);
            for (auto _ : state)
                for (const Phase* p : phases) ThroughServices(*p);
        },
        backend);
    CountItems(state, phases);
}

// The midpoint circle's eight-way set, as a user of SDL would hand it to SDL_RenderDrawPoints.
void MidpointPoints(int xc, int yc, int radius, std::vector<SDL_Point>& out) {
    out.clear();
    raster::reference::ForEachCirclePoint(xc, yc, radius, [&](int x, int y) { out.push_back({x, y}); });
}

struct SdlTarget {
    SdlTarget() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
        palette = SDL_AllocPalette(16);
        for (int i = 0; i < 16; ++i) {
            const machine::Rgb6 c = Pass().palette[i];
            colours[i] = {machine::Level8(c.r), machine::Level8(c.g), machine::Level8(c.b), 255};
        }
        SDL_SetPaletteColors(palette, colours, 0, 16);
        SDL_SetSurfacePalette(surface, palette);
        renderer = SDL_CreateSoftwareRenderer(surface);
        points.reserve(8 * 700);
    }
    ~SdlTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreePalette(palette);
        SDL_FreeSurface(surface);
    }
    void colour(int c) {
        const SDL_Color& k = colours[std::min(c, 15)];
        SDL_SetRenderDrawColor(renderer, k.r, k.g, k.b, 255);
    }
    void draw(const Phase& phase) {
        for (const Draw& d : phase.draws) {
            colour(d.colour);
            switch (d.kind) {
                case Draw::Point: SDL_RenderDrawPoint(renderer, d.a, d.b); break;
                case Draw::Line: SDL_RenderDrawLine(renderer, d.a, d.b, d.c, d.d); break;
                case Draw::Box: {
                    const SDL_Rect r{std::min(d.a, d.c), std::min(d.b, d.d), std::abs(d.c - d.a) + 1,
                                     std::abs(d.d - d.b) + 1};
                    SDL_RenderDrawRect(renderer, &r);
                    break;
                }
                case Draw::Circle:
                    MidpointPoints(d.a, d.b, d.c, points);
                    SDL_RenderDrawPoints(renderer, points.data(), static_cast<int>(points.size()));
                    break;
            }
        }
        SDL_RenderFlush(renderer);
    }

    SDL_Surface* surface = nullptr;
    SDL_Palette* palette = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Color colours[16];
    std::vector<SDL_Point> points;
};

void SdlSoftware(benchmark::State& state, Phases phases) {
    SdlTarget target;
    if (!target.renderer) return state.SkipWithError(SDL_GetError());
    for (auto _ : state)
        for (const Phase* p : phases) target.draw(*p);
    CountItems(state, phases);
}

// Draws one item straight onto a surface in the given colour; the pixels it wrote.
std::uint32_t DrawOn(raster::Surface s, const Draw& d, std::uint8_t colour) {
    switch (d.kind) {
        case Draw::Point: return raster::Plot(s, d.a, d.b, colour);
        case Draw::Line: return raster::Line(s, d.a, d.b, d.c, d.d, colour);
        case Draw::Box: return raster::Box(s, d.a, d.b, d.c, d.d, colour);
        case Draw::Circle: return raster::Circle(s, d.a, d.b, d.c, colour);
    }
    return 0;
}

// How many pixels each of the phase's draws writes on the project's screen, counted beforehand.
std::vector<std::uint32_t> PixelCounts(const Phase& phase) {
    std::vector<std::uint8_t> scratch(640 * 480);
    const raster::Surface s{scratch.data(), 640, 480};
    std::vector<std::uint32_t> counts;
    for (const Draw& d : phase.draws) counts.push_back(DrawOn(s, d, 1));
    return counts;
}

void StoreFloor(benchmark::State& state, Phases phases) {
    std::vector<std::vector<std::uint32_t>> counts;
    std::vector<std::vector<std::uint8_t>> colours;
    long pixels = 0;
    for (const Phase* p : phases) {
        counts.push_back(PixelCounts(*p));
        colours.emplace_back();
        for (const Draw& d : p->draws) colours.back().push_back(d.colour);
        for (auto n : counts.back()) pixels += n;
    }
    std::vector<std::uint8_t> screen(640 * 480);
    // Volatile, so that each pixel stays one byte store and is not merged into wider ones.
    volatile std::uint8_t* const out = screen.data();
    for (auto _ : state) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            for (std::size_t i = 0; i < counts[k].size(); ++i) {
                const std::uint32_t n = counts[k][i];
                const std::uint8_t c = colours[k][i];
                if (at + n > screen.size()) at = 0;
                for (std::uint32_t j = 0; j < n; ++j) out[at + j] = c;
                at += n;
            }
        }
    }
    CountItems(state, phases);
    state.counters["pixels"] = static_cast<double>(pixels);
}

// The bounding rows of a draw, on a 640x480 screen; empty when off it.
std::pair<int, int> Rows(const Draw& d) {
    int top = std::min(d.b, d.d), bottom = std::max(d.b, d.d);
    if (d.kind == Draw::Point) top = bottom = d.b;
    if (d.kind == Draw::Circle) top = d.b - d.c, bottom = d.b + d.c;
    return {std::max(top, 0), std::min(bottom, 479)};
}

// Each draw's cache lines: drawn alone on a clear screen, then read back from its rows.
std::vector<std::uint32_t> TouchedLines(const Phase& phase) {
    constexpr int kLine = 64;
    alignas(kLine) static std::uint8_t screen[640 * 480];
    const raster::Surface s{screen, 640, 480};
    std::vector<std::uint32_t> lines;
    for (const Draw& d : phase.draws) {
        DrawOn(s, d, 1);
        const auto [top, bottom] = Rows(d);
        for (std::uint32_t at = top * 640; top <= bottom && at < (bottom + 1) * 640u; at += kLine) {
            std::uint8_t* line = screen + at;
            if (std::any_of(line, line + kLine, [](std::uint8_t p) { return p != 0; })) lines.push_back(at);
            std::fill(line, line + kLine, 0);
        }
    }
    return lines;
}

void LineFloor(benchmark::State& state, Phases phases) {
    std::vector<std::uint32_t> lines;
    for (const Phase* p : phases) {
        const auto more = TouchedLines(*p);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    std::vector<std::uint8_t> screen(640 * 480);
    volatile std::uint8_t* const out = screen.data();
    for (auto _ : state)
        for (const std::uint32_t at : lines) out[at] = 1;
    CountItems(state, phases);
    state.counters["lines"] = static_cast<double>(lines.size());
}

const bool kRegistered = [] {
    using Way = void (*)(benchmark::State&, Phases);
    const std::pair<const char*, Way> ways[] = {
        {"tavik", Tavik}, {"sdl_software", SdlSoftware}, {"store_floor", StoreFloor},
        {"line_floor", LineFloor}};
    for (const auto& [name, way] : ways)
        benchmark::RegisterBenchmark((std::string("BM_Pass/") + name).c_str(),
                                     [way = way](benchmark::State& s) { way(s, AllPhases()); })
            ->Unit(benchmark::kMillisecond);
    const char* phases[] = {"dots", "lines", "fans", "bursts", "boxes", "circles"};
    for (std::size_t i = 0; i < std::size(phases); ++i)
        for (const auto& [name, way] : ways)
            benchmark::RegisterBenchmark((std::string("BM_Phase/") + phases[i] + "/" + name).c_str(),
                                         [way = way, i](benchmark::State& s) { way(s, {&Pass().phases[i]}); })
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace tavik::bench
