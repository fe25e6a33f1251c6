// The terminal itself as a picture screen, for when there is no display: the graphics picture
// as half-block cells, or as sixel images where the terminal's device-attributes answer offers
// them. The show's thread asks and hands frames over, as to the window; the main thread works
// out and writes only what changed, at most 30 times a second (sixel also within a budget of
// bytes), and a whole picture after a resize. The keys stay with the back end's terminal reader, except those typed while the
// terminal is asked its attributes, which go to the queue from here.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/linux/terminal/picture/byte_budget.h"
#include "platform/linux/terminal/picture/cell_grid.h"
#include "platform/shared/frame.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/offer_pace.h"
#include "platform/shared/picture_screen.h"
#include "platform/linux/terminal/picture/sixel_picture.h"
#include "platform/linux/terminal/terminal_colours.h"

namespace tavik::platform {

// The smallest terminal that holds a picture.
inline constexpr int kPictureColumns = 40;
inline constexpr int kPictureRows = 12;

class TerminalPictureScreen final : public PictureScreen {
public:
    explicit TerminalPictureScreen(KeyQueue& keys);
    ~TerminalPictureScreen() override;

    bool open(std::string& why) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void markChanged() override { pace_.markChanged(); }
    void offer(const VideoMemory& video, SteadyTime now) override;
    SteadyTime nextOffer() const override;
    void stop() override;

    void serve() override;
    void shutDown() override;

private:
    struct Requests {
        bool open = false, close = false, stop = false;
    };
    void post(const Requests& add);
    bool ask(Requests request, std::string& why);  // waits for the main thread's answer
    void reply(bool ok, const std::string& why);

    // The main thread.
    bool openHere(std::string& why);
    void askTerminal();
    void closeHere();
    void draw(bool newFrame);  // also when the terminal's size changed
    void write(const std::string& bytes);

    KeyQueue& keys_;

    // Shared between the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable mainWakes_, replied_;
    Requests requests_;
    unsigned replies_ = 0;
    bool openResult_ = false;
    std::string openWhy_;
    std::unique_ptr<Frame> pending_;
    bool framePending_ = false;

    // The show's thread only.
    bool open_ = false;
    OfferPace pace_;

    // The main thread only.
    int fd_ = -1;
    bool asked_ = false, sixel_ = false, drawing_ = false;
    int cellWidth_ = 0, cellHeight_ = 0;  // from the terminal's answer when its size has none
    ColourDepth depth_ = ColourDepth::Ansi16;
    CellRows cellRows_ = CellRows::Two;  // one where the locale's character set has no half blocks
    std::unique_ptr<VideoMemory> picture_;
    bool havePicture_ = false;
    CellGrid shownCells_;
    std::unique_ptr<SixelPicture> sixelPicture_;
    ByteBudget sixelBudget_{kSixelBytesPerSecond, kSixelBurst};
    bool sixelOwed_ = false;  // a picture waits for the budget
    TerminalPixels shape_{};
    TerminalPixels seen_{};  // the terminal's size at the last drawing
};

}  // namespace tavik::platform
