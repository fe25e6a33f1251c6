// Writes both fonts as one greyscale PGM: each font's 256 glyphs in a 16x16 grid (code = row * 16
// + column), the 8x8 font on the left, the 8x16 font on the right. For checking the designs by eye.
//   font_sheet OUT.pgm [SCALE]
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/fonts.h"

namespace {

constexpr int kGap = 2;     // paper between cells, so that cell edges stay visible
constexpr int kMargin = 8;  // between the two grids
constexpr std::uint8_t kInk = 255, kCell = 48, kGrid = 0;

struct Sheet {
  int width, height;
  std::vector<std::uint8_t> pixels;
  void Set(int x, int y, std::uint8_t value) { pixels[y * width + x] = value; }
};

bool Ink(std::uint8_t row, int x) { return (row >> (7 - x) & 1) != 0; }

template <typename GlyphOf>
void DrawGrid(Sheet& sheet, int left, int rows, GlyphOf glyph_of) {
  for (int code = 0; code < 256; ++code) {
    const int x0 = left + kGap + (code % 16) * (8 + kGap);
    const int y0 = kGap + (code / 16) * (rows + kGap);
    const auto& glyph = glyph_of(static_cast<std::uint8_t>(code));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < 8; ++x) sheet.Set(x0 + x, y0 + y, Ink(glyph[y], x) ? kInk : kCell);
    }
  }
}

int GridWidth() { return kGap + 16 * (8 + kGap); }
int GridHeight(int rows) { return kGap + 16 * (rows + kGap); }

bool WritePgm(const std::string& path, const Sheet& sheet, int scale) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << sheet.width * scale << ' ' << sheet.height * scale << "\n255\n";
  std::vector<char> line(sheet.width * scale);
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width * scale; ++x) {
      line[x] = static_cast<char>(sheet.pixels[y * sheet.width + x / scale]);
    }
    for (int repeat = 0; repeat < scale; ++repeat) out.write(line.data(), line.size());
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: font_sheet OUT.pgm [SCALE]\n";
    return 2;
  }
  const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
  if (scale < 1 || scale > 16) {
    std::cerr << "font_sheet: SCALE is 1..16\n";
    return 2;
  }
  Sheet sheet{2 * GridWidth() + kMargin, GridHeight(16), {}};
  sheet.pixels.assign(sheet.width * sheet.height, kGrid);
  DrawGrid(sheet, 0, 8, tavik::font::Glyph8x8);
  DrawGrid(sheet, GridWidth() + kMargin, 16, tavik::font::Glyph8x16);
  if (!WritePgm(argv[1], sheet, scale)) {
    std::cerr << "font_sheet: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
