// A message of a program without a console of its own (tavik.scr): on its standard stream when
// it has one (a console, a file, a pipe), else in a message box, which is where a program that
// Windows or a double-click started can be heard.
#pragma once

#include <string_view>

namespace tavik::platform {

enum class MessageKind { Information, Error };

// `text` without its last line end. Information goes to standard output, an error to standard error.
void TellUser(std::string_view text, MessageKind kind);

}  // namespace tavik::platform
