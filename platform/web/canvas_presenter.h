// The page's canvas as a presenter (shared/presenter.h), for the back end on the page's one
// thread: a frame scaled by nearest neighbour into the canvas's device pixels, 4:3 with black
// around it, only the rows that changed put; pump() is the browser's turn, in which the page's
// keys come in for the queue. A second one on the blink layer shows the see-through colour as
// nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/shared/key_queue.h"
#include "platform/shared/picture_scaler.h"
#include "platform/shared/presenter.h"
#include "platform/web/dom_keys.h"
#include "platform/web/page.h"

namespace tavik::platform {

class CanvasPresenter final : public Presenter {
public:
    // A new picture at most this often: each costs the page a few milliseconds of its CPU.
    static constexpr std::chrono::milliseconds kRefresh{150};

    // `seeThrough`: the colour number that leaves the layer transparent.
    CanvasPresenter(Page& page, KeyQueue& keys, Page::Layer layer = Page::Layer::Picture,
                    std::optional<std::uint8_t> seeThrough = std::nullopt);

    bool open(std::string& why) override;
    // Only the rows that differ from `before`, when that is the frame drawn last.
    void present(const Frame& frame, const Frame* before) override;
    void pump(std::chrono::milliseconds timeout) override { page_.wait(static_cast<double>(timeout.count())); }
    ScreenSize size() const override;
    void close() override;

    // From the page's key handler: true when the key was the program's.
    bool keyDown(const DomKeyEvent& event);

private:
    Page& page_;
    KeyQueue& keys_;
    const Page::Layer layer_;
    const std::optional<std::uint8_t> seeThrough_;
    bool open_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> surface_;
    PictureScaler scaler_;
};

}  // namespace tavik::platform
