// Guards around the calls of libxkbcommon's that SDL 2.26's Wayland driver makes wrongly, each
// of which dies of SIGSEGV in libxkbcommon.
//
// When a keyboard whose keymap names no layout (a virtual keyboard: wtype, a remote desktop, an
// on-screen keyboard) enters the window with a key held, before the compositor has said which
// layout is in use, SDL asks for that key's symbols in layout XKB_LAYOUT_INVALID, and
// libxkbcommon indexes its tables with it unchecked. When the seat's keyboard used last is gone
// (wtype's, a remote desktop's, one unplugged), the compositor sends a new keyboard no keymap
// until a key comes, and SDL applies the modifiers that do come to the state and keymap it has
// not got (null).
//
// This file defines those functions in the program itself, which the dynamic linker binds SDL's
// calls to: a layout the key does not have gives no symbols (as an unknown key does, which SDL
// then skips), no state or keymap changes nothing, and every other call goes to libxkbcommon's
// own function unchanged.
#pragma once

namespace tavik::platform {

// Does nothing; called where the window opens, so that the guard is linked into every program
// that opens one.
void KeepXkbGuards();

}  // namespace tavik::platform
