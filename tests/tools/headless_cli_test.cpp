// The tavik-headless binary: the show through its modes, service scripts, refusals, and the
// exit codes and files it promises.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/gif_frames.h"
#include "tests/support/run_report.h"

// Starts the built binary as a child process for each run and judges it from outside, by its exit
// code, its two output streams and the files it wrote. The HeadlessCli fixture gives each test a
// directory of its own; Headless() runs the program there and Script() goes through it with a
// script file. The free functions turn traces, text snapshots, PNGs and GIFs into values that can
// be compared. Files must be read within the test, because the directory goes when the test ends.
extern char** environ;

namespace tavik {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// depends on a file checks its content or its line count too.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line end closes a line and does not open another: "a\n\nb\n" gives three lines, the middle
// one empty. A last line without its line end still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An exit code of -1 means that the program did not start or was killed by a signal.
struct Ran {
    int exitCode = -1;
    std::string out, err;
};

// A fresh directory for each test's files.
class HeadlessCli : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter = 0;
        // The process id keeps apart test processes that run at the same time, and the counter
        // keeps apart the tests within one process.
        dir = fs::temp_directory_path() / ("tavik-cli-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Runs tavik-headless with `args`, standard input from `input`.
    Ran Headless(std::vector<std::string> args, const std::string& input = "") {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the child opens it.
        std::ofstream(Path("stdin")) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child only, so the test's own streams stay as they are. Output
        // goes to files and not to pipes, so a child that prints a lot cannot block while the test
        // sits in waitpid.
        posix_spawn_file_actions_addopen(&actions, 0, Path("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program's name becomes argv[0]. `args` is a copy, so the caller's list stays as it
        // was and can be used again.
        args.insert(args.begin(), TAVIK_HEADLESS);
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, which must not change from here until the
        // child has started. The null pointer below ends the list, as posix_spawn requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        Ran ran;
        if (posix_spawn(&pid, TAVIK_HEADLESS, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            // The streams' files are complete only when the child has ended, so this wait has to
            // come before they are read back.
            waitpid(pid, &status, 0);
            ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ran.out = Slurp(Path("stdout"));
        ran.err = Slurp(Path("stderr"));
        return ran;
    }

    // The script goes in as a file named on the command line; the child's standard input is empty.
    Ran Script(const std::string& text) {
        std::ofstream(Path("script")) << text;
        return Headless({"script", Path("script")});
    }

    fs::path dir;
};

// Rows from the top, three bytes to a pixel. In a picture 640 wide, pixel (639, 479) starts at
// byte (479 * 640 + 639) * 3 = 921597, the last three of 921600. at() does not check its
// arguments, so tests assert the size first.
struct Png {
    int width = 0, height = 0;
    std::vector<png_byte> rgb;
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Whatever way the file stores its colours, libpng converts them to RGB bytes. The size is filled
// in only after the whole picture has been decoded, so a missing or broken file comes back as 0 by
// 0 and fails the size checks.
Png ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Png png;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    // The format has to be set between the two libpng calls: the first fills in the image's own
    // format, and both PNG_IMAGE_SIZE and the second go by the one set here.
    image.format = PNG_FORMAT_RGB;
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) {
        png.width = static_cast<int>(image.width);
        png.height = static_cast<int>(image.height);
    }
    return png;
}

// Keeps whole lines in their order, so a comparison covers which modes were set, how often and in
// what sequence.
std::vector<std::string> ModeSwitches(const std::vector<std::string>& trace) {
    std::vector<std::string> modes;
    for (const auto& l : trace)
        if (l.starts_with("SetScreenMode")) modes.push_back(l);
    return modes;
}

TEST_F(HeadlessCli, ShowGoesThroughTheThreeModesAndEndsWithTheFarewell) {
    // The C++ literal "\\r" passes a backslash and an r; the program itself turns the pair into
    // the Enter key. That Enter answers the ReadLine, and the key at the first poll ends the cycle
    // at once.
    const Ran ran = Headless({"show", "--keys", "\\r", "--key-at-poll", "1", "--trace", Path("trace"), "--text-out",
                              Path("text"), "--intro-png", Path("intro.png"), "--cycle-png", Path("cycle.png")});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    const auto trace = Lines(Slurp(Path("trace")));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "ClearScreen");
    EXPECT_EQ(ModeSwitches(trace), (std::vector<std::string>{"SetScreenMode Mode320", "SetScreenMode Mode640",
                                                             "SetScreenMode ModeText"}));
    EXPECT_NE(std::find(trace.begin(), trace.end(), "ReadLine \"\" -> \"\""), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "PollKey -> \" \""), trace.end());

    const auto text = Lines(Slurp(Path("text")));
    // 25 rows of characters, 25 rows of attributes and the cursor line make 51. An attribute row
    // has 160 characters, two hex digits for each of the 80 columns.
    ASSERT_EQ(text.size(), 51u);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(text[r].size(), 80u) << r;
    for (int r = 25; r < 50; ++r) EXPECT_EQ(text[r].find_first_not_of("0123456789abcdef"), std::string::npos) << r;
    for (int r = 25; r < 50; ++r) EXPECT_EQ(text[r].size(), 160u) << r;
    EXPECT_TRUE(text[0].starts_with("Thanks For using my Screen Saver!")) << text[0];
    EXPECT_EQ(text[50], "cursor 20 1");

    const Png intro = ReadPng(Path("intro.png")), cycle = ReadPng(Path("cycle.png"));
    EXPECT_EQ(std::pair(intro.width, intro.height), std::pair(320, 200));
    EXPECT_EQ(std::pair(cycle.width, cycle.height), std::pair(640, 480));
}

TEST_F(HeadlessCli, ShowTracesInTheWrittenFormat) {
    const Ran ran = Headless(
        {"show", "--keys", "\\r", "--key-at-poll", "1", "--key", "\\x00;", "--trace", Path("trace")});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const auto trace = Lines(Slurp(Path("trace")));
    // The --key option replaces the space that the poll returns in the test above. This key is two
    // characters, a zero byte and a semicolon, and the trace writes the zero byte as an escape.
    for (const char* line : {"PollKey -> \"\\x00;\"", "PrintText \"My name Is \" stay", "SetColor 20 1",
                             "LocateCursor 20 1"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end());
    }
}

TEST_F(HeadlessCli, ShowRefusesUnknownOptionsWithExitCodeTwo) {
    // In order: an unknown option, a value out of range, an option without its value, a poll
    // number below one, an unknown command and no command at all.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", "--frobnicate"}, {"show", "--time", "86400"}, {"show", "--keys"},
          {"show", "--key-at-poll", "0"}, {"play"}, {}}) {
        const Ran ran = Headless(args);
        // The list is empty in the last case, where back() would be undefined, hence the test
        // before it.
        EXPECT_EQ(ran.exitCode, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(ran.err, "");
    }
}

TEST_F(HeadlessCli, ScriptPrintsTheLinesOfCallsThatReturnValues) {
    const Ran ran = Script(
        "# the generator unseeded\n"
        "Rnd\nRnd\nRnd\n"
        "\n"
        "RoundToInt 2.5\nFloorToInt -0.5\nDiv32 7 -2\nMul32 65536 65536\n"
                "Keys \"ab\\r\\x00;\"\nReadLine \"\"\nPollKey\nPollKey\n"
        "SetScreenMode Mode640\nDrawCircle 12 300 97 16\n");
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    // Comments, blank lines, Keys and the drawing calls print nothing. 2.5 rounds to the even 2; 7
    // / -2 is cut towards zero to -3, where flooring would give -4; 65536 * 65536 is 2^32, whose
    // low 32 bits are 0. ReadLine takes a, b and Enter from the queue, the first PollKey takes the
    // two-character key, and the second finds nothing.
    EXPECT_EQ(Lines(ran.out),
              (std::vector<std::string>{"Rnd -> 0.7055475", "Rnd -> 0.533424", "Rnd -> 0.5795186",
                                        "RoundToInt 2.5 -> 2", "FloorToInt -0.5 -> -1", "Div32 7 -2 -> -3",
                                        "Mul32 65536 65536 -> 0", "ReadLine \"\" -> \"ab\"",
                                        "PollKey -> \"\\x00;\"", "PollKey -> \"\""}));
}

// The printed line is the call's trace line, whatever way the script wrote its arguments.
TEST_F(HeadlessCli, ScriptValueLinesAreInTheTraceFormat) {
    // Each argument is written in a form the trace does not use: a trailing zero, an exponent,
    // leading zeros, a negative zero and a string without quotes. The expected lines show the
    // value as it was understood.
    const Ran ran = Script("RoundToInt 2.50\nFloorToInt -0.50\nRoundToInt 1e1\nDiv32 007 -2\nMul32 -0 5\n"
                           "Keys \"x\\r\"\nReadLine abc\n");
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(Lines(ran.out), (std::vector<std::string>{"RoundToInt 2.5 -> 2", "FloorToInt -0.5 -> -1",
                                                        "RoundToInt 10 -> 10", "Div32 7 -2 -> -3", "Mul32 0 5 -> 0",
                                                        "ReadLine \"abc\" -> \"x\""}));
}

// A trace of the show reads back as a script.
TEST_F(HeadlessCli, AShowTraceRunsAsAScript) {
    ASSERT_EQ(Headless({"show", "--keys", "\\r", "--key-at-poll", "1", "--trace", Path("trace")}).exitCode, 0);
    // The trace records the ReadLine call but not the typing behind it, so the Enter has to be
    // queued first; with no key left, ReadLine would end the script with exit code 3.
    std::ofstream(Path("script")) << "Keys \"\\r\"\n" << Slurp(Path("trace"));
    const Ran ran = Headless({"script", Path("script")});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    // The results noted in the trace are not played back. The show's poll returned a space, but
    // here no key is queued, so the same call prints an empty string.
    EXPECT_EQ(Lines(ran.out), (std::vector<std::string>{"ReadLine \"\" -> \"\"", "PollKey -> \"\""}));
}

TEST_F(HeadlessCli, ScriptReadsStandardInputWithoutAFile) {
    // The seed shows in the result: without one, the first Rnd is 0.7055475.
    const Ran ran = Headless({"script"}, "SeedRandom 43200\nRnd\n");
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "Rnd -> 0.5505335\n");
}

TEST_F(HeadlessCli, ARefusedCallPrintsTheReportAndEndsTheScriptWithZero) {
    const Ran ran = Script("Rnd\nSetScreenMode Mode640\nSetColor 16\nRnd\n");
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    const std::string first = "Rnd -> 0.7055475\n";
    ASSERT_TRUE(ran.out.starts_with(first)) << ran.out;
    // The remainder has to be exactly one report, or ReportedMessage gives an empty string. A
    // value printed by the second Rnd would therefore fail the test as well.
    EXPECT_EQ(testing::ReportedMessage(ran.out.substr(first.size())), "Illegal function call") << ran.out;
}

TEST_F(HeadlessCli, AnUnparsableLineExitsWithTwoAndNamesItsNumber) {
    for (const char* bad : {"Frobnicate 3", "SetColor", "SetColor x", "SetScreenMode Mode999",
                            "PrintText \"abc", "PrintText \"x\" sideways", "DrawLine 1 2 3", "Keys \"\\q\""}) {
        SCOPED_TRACE(bad);
        // The comment line counts, so the bad line is number 3. The good Rnd above it prints
        // nothing, which shows that the whole script is parsed before the first call is made.
        const Ran ran = Script(std::string("Rnd\n# fine\n") + bad + "\nRnd\n");
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_EQ(ran.out, "");  // nothing runs
        EXPECT_NE(ran.err.find("line 3"), std::string::npos) << ran.err;
    }
}

TEST_F(HeadlessCli, ReadLineWithNoKeyLeftExitsWithThree) {
    // The queue holds a and b but no Enter, so the line can never be completed. What the first Rnd
    // printed is kept, and the Rnd after the ReadLine does not run.
    const Ran ran = Script("Rnd\nKeys \"ab\"\nReadLine \"\"\nRnd\n");
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.out, "Rnd -> 0.7055475\n");
    EXPECT_NE(ran.err, "");
}

TEST_F(HeadlessCli, SnapshotsArePngsInGraphicsModesAndTheTextLayoutInModeText) {
    const Ran ran = Script("SetScreenMode Mode320\nSetColor 4\nPlotPoint 0 0\nSetColor 20\nPlotPoint 2 0\n"
                           "Snapshot " + Path("320.png") + "\n"
                           "SetScreenMode Mode640\nSetPalette 1 4139541\nDrawLine 0 479 639 479 1\n"
                           "Snapshot " + Path("640.png") + "\n"
                           "SetScreenMode ModeText\nSetColor 20 1\nPrintText \"h\\x01\" stay\n"
                           "Snapshot " + Path("text") + "\n");
    ASSERT_EQ(ran.exitCode, 0) << ran.err << ran.out;
    // Channels as round(c * 255 / 63).
    const Png small = ReadPng(Path("320.png"));
    ASSERT_EQ(std::pair(small.width, small.height), std::pair(320, 200));
    EXPECT_EQ(small.at(0, 0), (std::array<int, 3>{170, 0, 0}));
    // The pixel between the two points keeps colour 0, so a point that spread sideways would be
    // noticed.
    EXPECT_EQ(small.at(1, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(small.at(2, 0), (std::array<int, 3>{57, 57, 57}));  // grey level 14
    const Png large = ReadPng(Path("640.png"));
    ASSERT_EQ(std::pair(large.width, large.height), std::pair(640, 480));
    // SetPalette takes blue * 65536 + green * 256 + red, each from 0 to 63. 4139541 is 63 * 65536
    // + 42 * 256 + 21, so red 21 becomes 85, green 42 becomes 170 and blue 63 becomes 255.
    EXPECT_EQ(large.at(639, 479), (std::array<int, 3>{85, 170, 255}));
    const auto text = Lines(Slurp(Path("text")));
    ASSERT_EQ(text.size(), 51u);
    // The character with code 1 is written as a dot, which keeps the row at one printable
    // character for each column.
    EXPECT_EQ(text[0], "h." + std::string(78, ' '));
    // Colour 20 on 1 packs into one byte: 20 is 16 + 4, the 16 sets the top bit, the background 1
    // goes into the next three bits and the 4 into the low ones, giving 0x94. Two cells carry it,
    // and the other 78 keep 07.
    std::string attributes = "9494";
    while (attributes.size() < 160) attributes += "07";
    EXPECT_EQ(text[25], attributes);
    EXPECT_EQ(text[50], "cursor 1 3");
}

// The pixels of a PNG as 0xRRGGBB, to compare with a GIF frame.
std::vector<std::uint32_t> PngColours(const Png& png) {
    std::vector<std::uint32_t> colours;
    // The red, green and blue bytes 170, 0, 0 become 0xAA0000. A PNG that could not be read gives
    // an empty list, which matches no frame that has pixels.
    for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3)
        colours.push_back(std::uint32_t{png.rgb[i]} << 16 | std::uint32_t{png.rgb[i + 1]} << 8 | png.rgb[i + 2]);
    return colours;
}

// Frame boundaries fall on slots of 1/fps: the delays so far are round(100 k / fps) for some k.
void ExpectDelaysOnSlots(const testing::GifMovie& movie, int fps) {
    int sum = 0;
    for (std::size_t i = 0; i < movie.frames.size(); ++i) {
        // The running sum is tested and not the single delay, because single delays differ when
        // the rate does not divide 100: at 30 frames a second the slots end at 3, 7 and 10
        // hundredths, so the delays are 3, 4 and 3.
        sum += movie.frames[i].delay;
        bool onSlot = false;
        // Rounds 100 k / fps in whole numbers, halves upwards: for k = 2 at 30, (400 + 30) / 60 is
        // 7. The search covers the first 100 seconds; a longer movie would be reported as off its
        // slots.
        for (long k = 1; k <= 100L * fps && !onSlot; ++k) onSlot = (200 * k + fps) / (2 * fps) == sum;
        EXPECT_TRUE(onSlot) << "frame " << i << " ends at " << sum << " hundredths";
    }
}

// The recording from the intro into the cycle, until the key ends the show: the intro's 256
// colours, then the cycle's 16 in a table of their own; its frames are what the snapshots show.
TEST_F(HeadlessCli, AGifFramesTheShowAsTheFourByThreeSnapshotsShowIt) {
    // With --picture-size the snapshots get the size of the GIF, so the two can be compared pixel
    // by pixel, although the intro's own screen is 320 by 200.
    const Ran ran = Headless({"show", "--time", "43200", "--keys", "\\r", "--key-at-poll", "12000", "--picture-size",
                              "640x480", "--intro-png", Path("intro.png"), "--cycle-png", Path("cycle.png"), "--gif",
                              Path("show.gif"), "--gif-fps", "25", "--gif-start", "4", "--gif-seconds", "60"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const testing::GifMovie movie = testing::ReadGif(Path("show.gif"));
    ASSERT_TRUE(movie.read);
    EXPECT_EQ(std::pair(movie.width, movie.height), std::pair(640, 480));
    EXPECT_TRUE(movie.loops);
    ASSERT_GE(movie.frames.size(), 3u);
    EXPECT_EQ(std::tuple(movie.frames[0].left, movie.frames[0].top, movie.frames[0].width, movie.frames[0].height),
              std::tuple(0, 0, 640, 480));
    ExpectDelaysOnSlots(movie, 25);

    std::size_t cycleStart = 0;
    while (cycleStart < movie.frames.size() && movie.frames[cycleStart].colours == 256) ++cycleStart;
    // Both parts must be present. This also makes cycleStart - 1 a valid index for the intro
    // comparison at the end.
    ASSERT_GT(cycleStart, 0u);
    ASSERT_LT(cycleStart, movie.frames.size());
    int total = 0;
    for (std::size_t i = 0; i < movie.frames.size(); ++i) {
        SCOPED_TRACE(i);
        total += movie.frames[i].delay;
        EXPECT_EQ(movie.frames[i].localColours, i >= cycleStart);
        if (i >= cycleStart) {
            // A GIF colour table holds a power of two entries, so 17 colours need a table of 32.
            EXPECT_EQ(movie.frames[i].colours, 32);  // 16, and a spare for transparency
        }
        if (i > 0) {
            EXPECT_NE(movie.frames[i].picture, movie.frames[i - 1].picture);  // no frame repeated
        }
    }
    EXPECT_LT(total, 600) << "the key ends the recording long before its 60 seconds";
    // The intro's snapshot matches the last frame before the cycle, and the cycle's snapshot the
    // last frame of all.
    EXPECT_EQ(movie.frames[cycleStart - 1].picture, PngColours(ReadPng(Path("intro.png"))));
    EXPECT_EQ(movie.frames.back().picture, PngColours(ReadPng(Path("cycle.png"))));
}

// The delays add up to the length, on the slots of the rate; a still screen lengthens the
// frame before it (the fade steps last longer than a 50th), while the growing bars change in
// every slot once the delay's calibration at the start is over. A hold adds to the last frame.
TEST_F(HeadlessCli, AGifLastsItsLengthAtItsRate) {
    struct Case {
        // The numbers stay strings because they go onto the command line as they are. `hundredths`
        // is the whole length with the hold: 2 seconds and a hold of 1.5 make 350.
        const char *fps, *start, *seconds, *hold;
        int hundredths;
        bool stillSlots;
    };
    for (const Case c : {Case{"20", "0.5", "3", "0", 300, false}, Case{"30", "1", "2", "1.5", 350, false},
                         Case{"50", "4.2", "0.6", "0", 60, true}}) {
        SCOPED_TRACE(c.fps);
        const Ran ran = Headless({"show", "--time", "43200", "--keys", "\\r", "--gif", Path("a.gif"), "--gif-fps", c.fps,
                                  "--gif-start", c.start, "--gif-seconds", c.seconds, "--gif-hold", c.hold});
        ASSERT_EQ(ran.exitCode, 0) << ran.err;
        testing::GifMovie movie = testing::ReadGif(Path("a.gif"));
        ASSERT_TRUE(movie.read);
        ASSERT_FALSE(movie.frames.empty());
        const int hold = static_cast<int>(std::stod(c.hold) * 100);
        EXPECT_GE(movie.frames.back().delay, hold);
        // The hold is no part of the slot grid, so it has to come off the last frame before the
        // slots are checked; the total below adds it again.
        movie.frames.back().delay -= hold;
        ExpectDelaysOnSlots(movie, std::stoi(c.fps));
        int total = 0, longest = 0;
        for (const auto& frame : movie.frames) total += frame.delay, longest = std::max(longest, frame.delay);
        EXPECT_EQ(total + hold, c.hundredths);
        // One slot lasts at most 100 / fps + 1 hundredths after rounding: 4 at 30 frames a second,
        // 3 at 50. A longer delay means that a frame stood for more than one slot.
        EXPECT_EQ(longest > 100 / std::stoi(c.fps) + 1, c.stillSlots) << longest;
    }
}

TEST_F(HeadlessCli, BadRecordingAndPictureOptionsAreRefusedByName) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    const std::string gif = Path("x.gif");
    // 640x400 fails on its shape, while 5120x3840 has the 4:3 shape and is refused all the same.
    for (const Case& c : std::vector<Case>{
             {{"--gif", gif, "--gif-fps", "0"}, "--gif-fps"},
             {{"--gif", gif, "--gif-fps", "51"}, "--gif-fps"},
             {{"--gif", gif, "--gif-fps", "ten"}, "--gif-fps"},
             {{"--gif", gif, "--gif-seconds", "0"}, "--gif-seconds"},
             {{"--gif", gif, "--gif-seconds", "0.01"}, "shorter than one frame"},
             {{"--gif", gif, "--gif-start", "-1"}, "--gif-start"},
             {{"--gif", gif, "--gif-hold", "61"}, "--gif-hold"},
             {{"--gif-fps", "10"}, "--gif-fps needs --gif"},
             {{"--gif", gif, "--paced"}, "--paced"},
             {{"--gif", gif, "--real-clock"}, "--real-clock"},
             {{"--gif", Path("no/such/dir.gif")}, "cannot write"},
             {{"--picture-size", "640x400"}, "--picture-size"},
             {{"--picture-size", "640"}, "--picture-size"},
             {{"--picture-size", "0x0"}, "--picture-size"},
             {{"--picture-size", "5120x3840"}, "--picture-size"},
         }) {
        // These options make a valid show by themselves, so the refusal must come from what each
        // case adds.
        std::vector<std::string> args{"show", "--keys", "\\r", "--key-at-poll", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.back());
        const Ran ran = Headless(args);
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_NE(ran.err.find(c.named), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(gif));
    }
}

// The pace's waits are modelled time for the recording, not the show's clock: the show does
// the same with and without one.
TEST_F(HeadlessCli, RecordingChangesNothingTheShowDoes) {
    const std::vector<std::string> show{"show", "--time", "43200", "--keys", "\\r", "--key-at-poll", "20000"};
    std::vector<std::string> plain = show, recorded = show;
    plain.insert(plain.end(), {"--trace", Path("plain")});
    recorded.insert(recorded.end(), {"--trace", Path("recorded"), "--gif", Path("r.gif"), "--gif-seconds", "60"});
    ASSERT_EQ(Headless(plain).exitCode, 0);
    ASSERT_EQ(Headless(recorded).exitCode, 0);
    const std::string trace = Slurp(Path("plain"));
    // Shows that the run got as far as the key; otherwise two empty traces would pass as equal.
    EXPECT_NE(trace.find("PollKey -> \" \""), std::string::npos);
    EXPECT_TRUE(trace == Slurp(Path("recorded")));  // megabytes: not printed
    EXPECT_TRUE(fs::exists(Path("r.gif")));
}

// A recording that begins after the show has ended holds nothing: no file, and a reason.
TEST_F(HeadlessCli, AGifWithNothingRecordedIsNotLeftBehind) {
    const Ran ran = Headless({"show", "--keys", "\\r", "--key-at-poll", "1", "--gif", Path("late.gif"), "--gif-start", "100"});
    // Unlike a bad option, this is not a failed run: the show itself went to its end, so the exit
    // code stays 0 and only standard error tells of the missing recording.
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_NE(ran.err.find("no graphics screen"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(Path("late.gif")));
}

}  // namespace
}  // namespace tavik
