// The PNG writers, on libpng.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "machine/colour_level.h"
#include "machine/fonts.h"
#include "tools/picture_scale.h"
#include "tools/snapshots.h"

namespace tavik::tools {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Rows of 8-bit RGB, top to bottom.
bool WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void PutRgb(std::vector<std::uint8_t>& rgb, std::size_t at, machine::Rgb6 c) {
    rgb[3 * at] = machine::Level8(c.r);
    rgb[3 * at + 1] = machine::Level8(c.g);
    rgb[3 * at + 2] = machine::Level8(c.b);
}

}  // namespace

bool CanWritePictureFiles() { return true; }

bool WritePng(const machine::VideoMemory& video, const std::string& path) {
    return WriteScaledPng(video, video.width, video.height, path);
}

bool WriteScaledPng(const machine::VideoMemory& video, int width, int height, const std::string& path) {
    const IndexedPicture picture = ScalePicture(video, width, height);
    std::vector<std::uint8_t> rgb(picture.pixels.size() * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) PutRgb(rgb, i, video.palette[picture.pixels[i]]);
    return WriteRgbPng(width, height, rgb, path);
}

bool WriteTextPng(const machine::VideoMemory& video, const std::string& path) {
    constexpr int kW = machine::kTextColumns * 8, kH = machine::kTextRows * 16;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kW) * kH * 3);
    for (int row = 1; row <= machine::kTextRows; ++row)
        for (int col = 1; col <= machine::kTextColumns; ++col) {
            const machine::TextCell cell = video.cell(row, col);
            const auto& glyph = machine::font::Glyph8x16(cell.ch);
            const machine::Rgb6 fg = video.palette[cell.attr & 15], bg = video.palette[cell.attr >> 4 & 7];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x)
                    PutRgb(rgb, static_cast<std::size_t>((row - 1) * 16 + y) * kW + (col - 1) * 8 + x,
                           glyph[y] & (0x80 >> x) ? fg : bg);
        }
    return WriteRgbPng(kW, kH, rgb, path);
}

}  // namespace tavik::tools
