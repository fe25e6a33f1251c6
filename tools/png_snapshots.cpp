// The PNG writers, on libpng.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "machine/colour_level.h"
#include "machine/text_screen_picture.h"
#include "tools/picture_scale.h"
#include "tools/snapshots.h"

namespace tavik::tools {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Rows of 8-bit RGB, top to bottom.
bool WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, const std::string& path) {
    // Opened before setjmp, so the file is closed on each return below, including the one that
    // libpng's error jump leads to.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null when png is, so one test covers both failures; png_destroy_write_struct accepts
    // a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // With no error handlers given, a libpng error in the calls below jumps back here with a
    // non-zero value. png and info are not changed after this point, so they still hold what has
    // to be freed.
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
    // at counts pixels, not bytes: pixel 2 fills bytes 6, 7 and 8.
    rgb[3 * at] = machine::Level8(c.r);
    rgb[3 * at + 1] = machine::Level8(c.g);
    rgb[3 * at + 2] = machine::Level8(c.b);
}

}  // namespace

bool CanWritePictureFiles() { return true; }

bool WritePng(const machine::VideoMemory& video, const std::string& path) {
    // At equal sizes (2i + 1) * n / (2n) rounds down to i, so each pixel is copied unscaled.
    return WriteScaledPng(video, video.width, video.height, path);
}

bool WriteScaledPng(const machine::VideoMemory& video, int width, int height, const std::string& path) {
    const IndexedPicture picture = ScalePicture(video, width, height);
    std::vector<std::uint8_t> rgb(picture.pixels.size() * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) PutRgb(rgb, i, video.palette[picture.pixels[i]]);
    return WriteRgbPng(width, height, rgb, path);
}

bool WriteTextPng(const machine::VideoMemory& video, const std::string& path) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(machine::kTextPictureWidth) * machine::kTextPictureHeight);
    machine::DrawTextCells(video, true, pixels.data());
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) PutRgb(rgb, i, video.palette[pixels[i]]);
    return WriteRgbPng(machine::kTextPictureWidth, machine::kTextPictureHeight, rgb, path);
}

}  // namespace tavik::tools
