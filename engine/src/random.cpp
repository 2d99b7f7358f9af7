// The current runtime's one random source; see engine/random.h.
#include "engine/random.h"

#include "engine/runtime.h"

namespace engine {

Random& rng() { return Runtime::current().random(); }

}  // namespace engine
