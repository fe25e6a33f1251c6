/*
 * Checks that LocaleIsUtf8 reads the process environment in the order LC_ALL, LC_CTYPE, LANG. The
 * first variable that is set and not empty decides alone, so a C locale there hides a UTF-8 one
 * after it.
 */
#include "platform/linux/terminal/terminal_encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavik::platform {
namespace {

TEST(TerminalEncoding, TheLocaleInForceTellsUtf8) {
    struct Case {
        const char *all, *ctype, *lang;
        bool utf8;
    };
    const Case cases[] = {
        {"C.UTF-8", nullptr, nullptr, true},
        {"C", nullptr, "C.UTF-8", false},
        {nullptr, "C", "C.UTF-8", false},
        {"", nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "xx_YY.UTF-8", true},  // not installed: known by its name
        {nullptr, nullptr, "xx_YY.utf8", true},
        {nullptr, nullptr, "xx_YY.ISO-8859-1", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // A null value removes the variable, so nothing from the caller's environment or the case
        // before can decide this one; "" leaves it set but empty.
        auto set = [](const char* name, const char* value) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        };
        set("LC_ALL", c.all);
        set("LC_CTYPE", c.ctype);
        set("LANG", c.lang);
        EXPECT_EQ(LocaleIsUtf8(), c.utf8) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                          << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace tavik::platform
