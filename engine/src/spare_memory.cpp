// engine/src/spare_memory.cpp — see spare_memory.h.
#include "spare_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

namespace engine {

namespace {

// Enough for what a failure's unwinding and a log line allocate many times over, small beside
// what the game holds (a picture of the kitchen is larger).
constexpr std::size_t kSpareBytes = std::size_t(4) << 20;

std::atomic<void*> g_spare{nullptr};

// Address space only: a mapping never touched costs the system nothing until it is given back,
// and giving it back returns it to every thread's allocator at once.
void* takeSpace() {
#if defined(__unix__) || defined(__APPLE__)
    void* p = ::mmap(nullptr, kSpareBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#else
    return std::malloc(kSpareBytes);
#endif
}

void giveBack(void* p) {
#if defined(__unix__) || defined(__APPLE__)
    ::munmap(p, kSpareBytes);
#else
    std::free(p);
#endif
}

// operator new found nothing: the spare goes back to the system and the allocation is tried
// again; without a spare it fails as it would have.
void onNoMemory() {
    if (void* spare = g_spare.exchange(nullptr)) {
        giveBack(spare);
        return;
    }
    throw std::bad_alloc();
}

}  // namespace

SpareMemory holdSpareMemory() {
    if (g_spare.load(std::memory_order_relaxed)) return SpareMemory::Held;
    void* p = takeSpace();
    if (!p) return SpareMemory::Gone;
    void* none = nullptr;
    if (!g_spare.compare_exchange_strong(none, p)) giveBack(p);  // another thread took one first
    return SpareMemory::TakenAgain;
}

void keepSpareMemory() {
    static std::once_flag once;
    std::call_once(once, [] { std::set_new_handler(onNoMemory); });
    holdSpareMemory();
}

}  // namespace engine
