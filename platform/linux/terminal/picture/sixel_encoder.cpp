#include "platform/linux/terminal/picture/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>

namespace tavik::platform {

using namespace machine;
namespace {

void AppendNumber(std::string& out, int v) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// The bits set in each six-bit column, by a table: the build targets CPUs without a popcount
// instruction, and std::popcount is then a library call.
constexpr std::array<std::uint8_t, 64> kBitsSet = [] {
    std::array<std::uint8_t, 64> bits{};
    for (int v = 0; v < 64; ++v) bits[v] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(v)));
    return bits;
}();

// Sixel colours are per cent.
int Percent(Rgb24 c, int shift) { return ((c >> shift & 0xFF) * 100 + 127) / 255; }

void AppendRun(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        AppendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

void AppendSixelImage(const std::vector<std::uint8_t>& pixels, int width, int height,
                      const std::vector<Rgb24>& colours, std::string& out) {
    // P2 = 1: no pixel is left to the terminal's idea of a background (all are painted anyway).
    out += "\x1bP0;1;0q\"1;1;";
    AppendNumber(out, width);
    out += ';';
    AppendNumber(out, height);
    for (std::size_t c = 0; c < colours.size(); ++c) {
        out += '#';
        AppendNumber(out, static_cast<int>(c));
        out += ";2;";
        AppendNumber(out, Percent(colours[c], 16));
        out += ';';
        AppendNumber(out, Percent(colours[c], 8));
        out += ';';
        AppendNumber(out, Percent(colours[c], 0));
    }
    // The six bits of each column, a row of `width` for each colour the band uses.
    std::vector<std::uint8_t> bits(colours.size() * static_cast<std::size_t>(width));
    std::array<bool, 256> used{};
    std::vector<int> order;
    for (int top = 0; top < height; top += 6) {
        const int rows = std::min(6, height - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(top + r) * width;
            for (int x = 0; x < width; ++x) {
                const int c = row[x];
                if (!used[c]) {
                    used[c] = true;
                    order.push_back(c);
                }
                bits[static_cast<std::size_t>(c) * width + x] |= static_cast<std::uint8_t>(1 << r);
            }
        }
        if (top > 0) out += '-';
        // The commonest colour is painted over the whole band first and the others over it:
        // a run the width of the image instead of the gaps between the others' pixels.
        std::size_t commonest = 0, most = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::uint8_t* line = bits.data() + static_cast<std::size_t>(order[k]) * width;
            std::size_t n = 0;
            for (int x = 0; x < width; ++x) n += kBitsSet[line[x]];
            if (n > most) most = n, commonest = k;
        }
        std::swap(order[0], order[commonest]);
        std::fill_n(bits.data() + static_cast<std::size_t>(order[0]) * width, width,
                    static_cast<std::uint8_t>((1 << rows) - 1));
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int c = order[k];
            std::uint8_t* line = bits.data() + static_cast<std::size_t>(c) * width;
            if (k > 0) out += '$';
            out += '#';
            AppendNumber(out, c);
            // Empty columns at the end of the pass need not be sent.
            int end = width;
            while (end > 0 && line[end - 1] == 0) --end;
            for (int x = 0; x < end;) {
                int run = x + 1;
                while (run < end && line[run] == line[x]) ++run;
                AppendRun(out, static_cast<char>(63 + line[x]), run - x);
                x = run;
            }
            std::fill_n(line, width, 0);
            used[c] = false;
        }
        order.clear();
    }
    out += "\x1b\\";
}

}  // namespace tavik::platform
