#include "platform/linux/terminal/terminal_keys.h"

#include <charconv>

#include "machine/codepage437.h"
#include "machine/keyboard.h"

namespace tavik::platform {

using namespace machine;
namespace {

using Keys = std::vector<std::optional<PcKey>>;

// The modifier parameter of xterm's sequences: 1 + (Shift 1, Alt 2, Ctrl 4).
Modifier ModifierParameter(int m) {
    // 1 means no modifier and 0 is no valid value. Otherwise 6 gives bits 5, which is Shift and
    // Ctrl.
    if (m < 2) return Modifier::None;
    const int bits = m - 1;
    return ModifierOf((bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0);
}

std::optional<PcSpecialKey> FinalLetterKey(char final) {
    switch (final) {
        case 'A': return PcSpecialKey::Up;
        case 'B': return PcSpecialKey::Down;
        case 'C': return PcSpecialKey::Right;
        case 'D': return PcSpecialKey::Left;
        case 'H': return PcSpecialKey::Home;
        case 'F': return PcSpecialKey::End;
        case 'E': return PcSpecialKey::Keypad5;
        case 'P': return PcSpecialKey::F1;
        case 'Q': return PcSpecialKey::F2;
        case 'R': return PcSpecialKey::F3;
        case 'S': return PcSpecialKey::F4;
        default: return std::nullopt;
    }
}

std::optional<PcSpecialKey> TildeKey(int number) {
    switch (number) {
        case 1: case 7: return PcSpecialKey::Home;
        case 2: return PcSpecialKey::Insert;
        case 3: return PcSpecialKey::Delete;
        case 4: case 8: return PcSpecialKey::End;
        case 5: return PcSpecialKey::PageUp;
        case 6: return PcSpecialKey::PageDown;
        case 11: case 12: case 13: case 14: case 15:
            // Relies on F1 to F5 being consecutive in PcSpecialKey: 13 gives F1 + 2, which is F3.
            // The numbers have gaps at 16 and 22, hence the separate range for F6 to F10.
            return static_cast<PcSpecialKey>(static_cast<int>(PcSpecialKey::F1) + number - 11);
        case 17: case 18: case 19: case 20: case 21:
            return static_cast<PcSpecialKey>(static_cast<int>(PcSpecialKey::F6) + number - 17);
        case 23: return PcSpecialKey::F11;
        case 24: return PcSpecialKey::F12;
        default: return std::nullopt;
    }
}

// A stroke that does not exist is dropped silently, unlike the nullopt entries feed() adds itself.
void Push(std::optional<PcKey> key, Keys& out) {
    if (key) out.emplace_back(*key);
}

// A single byte below 0x80.
void AsciiKey(unsigned char b, bool alt, Keys& out) {
    switch (b) {
        case 0x1B: return Push(SpecialStroke(PcSpecialKey::Esc, alt ? Modifier::Alt : Modifier::None), out);
        case 0x7F:
        case 0x08: return Push(SpecialStroke(PcSpecialKey::Backspace, alt ? Modifier::Alt : Modifier::None), out);
        case 0x09: return Push(SpecialStroke(PcSpecialKey::Tab, alt ? Modifier::Alt : Modifier::None), out);
        case 0x0D: return Push(SpecialStroke(PcSpecialKey::Enter, alt ? Modifier::Alt : Modifier::None), out);
        // Raw mode leaves Enter as CR, so a line feed can stand for Ctrl+Enter.
        case 0x0A: return Push(SpecialStroke(PcSpecialKey::Enter, Modifier::Ctrl), out);
        case 0x00: return Push(CtrlStroke('2'), out);
        default: break;
    }
    if (alt) {
        const char c = static_cast<char>(b);
        // Capitals are folded first, so Alt with 'A' and with 'a' give the same stroke.
        return Push(AltStroke(ScanOfAscii(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c)), out);
    }
    if (b < 0x20) {
        // Ctrl+letter and Ctrl with [ \ ] ^ _: the code is the byte itself.
        const char base = b <= 26 ? static_cast<char>('a' + b - 1) : "[\\]6-"[b - 27];
        // Byte 3 gives 'a' + 2, Ctrl+C; byte 30 takes index 3 of the string, '6'.
        return Push(CtrlStroke(base), out);
    }
    out.emplace_back(PcKey{b, ScanOfAscii(static_cast<char>(b))});
}

// A character as the key it gives: its PC byte, or the key of one the code page has not.
void CharacterKey(char32_t ch, Keys& out) {
    if (auto byte = ByteOfTyped(ch)) return out.emplace_back(PcKey{*byte, 0}), void();
    out.emplace_back(kUnshownCharacter);
}

// Longer than any key's or answer's sequence: not one, and dropped.
constexpr std::size_t kLongestSequence = 64;
constexpr std::size_t kUnfinished = std::string_view::npos;

// The sequence after ESC [ or ESC O at `bytes`; returns the bytes it used, kUnfinished when
// its end has not come yet. A byte that cannot be in one ends it, unused.
std::size_t ControlSequence(std::string_view bytes, Keys& out, std::uint64_t& statusAnswers, std::string& answers) {
    std::size_t end = 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    while (end < bytes.size() && byte(end) >= 0x20 && byte(end) < 0x40) ++end;
    if (end == bytes.size()) return end >= kLongestSequence ? end : kUnfinished;
    if (byte(end) < 0x20 || byte(end) > 0x7E) return end;
    const char final = bytes[end];
    int params[2] = {0, 1};
    int count = 0;
    for (std::size_t i = 0; i < end && count < 2;) {
        std::size_t j = i;
        while (j < end && bytes[j] != ';') ++j;
        std::from_chars(bytes.data() + i, bytes.data() + j, params[count++]);
        i = j + 1;
    }
    if (final == 'n' && end == 1 && bytes[0] == '0') {
        ++statusAnswers;  // the terminal's answer to the status query, no key
    } else if ((final == 'c' && end > 0 && bytes[0] == '?') || (final == 't' && count > 0 && params[0] == 6)) {
        answers.append("\x1b[").append(bytes.substr(0, end + 1));  // its attributes or its cell size
    } else if (final == 'Z') {
        Push(SpecialStroke(PcSpecialKey::Tab, Modifier::Shift), out);
    } else if (final == '~') {
        if (auto key = TildeKey(params[0])) Push(SpecialStroke(*key, ModifierParameter(params[1])), out);
    } else if (auto key = FinalLetterKey(final)) {
        Push(SpecialStroke(*key, ModifierParameter(count == 2 ? params[1] : 1)), out);
    }
    return end + 1;
}

}  // namespace

void TerminalKeyDecoder::feed(std::string_view input, Keys& out) {
    partial_.append(input);
    const std::string_view bytes = partial_;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            // The rest of a sequence may come with a later read.
            if (i + 1 == bytes.size()) break;
            const char next = bytes[i + 1];
            if (next == '[' || next == 'O') {
                const std::size_t used = ControlSequence(bytes.substr(i + 2), out, statusAnswers_, answers_);
                if (used == kUnfinished) break;
                i += 2 + used;
                continue;
            }
            if (static_cast<unsigned char>(next) < 0x80) {  // Alt as an ESC prefix
                AsciiKey(static_cast<unsigned char>(next), true, out);
                i += 2;
                continue;
            }
        }
        if (b < 0x80) {
            AsciiKey(b, false, out);
            ++i;
            continue;
        }
        if (highBytes_) {
            const char32_t ch = (*highBytes_)[b - 0x80];
            if (ch == 0) out.emplace_back(kUnshownCharacter);
            else CharacterKey(ch, out);
            ++i;
            continue;
        }
        // One UTF-8 character: its lead byte and the continuation bytes after it.
        std::size_t end = i + 1;
        while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
        std::u32string chars;
        const std::size_t used = DecodeUtf8(bytes.substr(i, end - i), chars);
        if (used == 0) {
            if (end == bytes.size()) break;  // the rest of the character comes with the next read
            out.emplace_back(kUnshownCharacter);  // cut short by a new character
            i = end;
            continue;
        }
        for (char32_t ch : chars) CharacterKey(ch, out);
        i += used;
    }
    partial_.erase(0, i);
}

void TerminalKeyDecoder::flush(Keys& out) {
    if (partial_.empty()) return;
    if (partial_[0] != '\x1b') out.emplace_back(kUnshownCharacter);
    else if (partial_.size() == 1) AsciiKey(0x1B, false, out);
    else if (partial_.size() == 2) AsciiKey(static_cast<unsigned char>(partial_[1]), true, out);
    partial_.clear();
}

}  // namespace tavik::platform
