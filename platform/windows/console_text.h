// The text screen in the console the program was started from, through the classic console API:
// the 80x25 cells written with their attributes into the top of the console's visible window (the
// console's colour bits are the PC's own), and the console's cursor at the text cursor. The
// console has no blinking cells: blinking text is drawn steady, in its colours. Without a console
// on standard output (redirected, or a program without one) the text screen is memory only.
#pragma once

#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

class ConsoleText {
public:
    ConsoleText();
    bool present() const { return output_ != nullptr; }

    // The text mode is shown: all of it, the visible window erased first when `clear`.
    void draw(const VideoMemory& video, bool clear);
    // The start-up display is back: the console keeps what it has from now on.
    void freeze() { frozen_ = true; }

private:
    void* output_ = nullptr;  // the console's screen buffer
    bool frozen_ = false;
    bool drawn_ = false;
};

}  // namespace tavik::platform
