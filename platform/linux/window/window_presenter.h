// The window as a picture screen: the show's thread asks and hands frames over; the main
// thread runs SDL (events, conversion, presentation) and feeds the window's keys to the queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/shared/frame.h"
#include "platform/shared/key_queue.h"
#include "platform/linux/window/sdl_keys.h"
#include "platform/shared/offer_pace.h"
#include "platform/shared/picture_screen.h"
#include "platform/linux/window/sdl_window.h"

namespace tavik::platform {

class WindowScreen final : public PictureScreen {
public:
    // `display`: SDL's display for the window, -1 the primary; the others are black meanwhile.
    explicit WindowScreen(KeyQueue& keys, int display = -1);

    bool open(std::string& why) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void markChanged() override { pace_.markChanged(); }
    void offer(const VideoMemory& video, SteadyTime now) override;
    SteadyTime nextOffer() const override;
    void hideForStop() override;
    void showAfterStop() override;
    void stop() override;

    void serve() override;
    void shutDown() override;

private:
    struct Requests {
        bool open = false, close = false, hide = false, reveal = false, stop = false;
    };
    void post(const Requests& add);  // with a wake-up for the main thread
    // Posts `add` and waits for the main thread's reply, at most `limit`.
    void ask(const Requests& add, std::chrono::milliseconds limit);
    void reply();  // with the lock held
    void handle(const SDL_Event& event);
    void openWindow();
    void closeWindow();

    KeyQueue& keys_;

    // Shared between the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable mainWakes_, replied_;
    Requests requests_;
    bool sdlLive_ = false;    // SDL's events may be pushed to wake the main thread
    bool wakePosted_ = false;
    unsigned replies_ = 0;    // counts the open and close requests done
    bool openResult_ = false;
    std::string openWhy_;
    long long refresh_ = 16'666'667;
    std::unique_ptr<Frame> pending_;
    bool framePending_ = false;

    // The show's thread only.
    bool open_ = false;
    OfferPace pace_;

    // The main thread only.
    SdlWindow window_;
    KeyTranslator translator_;
    std::unique_ptr<Frame> current_;
};

}  // namespace tavik::platform
