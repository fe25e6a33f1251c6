// Two picture screens as one: the first that opens is used for the rest of the run (the window,
// else the terminal itself). The main thread serves the first; once it has failed to open, it
// is stopped and the second is served instead. When the first was asked for by name, open()
// that opens the second says in `why` why the first did not.
#pragma once

#include <atomic>
#include <memory>

#include "platform/shared/picture_screen.h"

namespace tavik::platform {

class FirstOpenScreen final : public PictureScreen {
public:
    FirstOpenScreen(std::unique_ptr<PictureScreen> first, std::unique_ptr<PictureScreen> second,
                    bool firstAsked = false);

    bool open(std::string& why) override;
    void close() override { chosen().close(); }
    bool isOpen() const override { return chosen().isOpen(); }
    void markChanged() override { chosen().markChanged(); }
    void offer(const VideoMemory& video, SteadyTime now) override { chosen().offer(video, now); }
    SteadyTime nextOffer() const override { return chosen().nextOffer(); }
    void hideForStop() override { chosen().hideForStop(); }
    void showAfterStop() override { chosen().showAfterStop(); }
    void stop() override;

    void serve() override;
    void shutDown() override;

private:
    PictureScreen& chosen() const { return second_chosen_ ? *second_ : *first_; }

    std::unique_ptr<PictureScreen> first_, second_;
    const bool firstAsked_;
    std::atomic<bool> second_chosen_{false};
    std::atomic<bool> stopped_{false};
};

}  // namespace tavik::platform
