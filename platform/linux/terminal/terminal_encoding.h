// The user's locale's character set, as the terminal is taken to use it.
#pragma once

#include <array>
#include <optional>

namespace tavik::platform {

// From LC_ALL, LC_CTYPE and LANG, in that order (the character set nl_langinfo(CODESET) gives
// for that locale); a locale that is not installed here still tells the terminal's encoding by
// its name.
bool LocaleIsUtf8();

// Whether a character set's name, as nl_langinfo(CODESET) or a locale's name gives it, is UTF-8.
bool NamesUtf8(const char* name);

// The characters of a single-byte character set's bytes 128..255; 0 for a byte that is no
// character of its own there.
using HighByteCharacters = std::array<char32_t, 128>;

// What the bytes typed in the locale's character set mean: nullopt for UTF-8, which is also
// taken for plain ASCII (the C locale) and a character set that cannot be told.
std::optional<HighByteCharacters> LocaleHighBytes();
// The same for a character set's name.
std::optional<HighByteCharacters> HighBytesOf(const char* charset);

}  // namespace tavik::platform
