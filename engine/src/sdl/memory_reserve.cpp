// engine/src/sdl/memory_reserve.cpp — see memory_reserve.h.
#include "sdl/memory_reserve.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine::sdl {
namespace {

// Only the small blocks of SDL's own bookkeeping come from the reserve; it is never given back
// (a process that runs out of memory rarely lives long enough to need it twice).
constexpr std::size_t kReserveBytes = 256 * 1024;
constexpr std::size_t kLargestFromReserve = 4096;
constexpr std::size_t kHeader = alignof(std::max_align_t);  // each block's size, before it

alignas(std::max_align_t) unsigned char reserve[kReserveBytes];
std::atomic<std::size_t> reserveUsed{0};

bool inReserve(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto first = reinterpret_cast<std::uintptr_t>(reserve);
    return at >= first && at < first + kReserveBytes;
}

// A zeroed block of `size` bytes from the reserve, or null when it is too large or used up.
void* fromReserve(std::size_t size) {
    if (size > kLargestFromReserve) return nullptr;
    const std::size_t need = kHeader + (size + kHeader - 1) / kHeader * kHeader;
    const std::size_t at = reserveUsed.fetch_add(need);
    if (at + need > kReserveBytes) return nullptr;
    unsigned char* block = reserve + at;
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

std::size_t reservedSize(const void* p) {
    std::size_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(p) - kHeader, sizeof size);
    return size;
}

void* SDLCALL reserveMalloc(std::size_t size) {
    void* p = std::malloc(size);
    return p ? p : fromReserve(size);
}

void* SDLCALL reserveCalloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count, size);
    if (p || (size != 0 && count > SIZE_MAX / size)) return p;
    return fromReserve(count * size);  // never used before: zero
}

void* SDLCALL reserveRealloc(void* old, std::size_t size) {
    if (old && inReserve(old)) {
        void* p = reserveMalloc(size);
        if (p) std::memcpy(p, old, std::min(size, reservedSize(old)));
        return p;
    }
    void* p = std::realloc(old, size);
    if (p || size == 0 || old) return p;  // a block that cannot grow stays as it was, with its owner
    return fromReserve(size);
}

void SDLCALL reserveFree(void* p) {
    if (!inReserve(p)) std::free(p);
}

}  // namespace

void keepAMemoryReserve() {
    static std::once_flag once;
    std::call_once(once, [] { SDL_SetMemoryFunctions(reserveMalloc, reserveCalloc, reserveRealloc, reserveFree); });
}

}  // namespace engine::sdl
