// tavik-headless: the program on the headless machine, and the service-script interpreter.
//
//   tavik-headless show [--time S] [--keys TEXT] [--key-at-poll N] [--key TEXT] [--trace FILE]
//                       [--intro-png FILE] [--cycle-png FILE] [--text-out FILE]
//                       [--text-png FILE] [--real-clock] [--paced]
//   tavik-headless script [FILE]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/headless_backend.h"
#include "platform/standard_streams.h"
#include "runtime/program.h"
#include "runtime/service_hooks.h"
#include "show/driver.h"
#include "tools/service_script.h"
#include "tools/snapshots.h"
#include "tools/text_escapes.h"

namespace {

using tavik::platform::HeadlessBackend;
using tavik::platform::HeadlessOptions;

constexpr int kUsageError = 2;
constexpr int kKeysExhausted = 3;

int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "tavik-headless: %s\n"
                 "usage: tavik-headless show [--time S] [--keys TEXT] [--key-at-poll N] [--key TEXT]\n"
                 "                           [--trace FILE] [--intro-png FILE] [--cycle-png FILE]\n"
                 "                           [--text-out FILE] [--text-png FILE] [--real-clock] [--paced]\n"
                 "       tavik-headless script [FILE]\n",
                 why.c_str());
    return kUsageError;
}

struct ShowArgs {
    HeadlessOptions options;
    std::string trace, introPng, cyclePng, textOut, textPng;
};

std::optional<double> ParseSeconds(const std::string& s) {
    try {
        std::size_t used = 0;
        const double v = std::stod(s, &used);
        if (used == s.size() && v >= 0 && v < 86400) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<long> ParseCount(const std::string& s) {
    try {
        std::size_t used = 0;
        const long v = std::stol(s, &used);
        if (used == s.size() && v >= 1) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Fills `args` from argv; an error message, or empty.
std::string ParseShowArgs(int argc, char** argv, ShowArgs& args) {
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
        else return "unknown option " + flag;
    }
    return {};
}

void Snapshot(HeadlessBackend& backend, const std::string& path) {
    if (!tavik::tools::WritePng(backend.video(), path))
        std::fprintf(stderr, "tavik-headless: cannot write %s\n", path.c_str());
}

int RunShow(int argc, char** argv) {
    ShowArgs args;
    if (std::string why = ParseShowArgs(argc, argv, args); !why.empty()) return Usage(why);
    HeadlessBackend backend(args.options);

    std::ofstream trace;
    if (!args.trace.empty()) {
        trace.open(args.trace);
        if (!trace) return Usage("cannot write " + args.trace);
    }
    tavik::ServiceHooks hooks;
    if (trace.is_open()) hooks.trace = [&](std::string_view line) { trace << line << '\n'; };
    bool introTaken = false, cycleTaken = false;
    if (!args.introPng.empty())
        hooks.lineRead = [&] {
            if (!introTaken) Snapshot(backend, args.introPng);
            introTaken = true;
        };
    if (!args.cyclePng.empty())
        hooks.keyPolled = [&](const std::string&) {
            if (!cycleTaken) Snapshot(backend, args.cyclePng);
            cycleTaken = true;
        };
    tavik::SetServiceHooks(std::move(hooks));

    const int code = tavik::RunProgram(tavik::ShowDriver, backend);
    tavik::SetServiceHooks({});
    if (!args.textOut.empty() && !tavik::tools::WriteTextDump(backend.video(), args.textOut))
        std::fprintf(stderr, "tavik-headless: cannot write %s\n", args.textOut.c_str());
    if (!args.textPng.empty() && !tavik::tools::WriteTextPng(backend.video(), args.textPng))
        std::fprintf(stderr, "tavik-headless: cannot write %s\n", args.textPng.c_str());
    return code;
}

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

int RunCommand(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    try {
        if (command == "show") return RunShow(argc, argv);
        if (command == "script") return RunScriptCommand(argc, argv);
    } catch (const tavik::platform::KeysExhausted& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavik-headless: %s\n", e.what());
        return kKeysExhausted;
    }
    return Usage("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    tavik::platform::OpenClosedStandardDescriptors();
    tavik::platform::IgnoreBrokenPipes();
    const int code = RunCommand(argc, argv);
    tavik::platform::ReportLostOutput("tavik-headless");
    return code;
}
