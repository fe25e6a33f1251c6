/*
 * Writes a message to the matching standard stream, or shows a message box when that stream's
 * handle leads nowhere.
 */
#include "platform/windows/user_message.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace tavik::platform {
namespace {

bool Usable(HANDLE handle) {
    // A handle can be non-null and still stale; GetFileType then reports FILE_TYPE_UNKNOWN.
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::wstring Wide(std::string_view text) {
    // The first call only measures; given an explicit length, it counts no terminating null, which
    // std::wstring adds itself.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()));
    return wide;
}

}  // namespace

void TellUser(std::string_view text, MessageKind kind) {
    const bool error = kind == MessageKind::Error;
    if (Usable(GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))) {
        std::FILE* stream = error ? stderr : stdout;
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
        return;
    }
    MessageBoxW(nullptr, Wide(text).c_str(), L"tavik", MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace tavik::platform
