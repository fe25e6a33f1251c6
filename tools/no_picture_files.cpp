// The picture files' writers where there is no libpng or giflib (the web build): each refuses,
// and the runner says so before the show starts.
#include "tools/gif_recorder.h"
#include "tools/snapshots.h"

namespace tavik::tools {

bool CanWritePictureFiles() { return false; }
bool WriteScaledPng(const machine::VideoMemory&, int, int, const std::string&) { return false; }
bool WritePng(const machine::VideoMemory&, const std::string&) { return false; }
bool WriteTextPng(const machine::VideoMemory&, const std::string&) { return false; }

struct GifRecorder::GifFile {};
struct GifRecorder::Frame {};

GifRecorder::GifRecorder(GifSettings settings)
    : settings_(std::move(settings)), error_("--gif is not in this build: it has no giflib") {}
GifRecorder::~GifRecorder() = default;
void GifRecorder::timePassed(const machine::VideoMemory&, machine::Nanoseconds) {}
void GifRecorder::lastFrame(const machine::VideoMemory&) {}
bool GifRecorder::finish() { return false; }

}  // namespace tavik::tools
