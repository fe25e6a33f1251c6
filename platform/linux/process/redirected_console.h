// Standard input and output as the program's console when they are redirected.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/process/line_reader.h"
#include "platform/linux/process/write_all.h"

namespace tavik::platform {

class RedirectedConsole {
public:
    RedirectedConsole();

    bool stdinIsConsole() const;
    bool stdoutIsConsole() const;
    // One line of standard input, cut to the services' longest; `afterRead` as LineReader has it.
    // Input that fails (a directory) ends as at its end; failure() is then its error.
    std::optional<std::string> readLine(const std::function<void()>& afterRead, const std::function<bool()>& stop);
    int failure() const { return stdinLines_.failure(); }
    void write(std::string_view bytes);

private:
    LineReader stdinLines_;
};

}  // namespace tavik::platform
