// The call SDL's Wayland driver makes with a layout it has not been told yet, through the same
// global lookup SDL's own call takes: no crash and no symbols for a layout the key lacks, the
// key's own symbols for the layout it has.
#include "platform/linux/window/xkb_layout_guard.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace tavik::platform {
namespace {

using SymsByLevel = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);

// As a virtual keyboard (wtype) sends it: one key, its layout without a name.
constexpr const char* kVirtualKeymap = R"keymap(xkb_keymap {
  xkb_keycodes "(unnamed)" { minimum = 8; maximum = 9; <K1> = 9; };
  xkb_types "(unnamed)" { include "complete" };
  xkb_compatibility "(unnamed)" { include "complete" };
  xkb_symbols "(unnamed)" { key <K1> { [ x ] }; };
};
)keymap";

class XkbLayoutGuard : public ::testing::Test {
protected:
    void SetUp() override {
        KeepXkbLayoutGuard();
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        ASSERT_NE(context_, nullptr);
        keymap_ = xkb_keymap_new_from_string(context_, kVirtualKeymap, XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
        ASSERT_NE(keymap_, nullptr);
        // What a shared library's call binds to: the program's definition comes first.
        lookedUp_ = reinterpret_cast<SymsByLevel>(::dlsym(RTLD_DEFAULT, "xkb_keymap_key_get_syms_by_level"));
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

TEST_F(XkbLayoutGuard, IsWhatTheGlobalLookupFinds) {
    Dl_info found{}, program{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(lookedUp_), &found), 0);
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&KeepXkbLayoutGuard), &program), 0);
    EXPECT_EQ(found.dli_fbase, program.dli_fbase) << "found in " << found.dli_fname;
}

TEST_F(XkbLayoutGuard, LayoutNotYetKnownGivesNoSymbols) {
    const xkb_keysym_t* syms = reinterpret_cast<const xkb_keysym_t*>(&syms);
    EXPECT_EQ(lookedUp_(keymap_, 9, XKB_LAYOUT_INVALID, 0, &syms), 0);
    EXPECT_EQ(syms, nullptr);
    EXPECT_EQ(lookedUp_(keymap_, 9, 1, 0, &syms), 0);
}

TEST_F(XkbLayoutGuard, KnownLayoutGivesTheKeysSymbols) {
    const xkb_keysym_t* syms = nullptr;
    ASSERT_EQ(lookedUp_(keymap_, 9, 0, 0, &syms), 1);
    EXPECT_EQ(syms[0], XKB_KEY_x);
    EXPECT_EQ(lookedUp_(keymap_, 10, 0, 0, &syms), 0);  // no such key
}

}  // namespace
}  // namespace tavik::platform
