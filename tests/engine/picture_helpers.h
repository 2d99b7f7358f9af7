// Small PNG fixtures and pixel checks for the drawing tests: pictures are written with
// IMG_SavePNG and read back with IMG_Load, the same libraries the engine uses.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace enginetest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
    bool near(const Rgba& o, int tolerance = 3) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance &&
               std::abs(a - o.a) <= tolerance;
    }
    friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
        return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
    }
};

inline const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

inline void writePng(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const Rgba c = colour(x, y);
            row[4 * x + 0] = Uint8(c.r);
            row[4 * x + 1] = Uint8(c.g);
            row[4 * x + 2] = Uint8(c.b);
            row[4 * x + 3] = Uint8(c.a);
        }
    }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Pixels of a PNG file; origin top-left, as in the file.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    bool ok() const { return width > 0 && height > 0; }
    Rgba at(int x, int y) const { return pixels.at(std::size_t(y) * std::size_t(width) + std::size_t(x)); }
};

inline Picture loadPng(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.width = s->w;
    p.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) p.pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
    }
    SDL_FreeSurface(s);
    return p;
}

// True when the file starts with the PNG signature.
inline bool isPng(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char sig[8] = {};
    const bool ok = std::fread(sig, 1, 8, f) == 8 && sig[0] == 0x89 && sig[1] == 'P' && sig[2] == 'N' && sig[3] == 'G';
    std::fclose(f);
    return ok;
}

// A picture of four coloured quadrants: top-left red, top-right green, bottom-left blue,
// bottom-right white.
inline void writeQuadrants(const std::string& path, int size) {
    writePng(path, size, size, [size](int x, int y) {
        const bool right = x >= size / 2, bottom = y >= size / 2;
        return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

}  // namespace enginetest
