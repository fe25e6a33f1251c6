#include "show/driver.h"

#include "runtime/screen_services.h"
#include "runtime/system_services.h"
#include "show/stages.h"

namespace tavik {
namespace {

Text keyString;  // what the last poll returned

// Unwinds the pattern cycle from the item that found a key.
struct CycleLeft {};

}  // namespace

void CheckForKey() {
    keyString = PollKey();
    if (keyString == "") return;
    throw CycleLeft{};
}

void ShowDriver() {
    SeedRandom(static_cast<double>(TimeOfDay()));
    ClearScreen();
    SetScreenMode(Mode320);
    IntroStage();
    SetScreenMode(Mode640);
    try {
        PatternCycle();
    } catch (const CycleLeft&) {
    }
    SetScreenMode(ModeText);
    FarewellStage();
    EndProgram();
}

void CycleDriver() {
    SeedRandom(static_cast<double>(TimeOfDay()));
    SetScreenMode(Mode640);
    try {
        PatternCycle();
    } catch (const CycleLeft&) {
    }
    EndProgram();
}

}  // namespace tavik
