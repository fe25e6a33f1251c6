// The terminal itself as a presenter, for when there is no display: the graphics picture as
// half-block cells, or as sixel images where the terminal's device-attributes answer offers
// them. Only what changed is worked out and written, at most 30 times a second (sixel also
// within a budget of bytes), and a whole picture after a resize. The keys stay with the back
// end's terminal reader, except those typed while the terminal is asked its attributes, which
// go to the queue from here.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/terminal/picture/byte_budget.h"
#include "platform/linux/terminal/picture/cell_grid.h"
#include "platform/linux/terminal/picture/sixel_picture.h"
#include "platform/linux/terminal/terminal_colours.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/presenter.h"
#include "platform/shared/wakeup.h"

namespace tavik::platform {

// The smallest terminal that holds a picture.
inline constexpr int kPictureColumns = 40;
inline constexpr int kPictureRows = 12;

// The terminal's size as the kernel has it: cells, and pixels where the terminal tells them.
struct TerminalSize {
    int rows = 0, columns = 0, width = 0, height = 0;
    friend bool operator==(TerminalSize, TerminalSize) = default;
};

class TerminalPresenter final : public Presenter {
public:
    explicit TerminalPresenter(KeyQueue& keys);
    ~TerminalPresenter() override;

    bool open(std::string& why) override;
    void present(const Frame& frame, const Frame* before) override;
    // Also draws what the sixel budget held back, and the picture again when only the cells'
    // pixel size changed (a new size in cells the handover presents again).
    void pump(std::chrono::milliseconds timeout) override;
    // In cells.
    ScreenSize size() const override;
    void close() override;
    void wake() override { wakeup_.wake(); }

private:
    void askTerminal();
    void draw();  // the last frame presented
    void write(const std::string& bytes);

    KeyQueue& keys_;
    Wakeup wakeup_;
    int fd_ = -1;
    bool asked_ = false, sixel_ = false, drawing_ = false;
    int cellWidth_ = 0, cellHeight_ = 0;  // from the terminal's answer when its size has none
    ColourDepth depth_ = ColourDepth::Ansi16;
    CellRows cellRows_ = CellRows::Two;  // one where the locale's character set has no half blocks
    const Frame* shownFrame_ = nullptr;  // the last presented, while it lasts
    const Frame* beforeFrame_ = nullptr;
    CellGrid shownCells_;
    std::unique_ptr<SixelPicture> sixelPicture_;
    ByteBudget sixelBudget_{kSixelBytesPerSecond, kSixelBurst};
    bool sixelOwed_ = false;  // a picture waits for the budget
    TerminalPixels shape_{};
    TerminalSize seen_{};  // at the last drawing
};

}  // namespace tavik::platform
