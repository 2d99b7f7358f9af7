// The pixel kernels the engine draws a headless frame with, each alone and in every variant this
// processor runs, against the pixels SDL's own software renderer draws for the same copy into a
// frame of its own: to the bit, over rows long and short (the tails a wide variant leaves to a
// narrow one), over pictures clear, opaque and partly see-through.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sdl/blend.h"
#include "sdl/pixel_rows.h"
#include "sdl/scale.h"
#include "sdl/triangle_copy.h"
#include "sdl/turn.h"

namespace {

using engine::sdl::Isa;
using engine::sdl::Pixels;

// ARGB8888 pixels of our own, with a view the kernels take.
struct Picture {
    // The constructor sizes `data` from these two members, and members are initialised in
    // declaration order, so `w` and `h` must stay ahead of `data`.
    int w = 0, h = 0;
    std::vector<std::uint32_t> data;
    // The default fill of 0 gives clear black. The scaling and triangle tests start both frames
    // from it, so a pixel that only one side writes shows up as a difference.
    Picture(int width, int height, std::uint32_t fill = 0) : w(width), h(height), data(std::size_t(w) * std::size_t(h), fill) {}
    // Rows are packed with no padding between them. The view borrows the vector's memory, so it
    // holds only while this picture lives and `data` keeps its size. It is not const, which is why
    // tests holding a const picture copy it before asking for a view.
    Pixels pixels() { return {data.data(), w, w, h}; }
    std::uint32_t at(int x, int y) const { return data[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

// Pixels in runs of one kind: clear, opaque, or partly see-through (and now and then a lone
// pixel of another kind), as pictures have them; colours at random.
Picture somePicture(int w, int h, std::mt19937& random) {
    Picture p(w, h);
    // Numbers are drawn from both ends inclusive. The caller's generator is advanced by reference,
    // so successive pictures differ while a run with the same seed repeats them.
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int kind = 0, left = 0;
    for (std::uint32_t& px : p.data) {
        // The pixel that picks a new run is not counted in `left`: a draw of 1 makes a run of 2
        // pixels. Short draws so give 2 to 4 pixels and long ones 5 to 21. A run carries on over
        // the end of a row, and the next may pick the same kind again.
        if (left-- <= 0) {
            kind = number(0, 2);
            left = number(0, 1) ? number(1, 3) : number(4, 20);
        }
        // A partly see-through pixel draws a new alpha each time, from 1 to 254, so the two
        // extremes stay with their own kinds. Clear pixels still get a random colour, which
        // exposes a kernel that lets the colour of a clear pixel through.
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : std::uint32_t(number(1, 254));
        px = alpha << 24 | std::uint32_t(number(0, 0xFFFFFF));
    }
    return p;
}

// A frame's pixels: opaque, as a frame cleared to black and drawn on stays, or of any alpha.
Picture someFrame(int w, int h, bool opaque, std::mt19937& random) {
    Picture p(w, h);
    for (std::uint32_t& px : p.data) {
        // One 32-bit draw fills all four channels at once; for an opaque frame the top byte,
        // alpha, is then forced to 255.
        px = std::uint32_t(random());
        if (opaque) px |= 0xFF000000u;
    }
    return p;
}

// SDL's software renderer over a copy of `frame`; what it drew comes back into `frame`.
struct SdlFrame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Held by reference: `drawn()` writes into the caller's picture, which must outlive this
    // object.
    Picture& frame;
    explicit SdlFrame(Picture& f) : frame(f) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, SDL_PIXELFORMAT_ARGB8888);
        // Copied row by row because the surface's pitch is in bytes and may be wider than `w * 4`.
        for (int y = 0; y < f.h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch,
                        f.data.data() + std::ptrdiff_t(y) * f.w, std::size_t(f.w) * 4);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SdlFrame() {
        // The renderer draws into the surface, so it goes first. Destroying it also frees the
        // textures made from it, which is why the tests never free what `texture()` returns.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A picture as the engine makes one for the software renderer: streaming, ARGB8888.
    SDL_Texture* texture(const Picture& p, SDL_BlendMode mode, int r = 255, int g = 255, int b = 255, int a = 255) {
        // The texture belongs to this renderer and cannot be used with another frame's. The
        // modulation values are narrowed to 8 bits, so they must lie in 0 to 255, where 255 leaves
        // a channel as it is.
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p.w, p.h);
        SDL_UpdateTexture(t, nullptr, p.data.data(), p.w * 4);
        SDL_SetTextureBlendMode(t, mode);
        SDL_SetTextureColorMod(t, Uint8(r), Uint8(g), Uint8(b));
        SDL_SetTextureAlphaMod(t, Uint8(a));
        return t;
    }
    Picture& drawn() {
        // SDL may queue render commands; without the flush the surface could still hold the pixels
        // from before the copy.
        SDL_RenderFlush(renderer);
        for (int y = 0; y < frame.h; ++y)
            std::memcpy(frame.data.data() + std::ptrdiff_t(y) * frame.w,
                        static_cast<const std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch,
                        std::size_t(frame.w) * 4);
        return frame;
    }
};

// The first pixel where two pictures of one size differ, or "".
std::string firstDifference(const Picture& ours, const Picture& sdl) {
    // Goes row by row from the top and takes its bounds from `ours`, so `sdl` must be at least as
    // large. Returning text rather than a bool makes a failed assertion print the place and both
    // ARGB values.
    for (int y = 0; y < ours.h; ++y)
        for (int x = 0; x < ours.w; ++x)
            if (ours.at(x, y) != sdl.at(x, y)) {
                char line[96];
                std::snprintf(line, sizeof line, "at %d,%d: %08x, SDL's %08x", x, y, unsigned(ours.at(x, y)), unsigned(sdl.at(x, y)));
                return line;
            }
    return "";
}

struct Modulation {
    const char* name;
    int r, g, b, a;
};
// The turning cases refer to these by index, so the order matters: add new ones at the end.
const Modulation kModulations[] = {
    {"plain", 255, 255, 255, 255},
    {"faded", 255, 255, 255, 128},
    {"tinted", 255, 160, 40, 255},
    {"tinted and faded", 90, 200, 255, 37},
    {"nearly gone", 255, 255, 255, 1},
};

TEST(PixelKernels, BlendingARowIsSdlsBlendedCopy) {
    // A fixed seed makes a failure repeatable. Pictures are drawn inside the loops, so each
    // variant of the kernel meets different pixels, and adding a width or a modulation changes
    // those that follow.
    std::mt19937 random(11);
    for (const Isa isa : engine::sdl::isasHere())
        for (const Modulation& m : kModulations)
            for (const bool opaqueFrame : {true, false})
                for (const int w : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 64, 67}) {
                    // The widths sit on and around multiples of 4, 8 and 16, so that full blocks,
                    // leftovers and rows shorter than a block all occur: 67 is 64 and a tail of 3.
                    SCOPED_TRACE(std::string(engine::sdl::isaName(isa)) + ", " + m.name + (opaqueFrame ? ", opaque frame" : ", frame of any alpha") +
                                 ", rows of " + std::to_string(w));
                    const Picture picture = somePicture(w, 6, random);
                    // The frame is larger than the picture by two columns on each side and one row
                    // above and below. Both sides start from the same pixels, so a kernel that
                    // writes past a row's end changes the border and fails the comparison.
                    Picture ours = someFrame(w + 4, 8, opaqueFrame, random), sdl = ours;
                    {
                        SdlFrame frame(sdl);
                        SDL_Texture* t = frame.texture(picture, SDL_BLENDMODE_BLEND, m.r, m.g, m.b, m.a);
                        // Must match the offset given to `blendRow` below: column 2, row 1. For
                        // `w` = 5 the frame is 9 wide, so the picture's first pixel lands at index
                        // 1 * 9 + 2 = 11.
                        const SDL_Rect to{2, 1, w, 6};
                        SDL_RenderCopy(frame.renderer, t, nullptr, &to);
                        frame.drawn();
                    }
                    for (int y = 0; y < picture.h; ++y)
                        engine::sdl::blendRow(&picture.data[std::size_t(y) * std::size_t(w)], &ours.data[std::size_t(y + 1) * std::size_t(ours.w) + 2], w,
                                              std::uint32_t(m.r), std::uint32_t(m.g), std::uint32_t(m.b), std::uint32_t(m.a), isa);
                    // An assertion, not an expectation: the first mismatch ends the test, and the
                    // trace names the variant, modulation, frame and width it came from.
                    ASSERT_EQ(firstDifference(ours, sdl), "");
                }
}

TEST(PixelKernels, ScalingIsSdlsScaledCopy) {
    std::mt19937 random(12);
    struct Case {
        const char* name;
        SDL_Rect src;  // of a 40 x 30 picture
        int w, h;
    };
    const Case cases[] = {
        {"grown a little", {0, 0, 40, 30}, 47, 33},
        {"grown twice and more", {0, 0, 40, 30}, 93, 61},
        {"shrunk a little", {0, 0, 40, 30}, 35, 27},
        {"shrunk to a half and less", {0, 0, 40, 30}, 17, 11},
        {"a part of it, grown", {5, 3, 21, 17}, 50, 40},
        {"a part of it at the far edge, shrunk", {24, 14, 16, 16}, 13, 9},
        {"one pixel wide, stretched", {7, 0, 1, 30}, 9, 45},
        {"grown in one direction only", {0, 0, 40, 30}, 40, 45},
    };
    // One picture serves all variants and cases here, so a difference between variants comes from
    // the kernel and not from its input.
    const Picture picture = somePicture(40, 30, random);
    for (const Isa isa : engine::sdl::isasHere())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engine::sdl::isaName(isa)) + ", " + c.name);
            Picture sdl(c.w, c.h);
            {
                SdlFrame frame(sdl);
                // Without blending, source pixels replace the frame's, alpha included, so the
                // comparison shows exactly which source pixel was picked for each place.
                SDL_Texture* t = frame.texture(picture, SDL_BLENDMODE_NONE);
                SDL_RenderCopy(frame.renderer, t, &c.src, nullptr);
                frame.drawn();
            }
            Picture ours(c.w, c.h);
            Picture from = picture;
            // Starts empty for each case, so no case can lean on columns left by one of another
            // width.
            std::vector<int> columns;
            engine::sdl::scalePixels(from.pixels(), c.src, ours.pixels(), columns, isa);
            ASSERT_EQ(firstDifference(ours, sdl), "");
        }
}

TEST(PixelKernels, TurningIsSdlsTurnedCopy) {
    std::mt19937 random(13);
    struct Case {
        const char* name;
        double angle;
        int flip;
        int x, y;  // the picture's top-left in the 80 x 70 frame, before the turn
        int modulation;  // of kModulations
    };
    const Case cases[] = {
        {"a slight turn", 3.2, SDL_FLIP_NONE, 20, 20, 0},
        {"a turn back", -10, SDL_FLIP_NONE, 20, 20, 0},
        {"a steep turn, faded", 57.5, SDL_FLIP_NONE, 22, 18, 1},
        {"more than a quarter, tinted", 135, SDL_FLIP_NONE, 20, 20, 2},
        {"more than a half, mirrored", 200, SDL_FLIP_HORIZONTAL, 20, 20, 0},
        {"upside down and turned", 30, SDL_FLIP_VERTICAL, 20, 20, 3},
        {"both flips", -75, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL, 20, 20, 0},
        {"reaching past the top-left", 20, SDL_FLIP_NONE, -15, -12, 0},
        {"reaching past the bottom-right", -40, SDL_FLIP_NONE, 55, 48, 3},
    };
    // Both sides are odd, so the centre of the turn falls at 18.5, 14.5, in the middle of a pixel
    // rather than on an edge between two.
    const Picture picture = somePicture(37, 29, random);
    for (const Isa isa : engine::sdl::isasHere())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engine::sdl::isaName(isa)) + ", " + c.name);
            const Modulation& m = kModulations[c.modulation];
            Picture ours = someFrame(80, 70, true, random), sdl = ours;
            // Measured from the picture's own top-left corner, not the frame's; SDL and `turnInto`
            // are given the same point.
            const SDL_FPoint centre{picture.w / 2.0f, picture.h / 2.0f};
            {
                SdlFrame frame(sdl);
                SDL_Texture* t = frame.texture(picture, SDL_BLENDMODE_BLEND, m.r, m.g, m.b, m.a);
                // The target has the picture's own size, so these cases turn and flip but never
                // scale.
                const SDL_FRect to{float(c.x), float(c.y), float(picture.w), float(picture.h)};
                SDL_RenderCopyExF(frame.renderer, t, nullptr, &to, c.angle, &centre, SDL_RendererFlip(c.flip));
                frame.drawn();
            }
            engine::sdl::Turn turn;
            turn.angle = c.angle;
            turn.centre = centre;
            turn.flip = c.flip;
            turn.x = c.x;
            turn.y = c.y;
            turn.tint = {std::uint8_t(m.r), std::uint8_t(m.g), std::uint8_t(m.b)};
            turn.alpha = std::uint32_t(m.a);
            Picture from = picture;
            // The result tells whether the kernel drew the turn. It is asserted before the pixels
            // are compared, so a refusal is reported as such and not as a difference at some
            // pixel.
            ASSERT_TRUE(engine::sdl::turnInto(from.pixels(), turn, ours.pixels(), {0, 0, ours.w, ours.h}, isa));
            ASSERT_EQ(firstDifference(ours, sdl), "");
        }
    // A quarter turn is SDL's own to draw.
    Picture from = picture, frame(80, 70);
    engine::sdl::Turn quarter;
    quarter.angle = 90;
    // Only the refusal is checked here: the caller must be told, so that it can let SDL draw the
    // quarter turn instead.
    EXPECT_FALSE(engine::sdl::turnInto(from.pixels(), quarter, frame.pixels(), {0, 0, 80, 70}));
}

TEST(PixelKernels, CopyingTrianglesPicksSdlsPixels) {
    std::mt19937 random(14);
    struct Case {
        const char* name;
        SDL_FPoint corners[4];  // bottom-left, bottom-right, top-right, top-left, in a 90 x 80 frame
        SDL_FPoint uv[4];
    };
    // In the same order as the corners. Texture v grows downwards, so the bottom-left corner takes
    // (0, 1).
    const SDL_FPoint whole[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Case cases[] = {
        {"skewed right", {{10, 60}, {50, 60}, {60, 20}, {20, 20}}, {whole[0], whole[1], whole[2], whole[3]}},
        {"skewed left, grown", {{30.5f, 75.25f}, {85, 70}, {70.75f, 4.5f}, {12, 9}}, {whole[0], whole[1], whole[2], whole[3]}},
        {"shrunk and slanted", {{3.3f, 20.7f}, {21.9f, 18.1f}, {24.4f, 2.2f}, {5.8f, 4.6f}}, {whole[0], whole[1], whole[2], whole[3]}},
        {"turned an eighth (edges through pixel centres)", {{40, 70}, {70, 40}, {40, 10}, {10, 40}}, {whole[0], whole[1], whole[2], whole[3]}},
        {"a slope of one in three", {{0, 21}, {60, 41}, {63, 32}, {3, 12}}, {whole[0], whole[1], whole[2], whole[3]}},
        {"mirrored", {{60, 60}, {10, 62}, {14, 11}, {57, 15}}, {whole[0], whole[1], whole[2], whole[3]}},
        {"a part of the picture", {{10, 60}, {50, 55}, {60, 20}, {15, 20}}, {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}}},
        {"reaching past the right and bottom", {{40, 95}, {100, 88}, {95, 30}, {35, 40}}, {whole[0], whole[1], whole[2], whole[3]}},
    };
    // The odd size puts the edges of "a part of the picture" inside pixels: a quarter to three
    // quarters of 31 columns is 7.75 to 23.25. Not const, so the kernel can take a view without a
    // copy.
    Picture picture = somePicture(31, 23, random);
    for (const Case& c : cases) {  // one variant: the plain one
            SCOPED_TRACE(c.name);
            SDL_Vertex v[4];
            // White, opaque vertices leave the texture's colours unmodulated, as `copyTriangle` is
            // given no tint of its own to apply.
            for (int i = 0; i < 4; ++i) v[i] = {c.corners[i], {255, 255, 255, 255}, c.uv[i]};
            Picture sdl(90, 80);
            {
                SdlFrame frame(sdl);
                SDL_Texture* t = frame.texture(picture, SDL_BLENDMODE_NONE);
                // The quad is split along the diagonal from corner 0 to corner 2. The two
                // `copyTriangle` calls below use the same split and order, so pixels along the
                // shared edge are compared like for like.
                const int two[6] = {0, 1, 2, 0, 2, 3};
                SDL_RenderGeometry(frame.renderer, t, v, 4, two, 6);
                frame.drawn();
            }
            Picture ours(90, 80);
            engine::sdl::copyTriangle(picture.pixels(), v[0], v[1], v[2], ours.pixels());
            engine::sdl::copyTriangle(picture.pixels(), v[0], v[2], v[3], ours.pixels());
            ASSERT_EQ(firstDifference(ours, sdl), "");
        }
}

}  // namespace
