// The terminal itself as a presenter, for when there is no display: the graphics picture as
// half-block cells, or as sixel images where the terminal's device-attributes answer offers
// them. Only what changed is worked out and written, at most 30 times a second and as fast as
// the terminal reads it (sixel also within a budget of bytes), and a whole picture after a resize. It draws on the back end's
// terminal and goes by its record, asking the terminal its cell size and attributes the first
// time it opens; the keys stay with the back end's reader.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/terminal/picture/byte_budget.h"
#include "platform/linux/terminal/picture/cell_grid.h"
#include "platform/linux/terminal/picture/link_pace.h"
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
    // Makes the picture's bytes when the last picture's are all written, and writes what the
    // link takes now (link_pace.h); the rest is written by pump().
    void present(const Frame& frame, const Frame* before) override;
    // Writes on, and makes the picture again when frames came meanwhile, or when only the
    // cells' pixels changed (a new size in cells is presented again by the handover).
    void pump(std::chrono::milliseconds timeout) override;
    // In cells.
    ScreenSize size() const override;
    // A picture cut short: an image ended where it stands, so that the terminal leaves it.
    void close() override;
    void wake() override { wakeup_.wake(); }
    bool drawsOnTerminal() const override { return true; }

private:
    void compose();  // the bytes of the last frame presented, with what changed since
    void send();     // what the link takes of them now
    bool insideImage(std::size_t at) const;
    void write(const std::string& bytes);

    TerminalDevice* const terminal_;
    Wakeup wakeup_;
    bool drawing_ = false;
    const Frame* shownFrame_ = nullptr;  // the last presented, while it lasts
    Damage owed_;          // changed since the last picture made
    bool owedAll_ = true;  // not known what changed
    bool owedAny_ = false;
    CellPicture cells_;
    CellGrid shownCells_;
    std::unique_ptr<SixelPicture> sixelPicture_;
    ByteBudget sixelBudget_{kSixelBytesPerSecond, kSixelBurst};
    LinkPace pace_;
    std::string out_;          // the picture being written
    std::size_t sent_ = 0;     // of it
    bool budgeted_ = false;    // the budget let it go
    bool blocked_ = false;     // the terminal took no more at the last write
    TerminalPixels shape_{};
    TerminalSize seen_{};  // at the last drawing
};

}  // namespace tavik::platform
