// The back end cannot be put together: the run cannot start. main() says what() on standard
// error and exits with its own code for it.
#pragma once

#include <stdexcept>

namespace tavik::platform {

struct StartFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace tavik::platform
