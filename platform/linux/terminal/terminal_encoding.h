// Whether the terminal takes UTF-8, as the user's locale says.
#pragma once

namespace tavik::platform {

// From LC_ALL, LC_CTYPE and LANG, in that order (the character set nl_langinfo(CODESET) gives
// for that locale); a locale that is not installed here still tells the terminal's encoding by
// its name.
bool LocaleIsUtf8();

// Whether a character set's name, as nl_langinfo(CODESET) or a locale's name gives it, is UTF-8.
bool NamesUtf8(const char* name);

}  // namespace tavik::platform
