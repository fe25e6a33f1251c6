// Screen, text and keyboard services.
//
// Every operation acts on the visible screen and returns when its effect is there. A value out
// of range, or a mode the display cannot show, is refused with a run-time error report before
// anything changes, and the program ends (see system_services.h). `site` identifies the caller
// in that report; leave it to its default.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/site.h"

namespace tavik {

using Text = std::string;  // byte string, at most 65535 bytes

enum class ScreenMode : std::uint8_t { ModeText, Mode320, Mode640 };
using enum ScreenMode;

// Switches mode unless it is in force: blanks the screen, default colours and palette, cursor 1,1.
void SetScreenMode(ScreenMode mode, Site site = Site::current());
// Graphics: every pixel colour 0. Text: every cell blank in the current colours. Cursor to 1,1.
void ClearScreen(Site site = Site::current());
// Graphics: 0..255 (Mode320) or 0..15 (Mode640). Text: foreground 0..31 (16.. blink), background 0..15.
void SetColor(int foreground, Site site = Site::current());
void SetColor(int foreground, int background, Site site = Site::current());
// Mode640 only: attribute 0..15, value R + 256*G + 65536*B with 6-bit channels; -1 changes nothing.
void SetPalette(int attribute, std::int32_t value, Site site = Site::current());

// Graphics modes only; any coordinate, clipped to the screen. In Mode640 colours 16..255 draw as 15.
void PlotPoint(std::int16_t x, std::int16_t y, Site site = Site::current());
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              Site site = Site::current());
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
              Site site = Site::current());
void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, int colour,
             Site site = Site::current());
void DrawCircle(std::int16_t xc, std::int16_t yc, float radius, int colour,
                Site site = Site::current());

// Text: 1-based row and column on the current mode's grid.
void LocateCursor(int row, int column, Site site = Site::current());
enum class LineEnd : std::uint8_t { Break, Stay };
void PrintText(const Text& text, LineEnd end, Site site = Site::current());
// Prints the prompt, then edits one line of at most 255 characters; the trimmed line.
Text ReadLine(const Text& prompt, Site site = Site::current());
// Never waits: "" with no key, one byte for a character key, "\0" + scan code for extended keys.
Text PollKey(Site site = Site::current());

}  // namespace tavik
