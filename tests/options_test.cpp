// The command line: every form a user may type, and what the run is then asked to be.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace tavik::app {
namespace {

struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string error;  // the whole line for a bad command line
    // Has a default so that rows without the option can leave it out.
    bool inTerminal = false;
};

TEST(Options, CommandLinesAndWhatTheyAskFor) {
    // Arguments count from left to right, and the first that settles the action wins: --help hides
    // a later --bogus, but --bogus first is an error even with --help after it. A flag seen before
    // --help is still kept. After -- even --help is a plain argument; a lone - is one too, while
    // -h is an unknown option.
    const std::vector<Case> cases = {
        {{}, Action::Show, ""},
        {{"--help"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--help", "--bogus"}, Action::Help, ""},
        {{"--version", "stray"}, Action::Version, ""},
        {{"--"}, Action::Show, ""},
        {{"--bogus"}, Action::BadUsage, "tavik: unknown option '--bogus'; try 'tavik --help'"},
        {{"--bogus", "--help"}, Action::BadUsage, "tavik: unknown option '--bogus'; try 'tavik --help'"},
        {{"-h"}, Action::BadUsage, "tavik: unknown option '-h'; try 'tavik --help'"},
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
        std::string line;
        // The brackets show where arguments begin and end in a failure message: a single empty
        // argument prints as [], no arguments as nothing.
        for (auto a : c.args) line += "[" + std::string(a) + "]";
        const Options o = ParseOptions(c.args);
        EXPECT_EQ(o.action, c.action) << line;
        // Compared for good command lines too, which must leave the error empty.
        EXPECT_EQ(o.error, c.error) << line;
        EXPECT_EQ(o.inTerminal, c.inTerminal) << line;
    }
}

TEST(Options, HelpAndVersionTexts) {
    const std::string usage = UsageText();
    for (const char* part : {"Usage: tavik", "--help", "--version", "--in-terminal", "Enter", "Ctrl+C", "man 6 tavik"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_EQ(usage.back(), '\n');
    // "tavik X.Y.Z" and a line break, nothing else.
    const std::string version = VersionText();
    EXPECT_TRUE(version.starts_with("tavik ")) << version;
    int dots = 0;
    // Leaves out the 6 characters of "tavik " and the final line break: "tavik 1.2.3" with its
    // line break has 12 characters, and the 5 from position 6 are 1.2.3.
    for (char c : version.substr(6, version.size() - 7)) {
        if (c == '.') ++dots;
        else EXPECT_TRUE(c >= '0' && c <= '9') << version;
    }
    EXPECT_EQ(dots, 2) << version;
    EXPECT_EQ(version.back(), '\n');
}

}  // namespace
}  // namespace tavik::app
