// A window made by someone else as a presenter: its pump asks X after the window. It gives no
// keys: the daemon that made the window decides when the screen saver ends. The window's end is
// the queue's close request; so is a window grown too large to draw into, the close's failure
// saying so.
#pragma once

#include <cstdint>

#include "platform/linux/saver/foreign_window.h"
#include "platform/shared/key_queue.h"
#include "platform/shared/presenter.h"
#include "platform/shared/wakeup.h"

namespace tavik::platform {

class ForeignPresenter final : public Presenter {
public:
    // `windowId` 0: the root window.
    ForeignPresenter(KeyQueue& keys, std::uint32_t windowId);

    bool open(std::string& why) override { return window_.open(windowId_, why); }
    void present(const Frame& frame, const Frame* before) override;
    void pump(std::chrono::milliseconds timeout) override;
    ScreenSize size() const override;
    void close() override { window_.close(); }
    void wake() override { wakeup_.wake(); }

private:
    KeyQueue& keys_;
    const std::uint32_t windowId_;
    Wakeup wakeup_;
    ForeignWindow window_;
    bool gone_ = false;
    std::chrono::steady_clock::time_point nextWhole_{};
};

}  // namespace tavik::platform
