// engine/src/sdl/memory_reserve.h — SDL's allocations with a small reserve behind them.
//
// SDL makes a thread's error message buffer (and the thread's own storage for it) at the thread's
// first error. When memory has run out just then, a decoder failing for want of it, SDL's path to
// make them fails, reports that it failed, and so calls itself until the stack ends. SDL's own
// allocations therefore go to the C library first and, when it has nothing left, take small
// blocks from a reserve kept for that moment, so that the error is made and told.
#pragma once

namespace engine::sdl {

// Hands SDL the allocator with the reserve; once per process, before SDL starts (later calls do
// nothing). Blocks SDL got from the C library before are freed there as ever.
void keepAMemoryReserve();

}  // namespace engine::sdl
