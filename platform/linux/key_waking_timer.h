// The pace's clock for a host whose keys come on other threads: the steady clock, each sleep cut
// short when a key or a close comes into an empty queue, so that the show sees it at its next
// look rather than after the picture's wait (up to a thirtieth of a second, or the model's lead).
#pragma once

#include "machine/adapter_pace.h"
#include "platform/shared/key_queue.h"

namespace tavik::platform {

class KeyWakingTimer final : public PaceTimer {
public:
    // Until watch(), sleeps are whole.
    void watch(const KeyQueue& keys) { keys_ = &keys; }

    SteadyTime now() override;
    // A queue that already holds something sleeps whole: what it holds is the show's to take,
    // and would end every sleep at once.
    void sleepUntil(SteadyTime when) override;
    bool woken() override { return woken_; }

private:
    const KeyQueue* keys_ = nullptr;
    bool woken_ = false;
};

}  // namespace tavik::platform
