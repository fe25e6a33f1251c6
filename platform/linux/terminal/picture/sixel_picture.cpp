#include "platform/linux/terminal/picture/sixel_picture.h"

#include <algorithm>
#include <numeric>

#include "platform/linux/terminal/picture/picture_blocks.h"
#include "platform/linux/terminal/picture/sixel_encoder.h"
#include "platform/linux/terminal/picture/terminal_palette.h"

namespace tavik::platform {

using namespace machine;

namespace {

// The pattern cycle's picture, which the intro's is shown in the shape of.
constexpr int kPictureWidth = 640, kPictureHeight = 480;
// Unchanged cells between two changed ones of a row that are sent again rather than start a
// new image: an image's move, envelope and colour definitions cost about as much as this.
constexpr int kGap = 2;

}  // namespace

PixelRect SixelArea(TerminalPixels t) {
    const int width = t.columns * t.cellWidth, height = t.rows * t.cellHeight;
    const int scale = std::min(width / kPictureWidth, height / kPictureHeight);
    PixelRect area = PictureArea(width, height);
    if (scale >= 1) {
        area = {(width - scale * kPictureWidth) / 2, (height - scale * kPictureHeight) / 2, scale * kPictureWidth,
                scale * kPictureHeight};
    }
    // Images start on a cell's corner.
    if (t.cellWidth > 0 && t.cellHeight > 0) {
        area.x -= area.x % t.cellWidth;
        area.y -= area.y % t.cellHeight;
    }
    return area;
}

std::vector<CellRect> ChangedRectangles(const std::vector<bool>& changed, int columns, int gap) {
    std::vector<CellRect> done, open;  // open: those that reach the row above
    const int rows = columns > 0 ? static_cast<int>(changed.size()) / columns : 0;
    for (int row = 0; row < rows; ++row) {
        std::vector<CellRect> runs;
        for (int column = 0; column < columns; ++column) {
            if (!changed[row * columns + column]) continue;
            if (!runs.empty() && column - (runs.back().column + runs.back().columns) <= gap) {
                runs.back().columns = column + 1 - runs.back().column;
            } else {
                runs.push_back({column, row, 1, 1});
            }
        }
        std::vector<CellRect> still;
        for (CellRect& run : runs) {
            const auto above = std::find_if(open.begin(), open.end(), [&](const CellRect& r) {
                return r.column == run.column && r.columns == run.columns;
            });
            if (above != open.end()) {
                run = *above;
                ++run.rows;
                open.erase(above);
            }
            still.push_back(run);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(still);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

SixelPicture::SixelPicture() = default;

void SixelPicture::forget() { shown_.clear(); }

std::string SixelPicture::update(const Frame& picture, const Damage* changed, TerminalPixels block) {
    if (block.cellWidth <= 0 || block.cellHeight <= 0 || block.columns <= 0 || block.rows <= 0)
        return {};
    const bool whole = shown_.empty() || block != block_ || picture.palette != palette_ ||
                       picture.width != width_ || picture.height != height_;
    // An unchanged picture (the intro waiting for its line) costs nothing.
    if (!whole && changed && changed->empty()) return {};
    block_ = block;
    area_ = SixelArea(block);
    width_ = picture.width;
    height_ = picture.height;
    if (picture.palette != palette_) {
        palette_ = picture.palette;
        for (int i = 0; i < 256; ++i) colours_[i] = Rgb24Of(palette_[i]);
    }
    if (whole || !changed) {
        ResamplePicture(picture, area_.w, area_.h, next_);
    } else {
        next_ = shown_;
        ResampleChanged(picture, *changed, area_.w, area_.h, next_);
    }
    const std::vector<CellRect> images = whole ? bands() : changedCells();
    std::string out;
    for (const CellRect& r : images) {
        out += "\x1b[" + std::to_string(block.top + r.row + 1) + ';' + std::to_string(block.left + r.column + 1) + 'H';
        image(r, out);
    }
    shown_.swap(next_);
    return out;
}

std::vector<CellRect> SixelPicture::bands() const {
    // Whole bands of six pixel rows each (see changedCells), a few cell rows high, so that a
    // slow link is told of between them.
    const int group = 6 / std::gcd(block_.cellHeight, 6);
    const int rows = group * std::max(1, 8 / group);
    std::vector<CellRect> images;
    for (int row = 0; row < block_.rows; row += rows)
        images.push_back({0, row, block_.columns, std::min(rows, block_.rows - row)});
    return images;
}

std::vector<CellRect> SixelPicture::changedCells() const {
    const int cw = block_.cellWidth, ch = block_.cellHeight;
    std::vector<bool> changed(static_cast<std::size_t>(block_.columns) * block_.rows);
    bool any = false;
    for (int y = 0; y < area_.h; ++y) {
        const std::uint8_t* a = next_.data() + static_cast<std::size_t>(y) * area_.w;
        const std::uint8_t* b = shown_.data() + static_cast<std::size_t>(y) * area_.w;
        if (std::equal(a, a + area_.w, b)) continue;
        const int row = (area_.y + y) / ch;
        // Cell by cell, from the cell the area starts in.
        for (int x = 0; x < area_.w;) {
            const int column = (area_.x + x) / cw;
            const int end = std::min(area_.w, (column + 1) * cw - area_.x);
            if (!std::equal(a + x, a + end, b + x)) changed[row * block_.columns + column] = any = true;
            x = end;
        }
    }
    if (!any) return {};
    // Some terminals paint a last band of fewer than six rows whole, the rows below the image in
    // colour 0: so images are whole bands high too, in groups of rows from the block's top. The
    // last group may reach past the block's end into the free rows, which are black anyway.
    const int group = 6 / std::gcd(ch, 6);
    const int groups = (block_.rows + group - 1) / group;
    std::vector<bool> grouped(static_cast<std::size_t>(groups) * block_.columns);
    for (int row = 0; row < block_.rows; ++row)
        for (int column = 0; column < block_.columns; ++column)
            if (changed[row * block_.columns + column]) grouped[row / group * block_.columns + column] = true;
    std::vector<CellRect> images = ChangedRectangles(grouped, block_.columns, kGap);
    for (CellRect& r : images) {
        r.row *= group;
        r.rows = std::min(r.rows * group, block_.rows - r.row);
    }
    return images;
}

// The cells of `r` as one image whose palette holds only the colours it uses, every pixel
// painted: the picture's, or black outside its area.
void SixelPicture::image(CellRect r, std::string& out) {
    const int x0 = r.column * block_.cellWidth, y0 = r.row * block_.cellHeight;
    const int w = r.columns * block_.cellWidth, h = r.rows * block_.cellHeight;
    constexpr int kBorder = 256;
    std::array<std::int16_t, 257> dense;
    dense.fill(-1);
    std::vector<Rgb24> colours;
    // Colour 0 black: what a terminal that paints a last band whole paints below the image.
    dense[kBorder] = 0;
    colours.push_back(0);
    auto denseOf = [&](int c) {
        if (dense[c] < 0) [[unlikely]] {
            dense[c] = static_cast<std::int16_t>(colours.size());
            colours.push_back(c == kBorder ? 0 : colours_[c]);
        }
        return static_cast<std::uint8_t>(dense[c]);
    };
    // The part of each row inside the picture's area, in the image's columns.
    const int in0 = std::clamp(area_.x - x0, 0, w), in1 = std::clamp(area_.x + area_.w - x0, 0, w);
    band_.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = band_.data() + static_cast<std::size_t>(y) * w;
        const int py = y0 + y - area_.y;
        if (py < 0 || py >= area_.h || in0 >= in1) {
            std::fill_n(out, w, denseOf(kBorder));
            continue;
        }
        if (in0 > 0) std::fill_n(out, in0, denseOf(kBorder));
        const std::uint8_t* in = next_.data() + static_cast<std::size_t>(py) * area_.w + (x0 + in0 - area_.x);
        for (int x = in0; x < in1; ++x) out[x] = denseOf(*in++);
        if (in1 < w) std::fill_n(out + in1, w - in1, denseOf(kBorder));
    }
    AppendSixelImage(band_, w, h, colours, out);
}

}  // namespace tavik::platform
