// engine/src/spare_memory.h — a spare stretch of memory for the moment the game runs out of it.
//
// The C++ side's allocations fail by throwing std::bad_alloc, and the stack that unwinds from
// there destroys what it holds. Some of those destructors allocate (the JSON library's flatten a
// document onto a heap stack before freeing it): with nothing left, one throws inside a
// destructor and the process is terminated, whatever the code above would have done. So the
// engine keeps a spare. The first allocation that finds nothing gives the spare back to the
// system and is tried again, and the game goes on. At the start of each frame the engine takes a
// spare again; where it cannot, memory is short for good, and the frame ends the game in the
// orderly way: std::bad_alloc from a point where nothing is half done, which the platforms' main
// loops answer by committing what is won and exiting with a word.
#pragma once

namespace engine {

// Takes the spare and installs the handler that gives it back; once per process, later calls
// only take a spare again where there is none.
void keepSpareMemory();

enum class SpareMemory {
    Held,        // as it was
    TakenAgain,  // it was used since it was last asked after, and there is one again
    Gone,        // it was used, and no memory can be found for another
};

// Where the spare stands, a spare taken again first where it was used (cheap when it is held).
SpareMemory holdSpareMemory();

}  // namespace engine
