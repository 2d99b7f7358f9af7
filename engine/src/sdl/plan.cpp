// engine/src/sdl/plan.cpp — see plan.h.
#include "sdl/plan.h"

#include <algorithm>
#include <cmath>

#include "engine/textures.h"
#include "sdl/texture_factory.h"

namespace engine::sdl {
namespace {

Uint8 alphaOf(float opacity) {
    return static_cast<Uint8>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
}

bool nearly(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// How far a slanted quad may be from square and still be drawn as a turned rectangle: a rocking
// button (10 degrees) in the 0.85 squeeze is 3.2 degrees off.
constexpr float kMaxSlantRadians = 6.0f * 3.14159265f / 180.0f;

}  // namespace

bool planQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity, const Placement& map, bool software,
              Planned& out) {
    if (!native(texture) || opacity <= 0.0f) return false;
    SDL_FPoint p[4];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        p[i] = {quad.corners[i].x * map.sx, (map.designH - quad.corners[i].y) * map.sy};
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    if (maxX <= 0 || maxY <= 0 || minX >= float(map.pixelW) || minY >= float(map.pixelH)) return false;
    out.texture = &texture;
    out.tint = tint;
    out.alpha = alphaOf(opacity);

    // corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (in pixels y grows down)
    // The picture's part as a source rectangle, when the uv corners form one.
    const bool uvAligned = nearly(quad.uv[0].y, quad.uv[1].y) && nearly(quad.uv[2].y, quad.uv[3].y) &&
                           nearly(quad.uv[0].x, quad.uv[3].x) && nearly(quad.uv[1].x, quad.uv[2].x);
    const float u0 = quad.uv[0].x, u1 = quad.uv[1].x, vBottom = quad.uv[0].y, vTop = quad.uv[3].y;
    if (uvAligned) {
        const float tw = float(texture.width()), th = float(texture.height());
        SDL_Rect& src = out.src;
        src.x = int(std::lround(std::min(u0, u1) * tw));
        src.y = int(std::lround(std::min(vTop, vBottom) * th));
        src.w = int(std::lround(std::max(u0, u1) * tw)) - src.x;
        src.h = int(std::lround(std::max(vTop, vBottom) * th)) - src.y;
        if (src.w <= 0 || src.h <= 0) return false;
    }
    // The picture's own flips (uv running backwards).
    int uvFlip = SDL_FLIP_NONE;
    if (u1 < u0) uvFlip ^= SDL_FLIP_HORIZONTAL;
    if (vTop > vBottom) uvFlip ^= SDL_FLIP_VERTICAL;

    const bool upright = uvAligned && nearly(p[0].y, p[1].y) && nearly(p[2].y, p[3].y) && nearly(p[0].x, p[3].x) &&
                         nearly(p[1].x, p[2].x);
    if (upright) {
        // Whole pixels: a rotation by 180 degrees leaves edges a hair off the grid, and the
        // software renderer would round such an edge a pixel outwards.
        const float x0 = std::round(minX), y0 = std::round(minY);
        out.kind = Planned::Kind::Copy;
        out.dst = {x0, y0, std::round(maxX) - x0, std::round(maxY) - y0};
        if (out.dst.w <= 0 || out.dst.h <= 0) return false;
        out.flip = uvFlip;
        if (p[1].x < p[0].x) out.flip ^= SDL_FLIP_HORIZONTAL;  // mirrored on screen
        if (p[3].y > p[0].y) out.flip ^= SDL_FLIP_VERTICAL;    // on screen the top has the smaller y
        // An opaque picture at full opacity is a plain copy: no per-pixel blending.
        out.blend = !(texture.isOpaque() && out.alpha == 255);
        out.covers = !out.blend && out.dst.x <= 0 && out.dst.y <= 0 && out.dst.x + out.dst.w >= float(map.pixelW) &&
                     out.dst.y + out.dst.h >= float(map.pixelH);
        return true;
    }

    // A turned rectangle (rotation and scale, no skew): SDL's rotating copy is several times
    // faster than triangles in the software renderer.
    const SDL_FPoint e1{p[1].x - p[0].x, p[1].y - p[0].y};  // along the bottom edge
    const SDL_FPoint e2{p[3].x - p[0].x, p[3].y - p[0].y};  // up the left edge
    const float w = std::hypot(e1.x, e1.y), h = std::hypot(e2.x, e2.y);
    const bool parallelogram = nearly(p[2].x, p[1].x + e2.x) && nearly(p[2].y, p[1].y + e2.y);
    const bool rectangle = uvAligned && w > 0 && h > 0 && std::fabs(e1.x * e2.x + e1.y * e2.y) < 1e-3f * w * h &&
                           parallelogram;
    const float cross = e1.x * e2.y - e1.y * e2.x;  // > 0: the up edge points down, mirrored
    // A slight slant that only a turn inside a squeeze makes: in software, the turned rectangle
    // closest to it, at the mean of the two edges' directions (triangles cost several times as
    // much there; a GPU draws the slant as it is).
    bool slight = false;
    double angle = 0;
    if (software && !rectangle && quad.unskewed && uvAligned && w > 0 && h > 0 && parallelogram) {
        // The up edge turned a quarter back onto the bottom edge's direction.
        const float side = cross > 0 ? -1.0f : 1.0f;
        const SDL_FPoint e2r{-e2.y * side, e2.x * side};
        const double a1 = std::atan2(double(e1.y), double(e1.x)), a2 = std::atan2(double(e2r.y), double(e2r.x));
        double d = a2 - a1;
        d = std::remainder(d, 2 * 3.14159265358979323846);
        slight = std::fabs(d) <= kMaxSlantRadians;
        angle = (a1 + d / 2) * 180.0 / 3.14159265358979323846;
    }
    if (rectangle || slight) {
        const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
        out.kind = Planned::Kind::Turned;
        out.dst = {cx - w / 2, cy - h / 2, w, h};
        out.angle = rectangle ? std::atan2(double(e1.y), double(e1.x)) * 180.0 / 3.14159265358979323846  // clockwise on screen
                              : angle;
        out.flip = uvFlip;
        if (cross > 0) out.flip ^= SDL_FLIP_VERTICAL;
        out.blend = true;  // turned: the corners outside are see-through
        return true;
    }

    out.kind = Planned::Kind::Triangles;
    const SDL_Color colour{tint.r, tint.g, tint.b, out.alpha};
    for (int i = 0; i < 4; ++i) out.v[i] = {p[i], colour, {quad.uv[i].x, quad.uv[i].y}};
    out.vertices = 4;
    // SDL (2.26) redraws two triangles that form a screen-aligned rectangle as a plain, at
    // most mirrored, copy, which turns a quarter turn into a mirror image. A quad that lies
    // screen-aligned with its picture turned (90 or 270 degrees) is therefore drawn as four
    // triangles around its centre, which SDL draws as they are.
    const bool screenAligned = nearly(p[0].x, p[1].x) && nearly(p[2].x, p[3].x) && nearly(p[0].y, p[3].y) &&
                               nearly(p[1].y, p[2].y);
    if (screenAligned) {
        out.v[4] = {{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2}, colour,
                    {(quad.uv[0].x + quad.uv[2].x) / 2, (quad.uv[0].y + quad.uv[2].y) / 2}};
        out.vertices = 5;
    }

    return true;
}

bool planFill(const Rect& designRect, Color3B color, float opacity, const Placement& map, Planned& p) {
    if (opacity <= 0.0f) return false;
    p = Planned{};
    p.kind = Planned::Kind::Fill;
    p.dst = {designRect.minX() * map.sx, (map.designH - designRect.maxY()) * map.sy, designRect.size.width * map.sx,
             designRect.size.height * map.sy};
    p.tint = color;
    p.alpha = alphaOf(opacity);
    p.covers = p.alpha == 255 && p.dst.x <= 0 && p.dst.y <= 0 && p.dst.x + p.dst.w >= float(map.pixelW) &&
               p.dst.y + p.dst.h >= float(map.pixelH);
    return true;
}

// A draw's rectangle, turned if it is, with a margin for the rounding of a turn's or a triangle's
// edges.
SDL_Rect reachOf(const Planned& p) {
    float x0 = p.dst.x, y0 = p.dst.y, x1 = p.dst.x + p.dst.w, y1 = p.dst.y + p.dst.h;
    int margin = 1;
    switch (p.kind) {
        case Planned::Kind::Copy:
        case Planned::Kind::Fill:
            break;
        case Planned::Kind::Turned: {
            const double rad = p.angle * (3.14159265358979323846 / 180.0);
            const float c = float(std::fabs(std::cos(rad))), s = float(std::fabs(std::sin(rad)));
            const float cx = p.dst.x + p.dst.w / 2, cy = p.dst.y + p.dst.h / 2;
            const float ex = (p.dst.w * c + p.dst.h * s) / 2, ey = (p.dst.w * s + p.dst.h * c) / 2;
            x0 = cx - ex, x1 = cx + ex, y0 = cy - ey, y1 = cy + ey;
            margin = 3;
            break;
        }
        case Planned::Kind::Triangles:
            x0 = y0 = 1e30f;
            x1 = y1 = -1e30f;
            for (int i = 0; i < p.vertices; ++i) {
                x0 = std::min(x0, p.v[i].position.x);
                y0 = std::min(y0, p.v[i].position.y);
                x1 = std::max(x1, p.v[i].position.x);
                y1 = std::max(y1, p.v[i].position.y);
            }
            margin = 2;
            break;
    }
    const auto clampToInt = [](float v) { return int(std::clamp(v, -1e8f, 1e8f)); };
    const int left = clampToInt(std::floor(x0)) - margin, top = clampToInt(std::floor(y0)) - margin;
    const int right = clampToInt(std::ceil(x1)) + margin, bottom = clampToInt(std::ceil(y1)) + margin;
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool samePlan(const Planned& x, const Planned& y) {
    const auto rectsEqual = [](const SDL_FRect& r, const SDL_FRect& q) { return r.x == q.x && r.y == q.y && r.w == q.w && r.h == q.h; };
    if (x.kind != y.kind || x.alpha != y.alpha || x.blend != y.blend || x.flip != y.flip || x.covers != y.covers ||
        x.tint.r != y.tint.r || x.tint.g != y.tint.g || x.tint.b != y.tint.b)
        return false;
    switch (x.kind) {
        case Planned::Kind::Fill:
            return rectsEqual(x.dst, y.dst);
        case Planned::Kind::Copy:
            return SDL_RectEquals(&x.src, &y.src) && rectsEqual(x.dst, y.dst);
        case Planned::Kind::Turned:
            return SDL_RectEquals(&x.src, &y.src) && rectsEqual(x.dst, y.dst) && x.angle == y.angle;
        case Planned::Kind::Triangles:
            if (x.vertices != y.vertices) return false;
            for (int i = 0; i < x.vertices; ++i) {
                const SDL_Vertex &v = x.v[i], &w = y.v[i];
                if (v.position.x != w.position.x || v.position.y != w.position.y || v.tex_coord.x != w.tex_coord.x ||
                    v.tex_coord.y != w.tex_coord.y || v.color.r != w.color.r || v.color.g != w.color.g ||
                    v.color.b != w.color.b || v.color.a != w.color.a)
                    return false;
            }
            return true;
    }
    return false;
}

}  // namespace engine::sdl
