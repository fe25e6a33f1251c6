/*
 * Feeds a line reader through a pipe to check where it splits lines and what it does at the end.
 */
#include "platform/host/console_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tavik::platform {
namespace {

TEST(LineReader, LinesWithoutTheirEndsAndNoneAfterAnUnfinishedOne) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    WriteAll(p[1], "first\r\nsecond\n\nunfinished");
    ::close(p[1]);
    LineReader reader(p[0]);
    auto never = [] { FAIL() << "no signal expected"; };
    EXPECT_EQ(reader.next(never), "first");
    EXPECT_EQ(reader.next(never), "second");
    EXPECT_EQ(reader.next(never), "");
    EXPECT_EQ(reader.next(never), std::nullopt);
    // Asking again after the end must still give nothing, not the unfinished text.
    EXPECT_EQ(reader.next(never), std::nullopt);
    ::close(p[0]);
}

}  // namespace
}  // namespace tavik::platform
