// An animated GIF of the screen as modelled time passes: one frame slot every 1/fps seconds,
// each showing the graphics screen scaled to the recording's size. The mode's 16 or 256
// colours are the GIF's colour numbers one to one. A frame that shows no change adds its slot
// to the one before; a frame holds only the rectangle that changed, its unchanged pixels
// transparent, and carries its own colour table only when that differs from the first frame's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/adapter_pace.h"
#include "machine/video_memory.h"

namespace tavik::tools {

struct GifSettings {
    std::string path;
    int width = 640, height = 480;
    int fps = 10;            // 1 to 50: GIF delays are hundredths, and viewers slow shorter ones
    long frames = 100;       // slots in the recording
    machine::Nanoseconds start{0};  // modelled time of the first slot
    int holdHundredths = 0;  // the last frame stays this much longer, before the loop starts again
};

class GifRecorder {
public:
    // Opens the file; ok() tells whether that worked.
    explicit GifRecorder(GifSettings settings);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Takes the slots due by modelled time `now` from `video`, which is what the screen has
    // shown since the last call. A text screen ends a recording that has begun.
    void timePassed(const machine::VideoMemory& video, machine::Nanoseconds now);
    // The show leaves the window: the screen as it stands fills the next slot, the last one.
    void lastFrame(const machine::VideoMemory& video);
    bool complete() const { return complete_; }

    // Writes the frame still held and closes the file. False, with error(), when writing failed
    // or no graphics screen was recorded (the file is then removed).
    bool finish();

private:
    struct Frame;
    void take(const machine::VideoMemory& video);
    bool write(const Frame& frame, int extraHundredths = 0);
    bool writeHeader(const Frame& first);
    int hundredthsAt(long slot) const;

    GifSettings settings_;
    struct GifFile;
    std::unique_ptr<GifFile> file_;
    std::string error_;
    long nextSlot_ = 0;
    bool complete_ = false;
    bool headerWritten_ = false;
    std::vector<std::uint32_t> shown_;  // ARGB of the picture so far; empty before the first frame
    std::unique_ptr<Frame> held_;        // the last frame, until its length is known
    std::vector<std::uint8_t> globalColours_;
};

}  // namespace tavik::tools
