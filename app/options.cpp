/*
 * Turns the argument list into an Options value, or into the one line that says why it is refused.
 * ParseOptions brings each argument to a long name, looks that name up in kOptions and lets the
 * entry's function check the value and store it. An entry reports a bad value by returning text,
 * which BadUsage wraps and Refused carries back, so nothing here prints or exits. Quoted makes the
 * given text fit for those lines. The usage texts take the speed range from the same constants the
 * parser checks against.
 */
#include "app/options.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "runtime/number_text.h"

namespace tavik::app {
namespace {

// One row of the option table. The function is a plain pointer, so a lambda in the table must
// capture nothing; what it learns goes into the Options it is handed. The returned error is the
// bare sentence, since ParseOptions adds the program's name and the hint about --help.
struct OptionSpec {
    std::string_view name;  // without the leading "--"
    bool takesValue;
    // Applies the option; an error line, or empty.
    std::string (*apply)(Options& options, std::string_view value);
};

// "0.25 to 16".
std::string SpeedRange() { return numbers::Shortest(kSlowest) + " to " + numbers::Shortest(kFastest); }

// The word max is matched exactly, in lower case, and is the one way to get kUnpaced: a number
// that parses as infinity fails the range check below.
std::string ApplySpeed(Options& options, std::string_view value) {
    if (value == "max") {
        options.speed = kUnpaced;
        return {};
    }
    const auto speed = numbers::ParseDouble(value);
    // Written as "not inside the range" rather than "below or above it", so that a NaN, for which
    // both comparisons are false, is refused too. Both ends of the range are accepted.
    if (!speed || !(*speed >= kSlowest && *speed <= kFastest))
        return "--speed takes a number from " + SpeedRange() + ", or max, not " + Quoted(value);
    options.speed = *speed;
    return {};
}

std::string ApplyWindowId(Options& options, std::string_view value) {
    options.windowId = ParseWindowId(value);
    if (!options.windowId) return "--window-id takes a window id, decimal or 0x hex, not " + Quoted(value);
    return {};
}

std::string ApplyRoot(Options& options, std::string_view) {
    options.root = true;
    return {};
}

// The whole value must be a number that fits an int: "2x" stops before its end, "+1" and an empty
// value do not parse, and "-1" parses but is refused as negative. So -1 in displayIndex can only
// mean that the option was not given.
std::string ApplyDisplayIndex(Options& options, std::string_view value) {
    int index = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (ec != std::errc{} || end != value.data() + value.size() || index < 0)
        return "--display-index takes a display number from 0, not " + Quoted(value);
    options.displayIndex = index;
    return {};
}

// Names are compared whole and with their case, so an abbreviation such as --vers is unknown. A
// new option needs its row here and its lines in the usage text; one that only Linux has also
// needs a place in RefusedOnWindows.
constexpr std::array kOptions{
    OptionSpec{"help", false, [](Options& o, std::string_view) { o.action = Action::Help; return std::string{}; }},
    OptionSpec{"version", false, [](Options& o, std::string_view) { o.action = Action::Version; return std::string{}; }},
    OptionSpec{"in-terminal", false, [](Options& o, std::string_view) { o.inTerminal = true; return std::string{}; }},
    OptionSpec{"speed", true, ApplySpeed},
    OptionSpec{"window-id", true, ApplyWindowId},
    OptionSpec{"root", false, ApplyRoot},
    OptionSpec{"saver", false, [](Options& o, std::string_view) { o.saver = true; return std::string{}; }},
    OptionSpec{"display-index", true, ApplyDisplayIndex},
};

std::string BadUsage(std::string_view what) {
    return "tavik: " + std::string(what) + "; try 'tavik --help'";
}

// Starts from fresh Options, so that no setting read before the error reaches the caller along
// with the refusal.
Options Refused(std::string line) {
    Options options;
    options.action = Action::BadUsage;
    options.error = std::move(line);
    return options;
}

// The length of the UTF-8 sequence at the start of `s` that encodes a character from U+00A0
// up (so not a C1 control), 0 when there is none.
std::size_t PrintableSequence(std::string_view s) {
    // The caller passes text that is not empty, as the first byte is read without a check. The
    // cast keeps bytes from 0x80 up positive where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    // The lead byte alone tells the length. C0, C1 and F5 to FF are left out because no valid
    // UTF-8 has them, and 80 to BF because they only continue a sequence.
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || s.size() < length) return 0;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Each further byte then adds six bits, so C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Indexed by length, so the first two entries are not used. A smaller code is an overlong
    // form, or for two bytes a C1 control: C2 9B gives 0x9B, below 0xA0, and is refused.
    // Surrogates and codes above 0x10FFFF are no characters either.
    const std::uint32_t smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// What follows the dashes of a long option: `--name`, the short forms' long names (`-h`), and
// the single-dash forms of the options every hack of a screen-saver daemon takes, since users
// copy a hack's command line from the others. Empty for anything else.
std::string_view LongOptionBody(std::string_view arg) {
    if (arg.starts_with("--")) return arg.substr(2);
    if (arg == "-h") return "help";
    for (std::string_view hacks : {"root", "window-id"}) {
        const std::string_view body = arg.substr(1);
        // The name must end here or be followed by its value, so "-window-id=5" passes with the
        // body "window-id=5" while "-rooted" does not pass as -root.
        if (body.starts_with(hacks) && (body.size() == hacks.size() || body[hacks.size()] == '=')) return body;
    }
    return {};
}

}  // namespace

// Works from the front of the text and takes one byte a turn, or a whole sequence when
// PrintableSequence accepts it. A refused sequence is therefore escaped byte by byte: C2 9B comes
// out as \xC2\x9B.
std::string Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "'";
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        std::size_t taken = 1;
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c == 0x1B) {
            out += "\\e";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (const std::size_t n = c >= 0x80 ? PrintableSequence(text) : 0) {
            out.append(text.substr(0, n));
            taken = n;
        } else {
            out.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
        }
        text.remove_prefix(taken);
    }
    return out + "'";
}

// Zero is refused, which leaves 0 free for the caller to mean the root window. Without a prefix
// the number is decimal, so "2a" stops at the a and is refused, while "0x2a" gives 42. A number
// too large for 32 bits is refused, not cut.
std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || id == 0) return std::nullopt;
    return id;
}

Options ParseOptions(std::span<const std::string_view> args) {
    Options options;
    bool operandsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Only the first -- is a marker. With no operands to take, whatever follows it is refused,
        // even a known option, while a lone -- at the end is accepted.
        if (!operandsOnly && arg == "--") {
            operandsOnly = true;
            continue;
        }
        if (operandsOnly || !arg.starts_with("-") || arg == "-") {
            return Refused(BadUsage("unexpected argument " + Quoted(arg)));
        }
        const std::string_view body = LongOptionBody(arg);
        if (body.empty()) return Refused(BadUsage("unknown option " + Quoted(arg)));
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        const std::size_t dashes = arg.starts_with("--") ? 2 : 1;
        // The option as it was typed, without its value, for the error lines: "-root=1" has the
        // name root and one dash, so the line shows '-root'.
        const std::string_view flag = arg.substr(0, std::min(arg.size(), dashes + name.size()));
        const auto entry = std::find_if(kOptions.begin(), kOptions.end(),
                                       [&](const OptionSpec& s) { return s.name == name; });
        if (entry == kOptions.end()) return Refused(BadUsage("unknown option " + Quoted(arg)));
        std::string_view value;
        if (entry->takesValue) {
            if (equals != std::string_view::npos) {
                value = body.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value whatever it looks like, so "--speed
                // --help" is refused for a bad speed and does not print the help. The index moves
                // on so that the value is not read again as an option.
                value = args[++i];
            } else {
                return Refused(BadUsage("option " + Quoted(flag) + " needs a value"));
            }
        } else if (equals != std::string_view::npos) {
            return Refused(BadUsage("option " + Quoted(flag) + " takes no value"));
        }
        if (std::string error = entry->apply(options, value); !error.empty()) {
            return Refused(BadUsage(error));
        }
        // Returning here also skips the check of --saver below, so "--saver --root --help" still
        // prints the help. An error in an earlier argument has already been returned by then.
        if (options.action == Action::Help || options.action == Action::Version) return options;
    }
    // The saver's window is its own: it draws into no other, and nowhere but in a window.
    if (options.saver && (options.windowId || options.root || options.inTerminal)) {
        const char* other = options.windowId ? "--window-id" : options.root ? "--root" : "--in-terminal";
        return Refused(BadUsage(std::string("--saver and ") + other + " cannot go together"));
    }
    return options;
}

// The version is joined to its neighbours as adjacent literals, so the macro must be a string
// literal.
std::string VersionText() { return "tavik " TAVIK_VERSION "\n"; }

std::string UsageText() {
    // The adjacent literals join first; the std::string from SpeedRange then makes the whole sum a
    // std::string. The range follows the constants, but the default of 1 is written by hand and
    // must follow Options::speed.
    return "Usage: tavik [OPTION]...\n"
           "A screen saver from the early 1990s PC. An intro of two red bars and a welcome\n"
           "text waits for a line of input ended by Enter (what you type is invisible);\n"
           "then random dots, lines, fans, bursts, boxes and circles are drawn for ever,\n"
           "until a key ends the show with a farewell text in the terminal.\n"
           "\n"
           "Keys:\n"
           "  Enter          in the intro: goes on to the pattern cycle\n"
           "  Ctrl+C         in the intro's input: ends the program with *Break*\n"
           "  any other key  in the pattern cycle: ends the show\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "  --speed F      draw F times as fast as the old display adapter\n"
           "                 (" + SpeedRange() + ", default 1), or --speed max: as fast as it can\n"
           "  --display-index N  the window on display N (from 0) and the other displays\n"
           "                 black; default: the primary display\n"
           "  --in-terminal  draw the pictures in the terminal even when a display is there\n"
           "\n"
           "As a screen saver, the pattern cycle alone:\n"
           "  --saver        in a full-screen window of its own on every display, until a\n"
           "                 key, a click, the wheel or a move of the pointer: for idle\n"
           "                 daemons (swayidle, hypridle, xautolock, xss-lock); it does not\n"
           "                 lock the screen\n"
           "  --window-id ID into the X window ID (decimal or 0x hex), until a signal or\n"
           "                 the window's end\n"
           "  --root         into the window in XSCREENSAVER_WINDOW, as a screen-saver\n"
           "                 daemon gives it, else into the root window; --window-id wins\n"
           "                 (-root and -window-id, as other hacks take them, are the same)\n"
           "\n"
           "Exit status: 0, also after a run-time error report; 1 when the program cannot\n"
           "start (such as too few open files) or the screen saver's window cannot be drawn\n"
           "into; 2 for a bad command line; 3 when the connection to the display is lost.\n"
           "The manual: man 6 tavik\n";
}

std::string WindowsUsageText() {
    return "Usage: tavik [OPTION]...\n"
           "A screen saver from the early 1990s PC. An intro of two red bars and a welcome\n"
           "text waits for a line of input ended by Enter (what you type is invisible);\n"
           "then random dots, lines, fans, bursts, boxes and circles are drawn for ever,\n"
           "until a key ends the show with a farewell text in the console.\n"
           "\n"
           "Keys:\n"
           "  Enter          in the intro: goes on to the pattern cycle\n"
           "  Ctrl+C, Ctrl+Break  in the intro's input: ends the program with *Break*\n"
           "  any other key  in the pattern cycle: ends the show\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "  --speed F      draw F times as fast as the old display adapter\n"
           "                 (" + SpeedRange() + ", default 1), or --speed max: as fast as it can\n"
           "\n"
           "As the screen saver: tavik.scr (/s, /p HWND, /c), which Windows' screen-saver\n"
           "settings list once it is installed.\n"
           "\n"
           "Exit status: 0, also after a run-time error report; 2 for a bad command line.\n";
}

// Tells a given option by its field having left its default, so the defaults in Options matter
// here. With several such options only the first in this order is named.
std::string RefusedOnWindows(const Options& options) {
    const char* option = options.saver        ? "--saver"
                         : options.inTerminal ? "--in-terminal"
                         : options.windowId ? "--window-id"
                         : options.root     ? "--root"
                         : options.displayIndex >= 0 ? "--display-index"
                                                     : nullptr;
    if (!option) return {};
    return BadUsage(std::string("option '") + option + "' is not in the Windows program");
}

}  // namespace tavik::app
