// Room for open files under the process's limit, and what to say when there is none.
#pragma once

#include <string>

namespace tavik::platform {

// The cause of a failed open in words: "too many open files (ulimit -n is N)" when the process or
// the system has run out of descriptors, else the system's message.
std::string CauseOf(int error);

// Whether fewer than `count` more descriptors could be opened.
bool FewerFreeDescriptorsThan(int count);

}  // namespace tavik::platform
