/*
 * Turns the program's screen and keyboard calls into changes of the shared video memory and
 * current colours, then tells the back end what kind of change to show. Arguments are checked
 * against the mode in force before anything is written, and a refused call does not return.
 * Drawing goes through the raster functions and printing through PutText, and the pixel counts
 * they return are passed on to the back end. A call's trace line comes out before its checks,
 * except in PollKey, which holds it open for the result.
 */
#include "runtime/screen_services.h"

#include <algorithm>
#include <string>

#include "machine/display_modes.h"
#include "machine/palettes.h"
#include "machine/scan_codes.h"
#include "runtime/raster.h"
#include "runtime/services_state.h"
#include "runtime/system_services.h"
#include "runtime/text_output.h"
#include "runtime/trace_format.h"

namespace tavik {
namespace {

using detail::InGraphics;
using detail::Machine;
using detail::services;
using detail::Video;
using machine::DisplayMode;

DisplayMode ToDisplayMode(ScreenMode m) {
    switch (m) {
        case Mode320: return DisplayMode::Graphics320;
        case Mode640: return DisplayMode::Graphics640;
        case ModeText: break;
    }
    return DisplayMode::Text;
}

// RefuseCall does not return, so the lines after a Require can rely on its condition.
void Require(bool ok, Site site) {
    if (!ok) RefuseCall(kIllegalFunctionCall, site);
}

raster::Surface Screen() {
    auto& v = Video();
    return {v.pixels.data(), v.width, v.height, &v.damage};
}

// A drawing colour: a palette index in Mode320; in Mode640 16..255 draw as 15.
std::uint8_t DrawingColour(int colour, Site site) {
    // Checked before the cap below, so 300 is refused in Mode640 too, while 200 is drawn as 15.
    Require(colour >= 0 && colour <= 255, site);
    if (Video().mode == DisplayMode::Graphics640 && colour > 15) colour = 15;
    return static_cast<std::uint8_t>(colour);
}

void LayOutMode(DisplayMode mode) {
    auto& v = Video();
    const bool fortyColumns = v.columns == 40;
    const machine::ModeGeometry g = machine::GeometryOf(mode, fortyColumns);
    v.mode = mode;
    v.width = g.width, v.height = g.height, v.columns = g.columns, v.rows = g.rows;
    v.palette = machine::palettes::DefaultPalette(mode);
    v.pixels.fill(0);
    v.damage.markAll();
    // Set before the cells are filled, since TextAttribute reads both colours: entering text mode
    // gives blank cells the attribute 0x07.
    services.foreground = mode == DisplayMode::Text ? 7 : 15;
    services.background = 0;
    v.cells.fill({' ', detail::TextAttribute()});
    v.cursorRow = v.cursorColumn = 1;
}

}  // namespace

void SetScreenMode(ScreenMode mode, Site site) {
    trace::Call("SetScreenMode").arg(mode);
    const DisplayMode target = ToDisplayMode(mode);
    // The mode in force is left untouched: no blanking, and colours, palette and cursor stay.
    if (Video().mode == target) return;
    std::string why;
    Require(Machine().canShow(target, why), site);
    // Memory takes the new layout first, so the back end finds it ready when told to switch.
    LayOutMode(target);
    Machine().switchMode(target);
}

void ClearScreen(Site) {
    trace::Call("ClearScreen");
    auto& v = Video();
    v.cursorRow = v.cursorColumn = 1;
    if (InGraphics()) {
        std::fill_n(v.pixels.begin(), v.width * v.height, std::uint8_t{0});
        v.damage.markAll();
        Machine().screenCleared();
    } else {
        // Uses the current colours: after SetColor(7, 1) every cell gets attribute 0x17.
        v.cells.fill({' ', detail::TextAttribute()});
        Machine().textChanged();
    }
}

void SetColor(int foreground, Site site) {
    trace::Call("SetColor").arg(long{foreground});
    Require(foreground >= 0 && foreground <= machine::HighestColour(Video().mode), site);
    services.foreground = foreground;
}

void SetColor(int foreground, int background, Site site) {
    trace::Call("SetColor").arg(long{foreground}).arg(long{background});
    Require(!InGraphics(), site);
    // 31 is colour 15 plus 16 for blink; backgrounds 8..15 are accepted, but TextAttribute folds
    // them onto 0..7.
    Require(foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15, site);
    services.foreground = foreground;
    services.background = background;
}

void SetPalette(int attribute, std::int32_t value, Site site) {
    trace::Call("SetPalette").arg(long{attribute}).arg(long{value});
    Require(attribute >= 0 && attribute <= machine::HighestPaletteEntry(Video().mode), site);
    // The mask refuses any bit outside the three 6-bit channels, and so every negative value but
    // -1. For example 8255 is 0x203F and gives 63, 32, 0.
    Require(value == -1 || (value & ~0x3F3F3F) == 0, site);
    if (value == -1) return;
    Video().palette[attribute] = {static_cast<std::uint8_t>(value & 0x3F),
                                  static_cast<std::uint8_t>((value >> 8) & 0x3F),
                                  static_cast<std::uint8_t>((value >> 16) & 0x3F)};
    // No pixel value changes, but any of them may now look different, so the whole screen is
    // marked.
    Video().damage.markAll();
    Machine().paletteChanged();
}

void PlotPoint(std::int16_t x, std::int16_t y, Site site) {
    trace::Call("PlotPoint").arg(long{x}).arg(long{y});
    Require(InGraphics(), site);
    Machine().pixelsWritten(raster::Plot(Screen(), x, y, DrawingColour(services.foreground, site)));
}

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, Site site) {
    trace::Call("DrawLine").arg(long{x1}).arg(long{y1}).arg(long{x2}).arg(long{y2});
    Require(InGraphics(), site);
    Machine().pixelsWritten(
        raster::Line(Screen(), x1, y1, x2, y2, DrawingColour(services.foreground, site)));
}

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
              Site site) {
    trace::Call("DrawLine").arg(long{x1}).arg(long{y1}).arg(long{x2}).arg(long{y2}).arg(long{colour});
    Require(InGraphics(), site);
    Machine().pixelsWritten(raster::Line(Screen(), x1, y1, x2, y2, DrawingColour(colour, site)));
}

void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
             Site site) {
    trace::Call("DrawBox").arg(long{x1}).arg(long{y1}).arg(long{x2}).arg(long{y2}).arg(long{colour});
    Require(InGraphics(), site);
    Machine().pixelsWritten(raster::Box(Screen(), x1, y1, x2, y2, DrawingColour(colour, site)));
}

void DrawCircle(std::int16_t xc, std::int16_t yc, float radius, int colour, Site site) {
    trace::Call("DrawCircle").arg(long{xc}).arg(long{yc}).arg(radius).arg(long{colour});
    Require(InGraphics(), site);
    const std::uint8_t c = DrawingColour(colour, site);
    const int r = RoundToInt(radius, site);
    // Tested after rounding, so -0.4 counts as radius 0 while -0.6 becomes -1 and is refused.
    Require(r >= 0, site);
    Machine().pixelsWritten(raster::Circle(Screen(), xc, yc, r, c));
}

void LocateCursor(int row, int column, Site site) {
    trace::Call("LocateCursor").arg(long{row}).arg(long{column});
    auto& v = Video();
    Require(row >= 1 && row <= v.rows && column >= 1 && column <= v.columns, site);
    v.cursorRow = row;
    v.cursorColumn = column;
    // In graphics modes moving the cursor writes no pixel, so there is nothing to report.
    if (!InGraphics()) Machine().textChanged();
}

void PrintText(const Text& text, LineEnd end, Site) {
    trace::Call("PrintText").text(text).word(end == LineEnd::Break ? "break" : "stay");
    detail::TextDrawn(detail::PutText(text, end == LineEnd::Break));
}

Text PollKey(Site) {
    trace::Call call("PollKey");
    Machine().beforePoll();
    Text key;
    // A closed window is the key that ends what polls for one.
    if (Machine().takeCloseRequest()) key.assign(1, static_cast<char>(machine::kEscKey.code));
    // Goes round again only after a dropped Ctrl+Break. A close request has already filled key, so
    // the queue is then left alone.
    while (key.empty()) {
        const auto k = Machine().takeKey();
        if (!k) break;
        if (*k == machine::kCtrlBreak) continue;  // taken and dropped
        if (k->code != 0)
            key.assign(1, static_cast<char>(k->code));
        else
            key = {'\0', static_cast<char>(k->scan)};
        break;
    }
    if (call.active()) call.result(trace::QuoteText(key));
    // Runs before the trace line is emitted, which happens when call is destroyed on return.
    if (!key.empty() && services.hooks.keyPolled) services.hooks.keyPolled(key);
    return key;
}

}  // namespace tavik
