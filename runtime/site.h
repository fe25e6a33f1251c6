// Where a service was called from, for the run-time error report: std::source_location, or,
// where the standard library has none (libc++ 14), the compiler builtins it is made of. Either
// way Site::current() as a default argument names the caller's file and line.
#pragma once

#if __has_include(<source_location>)
#include <source_location>
#endif
#include <cstdint>

namespace tavik {

#ifdef __cpp_lib_source_location
using Site = std::source_location;
#else
class Site {
public:
    static constexpr Site current(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE()) noexcept {
        Site site;
        site.file_ = file;
        site.line_ = line;
        return site;
    }
    constexpr Site() noexcept = default;
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

private:
    const char* file_ = "";
    std::uint_least32_t line_ = 0;
};
#endif

}  // namespace tavik
