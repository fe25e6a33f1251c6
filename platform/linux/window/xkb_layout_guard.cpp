#include "platform/linux/window/xkb_layout_guard.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

namespace {

using SymsByLevel = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);
using LayoutsForKey = xkb_layout_index_t (*)(xkb_keymap*, xkb_keycode_t);

// libxkbcommon's own functions, found after this program in the search order. Not linked to by
// name: the program itself needs no libxkbcommon, only SDL does.
template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int xkb_keymap_key_get_syms_by_level(
    xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout, xkb_level_index_t level,
    const xkb_keysym_t** syms) {
    static const auto real = Next<SymsByLevel>("xkb_keymap_key_get_syms_by_level");
    static const auto layouts = Next<LayoutsForKey>("xkb_keymap_num_layouts_for_key");
    if (!real || !layouts || layout >= layouts(keymap, key)) {
        *syms = nullptr;
        return 0;
    }
    return real(keymap, key, layout, level, syms);
}

namespace tavik::platform {

void KeepXkbLayoutGuard() {}

}  // namespace tavik::platform
