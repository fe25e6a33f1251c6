#include "platform/web/canvas_presenter.h"

#include "machine/colour_level.h"

namespace tavik::platform {

using namespace machine;
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;

// RGBA as the canvas takes it, R the first byte in memory.
std::array<std::uint32_t, 256> ColoursOf(const std::array<Rgb6, 256>& palette, std::optional<std::uint8_t> seeThrough) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = palette[i];
        colours[i] = kOpaque | std::uint32_t{Level8(c.b)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.r);
    }
    if (seeThrough) colours[*seeThrough] = 0;
    return colours;
}

}  // namespace

CanvasPresenter::CanvasPresenter(Page& page, KeyQueue& keys, Page::Layer layer, std::optional<std::uint8_t> seeThrough)
    : page_(page), keys_(keys), layer_(layer), seeThrough_(seeThrough) {}

bool CanvasPresenter::open(std::string&) {
    open_ = true;
    if (layer_ == Page::Layer::Blink) page_.showBlinkLayer(true);
    return true;
}

void CanvasPresenter::close() {
    open_ = false;
    if (layer_ == Page::Layer::Blink) page_.showBlinkLayer(false);
}

ScreenSize CanvasPresenter::size() const {
    ScreenSize size{0, 0, kRefresh};
    page_.surfaceSize(size.width, size.height);
    return size;
}

void CanvasPresenter::present(const Frame& frame, const Frame* before) {
    int width = 0, height = 0;
    page_.surfaceSize(width, height);
    const bool resized = width != width_ || height != height_;
    if (resized) {
        width_ = width, height_ = height;
        surface_.assign(static_cast<std::size_t>(width) * height, seeThrough_ ? 0 : kOpaque);
        scaler_.setSurface(surface_.data(), width, height, width * 4);
    }
    const std::vector<PixelRect> bands = scaler_.draw(frame, before, ColoursOf(frame.palette, seeThrough_));
    // A new surface goes whole, with its black (or see-through) border.
    if (resized) page_.put(layer_, surface_.data(), width, height, {{0, 0, width, height}});
    else if (!bands.empty()) page_.put(layer_, surface_.data(), width, height, bands);
}

bool CanvasPresenter::keyDown(const DomKeyEvent& event) {
    const DomKeyResult result = TranslateKeyDown(event);
    for (const auto& key : result.keys) keys_.push(key);
    return result.taken;
}

}  // namespace tavik::platform
