// The page's canvas as a presenter (shared/presenter.h), for the back end on the page's one
// thread: the frame at its own size (320x200, 640x480, the text screen's 640x400), which the page
// scales to the 4:3 area with CSS, crisp (`image-rendering: pixelated`), so that neither its
// memory nor its cost grows with the window's or the device's pixels; only the rows that changed
// are put: those in the frame's damage that differ from the frame before. pump() is the
// browser's turn. A second one on the blink layer shows the see-through colour as nothing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/shared/presenter.h"
#include "platform/web/page.h"

namespace tavik::platform {

class CanvasPresenter final : public Presenter {
public:
    // A new picture at most at the display's rate.
    static constexpr std::chrono::nanoseconds kRefresh{16'666'667};

    // `seeThrough`: the colour number that leaves the layer transparent.
    explicit CanvasPresenter(Page& page, Page::Layer layer = Page::Layer::Picture,
                             std::optional<std::uint8_t> seeThrough = std::nullopt);

    bool open(std::string& why) override;
    // Only the rows that differ from `before`, when that is the frame drawn last.
    void present(const Frame& frame, const Frame* before) override;
    void pump(std::chrono::milliseconds timeout) override { page_.wait(static_cast<double>(timeout.count())); }
    ScreenSize size() const override { return {kMaxWidth, kMaxHeight, kRefresh}; }
    void close() override;

private:
    Page& page_;
    const Page::Layer layer_;
    const std::optional<std::uint8_t> seeThrough_;
    std::uint64_t drawnSerial_ = 0;  // what the canvas shows; 0 when nothing known
    std::array<std::uint32_t, 256> drawnColours_{};
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kMaxWidth * kMaxHeight);
};

// The rows of `frame` in its damage that differ from `before` (every row without it, or in
// another size), as bands of whole rows: {0, y, width, rows}.
std::vector<PixelRect> ChangedRows(const Frame& frame, const Frame* before);

}  // namespace tavik::platform
