// An animated GIF read back with giflib: each frame's delay and colour table, and the whole
// picture as it stands after the frame, composed as a viewer does (frames drawn over each other,
// transparent pixels leaving what was there).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::testing {

struct GifFrame {
    int delay = 0;          // hundredths of a second
    int colours = 0;        // entries in the colour table it uses
    bool localColours = false;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> picture;  // 0xRRGGBB, the whole screen after this frame
};

struct GifMovie {
    bool read = false;
    int width = 0, height = 0;
    bool loops = false;
    std::vector<GifFrame> frames;
};

inline GifMovie ReadGif(const std::string& path) {
    GifMovie movie;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return movie;
    if (DGifSlurp(gif) == GIF_OK) {
        movie.read = true;
        movie.width = gif->SWidth;
        movie.height = gif->SHeight;
        for (int e = 0; e < gif->ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = gif->ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0")
                movie.loops = true;
        }
        std::vector<std::uint32_t> screen(static_cast<std::size_t>(movie.width) * movie.height, 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock control{};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, i, &control);
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            GifFrame frame;
            frame.delay = control.DelayTime;
            frame.colours = map ? map->ColorCount : 0;
            frame.localColours = image.ImageDesc.ColorMap != nullptr;
            frame.left = image.ImageDesc.Left, frame.top = image.ImageDesc.Top;
            frame.width = image.ImageDesc.Width, frame.height = image.ImageDesc.Height;
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    const int index = image.RasterBits[y * frame.width + x];
                    if (index == control.TransparentColor || !map || index >= map->ColorCount) continue;
                    const GifColorType c = map->Colors[index];
                    screen[static_cast<std::size_t>(frame.top + y) * movie.width + frame.left + x] =
                        std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
                }
            frame.picture = screen;
            movie.frames.push_back(std::move(frame));
        }
        // The loop block belongs to the first image's extensions in giflib's reading.
        if (gif->ImageCount > 0)
            for (int e = 0; e < gif->SavedImages[0].ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[e];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0")
                    movie.loops = true;
            }
    }
    DGifCloseFile(gif, &error);
    return movie;
}

}  // namespace tavik::testing
