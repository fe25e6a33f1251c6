// tavik-headless with its standard streams handed over badly: closed, a pipe nobody reads, a
// full disk, input without a line end. The run ends as it would have, with its own exit code;
// output that cannot be written costs one line on standard error, never the process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "runtime/screen_services.h"

// Starts the binary with descriptors 0 and 1 in a chosen state and compares how it ended with what
// a normal run would give. Run() sets up the streams, waits for the child and returns an Ended;
// the two table-driven tests vary output and input in turn. The last test starts no child: it
// gives an in-process HeadlessMachine a stream that is already bad.
extern char** environ;

namespace tavik {
namespace {

namespace fs = std::filesystem;

enum class In { File, Closed };
enum class Out { File, Closed, FullDisk, PipeWithoutReader };

struct Ended {
    bool exited = false;  // false: killed by a signal
    // The exit code if `exited` is true, otherwise the number of the signal; -1 if the program
    // could not be started.
    int code = -1;
    std::string out, err;
};

class StandardStreams : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter = 0;
        dir_ = fs::temp_directory_path() /
               ("tavik-streams-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    static std::string Slurp(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream s;
        s << file.rdbuf();
        return s.str();
    }

    Ended Run(std::vector<std::string> args, In in, const std::string& input, Out out) {
        std::ofstream(Path("stdin"), std::ios::binary) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (in == In::File) posix_spawn_file_actions_addopen(&actions, 0, Path("stdin").c_str(), O_RDONLY, 0);
        else posix_spawn_file_actions_addclose(&actions, 0);
        // -1 marks that no pipe was made, so the cleanup below closes only a descriptor that
        // exists.
        int pipeFds[2] = {-1, -1};
        switch (out) {
            case Out::File:
                posix_spawn_file_actions_addopen(&actions, 1, Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                break;
            case Out::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
            // /dev/full opens normally but fails each write with "no space left", so the error
            // comes at the write and not at the start.
            case Out::FullDisk: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
            case Out::PipeWithoutReader:
                // The reading end is closed before the program starts: every write finds no reader.
                EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
                close(pipeFds[0]);
                // Both ends are marked close-on-exec, so the child loses the originals; the copy
                // made on descriptor 1 does not inherit the mark and stays open. Writing to it
                // raises SIGPIPE, which by default kills the process.
                posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
                break;
        }
        posix_spawn_file_actions_addopen(&actions, 2, Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), TAVIK_HEADLESS);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        Ended ended;
        pid_t pid = 0;
        if (posix_spawn(&pid, TAVIK_HEADLESS, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            ended.exited = WIFEXITED(status);
            ended.code = ended.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pipeFds[1] >= 0) close(pipeFds[1]);
        // In the other cases no stdout file is written, and `out` stays empty.
        if (out == Out::File) ended.out = Slurp(Path("stdout"));
        ended.err = Slurp(Path("stderr"));
        return ended;
    }

    fs::path dir_;
};

// Compared with the whole of standard error, so a second copy of the line, one for each failed
// write, would fail the test.
constexpr const char* kLost = "tavik-headless: standard output could not be written; what went there is lost\n";

// A value, then a refusal whose report also goes to standard output.
constexpr const char* kScript = "Rnd\nDiv32 1 0\n";

struct OutCase {
    const char* name;
    Out out;
    const char* err;
};

TEST_F(StandardStreams, OutputThatCannotBeWrittenEndsTheRunAsItWouldHaveWithOneLineOnStandardError) {
    const OutCase cases[] = {
        {"a pipe without a reader", Out::PipeWithoutReader, kLost},
        {"a full disk", Out::FullDisk, kLost},
        {"a closed descriptor, taken as /dev/null", Out::Closed, ""},
    };
    std::ofstream(Path("script")) << kScript;
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = Run({"script", Path("script")}, In::File, "", c.out);
        // If this fails, `code` holds the signal's number, which the message prints.
        EXPECT_TRUE(ended.exited) << "killed by signal " << ended.code;
        // The script ends in a refused call, and that gives 0 when the output can be written too.
        EXPECT_EQ(ended.code, 0);
        EXPECT_EQ(ended.err, c.err);
    }
}

struct InCase {
    const char* name;
    In in;
    std::string script;
    std::string out;
};

TEST_F(StandardStreams, AScriptFromStandardInputReadsAsFarAsThereIsInput) {
    // The long line is one call followed by 100000 blanks. It must be read as one line, with the
    // Rnd after it still run; a reader that cut lines at a fixed length would take the rest for
    // further lines. 3.5 rounds to 4 and 2.5 to 2, both to the even neighbour.
    const InCase cases[] = {
        {"empty, as from /dev/null", In::File, "", ""},
        {"a closed descriptor, taken as /dev/null", In::Closed, "", ""},
        {"the last line without its line end", In::File, "Rnd\nRoundToInt 2.5", "Rnd -> 0.7055475\nRoundToInt 2.5 -> 2\n"},
        {"a line of 100000 characters", In::File, "RoundToInt 3.5" + std::string(100000, ' ') + "\nRnd\n",
         "RoundToInt 3.5 -> 4\nRnd -> 0.7055475\n"},
    };
    for (const InCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = Run({"script"}, c.in, c.script, Out::File);
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0);
        EXPECT_EQ(ended.out, c.out);
        EXPECT_EQ(ended.err, "");
    }
}

// Redirected standard input that cannot be read at all, as from a closed descriptor, is an
// input that has ended.
TEST(UnreadableInput, EndsLineInputWithInputPastEndOfFile) {
    std::istringstream unreadable;
    // With badbit set each read fails at once, before a single character is taken.
    unreadable.setstate(std::ios::badbit);
    platform::HeadlessOptions options;
    // The options hold only a pointer, so the stream is declared before the machine and outlives
    // it.
    options.redirectedInput = &unreadable;
    testing::HeadlessMachine machine(options);
    // The refused ReadLine ends the run with its report, and the exit code is still 0.
    EXPECT_EQ(machine.run([] { ReadLine(""); }), 0);
    EXPECT_NE(machine.output.find("\nInput past end of file in module TAVIK "), std::string::npos) << machine.output;
}

}  // namespace
}  // namespace tavik
