// Pictures of the screen: a PNG of a graphics mode, the text screen as a plain-text dump.
#pragma once

#include <string>

#include "machine/video_memory.h"

namespace tavik::tools {

// False in a build without libpng and giflib (the web build): the PNG writers then write
// nothing and return false, and a GIF recorder is never ok().
bool CanWritePictureFiles();

// RGB from the palette in force, channel c as round(c * 255 / 63). False when it cannot be written.
bool WritePng(const machine::VideoMemory& video, const std::string& path);
// The same scaled to width x height as picture_scale.h does it (640x480: the window's 4:3 shape).
bool WriteScaledPng(const machine::VideoMemory& video, int width, int height, const std::string& path);
// The text screen as ModeText shows it, 8x16 pixels a cell; blinking text drawn steady.
bool WriteTextPng(const machine::VideoMemory& video, const std::string& path);
// 25 lines of 80 characters (bytes outside 0x20..0x7E as '.'), 25 lines of 80 two-digit hex
// attributes, then "cursor ROW COLUMN".
std::string TextDump(const machine::VideoMemory& video);
bool WriteTextDump(const machine::VideoMemory& video, const std::string& path);
// A PNG in a graphics mode, the text dump in ModeText.
bool WriteSnapshot(const machine::VideoMemory& video, const std::string& path);

}  // namespace tavik::tools
