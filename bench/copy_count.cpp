/*
 * Each wrapper reports its byte count to Count, then forwards its arguments unchanged to the real
 * function and returns that result. The names follow the linker's wrap option, which sends calls
 * of memcpy to __wrap_memcpy and resolves __real_memcpy to the original.
 */
#include "bench/copy_count.h"

#include <atomic>
#include <cstddef>

namespace {

constexpr std::size_t kSmallestPicture = 320 * 200;
std::atomic<std::uint64_t> copies{0};

void Count(std::size_t n) {
    // A copy of 63,999 bytes is ignored, one of 64,000 counts. Relaxed order is enough because the
    // counter guards no other data.
    if (n >= kSmallestPicture) copies.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* __real_memcpy(void*, const void*, std::size_t);
void* __real_memmove(void*, const void*, std::size_t);
void* __real___memcpy_chk(void*, const void*, std::size_t, std::size_t);
void* __real___memmove_chk(void*, const void*, std::size_t, std::size_t);

void* __wrap_memcpy(void* to, const void* from, std::size_t n) {
    Count(n);
    return __real_memcpy(to, from, n);
}
void* __wrap_memmove(void* to, const void* from, std::size_t n) {
    Count(n);
    return __real_memmove(to, from, n);
}
void* __wrap___memcpy_chk(void* to, const void* from, std::size_t n, std::size_t room) {
    Count(n);
    return __real___memcpy_chk(to, from, n, room);
}
void* __wrap___memmove_chk(void* to, const void* from, std::size_t n, std::size_t room) {
    Count(n);
    return __real___memmove_chk(to, from, n, room);
}
}

std::uint64_t tavik::bench::PictureCopies() { return copies.load(std::memory_order_relaxed); }
