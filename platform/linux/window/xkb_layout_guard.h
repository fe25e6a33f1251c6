// A guard around one call of libxkbcommon's that SDL 2.26's Wayland driver makes wrongly.
//
// When a keyboard whose keymap names no layout (a virtual keyboard: wtype, a remote desktop, an
// on-screen keyboard) enters the window with a key held, before the compositor has said which
// layout is in use, SDL asks for that key's symbols in layout XKB_LAYOUT_INVALID, and
// libxkbcommon indexes its tables with it unchecked: the process dies of SIGSEGV. This file
// defines xkb_keymap_key_get_syms_by_level in the program itself, which the dynamic linker binds
// SDL's call to: a layout the key does not have gives no symbols (as an unknown key does, which
// SDL then skips), and every other call goes to libxkbcommon's own function unchanged.
#pragma once

namespace tavik::platform {

// Does nothing; called where the window opens, so that the guard is linked into every program
// that opens one.
void KeepXkbLayoutGuard();

}  // namespace tavik::platform
