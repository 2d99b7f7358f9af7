// engine/src/sdl/memory_reserve.cpp — see memory_reserve.h.
#include "sdl/memory_reserve.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine::sdl {
namespace {

// Only the small blocks of SDL's own bookkeeping come from the reserve. A block SDL frees goes
// back to it for the next one of its size: memory can stay short for a long time (a phone with a
// large game beside it), and every thread SDL meets then makes its storage from here.
constexpr std::size_t kReserveBytes = 256 * 1024;
constexpr std::size_t kHeader = alignof(std::max_align_t);  // each block's size class, before it
constexpr std::array<std::size_t, 7> kClasses{64, 128, 256, 512, 1024, 2048, 4096};

alignas(std::max_align_t) unsigned char reserve[kReserveBytes];

struct FreeBlock {
    FreeBlock* next;
};

std::mutex reserveMutex;               // allocates nothing, and SDL is never called under it
std::size_t reserveUsed = 0;           // the part of the reserve ever handed out
std::array<FreeBlock*, kClasses.size()> freeBlocks{};  // handed out and given back, by class

bool inReserve(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto first = reinterpret_cast<std::uintptr_t>(reserve);
    return at >= first && at < first + kReserveBytes;
}

std::size_t classOf(std::size_t size) {
    return std::size_t(std::lower_bound(kClasses.begin(), kClasses.end(), size) - kClasses.begin());
}

std::size_t& classStored(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(block) - kHeader); }

// A zeroed block of at least `size` bytes from the reserve, or null when it is too large or the
// reserve holds none of its class.
void* fromReserve(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c == kClasses.size()) return nullptr;
    std::lock_guard lock(reserveMutex);
    void* block = nullptr;
    if (FreeBlock* b = freeBlocks[c]) {
        freeBlocks[c] = b->next;
        block = b;
    } else {
        if (reserveUsed + kHeader + kClasses[c] > kReserveBytes) return nullptr;
        block = reserve + reserveUsed + kHeader;
        reserveUsed += kHeader + kClasses[c];
    }
    std::memset(block, 0, kClasses[c]);
    classStored(block) = c;
    return block;
}

void toReserve(void* block) {
    const std::size_t c = classStored(block);
    std::lock_guard lock(reserveMutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = freeBlocks[c];
    freeBlocks[c] = b;
}

void* SDLCALL reserveMalloc(std::size_t size) {
    void* p = std::malloc(size);
    return p ? p : fromReserve(size);
}

void* SDLCALL reserveCalloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count, size);
    if (p || (size != 0 && count > SIZE_MAX / size)) return p;
    return fromReserve(count * size);  // zeroed
}

void* SDLCALL reserveRealloc(void* old, std::size_t size) {
    if (old && inReserve(old)) {
        if (size == 0) {
            toReserve(old);
            return nullptr;
        }
        const std::size_t had = kClasses[classStored(old)];
        if (size <= had) return old;
        void* p = reserveMalloc(size);
        if (p) {
            std::memcpy(p, old, had);
            toReserve(old);
        }
        return p;
    }
    void* p = std::realloc(old, size);
    if (p || size == 0 || old) return p;  // a block that cannot grow stays as it was, with its owner
    return fromReserve(size);
}

void SDLCALL reserveFree(void* p) {
    if (!p) return;
    if (inReserve(p))
        toReserve(p);
    else
        std::free(p);
}

}  // namespace

void keepAMemoryReserve() {
    static std::once_flag once;
    std::call_once(once, [] { SDL_SetMemoryFunctions(reserveMalloc, reserveCalloc, reserveRealloc, reserveFree); });
}

}  // namespace engine::sdl
