// State the services share among their units: the back end, the current colours, the hooks.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/backend.h"
#include "runtime/screen_services.h"
#include "runtime/service_hooks.h"

namespace tavik::detail {

struct ServicesState {
    machine::Backend* backend = nullptr;
    machine::VideoMemory* video = nullptr;  // the back end's, kept at hand for every call
    int foreground = 7;  // as given to SetColor
    int background = 0;
    std::uint32_t random = 0;  // the generator's 24-bit state
    ServiceHooks hooks;
    bool tracing = false;  // hooks.trace is set
};

inline constexpr std::uint32_t kInitialRandomState = 0x050000;

extern ServicesState services;

inline machine::Backend& Machine() { return *services.backend; }
inline machine::VideoMemory& Video() { return *services.video; }
inline bool InGraphics() { return Video().mode != machine::DisplayMode::Text; }

// The attribute byte that text gets in ModeText from the current colours.
std::uint8_t TextAttribute();

// Thrown to unwind the show when the program ends; caught by RunProgram.
struct ProgramEnded {
    int exitCode;
};

}  // namespace tavik::detail
