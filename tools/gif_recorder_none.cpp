// The recorder of a build without giflib (Windows): no recording opens, and it says why.
#include "tools/gif_recorder.h"

namespace tavik::tools {

struct GifRecorder::Frame {};
struct GifRecorder::GifFile {};

GifRecorder::GifRecorder(GifSettings settings) : settings_(std::move(settings)) {
    error_ = "this build records no GIF: it was built without giflib";
}
GifRecorder::~GifRecorder() = default;
void GifRecorder::timePassed(const platform::VideoMemory&, platform::Nanoseconds) {}
void GifRecorder::lastFrame(const platform::VideoMemory&) {}
bool GifRecorder::finish() { return false; }

}  // namespace tavik::tools
