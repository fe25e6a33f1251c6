/*
 * Reads the page's address query into a PageRequest. ReadPageQuery splits the query at each &,
 * decodes names and values after the split, and keeps the asked speed aside until the end, where
 * the reduced-motion setting decides whether it counts. A bad value does not stop the reading; it
 * adds a notice. The speed limits are those of the command line.
 */
#include "app/page_query.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "app/options.h"
#include "runtime/number_text.h"

namespace tavik::app {
namespace {

// A value shown back no longer than this, so that the line stays a line.
constexpr std::size_t kLongestShown = 40;
// The limit itself is still without a notice: speed 4 gives none, 4.5 does.
constexpr double kFlashesAbove = 4.0;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes from 0x80 up would be where char is signed.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pass, so a decoded % starts no new escape: "%2541" gives "%41". A % without two hex digits
// after it stays as it is, as in "100%" or "%zz".
std::string Decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() && text[i] == '%' ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The limit counts bytes of the decoded value, before Quoted escapes them. The dots stand outside
// the quotes, so they cannot be taken for part of the value.
std::string Shown(const std::string& value) {
    if (value.size() <= kLongestShown) return Quoted(value);
    return Quoted(value.substr(0, kLongestShown)) + "...";
}

std::optional<double> SpeedOf(const std::string& value) {
    if (Lower(value) == "max") return kUnpaced;
    // Drops one leading plus, which Decoded leaves in place, before the number is parsed. The
    // result is a view into value, not a copy.
    const std::string_view number = !value.empty() && value[0] == '+' ? std::string_view(value).substr(1) : value;
    const auto speed = numbers::ParseDouble(number);
    if (!speed || !(*speed >= kSlowest && *speed <= kFastest)) return std::nullopt;
    return *speed;
}

}  // namespace

PageRequest ReadPageQuery(std::string_view query, bool reducedMotion) {
    PageRequest request;
    if (!query.empty() && query[0] == '?') query.remove_prefix(1);
    std::optional<double> asked;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view part = query.substr(0, end);
        // Steps past the & as well, but not past the end: "speed=2&saver" leaves "saver", and the
        // last part leaves nothing, which ends the loop.
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = part.find('=');
        const std::string name = Lower(Decoded(part.substr(0, equals)));
        const std::string value = equals == std::string_view::npos ? "" : Decoded(part.substr(equals + 1));
        if (name == "speed") {
            // The last speed decides, even a bad one: "speed=2&speed=x" clears the 2, and the show
            // runs at 1.
            asked = SpeedOf(value);
            if (!asked)
                request.notices.push_back("?speed=" + Shown(value) + " is not a speed the page knows (0.25 to 16, or " +
                                          "max): the show runs at its own pace, speed 1.");
        } else if (name == "saver") {
            request.saver = true;
        } else if (name == "help") {
            request.help = true;
        }
    }
    // A speed of 1 gets no notice, since it is what runs anyway. In this branch request.speed
    // keeps its default, so no flash warning is needed.
    if (asked && reducedMotion && *asked != 1.0) {
        request.notices.push_back("Your system asks for reduced motion, so the show runs at speed 1, not " +
                                  (std::isinf(*asked) ? std::string("max") : numbers::Shortest(*asked)) + "; with reduced motion off in the system's "
                                  "settings the page takes the speed asked for.");
    } else if (asked) {
        request.speed = *asked;
        // kUnpaced is infinity and so is above the limit: max gets this notice too.
        if (request.speed > kFlashesAbove)
            request.notices.push_back("At this speed the whole screen flashes, more than three times a second at times.");
    }
    return request;
}

// The numbers here are written by hand, as is the range in the notice above; they must be changed
// along with kSlowest, kFastest and kFlashesAbove.
std::string PageHelpText() {
    return "The page's parameters, after a ? in its address, joined by &:\n"
           "  speed=F    draw F times as fast as the old display adapter (0.25 to 16, default 1),\n"
           "             or speed=max: as fast as the browser can; above 4 the screen flashes\n"
           "  saver      the pattern cycle alone, for a kiosk or an idle screen; keys stay the\n"
           "             browser's and the cycle goes on until the page is closed\n"
           "  help       this text\n"
           "Names in any case; other parameters (from shared links) are ignored. With reduced\n"
           "motion asked for by the system, the speed stays 1.\n";
}

}  // namespace tavik::app
