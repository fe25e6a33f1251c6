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
};

// Meta (the system's key) and the browser's reload (F5, Ctrl+R) stay the browser's.
DomKeyResult TranslateKeyDown(const DomKeyEvent& event);

}  // namespace tavik::platform
