#include "tools/snapshots.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace tavik::tools {
namespace {

std::uint8_t To8Bit(std::uint8_t level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePng(const platform::VideoMemory& video, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(video.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, video.width, video.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < video.height; ++y) {
        const std::uint8_t* src = video.pixels.data() + y * video.width;
        for (int x = 0; x < video.width; ++x) {
            const platform::Rgb6 c = video.palette[src[x]];
            row[3 * x] = To8Bit(c.r);
            row[3 * x + 1] = To8Bit(c.g);
            row[3 * x + 2] = To8Bit(c.b);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string TextDump(const platform::VideoMemory& video) {
    std::string out;
    for (int r = 1; r <= platform::kTextRows; ++r) {
        for (int c = 1; c <= platform::kTextColumns; ++c) {
            const std::uint8_t ch = video.cell(r, c).ch;
            out += ch >= 0x20 && ch <= 0x7E ? static_cast<char>(ch) : '.';
        }
        out += '\n';
    }
    char hex[4];
    for (int r = 1; r <= platform::kTextRows; ++r) {
        for (int c = 1; c <= platform::kTextColumns; ++c) {
            std::snprintf(hex, sizeof hex, "%02x", video.cell(r, c).attr);
            out += hex;
        }
        out += '\n';
    }
    out += "cursor " + std::to_string(video.cursorRow) + ' ' + std::to_string(video.cursorColumn) + '\n';
    return out;
}

bool WriteTextDump(const platform::VideoMemory& video, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << TextDump(video);
    return static_cast<bool>(file.flush());
}

bool WriteSnapshot(const platform::VideoMemory& video, const std::string& path) {
    return video.mode == platform::DisplayMode::Text ? WriteTextDump(video, path) : WritePng(video, path);
}

}  // namespace tavik::tools
