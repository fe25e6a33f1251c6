// A window made by someone else as a picture screen: the show's thread hands frames over; the
// main thread draws them and asks X after the window. It gives no keys: the daemon that made the
// window decides when the screen saver ends. The window's end is the queue's close request.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/linux/saver/foreign_window.h"
#include "platform/shared/frame.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/offer_pace.h"
#include "platform/shared/picture_screen.h"

namespace tavik::platform {

class ForeignScreen final : public PictureScreen {
public:
    // `windowId` 0: the root window.
    ForeignScreen(KeyQueue& keys, std::uint32_t windowId);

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
    enum class Request { None, Open, Close };
    void reply(bool result, const std::string& why);

    KeyQueue& keys_;
    const std::uint32_t windowId_;

    // Shared between the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable mainWakes_, replied_;
    Request request_ = Request::None;
    bool stop_ = false;
    unsigned replies_ = 0;
    bool openResult_ = false;
    std::string openWhy_;
    long long refresh_ = 16'666'667;
    std::unique_ptr<Frame> pending_;
    bool framePending_ = false;

    // The show's thread only.
    bool open_ = false;
    OfferPace pace_;

    // The main thread only.
    ForeignWindow window_;
    std::unique_ptr<Frame> current_;
    bool gone_ = false;
};

}  // namespace tavik::platform
