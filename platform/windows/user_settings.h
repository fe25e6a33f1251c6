// The screen saver's settings, kept for the user in the registry under HKCU\Software\tavik as
// text values: what the settings dialog stores and the saver and its preview read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

inline constexpr wchar_t kSettingsKey[] = L"Software\\tavik";

// nullopt when the value (or the key) is not there, or is not text.
std::optional<std::string> ReadUserSetting(const wchar_t* name);
// False when the registry refused it.
bool WriteUserSetting(const wchar_t* name, std::string_view value);

}  // namespace tavik::platform
