#include "platform/host/terminal_text.h"

#include <cstdlib>

#include "platform/host/terminal_colours.h"
#include "platform/host/terminal_encoding.h"

namespace tavik::platform {

TerminalText::TerminalText(TerminalDevice* terminal)
    : terminal_(terminal), screen_(ColourDepthFromEnv(std::getenv("COLORTERM")), LocaleIsUtf8()) {}

void TerminalText::draw(const VideoMemory& video, bool clear) {
    if (!terminal_ || frozen_) return;
    const TerminalSize size = terminal_->size();
    // The first drawing erases what the shell left on the terminal.
    const bool erase = clear || !drawn_;
    terminal_->write(erase ? screen_.clearAndDraw(video, size) : screen_.update(video, size));
    drawn_ = true;
    outputSinceText_ = false;
}

void TerminalText::bell() {
    if (terminal_) terminal_->write("\a");
}

void TerminalText::restore(const VideoMemory& video, bool textShown) {
    if (!terminal_ || restored_) return;
    restored_ = true;
    std::string out = "\x1b[0m\x1b[?25h";
    // Ending in the text mode, the shell's prompt comes where the text cursor is.
    if (textShown && !frozen_ && !outputSinceText_) out += TerminalScreen::cursorAt(video, terminal_->size());
    terminal_->write(out);
    terminal_->restore();
}

}  // namespace tavik::platform
