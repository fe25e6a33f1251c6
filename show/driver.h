// The show from entry to exit: intro, pattern cycle, farewell.
#pragma once

namespace tavik {

// The program's own logic, run once by the services (see runtime/program.h).
void ShowDriver();

// The screen saver: the pattern cycle alone, seeded as the show seeds it, until the program is
// ended from outside (a signal, or the window's end, which the services see as a key).
void CycleDriver();

// Called by the pattern cycle after each item: returns when no key is waiting; otherwise the
// key is consumed and the cycle is left at once, in whatever phase and item it is.
void CheckForKey();

}  // namespace tavik
