/*
 * Writes the screen to a file in the form its mode calls for; text goes through a string, so the
 * same dump can be had without a file.
 */
#include "tools/snapshots.h"

#include <cstdio>
#include <fstream>

namespace tavik::tools {

std::string TextDump(const machine::VideoMemory& video) {
    std::string out;
    for (int r = 1; r <= machine::kTextRows; ++r) {
        for (int c = 1; c <= machine::kTextColumns; ++c) {
            const std::uint8_t ch = video.cell(r, c).ch;
            // Each cell gives exactly one character, so columns stay aligned whatever byte it
            // holds.
            out += ch >= 0x20 && ch <= 0x7E ? static_cast<char>(ch) : '.';
        }
        out += '\n';
    }
    char hex[4];
    for (int r = 1; r <= machine::kTextRows; ++r) {
        for (int c = 1; c <= machine::kTextColumns; ++c) {
            std::snprintf(hex, sizeof hex, "%02x", video.cell(r, c).attr);
            out += hex;
        }
        out += '\n';
    }
    out += "cursor " + std::to_string(video.cursorRow) + ' ' + std::to_string(video.cursorColumn) + '\n';
    return out;
}

bool WriteTextDump(const machine::VideoMemory& video, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << TextDump(video);
    // Flushing pushes out buffered bytes, so a failed write shows in the result, as does a failed
    // open.
    return static_cast<bool>(file.flush());
}

bool WriteSnapshot(const machine::VideoMemory& video, const std::string& path) {
    return video.mode == machine::DisplayMode::Text ? WriteTextDump(video, path) : WritePng(video, path);
}

}  // namespace tavik::tools
