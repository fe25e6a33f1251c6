/*
 * Finds which character set the user's locale names and builds the table that turns a typed byte
 * above 127 into a character. The name comes from a temporary locale object, or from the
 * environment when that locale cannot be made. UTF-8, ASCII and an empty name give no table;
 * others are tried with iconv, one byte at a time.
 */
#include "platform/linux/terminal/terminal_encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <string>

namespace tavik::platform {

bool NamesUtf8(const char* name) {
    std::string lower(name ? name : "");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

bool LocaleIsUtf8() {
    // The locale the environment names, as setlocale(LC_CTYPE, "") would take it, without
    // changing the process's own.
    if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        // The text nl_langinfo_l returns may not outlive the locale, so it is judged before
        // freelocale.
        const bool utf8 = NamesUtf8(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return utf8;
    }
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* name = std::getenv(variable);
        // The first variable that is set and not empty decides alone: LC_ALL=C with
        // LANG=en_US.UTF-8 gives false.
        if (name && *name) return NamesUtf8(name);
    }
    return false;
}

}  // namespace tavik::platform

namespace tavik::platform {
namespace {

bool NamesAscii(const std::string& name) {
    return name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII" || name == "646";
}

std::string LocaleCharset() {
    if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        std::string name = ::nl_langinfo_l(CODESET, locale);
        ::freelocale(locale);
        return name;
    }
    // Not installed here: the part of its name after the dot, as in ru_RU.KOI8-R.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* name = std::getenv(variable);
        if (!name || !*name) continue;
        const char* dot = std::strchr(name, '.');
        if (!dot) return {};
        // A modifier is cut off too: de_DE.ISO-8859-15@euro gives ISO-8859-15.
        return std::string(dot + 1, std::strcspn(dot + 1, "@"));
    }
    return {};
}

}  // namespace

std::optional<HighByteCharacters> HighBytesOf(const char* charset) {
    if (!charset || NamesUtf8(charset) || NamesAscii(charset)) return std::nullopt;
    const iconv_t convert = ::iconv_open("UTF-32LE", charset);
    if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    HighByteCharacters table{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8];
        char* from = &in;
        char* to = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
        // Counts only when the byte is used up and gives exactly one 4-byte character. Anything
        // else, such as the lead byte of a multibyte set, keeps its 0.
        if (::iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
            outLeft == sizeof out - 4) {
            // Lowest byte first: in KOI8-R, 0xC1 comes out as 30 04 00 00, so entry 65 becomes
            // 0x0430.
            table[b - 0x80] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
    }
    ::iconv_close(convert);
    return table;
}

std::optional<HighByteCharacters> LocaleHighBytes() { return HighBytesOf(LocaleCharset().c_str()); }

}  // namespace tavik::platform
