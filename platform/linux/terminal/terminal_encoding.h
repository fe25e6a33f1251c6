// Whether the terminal takes UTF-8, as the user's locale says.
#pragma once

namespace tavik::platform {

// From LC_ALL, LC_CTYPE and LANG, in that order; a locale that is not installed here still
// tells the terminal's encoding by its name.
bool LocaleIsUtf8();

}  // namespace tavik::platform
