// The browser's keyboard events as PC keystrokes: the key's place (`code`) and meaning (`key`)
// read into the hosts' shared classification (shared/key_strokes.h), as the window reads SDL's.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "machine/backend.h"

namespace tavik::platform {

using namespace machine;

struct DomKeyEvent {
    std::string_view code;  // KeyboardEvent.code: "KeyA", "Numpad7", "ArrowLeft"
    std::string_view key;   // KeyboardEvent.key: "a", "A", "é", "Enter", "Dead"
    bool shift = false, ctrl = false, alt = false, meta = false, numLock = false;
    bool altGraph = false;  // the layout's third level: its Ctrl and Alt (Windows reports both) are no modifiers
};

struct DomKeyResult {
    // For the queue; a nullopt is a typed character with no PC byte (a bell).
    std::vector<std::optional<PcKey>> keys;
    // The browser's own action is not taken: the key was the program's.
    bool taken = false;
    // For a key of the program's that gives no keystroke above (a dead key, an input method's,
    // a character with no PC byte): the one it gives where the show waits for any key at all.
    std::optional<PcKey> anyKey;
};

// F1-F12, and combinations with Ctrl, Alt or Meta but Ctrl+C and Ctrl+Break (the program's),
// are the browser's; AltGr is no combination. The page's script decides alike, at once.
bool IsBrowsersKey(const DomKeyEvent& event);
// Every other key but the modifiers and locks alone is the program's (taken).
DomKeyResult TranslateKeyDown(const DomKeyEvent& event);
// Text that a soft keyboard or an input method typed into the page: each character as the key
// that types it (a line end as Enter), one with no PC byte as the bell.
std::vector<std::optional<PcKey>> TypedKeys(std::string_view utf8);

}  // namespace tavik::platform
