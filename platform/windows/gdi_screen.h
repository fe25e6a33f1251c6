// The graphics picture in plain Win32 windows drawn with GDI, as a picture screen: an 8-bit
// device-independent bitmap with the palette as its colour table, stretched by StretchDIBits
// into the 4:3 picture area with black borders. Only the system's own DLLs.
//
// Kinds: the show's window (a borderless window over the primary monitor, the others black
// windows), the screen saver's (the same, topmost, ending on a key, a click or a real mouse
// move) and the preview (a child of the settings dialog's little window, following its size,
// ending when it goes). The show's thread asks; the main thread owns the windows and runs
// their messages in serve(), feeding the keys, and the ends it sees as a close, to the queue.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <vector>

#include "platform/shared/frame.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/offer_pace.h"
#include "platform/shared/picture_screen.h"
#include "platform/windows/vk_keys.h"

namespace tavik::platform {

enum class GdiKind { Show, Saver, Preview };

class GdiScreen final : public PictureScreen {
public:
    // Made on the main thread. `parent`: the preview's window.
    GdiScreen(KeyQueue& keys, GdiKind kind, std::uintptr_t parent = 0);
    ~GdiScreen() override;

    bool open(std::string& why) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void markChanged() override { pace_.markChanged(); }
    void offer(const VideoMemory& video, SteadyTime now) override;
    SteadyTime nextOffer() const override;
    void stop() override;

    void serve() override;
    void shutDown() override;

    // Main thread, from the window procedure.
    std::intptr_t handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    struct Requests {
        bool open = false, close = false, stop = false;
    };
    void post(const Requests& add);
    void reply();  // with the lock held
    bool openWindows(std::string& why);
    void hideWindows();
    void present(bool whole);
    void paint(void* window);
    void followParent();
    void keyDown(std::uintptr_t wParam, std::intptr_t lParam);
    void mouseMoved(std::intptr_t lParam);

    KeyQueue& keys_;
    const GdiKind kind_;
    const std::uintptr_t parent_;
    const unsigned long mainThread_;

    // Shared between the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable replied_;
    Requests requests_;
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
    void* picture_ = nullptr;            // the window that shows the picture
    std::vector<void*> black_;           // the other monitors' windows
    std::unique_ptr<Frame> current_;
    bool haveFrame_ = false;
    bool shown_ = false;
    VkTranslator translator_;
    bool mouseSeen_ = false;
    int mouseX_ = 0, mouseY_ = 0;
    int parentWidth_ = 0, parentHeight_ = 0;
    std::vector<std::uint8_t> bitmapInfo_;  // BITMAPINFOHEADER and 256 colours
};

}  // namespace tavik::platform
