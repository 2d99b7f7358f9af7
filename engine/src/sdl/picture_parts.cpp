// engine/src/sdl/picture_parts.cpp — see picture_parts.h.
#include "sdl/picture_parts.h"

#include <algorithm>
#include <cstdint>

namespace engine::sdl {
namespace {

using Uint32 = std::uint32_t;

constexpr std::size_t kMaxParts = 96;     // more rectangles than that cost more than they save

// The parts of ARGB8888 pixels: tiles of `tile` pixels are opaque, clear or mixed; same-kind
// runs along a row of tiles, and the same runs in the rows below, make one rectangle. Empty
// when the picture is all one kind, or too cut up to gain.
Parts partsOf(const Uint32* pixels, int pitch, int w, int h, int tile) {
    enum Kind : std::uint8_t { Clear, Opaque, Mixed };
    const int cols = (w + tile - 1) / tile, rows = (h + tile - 1) / tile;
    std::vector<std::uint8_t> kinds(std::size_t(cols) * std::size_t(rows));
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols; ++tx) {
            bool anyOpaque = false, anyClear = false, anyPartial = false;
            for (int y = ty * tile; y < std::min(h, (ty + 1) * tile) && !anyPartial; ++y) {
                const Uint32* row = pixels + std::ptrdiff_t(y) * pitch;
                for (int x = tx * tile; x < std::min(w, (tx + 1) * tile); ++x) {
                    const Uint32 a = row[x] >> 24;
                    anyOpaque |= a == 0xFF;
                    anyClear |= a == 0;
                    anyPartial |= a != 0 && a != 0xFF;
                }
            }
            kinds[std::size_t(ty) * std::size_t(cols) + std::size_t(tx)] =
                anyPartial || (anyOpaque && anyClear) ? Mixed : anyOpaque ? Opaque : Clear;
        }
    struct Open {
        int x0, x1;  // tiles
        Kind kind;
        int y0;      // tile row it began on
        bool seen;   // continued by the row now read
    };
    Parts out;
    std::vector<Open> open;
    auto close = [&](const Open& o, int yEnd) {
        const SDL_Rect r{o.x0 * tile, o.y0 * tile, std::min(w, o.x1 * tile) - o.x0 * tile, std::min(h, yEnd * tile) - o.y0 * tile};
        (o.kind == Opaque ? out.opaque : out.mixed).push_back(r);
    };
    for (int ty = 0; ty <= rows; ++ty) {
        for (Open& o : open) o.seen = false;
        std::vector<Open> fresh;
        for (int tx = 0; ty < rows && tx < cols;) {
            const Kind k = Kind(kinds[std::size_t(ty) * std::size_t(cols) + std::size_t(tx)]);
            int end = tx + 1;
            while (end < cols && kinds[std::size_t(ty) * std::size_t(cols) + std::size_t(end)] == k) ++end;
            if (k != Clear) {
                bool continued = false;
                for (Open& o : open)
                    if (!o.seen && o.x0 == tx && o.x1 == end && o.kind == k) continued = o.seen = true;
                if (!continued) fresh.push_back({tx, end, k, ty, true});
            }
            tx = end;
        }
        for (const Open& o : open)
            if (!o.seen) close(o, ty);
        std::erase_if(open, [](const Open& o) { return !o.seen; });
        open.insert(open.end(), fresh.begin(), fresh.end());
    }
    if (out.mixed.size() == 1 && out.opaque.empty() && out.mixed[0].w == w && out.mixed[0].h == h) return {};
    if (out.opaque.size() + out.mixed.size() > kMaxParts) return {};
    return out;
}

// For each edge i (0..from) between source pixels, the first of `to` scaled pixels that shows
// source pixel i or a later one, as SDL's nearest scaling picks them: steps of from/to in 16.16
// fixed point, the first one half a step in. (`to` when no scaled pixel does.)
std::vector<int> firstShowing(int from, int to) {
    std::vector<int> first(std::size_t(from) + 1, to);
    const Uint32 step = (Uint32(from) << 16) / Uint32(to);
    int edge = 0;
    for (int d = 0; d < to && edge <= from; ++d) {
        const int shown = int((step / 2 + Uint32(d) * step) >> 16);
        while (edge <= shown && edge <= from) first[std::size_t(edge++)] = d;
    }
    return first;
}

}  // namespace

Parts partsOfPicture(const Uint32* pixels, int pitch, int w, int h) {
    if (w * h < kMinPartsArea) return {};
    for (int tile : {16, 32, 64}) {
        Parts p = partsOf(pixels, pitch, w, h, tile);
        if (!p.empty()) return p;
    }
    return {};
}

// The parts of a copy of the picture's part `src` scaled to w x h, from the picture's own: each
// scaled pixel shows exactly one pixel of the picture, so a part of the picture becomes exactly
// the rectangle of scaled pixels that show it (or nothing, shrunk between two of them).
Parts scaledParts(const Parts& own, const SDL_Rect& src, int w, int h) {
    const std::vector<int> fx = firstShowing(src.w, w), fy = firstShowing(src.h, h);
    auto scale = [&](const std::vector<SDL_Rect>& rects, std::vector<SDL_Rect>& out) {
        for (const SDL_Rect& r : rects) {
            const int x0 = std::max(r.x, src.x) - src.x, x1 = std::min(r.x + r.w, src.x + src.w) - src.x;
            const int y0 = std::max(r.y, src.y) - src.y, y1 = std::min(r.y + r.h, src.y + src.h) - src.y;
            if (x0 >= x1 || y0 >= y1) continue;
            const int dx0 = fx[std::size_t(x0)], dx1 = fx[std::size_t(x1)], dy0 = fy[std::size_t(y0)], dy1 = fy[std::size_t(y1)];
            if (dx0 < dx1 && dy0 < dy1) out.push_back({dx0, dy0, dx1 - dx0, dy1 - dy0});
        }
    };
    Parts out;
    scale(own.opaque, out.opaque);
    scale(own.mixed, out.mixed);
    if (out.opaque.empty() && out.mixed.size() == 1 && out.mixed[0].w == w && out.mixed[0].h == h) return {};
    return out;
}

}  // namespace engine::sdl
