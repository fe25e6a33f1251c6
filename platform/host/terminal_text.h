// The text screen on the controlling terminal: drawn as the text cells change, put back as it
// was found at the end. Without a terminal (no controlling one) it is memory only.
#pragma once

#include <memory>
#include <string>

#include "platform/host/terminal_device.h"
#include "platform/host/terminal_screen.h"
#include "platform/video_memory.h"

namespace tavik::platform {

class TerminalText {
public:
    // `terminal` may be null.
    explicit TerminalText(TerminalDevice* terminal);

    // The text mode is shown: all of it, erased first when `clear`, else what changed.
    void draw(const VideoMemory& video, bool clear);
    // The start-up display is back: the terminal keeps what it has from now on.
    void freeze() { frozen_ = true; }
    // Standard output wrote on the terminal behind the screen's back.
    void outputWritten() { outputSinceText_ = true; }
    void bell();
    // Attributes reset, the cursor shown, and where the text cursor is when the text mode is
    // shown; then the settings as found. Later calls do nothing.
    void restore(const VideoMemory& video, bool textShown);

private:
    TerminalDevice* terminal_;
    TerminalScreen screen_;
    bool frozen_ = false;
    bool drawn_ = false;
    bool outputSinceText_ = false;
    bool restored_ = false;
};

}  // namespace tavik::platform
