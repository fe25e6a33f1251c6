// A keyboard and a pointer on a wlroots compositor's seat, as a real machine has them before any
// program starts: a headless sway has none, and a program's window then gets its keyboard only
// with the first key of a tool that makes a keyboard for that key alone (wtype), which may come
// before the program has bound it. Made through the virtual-keyboard and virtual-pointer
// protocols; the keyboard has the US layout. Prints "ready" once the compositor has both, and
// holds them until standard input ends.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The two protocols' requests that are used, by their numbers in the protocols; they have no events.
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};

const wl_message kKeyboardRequests[] = {{"keymap", "uhu", kNoTypes}};
const wl_interface kVirtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 1, kKeyboardRequests, 0, nullptr};
const wl_interface* kCreateKeyboardTypes[] = {&wl_seat_interface, &kVirtualKeyboard};
const wl_message kKeyboardManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateKeyboardTypes}};
const wl_interface kKeyboardManager = {"zwp_virtual_keyboard_manager_v1", 1, 1, kKeyboardManagerRequests, 0, nullptr};

const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 0, nullptr, 0, nullptr};
const wl_interface* kCreatePointerTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_message kPointerManagerRequests[] = {{"create_virtual_pointer", "?on", kCreatePointerTypes}};
const wl_interface kPointerManager = {"zwlr_virtual_pointer_manager_v1", 1, 1, kPointerManagerRequests, 0, nullptr};

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* keyboards = nullptr;
    wl_proxy* pointers = nullptr;
};

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    const std::string kind = interface;
    if (kind == "wl_seat" && !g.seat) {
        g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (kind == kKeyboardManager.name) {
        g.keyboards = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kKeyboardManager, 1));
    } else if (kind == kPointerManager.name) {
        g.pointers = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kPointerManager, 1));
    }
}
void Removed(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {Announced, Removed};

// The US layout's keymap in a file of its own, as the protocol hands keymaps over.
int UsKeymap(std::uint32_t& size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    if (text) {
        size = static_cast<std::uint32_t>(std::strlen(text) + 1);
        fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) != static_cast<ssize_t>(size)) fd = -1;
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_seat: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.keyboards || !g.pointers) {
        std::fprintf(stderr, "wayland_seat: the compositor lacks a seat or the virtual keyboard and pointer\n");
        return 1;
    }
    std::uint32_t size = 0;
    const int keymap = UsKeymap(size);
    if (keymap < 0) {
        std::fprintf(stderr, "wayland_seat: no US keymap\n");
        return 1;
    }
    auto* keyboard = wl_proxy_marshal_flags(g.keyboards, 0, &kVirtualKeyboard, 1, 0, g.seat, nullptr);
    wl_proxy_marshal_flags(keyboard, 0, nullptr, 1, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, size);
    wl_proxy_marshal_flags(g.pointers, 0, &kVirtualPointer, 1, 0, g.seat, nullptr);
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "wayland_seat: the compositor refused the devices\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
