// tavik-headless: the program on the headless machine, and the service-script interpreter.
//
//   tavik-headless show [--time S] [--keys TEXT] [--key-at-poll N] [--key TEXT] [--trace FILE]
//                       [--intro-png FILE] [--cycle-png FILE] [--picture-size WxH]
//                       [--text-out FILE] [--text-png FILE] [--real-clock] [--paced]
//                       [--gif FILE [--gif-fps N] [--gif-seconds S] [--gif-start S] [--gif-hold S]]
//   tavik-headless script [FILE]
//
// --picture-size scales the graphics snapshots to the 4:3 shape the window shows (640x480);
// --gif records the show, paced as in the window, on modelled time, and stops it when done.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "platform/headless/headless_backend.h"
#include "platform/shared/safe_standard_streams.h"
#include "runtime/program.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"
#include "tools/gif_recorder.h"
#include "tools/service_script.h"
#include "tools/snapshots.h"
#include "tools/text_escapes.h"

namespace {

using tavik::platform::HeadlessBackend;
using tavik::platform::HeadlessOptions;

// Exit status for a bad command line or script, and for a file that cannot be opened at the start.
constexpr int kUsageError = 2;
// Exit status when KeysExhausted ends a command.
constexpr int kKeysExhausted = 3;

constexpr const char* kUsage =
    "usage: tavik-headless show [--time S] [--keys TEXT] [--key-at-poll N]\n"
    "                           [--key TEXT] [--trace FILE] [--intro-png FILE]\n"
    "                           [--cycle-png FILE] [--picture-size WxH]\n"
    "                           [--text-out FILE] [--text-png FILE]\n"
    "                           [--real-clock] [--paced]\n"
    "                           [--gif FILE [--gif-fps N] [--gif-seconds S]\n"
    "                                       [--gif-start S] [--gif-hold S]]\n"
    "       tavik-headless script [FILE]\n"
    "       tavik-headless --help\n";

// Returns the exit status as well as printing, so that a caller can refuse and leave in one
// statement.
int Usage(const std::string& why) {
    std::fprintf(stderr, "tavik-headless: %s\n%s", why.c_str(), kUsage);
    return kUsageError;
}

// --help: what the runner does and its usage on standard output; 1 when it cannot be written.
int Help() {
    // The flush belongs to the test: fputs may only fill the buffer, and a full disk would then
    // show up no sooner than here.
    if (std::fputs("Runs tavik's show, or a script of its service calls, on a headless machine.\n", stdout) >= 0 &&
        std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "tavik-headless: cannot write the help\n");
    std::clearerr(stdout);
    return 1;
}

// What ParseShowArgs collects and RunShow acts on. An empty path means that this output was not
// asked for; an empty gif.path turns off the whole recording.
struct ShowArgs {
    HeadlessOptions options;
    std::string trace, introPng, cyclePng, textOut, textPng;
    int pictureWidth = 0, pictureHeight = 0;  // 0: the screen's own size
    tavik::tools::GifSettings gif;
    double gifSeconds = 10;
    std::string gifOnlyOption;  // a --gif-... option given, to refuse it without --gif
};

// At 50 frames a second each one lasts two hundredths, the unit in which a GIF counts its delays.
constexpr int kMostFps = 50;
constexpr int kLargestPicture = 2560;
constexpr int kLongestHold = 60;

// `used` must reach the end of the text, so 12x fails although stod would accept its 12. stod
// throws when there is no number or it is out of range, and a NaN fails the comparisons; 86400
// itself is already too large.
std::optional<double> ParseSeconds(const std::string& s) {
    try {
        std::size_t used = 0;
        const double v = std::stod(s, &used);
        if (used == s.size() && v >= 0 && v < 86400) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Whole numbers from 1; zero, negative numbers, trailing text and values too big for a long all
// give nullopt.
std::optional<long> ParseCount(const std::string& s) {
    try {
        std::size_t used = 0;
        const long v = std::stol(s, &used);
        if (used == s.size() && v >= 1) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// WIDTHxHEIGHT in the 4:3 shape.
bool ParsePictureSize(const std::string& s, int& width, int& height) {
    const std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    const auto w = ParseCount(s.substr(0, x)), h = ParseCount(s.substr(x + 1));
    // Compares the shape exactly in whole numbers: 640x480 gives 1920 on both sides, 640x400 gives
    // 1920 against 1600. Text after a second x is refused by ParseCount.
    if (!w || !h || *w > kLargestPicture || *w * 3 != *h * 4) return false;
    // Written only once everything has passed, so a refused size leaves the caller's values as
    // they were.
    width = static_cast<int>(*w), height = static_cast<int>(*h);
    return true;
}

// Holds the checks that need all the options together, so their order on the command line does not
// matter. It also completes args.gif with the frame count and size. Returns a message, or an empty
// string when all is well.
std::string CheckGifArgs(ShowArgs& args) {
    if (!tavik::tools::CanWritePictureFiles()) {
        for (const auto& [flag, path] : {std::pair{"--intro-png", &args.introPng}, {"--cycle-png", &args.cyclePng},
                                         {"--text-png", &args.textPng}, {"--gif", &args.gif.path}})
            if (!path->empty()) return std::string(flag) + " is not in this build: it has no libpng or giflib";
    }
    if (args.gif.path.empty())
        return args.gifOnlyOption.empty() ? std::string() : args.gifOnlyOption + " needs --gif FILE";
    if (args.options.paced || args.options.realClock)
        return "--gif records on modelled time: not with --paced or --real-clock";
    // 2.5 seconds at 10 fps make 25 frames; 0.04 seconds make 0.4, which rounds to 0 and is
    // refused.
    args.gif.frames = std::lround(args.gifSeconds * args.gif.fps);
    if (args.gif.frames < 1) return "--gif-seconds is shorter than one frame at --gif-fps";
    // Without --picture-size the recording keeps the 640x480 that GifSettings starts with.
    if (args.pictureWidth) args.gif.width = args.pictureWidth, args.gif.height = args.pictureHeight;
    return {};
}

// Fills `args` from argv; an error message, or empty.
std::string ParseShowArgs(int argc, char** argv, ShowArgs& args) {
    // argv[1] is the command itself, so options start at 2. The two that take no value are handled
    // before the check that one follows.
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--real-clock") { args.options.realClock = true; continue; }
        if (flag == "--paced") { args.options.paced = true; continue; }
        if (i + 1 >= argc) return flag + " needs a value";
        const std::string value = argv[++i];
        if (flag == "--time") {
            auto t = ParseSeconds(value);
            if (!t) return "--time takes seconds since midnight, 0 to 86399.99";
            args.options.timeOfDay = *t;
        } else if (flag == "--keys" || flag == "--key") {
            auto keys = tavik::tools::Unescape(value);
            if (!keys) return "bad escape in " + flag + " " + value;
            (flag == "--keys" ? args.options.keys : args.options.lateKey) = *keys;
        } else if (flag == "--key-at-poll") {
            auto n = ParseCount(value);
            if (!n) return "--key-at-poll takes a poll number from 1";
            args.options.keyAtPoll = *n;
        } else if (flag == "--trace") args.trace = value;
        else if (flag == "--intro-png") args.introPng = value;
        else if (flag == "--cycle-png") args.cyclePng = value;
        else if (flag == "--text-out") args.textOut = value;
        else if (flag == "--text-png") args.textPng = value;
        else if (flag == "--picture-size") {
            if (!ParsePictureSize(value, args.pictureWidth, args.pictureHeight))
                return "--picture-size takes WIDTHxHEIGHT in the 4:3 shape, as 640x480, at most " +
                       std::to_string(kLargestPicture) + " wide";
        } else if (flag == "--gif") args.gif.path = value;
        else if (flag == "--gif-fps") {
            auto n = ParseCount(value);
            if (!n || *n > kMostFps) return "--gif-fps takes frames a second from 1 to " + std::to_string(kMostFps);
            args.gif.fps = static_cast<int>(*n);
            args.gifOnlyOption = flag;
        } else if (flag == "--gif-seconds" || flag == "--gif-start") {
            auto t = ParseSeconds(value);
            // Zero is a valid start but not a valid length, hence the extra test and the two
            // wordings.
            if (!t || (flag == "--gif-seconds" && *t == 0))
                return flag + (flag == "--gif-seconds" ? " takes seconds above 0" : " takes seconds from 0") +
                       ", below 86400";
            if (flag == "--gif-seconds") args.gifSeconds = *t;
            else args.gif.start = std::chrono::duration_cast<tavik::machine::Nanoseconds>(std::chrono::duration<double>(*t));
            args.gifOnlyOption = flag;
        } else if (flag == "--gif-hold") {
            auto t = ParseSeconds(value);
            if (!t || *t > kLongestHold)
                return "--gif-hold takes seconds from 0 to " + std::to_string(kLongestHold);
            // GIF delays are whole hundredths, so 1.5 seconds become 150.
            args.gif.holdHundredths = static_cast<int>(std::lround(*t * 100));
            args.gifOnlyOption = flag;
        } else return "unknown option " + flag;
    }
    return CheckGifArgs(args);
}

// Ends the show when the recording has all its frames.
struct RecordingComplete {};

// A snapshot that cannot be written is reported and the show goes on; the exit status does not
// change.
void Snapshot(HeadlessBackend& backend, const ShowArgs& args, const std::string& path) {
    const auto& video = backend.video();
    const bool written = args.pictureWidth ? tavik::tools::WriteScaledPng(video, args.pictureWidth, args.pictureHeight, path)
                                           : tavik::tools::WritePng(video, path);
    if (!written) std::fprintf(stderr, "tavik-headless: cannot write %s\n", path.c_str());
}

// Runs the show once with the requested outputs attached: the backend's timePassed callback feeds
// the GIF, and the service hooks write the trace and take the snapshots. The status is
// RunProgram's, or 0 when a complete recording stopped it. Failures of the GIF or text files after
// the run are reported without changing it.
int RunShow(int argc, char** argv) {
    ShowArgs args;
    if (std::string why = ParseShowArgs(argc, argv, args); !why.empty()) return Usage(why);
    // The callback below goes into the options before the backend is built, so it captures these
    // two by reference while they are still empty. Both must be filled before RunProgram lets time
    // pass.
    std::optional<tavik::tools::GifRecorder> gif;
    HeadlessBackend* machine = nullptr;
    if (!args.gif.path.empty()) {
        args.options.modelledPace = true;
        args.options.timePassed = [&](tavik::machine::Nanoseconds now) {
            gif->timePassed(machine->video(), now);
            if (gif->complete()) throw RecordingComplete{};
        };
    }
    HeadlessBackend backend(args.options);
    machine = &backend;

    std::ofstream trace;
    if (!args.trace.empty()) {
        trace.open(args.trace, std::ios::binary);  // the same bytes on every system
        if (!trace) return Usage("cannot write " + args.trace);
    }
    if (!args.gif.path.empty()) {
        // Opened after the trace, so that a trace that cannot be written does not first empty an
        // existing GIF of that name.
        gif.emplace(args.gif);
        if (!gif->ok()) return Usage(gif->error());
    }
    tavik::ServiceHooks hooks;
    if (trace.is_open()) hooks.trace = [&](std::string_view line) { trace << line << '\n'; };
    bool introTaken = false, cycleTaken = false;
    if (!args.introPng.empty())
        hooks.lineRead = [&] {
            // Only the first line read takes the picture; later ones find introTaken set.
            if (!introTaken) Snapshot(backend, args, args.introPng);
            introTaken = true;
        };
    // A recording needs this hook even without --cycle-png, because a polled key is what ends it
    // early.
    if (!args.cyclePng.empty() || gif)
        hooks.keyPolled = [&](const std::string&) {
            if (!args.cyclePng.empty() && !cycleTaken) Snapshot(backend, args, args.cyclePng);
            cycleTaken = true;
            // lastFrame ignores calls before the first recorded frame and after the last, so it
            // can be called at each polled key.
            if (gif) gif->lastFrame(backend.video());  // the key closes the window
        };
    tavik::SetServiceHooks(std::move(hooks));

    // Stays 0 when RecordingComplete cuts the program short, as RunProgram then returns nothing.
    int code = 0;
    try {
        code = tavik::RunProgram(tavik::ShowDriver, backend);
    } catch (const RecordingComplete&) {
    }
    // The hooks refer to locals of this function, so empty ones replace them before those locals
    // go.
    tavik::SetServiceHooks({});
    if (gif && !gif->finish()) std::fprintf(stderr, "tavik-headless: %s\n", gif->error().c_str());
    // Taken after the program has ended, so both text outputs show the screen as it was left.
    if (!args.textOut.empty() && !tavik::tools::WriteTextDump(backend.video(), args.textOut))
        std::fprintf(stderr, "tavik-headless: cannot write %s\n", args.textOut.c_str());
    if (!args.textPng.empty() && !tavik::tools::WriteTextPng(backend.video(), args.textPng))
        std::fprintf(stderr, "tavik-headless: cannot write %s\n", args.textPng.c_str());
    return code;
}

// Parses the whole script, from the file or standard input, before the backend is created: a
// mistake in its last line still means that no call has run.
int RunScriptCommand(int argc, char** argv) {
    if (argc > 3) return Usage("script takes at most one file");
    std::ifstream file;
    if (argc == 3) {
        file.open(argv[2]);
        if (!file) return Usage(std::string("cannot read ") + argv[2]);
    }
    std::istream& in = argc == 3 ? static_cast<std::istream&>(file) : std::cin;
    std::vector<tavik::tools::ScriptCall> calls;
    try {
        calls = tavik::tools::ParseScript(in);
    } catch (const tavik::tools::ScriptError& e) {
        std::fprintf(stderr, "tavik-headless: %s\n", e.what());
        return kUsageError;
    }
    HeadlessBackend backend;
    return tavik::tools::RunScript(calls, backend);
}

// Picks the command from argv[1]. KeysExhausted may come out of either show or script, and is
// turned into its own exit status here.
int RunCommand(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    try {
        if (command == "--help" || command == "-h") return Help();
        if (command == "show") return RunShow(argc, argv);
        if (command == "script") return RunScriptCommand(argc, argv);
    } catch (const tavik::platform::KeysExhausted& e) {
        // Pushes out what the command printed before the message, which keeps the two in order
        // when both streams go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "tavik-headless: %s\n", e.what());
        return kKeysExhausted;
    }
    return Usage("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    // These come before RunCommand, which opens files and writes output. On a system that hands
    // out the lowest free descriptor, a file opened while standard output is closed would take its
    // number and receive the output.
    tavik::platform::OpenClosedStandardDescriptors();
    tavik::platform::IgnoreBrokenPipes();
    tavik::platform::BinaryStandardOutput();
    // Kept in a variable so that the last report can run after the command has written its output
    // and before main returns.
    const int code = RunCommand(argc, argv);
    tavik::platform::ReportLostOutput("tavik-headless");
    return code;
}
