// engine/src/sdl/pixel_rows.cpp — see pixel_rows.h.
#include "sdl/pixel_rows.h"

#include <vector>

namespace engine::sdl {
namespace {

bool hasAvx2() {
#ifdef GRILLVANE_AVX2
    __builtin_cpu_init();  // this may run before the run-time's own set-up
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

const std::vector<Isa>& here() {
    static const std::vector<Isa> isas = [] {
        std::vector<Isa> out{Isa::Plain};
#ifdef __SSE2__
        out.push_back(Isa::Sse2);
#endif
        if (hasAvx2()) out.push_back(Isa::Avx2);
        return out;
    }();
    return isas;
}

}  // namespace

const char* isaName(Isa isa) {
    switch (isa) {
        case Isa::Plain: return "plain";
        case Isa::Sse2: return "SSE2";
        case Isa::Avx2: return "AVX2";
    }
    return "?";
}

std::span<const Isa> isasHere() { return here(); }

Isa bestIsa() {
    static const Isa best = here().back();
    return best;
}

// Four loads before their stores: the processor's gather instruction is slower here than plain
// loads.
void gatherRow(const std::uint32_t* __restrict from, const int* __restrict at, std::uint32_t* __restrict out, int n) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const std::uint32_t a = from[at[x]], b = from[at[x + 1]], c = from[at[x + 2]], d = from[at[x + 3]];
        out[x] = a;
        out[x + 1] = b;
        out[x + 2] = c;
        out[x + 3] = d;
    }
    for (; x < n; ++x) out[x] = from[at[x]];
}

}  // namespace engine::sdl
