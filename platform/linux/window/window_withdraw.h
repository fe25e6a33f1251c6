// Hiding an SDL window at once. SDL leaves fullscreen before it hides a window, and on X11 then
// waits up to 100 ms for a window manager to answer, in vain when there is none. Withdrawn
// directly, it is gone at once; SDL's own tear-down follows when nobody waits for it.
#pragma once

#include <SDL.h>

namespace tavik::platform {

void HideAtOnce(SDL_Window* window);
// Maps a window hidden so back on top, as directly.
void ShowAgain(SDL_Window* window);

}  // namespace tavik::platform
