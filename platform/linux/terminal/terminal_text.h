// The text screen on the controlling terminal: drawn as the text cells change, handed to the
// shell for a stop, put back as it was found at the end. Without a terminal (no controlling one)
// it is memory only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/linux/terminal/terminal_device.h"
#include "platform/linux/terminal/terminal_screen.h"
#include "machine/video_memory.h"

namespace tavik::platform {

using namespace machine;

class SignalTraps;

class TerminalText {
public:
    // `terminal` may be null. The style comes from its record.
    explicit TerminalText(TerminalDevice* terminal);

    // A crash puts the terminal back too, the line the cursor is in ended.
    void guardWith(SignalTraps& signals);
    // The text mode is shown: all of it, erased first when `clear`, else what changed.
    void draw(const VideoMemory& video, bool clear);
    // The start-up display is back: the terminal keeps what it has from now on.
    void freeze() { frozen_ = true; }
    // Standard output wrote `bytes` on the terminal behind the screen's back.
    void outputWritten(std::string_view bytes);
    // Standard error wrote the line `bytes` on the terminal: it stays readable, the text screen
    // drawn below it and the shell's prompt coming after it.
    void noticeWritten(const VideoMemory& video, std::string_view bytes);
    void bell();
    // A stop: the terminal as found, for the shell. Continued: raw again, and the text mode,
    // when `textShown`, drawn again over what the shell wrote meanwhile.
    void giveToShell();
    void takeFromShell(const VideoMemory& video, bool textShown);
    // Attributes reset, the cursor shown, and where the text cursor is when the text mode is
    // shown; `dying` of a signal, a line end unless the cursor starts one. Then the settings as
    // found. Later calls do nothing.
    void restore(const VideoMemory& video, bool textShown, bool dying);

private:
    TerminalDevice* terminal_;
    TerminalScreen screen_;
    bool frozen_ = false;
    bool drawn_ = false;
    bool outputSinceText_ = false;
    bool restored_ = false;
};

}  // namespace tavik::platform
