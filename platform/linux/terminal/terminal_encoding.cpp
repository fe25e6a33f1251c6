/*
 * Decides whether the terminal takes UTF-8 by matching the character set of the environment's
 * locale, or the locale's bare name when that locale cannot be loaded.
 */
#include "platform/linux/terminal/terminal_encoding.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace tavik::platform {

// Case is ignored and the match may fall anywhere, so "UTF-8" and "en_US.utf8" both pass; null
// counts as no match.
bool NamesUtf8(const char* name) {
    std::string lower(name ? name : "");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool LocaleIsUtf8() {
    // The locale the environment names, as setlocale(LC_CTYPE, "") would take it, without
    // changing the process's own.
    if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        // The name belongs to `locale`, so it is judged before the locale is freed.
        const bool utf8 = NamesUtf8(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return utf8;
    }
    // The first variable that is not empty decides alone, even when a later one names UTF-8.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name && *name) return NamesUtf8(name);
    }
    return false;
}

}  // namespace tavik::platform
