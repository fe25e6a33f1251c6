// The calls SDL's Wayland driver makes wrongly, through the same global lookup SDL's own calls
// take: with a layout it has not been told yet, no crash and no symbols for a layout the key
// lacks, the key's own symbols for the layout it has; with no keymap yet, nothing changed; good
// calls as libxkbcommon answers them.
#include "platform/linux/window/xkb_guards.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace tavik::platform {
namespace {

using SymsByLevel = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);
using UpdateMask = xkb_state_component (*)(xkb_state*, xkb_mod_mask_t, xkb_mod_mask_t, xkb_mod_mask_t,
                                           xkb_layout_index_t, xkb_layout_index_t, xkb_layout_index_t);
using KeyForEach = void (*)(xkb_keymap*, xkb_keymap_key_iter_t, void*);

template <typename Function>
Function Global(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

// As a virtual keyboard (wtype) sends it: one key, its layout without a name.
constexpr const char* kVirtualKeymap = R"keymap(xkb_keymap {
  xkb_keycodes "(unnamed)" { minimum = 8; maximum = 9; <K1> = 9; };
  xkb_types "(unnamed)" { include "complete" };
  xkb_compatibility "(unnamed)" { include "complete" };
  xkb_symbols "(unnamed)" { key <K1> { [ x ] }; };
};
)keymap";

class XkbGuards : public ::testing::Test {
protected:
    void SetUp() override {
        KeepXkbGuards();
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        ASSERT_NE(context_, nullptr);
        keymap_ = xkb_keymap_new_from_string(context_, kVirtualKeymap, XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
        ASSERT_NE(keymap_, nullptr);
        // What a shared library's call binds to: the program's definition comes first.
        lookedUp_ = Global<SymsByLevel>("xkb_keymap_key_get_syms_by_level");
        ASSERT_NE(lookedUp_, nullptr);
    }
    void TearDown() override {
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    SymsByLevel lookedUp_ = nullptr;
};

TEST_F(XkbGuards, AreWhatTheGlobalLookupFinds) {
    Dl_info program{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&KeepXkbGuards), &program), 0);
    for (const char* name : {"xkb_keymap_key_get_syms_by_level", "xkb_state_update_mask", "xkb_keymap_key_for_each"}) {
        Dl_info found{};
        ASSERT_NE(::dladdr(::dlsym(RTLD_DEFAULT, name), &found), 0) << name;
        EXPECT_EQ(found.dli_fbase, program.dli_fbase) << name << " found in " << found.dli_fname;
    }
}

TEST_F(XkbGuards, LayoutNotYetKnownGivesNoSymbols) {
    const xkb_keysym_t* syms = reinterpret_cast<const xkb_keysym_t*>(&syms);
    EXPECT_EQ(lookedUp_(keymap_, 9, XKB_LAYOUT_INVALID, 0, &syms), 0);
    EXPECT_EQ(syms, nullptr);
    EXPECT_EQ(lookedUp_(keymap_, 9, 1, 0, &syms), 0);
}

TEST_F(XkbGuards, KnownLayoutGivesTheKeysSymbols) {
    const xkb_keysym_t* syms = nullptr;
    ASSERT_EQ(lookedUp_(keymap_, 9, 0, 0, &syms), 1);
    EXPECT_EQ(syms[0], XKB_KEY_x);
    EXPECT_EQ(lookedUp_(keymap_, 10, 0, 0, &syms), 0);  // no such key
}

TEST_F(XkbGuards, NoKeymapYetChangesNothing) {
    const auto update = Global<UpdateMask>("xkb_state_update_mask");
    const auto forEach = Global<KeyForEach>("xkb_keymap_key_for_each");
    EXPECT_EQ(update(nullptr, 1, 0, 0, 0, 0, 0), 0);
    int keys = 0;
    const auto count = [](xkb_keymap*, xkb_keycode_t, void* n) { ++*static_cast<int*>(n); };
    forEach(nullptr, count, &keys);
    EXPECT_EQ(keys, 0);
    // With them, as libxkbcommon does it: Shift (the first modifier) depressed, the one key.
    xkb_state* state = xkb_state_new(keymap_);
    ASSERT_NE(state, nullptr);
    EXPECT_NE(update(state, 1, 0, 0, 0, 0, 0) & XKB_STATE_MODS_DEPRESSED, 0);
    xkb_state_unref(state);
    forEach(keymap_, count, &keys);
    EXPECT_EQ(keys, 1);
}

}  // namespace
}  // namespace tavik::platform
