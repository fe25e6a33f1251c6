#include "platform/shared/key_strokes.h"

namespace tavik::platform {

using namespace machine;
namespace {

KeyDownResult FromCode(std::optional<PcKey> code) {
    if (!code) return {};
    return {KeyDownResult::Key, *code};
}

KeyDownResult Keypad(PcSpecialKey navigation, Modifier modifier, bool numLock) {
    // Alt with keypad digits composes a character code on the PC; not a key of its own.
    if (modifier == Modifier::Alt) return {};
    if (modifier == Modifier::Ctrl) return FromCode(SpecialStroke(navigation, modifier));
    const std::optional<PcKey> plain = SpecialStroke(navigation, Modifier::None);
    if (numLock != (modifier == Modifier::Shift)) return {KeyDownResult::Character, PcKey{0, plain->scan}};
    return FromCode(plain);
}

}  // namespace

KeyDownResult ClassifyKeyDown(const KeyDown& key) {
    const Modifier modifier = ModifierOf(key.shift, key.ctrl, key.alt);
    if (key.pause) {
        if (modifier == Modifier::Ctrl) return {KeyDownResult::Key, kCtrlBreak};
        return {};
    }
    if (key.keypadDigit) return Keypad(*key.keypadDigit, modifier, key.numLock);
    if (key.special) return FromCode(SpecialStroke(*key.special, modifier));
    if (!key.typesCharacter) return {};

    const std::uint8_t scan = key.us ? ScanOfAscii(key.us) : 0;
    switch (modifier) {
        case Modifier::Alt:
            return FromCode(AltStroke(scan));
        case Modifier::Ctrl:
            // Ctrl goes by the character on the key, so that it follows the user's layout.
            return FromCode(CtrlStroke(key.layoutAscii ? key.layoutAscii : key.us));
        default:
            return {KeyDownResult::Character, PcKey{0, scan}};
    }
}

}  // namespace tavik::platform
