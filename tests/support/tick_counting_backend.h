// The headless machine with a count of the tick reads its virtual clock has answered: each
// turn of a TickDelay loop reads the tick once, so the count tells the turns of a wait.
#pragma once

#include <cstdint>

#include "tests/support/forwarding_backend.h"

namespace tavik::testing {

class TickCountingBackend final : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    std::uint32_t ticks() override {
        ++tickReads;
        return inner.ticks();
    }

    std::uint64_t tickReads = 0;
};

}  // namespace tavik::testing
