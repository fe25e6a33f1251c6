/*
 * Checks how LineReader splits a descriptor's bytes into lines, reading from a directory, a pipe
 * and temporary files. The tests call next with a callback and get a line or nullopt; failure then
 * tells a read error from a plain end. A line over the length limit is cut, not refused, and the
 * callback can break off a read by throwing.
 */
#include "platform/linux/process/line_reader.h"
#include "platform/linux/process/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace tavik::platform {
namespace {

constexpr std::size_t kLongest = 255;

// A regular file, so that every read returns at once and no signal ever breaks one.
class FileInput {
public:
    explicit FileInput(const std::string& bytes) : file_(std::tmpfile()) {
        // The write leaves the descriptor's offset behind the last byte; without the rewind that
        // follows, the first read would meet the end at once.
        WriteAll(fd(), bytes);
        ::lseek(fd(), 0, SEEK_SET);
    }
    ~FileInput() { std::fclose(file_); }
    int fd() const { return ::fileno(file_); }

private:
    std::FILE* file_;
};

TEST(LineReader, AnInputThatCannotBeReadEndsWithItsCause) {
    const int directory = ::open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    LineReader unreadable(directory, kLongest);
    EXPECT_EQ(unreadable.next([] {}), std::nullopt);
    EXPECT_EQ(unreadable.failure(), EISDIR);
    ::close(directory);

    FileInput empty("");
    LineReader ended(empty.fd(), kLongest);
    EXPECT_EQ(ended.next([] {}), std::nullopt);
    EXPECT_EQ(ended.failure(), 0);  // a true end
}

TEST(LineReader, LinesWithoutTheirEndsAndNoneAfterAnUnfinishedOne) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    // So few bytes fit in the pipe without a reader on another thread. Closing the write end then
    // lets the reader see an end after "unfinished" instead of waiting for more.
    WriteAll(p[1], "first\r\nsecond\n\nunfinished");
    ::close(p[1]);
    LineReader reader(p[0], kLongest);
    auto nothing = [] {};
    EXPECT_EQ(reader.next(nothing), "first");
    EXPECT_EQ(reader.next(nothing), "second");
    EXPECT_EQ(reader.next(nothing), "");
    EXPECT_EQ(reader.next(nothing), std::nullopt);
    EXPECT_EQ(reader.next(nothing), std::nullopt);
    ::close(p[0]);
}

TEST(LineReader, ALongerLineIsCutAndTheRestDroppedUpToItsEnd) {
    const std::string a(kLongest, 'a');
    const std::string b(kLongest - 1, 'b');
    FileInput input(a + "\r\n" +                       // its CR is past the cut
                    b + "\r\n" +                       // its CR is the last byte kept: a line end
                    std::string(1'000'000, 'x') + "\nafter\n" + a + "tail");
    LineReader reader(input.fd(), kLongest);
    auto nothing = [] {};
    EXPECT_EQ(reader.next(nothing), a);
    EXPECT_EQ(reader.next(nothing), b);
    EXPECT_EQ(reader.next(nothing), std::string(kLongest, 'x'));
    EXPECT_EQ(reader.next(nothing), "after");
    // The last 259 bytes have no newline, so even a full 255 of them do not count as a line.
    EXPECT_EQ(reader.next(nothing), std::nullopt);
}

TEST(LineReader, AnEndRequestIsHonouredWhileALongLineStreamsIn) {
    struct Ended {};
    FileInput input(std::string(1'000'000, 'x') + "\n");
    LineReader reader(input.fd(), kLongest);
    int reads = 0;
    // One call to next must run the callback at least three times for this single line, and let
    // its exception through.
    EXPECT_THROW(reader.next([&] {
        if (++reads == 3) throw Ended{};
    }),
                 Ended);
    EXPECT_EQ(reads, 3);
}

}  // namespace
}  // namespace tavik::platform
