// The show's pictures as a window is offered them, recorded once and played back as often as
// wanted: the show run on the headless machine at the window's pace on modelled time, and from
// a given moment one frame at each refresh in which the picture changed, kept as its damage and
// the damaged tiles' pixels (the first whole).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/adapter_pace.h"
#include "machine/damage.h"
#include "machine/video_memory.h"

namespace tavik::tools {

class CycleRecording {
public:
    // `show` (the program's body) from modelled time `from` for `length`, Enter typed ahead.
    static CycleRecording Record(const std::function<void()>& show, machine::Nanoseconds from,
                                 machine::Nanoseconds length,
                                 machine::Nanoseconds refresh = machine::Nanoseconds{16'666'667});

    std::size_t size() const { return frames_.size(); }
    // Frame i's change written into `video`, which shows frame i - 1 (anything, for frame 0), and
    // marked in its damage.
    void apply(std::size_t i, machine::VideoMemory& video) const;
    const machine::Damage& damage(std::size_t i) const { return frames_[i].damage; }

private:
    struct Frame {
        machine::DisplayMode mode;
        int width, height;
        std::array<machine::Rgb6, 256> palette;
        machine::Damage damage;
        std::vector<std::uint8_t> tiles;  // the damaged tiles' pixels, run by run, row by row
    };
    static Frame Take(machine::VideoMemory& video);

    std::vector<Frame> frames_;
};

}  // namespace tavik::tools
