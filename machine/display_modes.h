// The display modes of the adapter: their geometry and how many colours each can draw.
#pragma once

#include "machine/video_memory.h"

namespace tavik::machine {

struct ModeGeometry {
    int width = 0, height = 0;  // pixels; 0 in text mode
    int columns = 0, rows = 0;  // the text grid
};

// The text mode keeps the 40- or 80-column width it had.
constexpr ModeGeometry GeometryOf(DisplayMode mode, bool fortyColumns = false) {
    switch (mode) {
        case DisplayMode::Graphics320: return {320, 200, 40, 25};
        case DisplayMode::Graphics640: return {640, 480, 80, 30};
        case DisplayMode::Text: break;
    }
    return {0, 0, fortyColumns ? 40 : kTextColumns, kTextRows};
}

// The highest drawing colour: palette indices in the graphics modes; in text the 16 colours
// and their blinking forms.
constexpr int HighestColour(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Graphics320: return 255;
        case DisplayMode::Graphics640: return 15;
        case DisplayMode::Text: break;
    }
    return 31;
}

// The highest palette entry a program may set; -1 where the palette cannot be set.
constexpr int HighestPaletteEntry(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Graphics320: return 255;
        case DisplayMode::Graphics640: return 15;
        case DisplayMode::Text: break;
    }
    return -1;
}

}  // namespace tavik::machine
