// The page's address query as what the page is asked to do. Shared links carry parameters of
// their own (fbclid, utm_source): only the page's are read, by name in any case; every other is
// left alone. A page's parameter with a value it cannot take is named in a notice, and the show
// runs as without it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavik::app {

struct PageRequest {
    double speed = 1.0;  // as --speed; kUnpaced for max
    bool saver = false;  // the pattern cycle alone, its keys the browser's
    bool help = false;   // the page's parameters instead of the show
    std::vector<std::string> notices;  // one line each, for the page to show
};

// `query` as the address has it ("?speed=2&saver", or empty): `%XX` decoded, a `+` kept as a
// plus. `reducedMotion`: the browser asks for little motion, which keeps the speed at 1.
PageRequest ReadPageQuery(std::string_view query, bool reducedMotion);

// What ?help shows: the page's own parameters.
std::string PageHelpText();

}  // namespace tavik::app
