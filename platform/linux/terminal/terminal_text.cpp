/*
 * Decides when the text screen's sequences go to the terminal: screen_ makes each drawing,
 * terminal_ sends it, and the device is then told whether the cursor starts a line. A null
 * terminal, freeze() and restore() each stop further drawing.
 */
#include "platform/linux/terminal/terminal_text.h"

namespace tavik::platform {

using namespace machine;

// Without a terminal screen_ still gets a default style, since outputWritten() calls it either
// way.
TerminalText::TerminalText(TerminalDevice* terminal)
    : terminal_(terminal), screen_(terminal ? TextStyleOf(terminal->facts()) : TerminalStyle{}) {}

void TerminalText::guardWith(SignalTraps& signals) {
    if (terminal_) terminal_->guardWith(signals, screen_.reset());
}

void TerminalText::draw(const VideoMemory& video, bool clear) {
    if (!terminal_ || frozen_ || restored_) return;
    const TerminalSize size = terminal_->size();
    // The first drawing erases what the shell left on the terminal.
    const bool erase = clear || !drawn_;
    terminal_->write(erase ? screen_.clearAndDraw(video, size) : screen_.update(video, size));
    terminal_->cursorAtLineStart(screen_.atLineStart());
    drawn_ = true;
    // A drawing ends with the cursor at the text cursor again, so restore() may leave it there.
    outputSinceText_ = false;
}

void TerminalText::outputWritten(std::string_view bytes) {
    outputSinceText_ = true;
    screen_.wroteBehind(bytes);
    if (terminal_) terminal_->cursorAtLineStart(screen_.atLineStart());
}

void TerminalText::noticeWritten(const VideoMemory& video, std::string_view bytes) {
    if (!terminal_ || frozen_ || restored_) return;
    if (!screen_.sequences()) return;  // plain lines go on after it by themselves
    screen_.noticeWritten(video, terminal_->size(), bytes);
    terminal_->cursorAtLineStart(screen_.atLineStart());
    drawn_ = true;  // a first drawing would otherwise erase it
}

void TerminalText::bell() {
    if (terminal_) terminal_->write("\a");
}

void TerminalText::giveToShell() {
    if (terminal_ && !restored_) terminal_->giveBack(screen_.reset());
}

void TerminalText::takeFromShell(const VideoMemory& video, bool textShown) {
    if (!terminal_ || restored_) return;
    terminal_->takeOver();
    // Drawn with `clear`, because the cells screen_ remembers no longer match a terminal the shell
    // has written on.
    if (textShown && drawn_ && terminal_->keyFd() >= 0) draw(video, true);
}

void TerminalText::restore(const VideoMemory& video, bool textShown, bool dying) {
    if (!terminal_ || restored_) return;
    restored_ = true;
    // Once frozen, or after program output, the cursor stays where that left it. A notice does not
    // count as output here.
    const bool atTextCursor = textShown && !frozen_ && !outputSinceText_;
    terminal_->restore(screen_.leave(video, terminal_->size(), atTextCursor, dying));
}

}  // namespace tavik::platform
