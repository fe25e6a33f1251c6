// The graphics picture in plain Win32 windows drawn with GDI, as a presenter: an 8-bit
// device-independent bitmap with the palette as its colour table, stretched by StretchDIBits
// into the 4:3 picture area with black borders; after the first picture, only each frame's
// damage, in few rectangles. Only the system's own DLLs.
//
// Kinds: the show's window (a borderless window over the primary monitor, the others black
// windows), the screen saver's (the same, topmost, ending on a key, a button, the wheel, a real
// mouse move or another program's activation) and the preview (a child of the settings dialog's
// little window, following its size, ending when it goes; never the desktop's). Its windows' keys, and the ends it sees as a close, go to the queue.
// Made on, and called from, the thread that runs the windows' messages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/shared/key_queue.h"
#include "platform/shared/presenter.h"
#include "platform/windows/vk_keys.h"

namespace tavik::platform {

enum class GdiKind { Show, Saver, Preview };

class GdiPresenter final : public Presenter {
public:
    // `parent`: the preview's window.
    GdiPresenter(KeyQueue& keys, GdiKind kind, std::uintptr_t parent = 0);
    ~GdiPresenter() override;
    GdiPresenter(const GdiPresenter&) = delete;
    GdiPresenter& operator=(const GdiPresenter&) = delete;

    bool open(std::string& why) override;
    void present(const Frame& frame, const Frame* before) override;
    void pump(std::chrono::milliseconds timeout) override;
    ScreenSize size() const override;
    void close() override;
    void wake() override;

    // From the window procedure.
    std::intptr_t handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    bool makeWindows(std::string& why);
    // The frame shown: only its damage where `before` is the frame drawn last, else all of it
    // over a black window, as after an exposure.
    void draw(const Frame* before, bool exposed);
    void paint(void* window);
    void followParent();
    void keyDown(std::uintptr_t wParam, std::intptr_t lParam);
    void mouseMoved(void* window, std::intptr_t lParam);

    KeyQueue& keys_;
    const GdiKind kind_;
    const std::uintptr_t parent_;
    const unsigned long thread_;
    // What wake() sets: a wake alone then costs the message loop no look at an empty queue.
    void* const wakeEvent_;
    std::chrono::nanoseconds refresh_{16'666'667};

    void* picture_ = nullptr;   // the window that shows the picture
    void* dc_ = nullptr;        // its own device context, kept while it lives
    int clientWidth_ = 0, clientHeight_ = 0;  // its client area, as its last WM_SIZE told
    std::vector<void*> black_;  // the other monitors' windows
    const Frame* shown_ = nullptr;  // the frame presented last, while the windows show
    bool visible_ = false;
    VkTranslator translator_;
    std::optional<std::pair<int, int>> mouseAt_;  // the saver's pointer at its start, on the screen
    int parentWidth_ = 0, parentHeight_ = 0;
    std::vector<std::uint8_t> bitmapInfo_;  // BITMAPINFOHEADER and 256 colours
    // What the window shows.
    struct Drawn {
        std::uint64_t serial = 0;
        int width = 0, height = 0;
        int clientWidth = 0, clientHeight = 0;
        std::array<Rgb6, 256> palette{};
    } drawn_;
};

}  // namespace tavik::platform
