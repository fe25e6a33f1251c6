/*
 * Stands in front of three libxkbcommon functions by exporting definitions of the same names. Each
 * looks up the library's function through Next() on its first call, checks the arguments, and then
 * either forwards the call or answers it harmlessly itself. A function that cannot be found is
 * treated like a bad argument.
 */
#include "platform/linux/window/xkb_guards.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

namespace {

using SymsByLevel = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);
using LayoutsForKey = xkb_layout_index_t (*)(xkb_keymap*, xkb_keycode_t);
using UpdateMask = xkb_state_component (*)(xkb_state*, xkb_mod_mask_t, xkb_mod_mask_t, xkb_mod_mask_t,
                                           xkb_layout_index_t, xkb_layout_index_t, xkb_layout_index_t);
using KeyForEach = void (*)(xkb_keymap*, xkb_keymap_key_iter_t, void*);

// libxkbcommon's own functions, found after this program in the search order. Not linked to by
// name: the program itself needs no libxkbcommon, only SDL does.
template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT skips the definitions below; finding those instead would make each call itself
    // without end. The cast is unchecked, so the aliases above must match the library's
    // signatures.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int xkb_keymap_key_get_syms_by_level(
    xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout, xkb_level_index_t level,
    const xkb_keysym_t** syms) {
    // Looked up once; a null result is kept for the rest of the run too.
    static const auto real = Next<SymsByLevel>("xkb_keymap_key_get_syms_by_level");
    static const auto layouts = Next<LayoutsForKey>("xkb_keymap_num_layouts_for_key");
    // Layouts count from 0: a key with two accepts 0 and 1. An unknown key has none, so every
    // layout is refused, as is XKB_LAYOUT_INVALID, the largest value of the type.
    if (!real || !layouts || layout >= layouts(keymap, key)) {
        *syms = nullptr;
        return 0;
    }
    return real(keymap, key, layout, level, syms);
}

extern "C" __attribute__((visibility("default"))) xkb_state_component xkb_state_update_mask(
    xkb_state* state, xkb_mod_mask_t depressed, xkb_mod_mask_t latched, xkb_mod_mask_t locked,
    xkb_layout_index_t depressedLayout, xkb_layout_index_t latchedLayout, xkb_layout_index_t lockedLayout) {
    static const auto real = Next<UpdateMask>("xkb_state_update_mask");
    // Zero is the library's own answer for "no component of the state changed".
    if (!real || !state) return static_cast<xkb_state_component>(0);
    return real(state, depressed, latched, locked, depressedLayout, latchedLayout, lockedLayout);
}

extern "C" __attribute__((visibility("default"))) void xkb_keymap_key_for_each(xkb_keymap* keymap,
                                                                             xkb_keymap_key_iter_t iter, void* data) {
    static const auto real = Next<KeyForEach>("xkb_keymap_key_for_each");
    // Without a keymap `iter` is not called at all, as if there were no keys.
    if (real && keymap) real(keymap, iter, data);
}

namespace tavik::platform {

void KeepXkbGuards() {}

}  // namespace tavik::platform
