// The terminal itself as a presenter, for when there is no display: the graphics picture as
// half-block cells, or as sixel images where the terminal's device-attributes answer offers
// them. Only what changed is worked out and written, at most 30 times a second (sixel also
// within a budget of bytes), and a whole picture after a resize. It draws on the back end's
// terminal and goes by its record, asking the terminal its cell size and attributes the first
// time it opens; the keys stay with the back end's reader.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/terminal/picture/byte_budget.h"
#include "platform/linux/terminal/picture/cell_grid.h"
#include "platform/linux/terminal/picture/sixel_picture.h"
#include "platform/linux/terminal/terminal_device.h"
#include "platform/shared/presenter.h"
#include "platform/shared/wakeup.h"

namespace tavik::platform {

// The smallest terminal that holds a picture.
inline constexpr int kPictureColumns = 40;
inline constexpr int kPictureRows = 12;
// The largest block of cells the picture is drawn in, centred in a terminal that says it is
// larger: 8192 pixels a side (the largest terminal a cell size is believed for) at the usual
// 8x16 cell. An 8K monitor is 960x270 such cells; a terminal that says it is 65535 cells a side
// then costs megabytes, not gigabytes.
inline constexpr int kLargestPictureColumns = 1024;
inline constexpr int kLargestPictureRows = 512;

class TerminalPresenter final : public Presenter {
public:
    explicit TerminalPresenter(TerminalDevice* terminal);  // null: there is none

    bool open(std::string& why) override;
    void present(const Frame& frame, const Frame* before) override;
    // Also sends what the sixel budget held back, and draws the picture again when only the
    // cells' pixels changed (a new size in cells is presented again by the handover).
    void pump(std::chrono::milliseconds timeout) override;
    // In cells.
    ScreenSize size() const override;
    void close() override;
    void wake() override { wakeup_.wake(); }
    bool drawsOnTerminal() const override { return true; }

private:
    void draw();  // the last frame presented
    void write(const std::string& bytes);

    TerminalDevice* const terminal_;
    Wakeup wakeup_;
    bool drawing_ = false;
    const Frame* shownFrame_ = nullptr;  // the last presented, while it lasts
    const Frame* beforeFrame_ = nullptr;
    CellGrid shownCells_;
    std::unique_ptr<SixelPicture> sixelPicture_;
    ByteBudget sixelBudget_{kSixelBytesPerSecond, kSixelBurst};
    std::string sixelWaiting_;        // images made, not yet allowed by the budget
    std::uint64_t sixelMadeFrom_ = 0; // the frame they show
    bool sixelOwed_ = false;          // something waits for the budget
    TerminalPixels shape_{};
    TerminalSize seen_{};  // at the last drawing
};

}  // namespace tavik::platform
