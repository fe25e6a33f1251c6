/*
 * Reads and writes one named text value under the user's registry key; each call opens the key
 * with just the right it needs and closes it before judging the status.
 */
#include "platform/windows/user_settings.h"

#include <windows.h>

namespace tavik::platform {

std::optional<std::string> ReadUserSetting(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    wchar_t text[64];
    // Holds back room for a terminator, which a stored string may lack; a value over 126 bytes
    // fails the query and reads as nullopt.
    DWORD bytes = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    std::string out;
    for (DWORD i = 0; i < bytes / sizeof(wchar_t) && text[i]; ++i) {
        if (text[i] >= 0x80) return std::nullopt;  // the values are ASCII; anything else is not ours
        out.push_back(static_cast<char>(text[i]));
    }
    return out;
}

bool WriteUserSetting(const wchar_t* name, std::string_view value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    std::wstring text(value.begin(), value.end());
    // The size is in bytes and counts the terminator: "0.25" is stored as 10.
    const LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace tavik::platform
