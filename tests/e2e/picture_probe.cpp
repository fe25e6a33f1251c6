// Shows the real show's pictures, from the intro into the cycle, as the window does
// (SurfacePicture, each frame drawn over the one before from its damage), in a borderless
// window over the whole X screen. At every EVERY-th frame it writes what PictureScaler draws of
// it into a black screen (8-bit RGB, row by row) to DIRECTORY/expected-N.rgb, prints
// "frame N PATH", and waits for a line on its standard input before it goes on. First it prints
// "server" or "client": who scales.
//
// Usage: tavik_picture_probe EVERY COUNT DIRECTORY
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "machine/colour_level.h"
#include "platform/linux/window/surface_picture.h"
#include "platform/shared/picture_scaler.h"
#include "show/driver.h"
#include "tools/cycle_recording.h"

using namespace tavik;
using namespace tavik::platform;
using namespace std::chrono_literals;

namespace {

void WriteExpected(const Frame& frame, int width, int height, const std::string& path) {
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(width) * height, 0);
    PictureScaler scaler;
    scaler.setSurface(screen.data(), width, height, width * 4);
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb6 c = frame.palette[i];
        colours[i] = std::uint32_t{Level8(c.r)} << 16 | std::uint32_t{Level8(c.g)} << 8 | Level8(c.b);
    }
    scaler.draw(frame, nullptr, colours);
    std::string bytes;
    bytes.reserve(screen.size() * 3);
    for (const std::uint32_t p : screen) {
        bytes.push_back(static_cast<char>(p >> 16 & 0xFF));
        bytes.push_back(static_cast<char>(p >> 8 & 0xFF));
        bytes.push_back(static_cast<char>(p & 0xFF));
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tavik_picture_probe EVERY COUNT DIRECTORY\n";
        return 2;
    }
    const std::size_t every = std::stoul(argv[1]), count = std::stoul(argv[2]);
    const std::string directory = argv[3];
    const tools::CycleRecording recording = tools::CycleRecording::Record(ShowDriver, 0s, 23s);
    if (recording.size() < count) {
        std::cerr << "only " << recording.size() << " frames recorded\n";
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << SDL_GetError() << "\n";
        return 1;
    }
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS);
    SurfacePicture picture;
    std::string why;
    if (!window || !picture.take(window, why)) {
        std::cerr << "no window: " << (window ? why : SDL_GetError()) << "\n";
        return 1;
    }
    std::cout << (picture.scaledByServer() ? "server" : "client") << std::endl;
    picture.redraw(nullptr);
    auto video = std::make_unique<VideoMemory>();
    auto frames = std::make_unique<std::array<Frame, 2>>();
    for (std::size_t i = 0; i < count; ++i) {
        video->damage.clear();
        recording.apply(i, *video);
        Frame& frame = (*frames)[i % 2];
        frame.copyFrom(*video);
        frame.damage = video->damage;
        frame.serial = i + 1;
        picture.present(frame, i == 0 ? nullptr : &(*frames)[(i + 1) % 2]);
        for (SDL_Event event; SDL_PollEvent(&event);) {
        }
        if (i % every == every - 1) {
            const std::string path = directory + "/expected-" + std::to_string(i + 1) + ".rgb";
            WriteExpected(frame, bounds.w, bounds.h, path);
            std::cout << "frame " << i + 1 << " " << path << std::endl;
            if (std::string line; !std::getline(std::cin, line)) break;
        }
    }
    picture.drop();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
