/*
 * Runs the show on a headless backend and captures its screen from inside the timePassed callback,
 * then lets a caller replay the captures into another VideoMemory. Take and apply walk a frame's
 * damage with the same helper, so the packed bytes are read back in the order they were written.
 * Frames after the first hold only changes and must be applied in order.
 */
#include "tools/cycle_recording.h"

#include <algorithm>
#include <cstring>

#include "platform/headless/headless_backend.h"
#include "runtime/program.h"

namespace tavik::tools {
namespace {

using machine::Damage;

// Thrown by the timePassed callback to leave RunProgram once the wanted span is over; Record
// catches it and returns the frames taken so far.
struct RecordingComplete {};

// Each damaged run of tiles of `damage` within the picture, a row of pixels at a time: `row`
// gets the offset of the row's first pixel and its length.
template <typename Row>
void ForEachDamagedRow(const Damage& damage, int width, int height, Row&& row) {
    damage.forEachRun(width, height, [&](const machine::DamagedRun& run) {
        for (int y = run.y; y < run.y + run.height; ++y)
            row(static_cast<std::size_t>(y) * width + run.x, static_cast<std::size_t>(run.width));
    });
}

}  // namespace

CycleRecording::Frame CycleRecording::Take(machine::VideoMemory& video) {
    Frame f{video.mode, video.width, video.height, video.palette, video.damage, {}};
    ForEachDamagedRow(f.damage, f.width, f.height, [&](std::size_t at, std::size_t n) {
        f.tiles.insert(f.tiles.end(), video.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                       video.pixels.begin() + static_cast<std::ptrdiff_t>(at + n));
    });
    // Cleared only after the copy above, so that the next frame holds just what changes from here
    // on.
    video.damage.clear();
    return f;
}

CycleRecording CycleRecording::Record(const std::function<void()>& show, machine::Nanoseconds from,
                                      machine::Nanoseconds length, machine::Nanoseconds refresh) {
    CycleRecording recording;
    // The callback must be in the options before the backend exists, so it reaches the backend
    // through this pointer, which is set before the program runs.
    platform::HeadlessBackend* machine = nullptr;
    machine::Nanoseconds last{0};
    std::string output;
    platform::HeadlessOptions options;
    options.keys = "\r";
    options.modelledPace = true;
    options.output = &output;
    options.timePassed = [&](machine::Nanoseconds now) {
        if (now < from) return;
        if (now >= from + length) throw RecordingComplete{};
        machine::VideoMemory& video = machine->video();
        if (video.mode == machine::DisplayMode::Text) return;
        const bool first = recording.frames_.empty();
        // Damage keeps adding up in `video` until a refresh has passed: after a frame at 100 ms, a
        // change waits for the first call from about 116.7 ms on.
        if (!first && (now < last + refresh || video.damage.empty())) return;
        if (first) video.damage.markAll();
        recording.frames_.push_back(Take(video));
        last = now;
    };
    platform::HeadlessBackend backend(options);
    machine = &backend;
    try {
        RunProgram(show, backend);
    } catch (const RecordingComplete&) {
    }
    return recording;
}

void CycleRecording::apply(std::size_t i, machine::VideoMemory& video) const {
    const Frame& f = frames_[i];
    video.mode = f.mode;
    video.width = f.width;
    video.height = f.height;
    video.palette = f.palette;
    const std::uint8_t* from = f.tiles.data();
    ForEachDamagedRow(f.damage, f.width, f.height, [&](std::size_t at, std::size_t n) {
        std::memcpy(video.pixels.data() + at, from, n);
        from += n;
    });
    // Merged rather than assigned, so damage that the reader of `video` has not yet handled is
    // kept.
    video.damage.merge(f.damage);
}

}  // namespace tavik::tools
