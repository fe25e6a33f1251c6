// The intro: two red bars grow down the edges, the welcome text fades in, then a line of
// input in black on black.
#include <cstdint>

#include "runtime/screen_services.h"
#include "show/stages.h"

namespace tavik {
namespace {

constexpr int kRed = 4;
constexpr int kBlack = 16;  // first step of the grey ramp
std::int16_t y, c;
Text inputText;  // read and never used

// Each row the red box grows by one; the black box one pixel to its right erases all of it
// but the two vertical edges, except on the last row, which stays whole.
void GrowBar(std::int16_t left) {
    for (y = 0; y <= 199; ++y) {
        DrawBox(left, y, left + 20, 0, kRed);
        TickDelay(10);
        if (y == 199) break;
        DrawBox(left + 1, y, left + 21, 0, kBlack);
    }
}

void WelcomeFade() {
    for (c = 16; c <= 28; ++c) {
        SetColor(c);
        LocateCursor(11, 5);
        PrintText("WELCOME TO MY TAVIK SCREEN SAVER", LineEnd::Break);
        LocateCursor(13, 8);
        PrintText("PRESS ANY KEY TO EXIT IT", LineEnd::Break);
        LocateCursor(15, 7);
        PrintText("= PRESS ENTER TO CONTINUE =", LineEnd::Break);
        TickDelay(55);
    }
}

}  // namespace

void IntroStage() {
    GrowBar(0);
    GrowBar(299);
    WelcomeFade();
    SetColor(0);
    inputText = ReadLine("");
}

}  // namespace tavik
