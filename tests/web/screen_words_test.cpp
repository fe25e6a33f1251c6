// The words of a graphics screen read back from its pixels, as the services draw them.
#include "platform/web/screen_words.h"

#include <gtest/gtest.h>

#include "runtime/screen_services.h"
#include "tests/support/headless_machine.h"

namespace tavik::platform {
namespace {

TEST(ScreenWords, TheTextOnAGraphicsScreenLineByLine) {
    for (const ScreenMode mode : {Mode320, Mode640}) {
        testing::HeadlessMachine machine;
        std::string words;
        machine.run([&] {
            SetScreenMode(mode);
            DrawBox(0, 0, 7, 199, 4);  // a bar at the left edge, where the first letters are
            SetColor(mode == Mode320 ? 17 : 7);  // 17: the darkest grey but black
            LocateCursor(3, 2);
            PrintText("WELCOME TO MY = SCREEN", LineEnd::Break);
            LocateCursor(5, 9);
            PrintText("- . -", LineEnd::Break);  // no word: not read
            LocateCursor(6, 9);
            PrintText("a1b2 go", LineEnd::Break);
            SetColor(0);
            LocateCursor(8, 9);
            PrintText("black on black", LineEnd::Break);
            words = ScreenWords(machine.video());  // before the end's text screen
        });
        EXPECT_EQ(words, "WELCOME TO MY = SCREEN\n") << "mode " << int(mode);
    }
}

TEST(ScreenWords, NoneOnTheTextScreen) {
    VideoMemory video;
    video.cell(1, 1).ch = 'A';
    EXPECT_EQ(ScreenWords(video), "");
}

}  // namespace
}  // namespace tavik::platform
