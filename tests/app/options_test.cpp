// The command line: every form a user may type, and what the run is then asked to be.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace tavik::app {
namespace {

// The arguments as one line for a failure message.
std::string Shown(const std::vector<std::string_view>& args) {
    // The brackets mark where each argument starts and ends: {"--", "--help"} becomes
    // [--][--help]. A single empty argument shows as [], while an empty list leaves the line
    // empty, so the two can be told apart in a failure.
    std::string line;
    for (auto a : args) line.append("[").append(a).append("]");
    return line;
}

// One command line and what parsing it must give. The error is compared as a whole, so an empty
// one demands that no message is set. inTerminal comes last with a default so that rows which
// don't use the option can leave it out.
struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string error;  // the whole line for a bad command line
    bool inTerminal = false;
};

// The rows fix that arguments are judged from left to right and the first decisive one wins:
// "--help --bogus" gives Help, but "--bogus --help" is bad usage. After "--" nothing counts as an
// option, so "-- --help" complains of an unexpected argument. A single dash works for -h alone
// among these options, and only as an argument of its own: -hx and -help are refused.
TEST(Options, CommandLinesAndWhatTheyAskFor) {
    const std::vector<Case> cases = {
        {{}, Action::Show, ""},
        {{"--help"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--help", "--bogus"}, Action::Help, ""},
        {{"--version", "stray"}, Action::Version, ""},
        {{"--"}, Action::Show, ""},
        {{"--bogus"}, Action::BadUsage, "tavik: unknown option '--bogus'; try 'tavik --help'"},
        {{"--bogus", "--help"}, Action::BadUsage, "tavik: unknown option '--bogus'; try 'tavik --help'"},
        {{"-h"}, Action::Help, ""},
        {{"-h", "--bogus"}, Action::Help, ""},
        {{"-h=1"}, Action::BadUsage, "tavik: unknown option '-h=1'; try 'tavik --help'"},
        {{"-hx"}, Action::BadUsage, "tavik: unknown option '-hx'; try 'tavik --help'"},
        {{"-help"}, Action::BadUsage, "tavik: unknown option '-help'; try 'tavik --help'"},
        {{"-version"}, Action::BadUsage, "tavik: unknown option '-version'; try 'tavik --help'"},
        {{"-in-terminal"}, Action::BadUsage, "tavik: unknown option '-in-terminal'; try 'tavik --help'"},
        {{"--helpx"}, Action::BadUsage, "tavik: unknown option '--helpx'; try 'tavik --help'"},
        {{"--help=yes"}, Action::BadUsage, "tavik: option '--help' takes no value; try 'tavik --help'"},
        {{"stray"}, Action::BadUsage, "tavik: unexpected argument 'stray'; try 'tavik --help'"},
        {{"-"}, Action::BadUsage, "tavik: unexpected argument '-'; try 'tavik --help'"},
        {{"--", "--help"}, Action::BadUsage, "tavik: unexpected argument '--help'; try 'tavik --help'"},
        {{""}, Action::BadUsage, "tavik: unexpected argument ''; try 'tavik --help'"},
        {{"--in-terminal"}, Action::Show, "", true},
        {{"--in-terminal=yes"}, Action::BadUsage, "tavik: option '--in-terminal' takes no value; try 'tavik --help'"},
        {{"--in-terminal", "--help"}, Action::Help, "", true},
    };
    for (const Case& c : cases) {
        const std::string line = Shown(c.args);
        // The list starts with the first real argument, without the program name, so the empty row
        // is a run with nothing typed.
        const Options o = ParseOptions(c.args);
        EXPECT_EQ(o.action, c.action) << line;
        EXPECT_EQ(o.error, c.error) << line;
        // Checked for rows that do not show anything too: "--in-terminal --help" must keep the
        // flag although the action is Help, and "--in-terminal=yes" must leave it false.
        EXPECT_EQ(o.inTerminal, c.inTerminal) << line;
    }
}

// Both ends of the range are accepted, 0.25 and 16, while 0.2 and 16.5 just outside are not. A
// repeated option takes its last value, so 1.5 followed by 3 gives 3. The word max must be in
// lower case, and nan and inf are refused although common number parsers read them as doubles.
TEST(Options, SpeedValues) {
    const struct {
        std::vector<std::string_view> args;
        // Zero is free to act as the marker because it lies below the smallest accepted speed,
        // 0.25.
        double speed;  // 0: a bad command line
    } cases[] = {
        {{}, 1.0},
        {{"--speed", "2"}, 2.0},
        {{"--speed=0.25"}, 0.25},
        {{"--speed=16"}, 16.0},
        {{"--speed", "max"}, kUnpaced},
        {{"--speed=1.5", "--speed=3"}, 3.0},
        {{"--speed=0.2"}, 0},
        {{"--speed=16.5"}, 0},
        {{"--speed=2x"}, 0},
        {{"--speed="}, 0},
        {{"--speed=nan"}, 0},
        {{"--speed=inf"}, 0},
        {{"--speed=MAX"}, 0},
        {{"--speed"}, 0},
    };
    for (const auto& c : cases) {
        const std::string line = Shown(c.args);
        const Options o = ParseOptions(c.args);
        if (c.speed == 0) {
            EXPECT_EQ(o.action, Action::BadUsage) << line;
            // Only the prefix and the option's name are required, so the wording for a bad speed
            // can change without touching the rows.
            EXPECT_TRUE(o.error.starts_with("tavik: ") && o.error.find("--speed") != std::string::npos) << o.error;
        } else {
            EXPECT_EQ(o.action, Action::Show) << line << " " << o.error;
            // Exact comparison of doubles holds here: 0.25, 1.5 and the whole numbers in the rows
            // have exact binary forms, and the unpaced row is compared with the constant itself.
            EXPECT_EQ(o.speed, c.speed) << line;
        }
    }
}

// An id is decimal, or hexadecimal after 0x or 0X, not zero and at most 32 bits wide: 0xffffffff
// passes, 0x100000000 does not. --root and --window-id may be given together, and then both fields
// are set. Their single-dash forms must match the whole name, so neither -rooted nor -window is
// taken for one of them.
TEST(Options, ScreenSaverWindows) {
    // Zero can stand for a missing id because the parser refuses --window-id=0, as a row below
    // checks.
    constexpr std::uint32_t kNone = 0;  // no window id asked for
    const struct {
        std::vector<std::string_view> args;
        std::uint32_t windowId;
        bool root;
        const char* error;  // part of the error line; nullptr: a good command line
    } cases[] = {
        {{"--window-id", "12582919"}, 12582919, false, nullptr},
        {{"--window-id=0xc00007"}, 0xc00007, false, nullptr},
        {{"--window-id=0XC00007"}, 0xc00007, false, nullptr},
        {{"--window-id=0xffffffff"}, 0xffffffff, false, nullptr},
        {{"--root"}, kNone, true, nullptr},
        {{"--root", "--speed=2"}, kNone, true, nullptr},
        {{"--window-id=0"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id=0x"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id=0x100000000"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id=-5"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id=12ab"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id=0xg1"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id= 12"}, kNone, false, "--window-id takes a window id"},
        {{"--window-id"}, kNone, false, "option '--window-id' needs a value"},
        {{"--root=yes"}, kNone, false, "option '--root' takes no value"},
        // The settings dialog's preview: the daemon's command with the window id added.
        {{"--root", "--speed", "2", "--window-id", "0x800C9C"}, 0x800c9c, true, nullptr},
        {{"--window-id=7", "--root"}, 7, true, nullptr},
        // As the daemon's other hacks take them, and users copy their programs: lines.
        {{"-root"}, kNone, true, nullptr},
        {{"-window-id", "0x800C9C"}, 0x800c9c, false, nullptr},
        {{"-window-id=12"}, 12, false, nullptr},
        {{"-root", "-window-id", "7", "--speed", "2"}, 7, true, nullptr},
        {{"-window-id"}, kNone, false, "option '-window-id' needs a value"},
        {{"-root=1"}, kNone, false, "option '-root' takes no value"},
        {{"-rooted"}, kNone, false, "unknown option '-rooted'"},
        {{"-window-idx", "7"}, kNone, false, "unknown option '-window-idx'"},
        {{"-window"}, kNone, false, "unknown option '-window'"},
    };
    for (const auto& c : cases) {
        const std::string line = Shown(c.args);
        const Options o = ParseOptions(c.args);
        if (c.error) {
            EXPECT_EQ(o.action, Action::BadUsage) << line;
            EXPECT_TRUE(o.error.starts_with("tavik: ") && o.error.find(c.error) != std::string::npos) << o.error;
            continue;
        }
        EXPECT_EQ(o.action, Action::Show) << line << " " << o.error;
        // windowId is an optional; folding an absent one to kNone lets rows with and without an id
        // share one comparison.
        EXPECT_EQ(o.windowId.value_or(kNone), c.windowId) << line;
        EXPECT_EQ(o.root, c.root) << line;
    }
}

// --saver: a window of its own, so none of the other places to draw; a speed and a display may go with it.
TEST(Options, SaverWindowOfItsOwn) {
    // The conflict rows give --saver first and last, and the message stays the same either way:
    // "-root --saver" is also reported as "--saver and --root", with the double dash.
    const struct {
        std::vector<std::string_view> args;
        const char* error;  // part of the error line; nullptr: a good command line
    } cases[] = {
        {{"--saver"}, nullptr},
        {{"--saver", "--speed", "max"}, nullptr},
        {{"--speed=0.5", "--saver", "--display-index", "1"}, nullptr},
        {{"--saver=1"}, "option '--saver' takes no value"},
        {{"-saver"}, "unknown option '-saver'"},
        {{"--saver", "--root"}, "--saver and --root cannot go together"},
        {{"-root", "--saver"}, "--saver and --root cannot go together"},
        {{"--saver", "--window-id", "7"}, "--saver and --window-id cannot go together"},
        {{"--in-terminal", "--saver"}, "--saver and --in-terminal cannot go together"},
        {{"--saver", "--help"}, nullptr},
    };
    for (const auto& c : cases) {
        const std::string line = Shown(c.args);
        const Options o = ParseOptions(c.args);
        if (c.error) {
            EXPECT_EQ(o.action, Action::BadUsage) << line;
            EXPECT_NE(o.error.find(c.error), std::string::npos) << line << ": " << o.error;
            continue;
        }
        // Not compared with Show, because the row ending in --help is a good command line whose
        // action is something else; the saver flag must be set there as well.
        EXPECT_NE(o.action, Action::BadUsage) << line << ": " << o.error;
        EXPECT_TRUE(o.saver) << line;
    }
    EXPECT_EQ(ParseOptions(std::vector<std::string_view>{"--saver", "--speed", "2"}).speed, 2.0);
    EXPECT_FALSE(ParseOptions(std::vector<std::string_view>{"--speed", "2"}).saver);
    // Parsing accepts --saver on its own; the refusal for Windows is a separate step that works on
    // the parsed options and returns a text quoting the option.
    EXPECT_NE(RefusedOnWindows(ParseOptions(std::vector<std::string_view>{"--saver"})).find("'--saver'"), std::string::npos);
}

// The default of -1 means that no display was asked for. Typing -1 is therefore bad usage, while 0
// is an ordinary index.
TEST(Options, DisplayIndex) {
    EXPECT_EQ(ParseOptions(std::vector<std::string_view>{}).displayIndex, -1);
    EXPECT_EQ(ParseOptions(std::vector<std::string_view>{"--display-index", "1"}).displayIndex, 1);
    EXPECT_EQ(ParseOptions(std::vector<std::string_view>{"--display-index=0"}).displayIndex, 0);
    for (std::string_view bad : {"--display-index=-1", "--display-index=x", "--display-index="})
        EXPECT_EQ(ParseOptions(std::vector<std::string_view>{bad}).action, Action::BadUsage) << bad;
}

// What a user typed comes back in the error line quoted, with nothing that could act on the
// terminal (an erase, a cursor move, a C1 CSI) or end the line.
TEST(Options, BadArgumentsShownEscaped) {
    // The expected text includes the quotes, so a match covers the whole argument. The row with a
    // NUL passes a length of 3, since a plain literal would end at its first byte. Literals such
    // as "\x9b" "2J" are split because the 2 would otherwise be read as another digit of the hex
    // escape.
    const struct {
        std::vector<std::string_view> args;
        std::string shown;  // as the line quotes it
    } cases[] = {
        {{"--speed", "a\x1b[2J"}, "'a\\e[2J'"},
        {{"--bogus\nline"}, "'--bogus\\nline'"},
        {{"x\t\r"}, "'x\\t\\r'"},
        {{"--window-id", std::string_view("\0\x07\x7f", 3)}, "'\\x00\\x07\\x7F'"},
        {{"--display-index", "a\\b"}, "'a\\\\b'"},
        {{"caf\xc3\xa9\xe2\x82\xac"}, "'caf\xc3\xa9\xe2\x82\xac'"},          // UTF-8 kept
        {{"\xc2\x9b" "2J"}, "'\\xC2\\x9B2J'"},                                      // C1 CSI as UTF-8
        {{"\x9b" "2J"}, "'\\x9B2J'"},                                                  // C1 CSI as a byte
        {{"\xe2\x82"}, "'\\xE2\\x82'"},                                              // cut short
        {{"\xc0\xaf\xed\xa0\x80\xf5\x80\x80\x80"},
         "'\\xC0\\xAF\\xED\\xA0\\x80\\xF5\\x80\\x80\\x80'"},  // overlong, surrogate, beyond U+10FFFF
    };
    for (const auto& c : cases) {
        const Options o = ParseOptions(c.args);
        // An accepted argument has no error line to examine, so this check ends the test instead
        // of going on to the next two.
        ASSERT_EQ(o.action, Action::BadUsage) << Shown(c.args);
        EXPECT_NE(o.error.find(c.shown), std::string::npos) << o.error;
        // The whole line is checked, not just the quoted part. Without the cast, the UTF-8 bytes
        // that are kept would fail where char is signed: 0xC3 would be -61, which is below 0x20.
        for (const char ch : o.error) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << o.error;
    }
}

// Each usage text within 80 columns, as a terminal of 80 shows it without wrapping.
TEST(Options, UsageTextsFitEightyColumns) {
    for (const std::string& usage : {UsageText(), WindowsUsageText()}) {
        std::size_t start = 0;
        while (start < usage.size()) {
            const std::size_t end = usage.find('\n', start);
            const std::string line = usage.substr(start, end - start);
            // The line break is not part of the line, so exactly 80 characters pass. size() counts
            // bytes, so a character outside ASCII weighs more than one.
            EXPECT_LE(line.size(), 80u) << line;
            start = end + 1;
        }
    }
}

TEST(Options, HelpAndVersionTexts) {
    const std::string usage = UsageText();
    // One part spans a line break and the indentation after it, so rewrapping that paragraph of
    // the usage text means changing this list too.
    for (const char* part : {"Usage: tavik", "-h, --help", "-root", "-window-id", "--saver", "does not\n                 lock the screen", "--version", "--in-terminal", "Enter", "Ctrl+C", "man 6 tavik",
                             "(0.25 to 16,", "0, also after", "1 when the program cannot", "2 for a bad",
                             "3 when the connection to the display is lost"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_EQ(usage.back(), '\n');
    // "tavik X.Y.Z" and a line break, nothing else.
    const std::string version = VersionText();
    EXPECT_TRUE(version.starts_with("tavik ")) << version;
    int dots = 0;
    // Skips the six characters of "tavik " and the final line break: for "tavik 1.2.3\n", 12
    // characters long, it takes 5 from position 6, which is "1.2.3".
    for (char c : version.substr(6, version.size() - 7)) {
        if (c == '.') ++dots;
        else EXPECT_TRUE(c >= '0' && c <= '9') << version;
    }
    EXPECT_EQ(dots, 2) << version;
    EXPECT_EQ(version.back(), '\n');
}

}  // namespace
}  // namespace tavik::app
