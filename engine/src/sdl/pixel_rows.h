// engine/src/sdl/pixel_rows.h — what the pixel kernels share: a view of ARGB8888 pixels, the
// instruction sets a kernel has a variant for, and gathering pixels by index.
//
// Every kernel (blend.h, scale.h, turn.h, triangle_copy.h) works on plain rows of pixels the
// engine can read and write itself, and gives SDL's own pixels to the bit. Where a kernel has
// variants, each can be asked for by its instruction set, so that a test runs every variant the
// processor has, not only the fastest.
#pragma once

#include <cstdint>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GRILLVANE_AVX2 __attribute__((target("avx2")))
#endif

namespace engine::sdl {

struct Pixels {
    std::uint32_t* data = nullptr;
    int pitch = 0;  // in pixels
    int w = 0, h = 0;
};

// A kernel's variants, slowest first. A kernel without a variant of its own for one runs the
// next slower one in its place.
enum class Isa { Plain, Sse2, Avx2 };
const char* isaName(Isa isa);
std::span<const Isa> isasHere();  // built in and run by this processor, slowest first
Isa bestIsa();                    // the fastest of them

// out[x] = from[at[x]] for n pixels (a scaled or turned row).
void gatherRow(const std::uint32_t* __restrict from, const int* __restrict at, std::uint32_t* __restrict out, int n);

}  // namespace engine::sdl
