// The file steps the store takes to make a store whole (a new one, or one recovered from a
// damaged file), named for tests that end the game at each of them and launch it again:
//   "set aside"        the damaged files have their second name (or copy) beside them
//   "built"            the new store is whole beside the old one ("<file>.recovering")
//   "companions gone"  the old store's journal is gone from beside it
//   "in place"         the new store has taken the old one's name
#pragma once

namespace engine {

// Called at each step as it is reached; null (as in the game): nothing is called.
extern void (*storeStepHook)(const char* step);

}  // namespace engine
