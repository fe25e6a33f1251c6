// Texts written with escapes: \" \\ \xhh, and \r (Enter), \n, \t.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavik::tools {

// The bytes, or nothing when an escape is malformed.
std::optional<std::string> Unescape(std::string_view text);

}  // namespace tavik::tools
