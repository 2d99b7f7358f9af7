// engine/src/sdl/triangle_copy.cpp — see triangle_copy.h.
//
// SDL's rules, followed to the pixel: corners truncated to whole pixels and doubled (its fixed
// point has one bit), texture coordinates truncated to whole texels with a corner on the far
// edge pulled back by one, edge functions taken at pixel centres with the top-left rule, and a
// texel picked by truncating the barycentric mean of the corners' texels. Where SDL divides at
// every pixel, each row here finds where it enters and leaves the triangle from the three edge
// functions and steps the quotients along it.
#include "sdl/triangle_copy.h"

#include <algorithm>
#include <cstdlib>

namespace engine::sdl {
namespace {

struct Point {
    int x, y;
};

long long cross(const Point& a, const Point& b, long long cx, long long cy) {
    return (long long)(b.x - a.x) * (cy - a.y) - (long long)(b.y - a.y) * (cx - a.x);
}

bool topLeft(const Point& a, const Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

long long floorDiv(long long n, long long d) {  // d > 0
    long long q = n / d;
    if (n % d != 0 && n < 0) --q;
    return q;
}

// A quotient n / d (d > 0, n >= 0 where it is read) stepped by dn at a time without dividing;
// the quotient (a texel) and the remainder (below d, the triangle's doubled area) are small.
struct Stepped {
    int q = 0, r = 0, dq = 0, dr = 0, d = 1;
    void start(long long n, long long step, long long divisor) {
        const long long q0 = floorDiv(n, divisor), dq0 = floorDiv(step, divisor);
        d = int(divisor);
        q = int(q0);
        r = int(n - q0 * divisor);
        dq = int(dq0);
        dr = int(step - dq0 * divisor);
    }
    void next() {
        q += dq;
        r += dr;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

}  // namespace

void copyTriangle(const Pixels& picture, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const Pixels& into) {
    if (!picture.data || !into.data || picture.w <= 0 || picture.h <= 0) return;
    const SDL_Vertex* v[3] = {&a, &b, &c};
    Point d[3], s[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = {int(v[i]->position.x) * 2, int(v[i]->position.y) * 2};
        s[i] = {int(v[i]->tex_coord.x * float(picture.w)), int(v[i]->tex_coord.y * float(picture.h))};
    }
    long long area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return;

    // The rectangle walked: from the least corner to (not including) the greatest.
    const int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    int rx = minX >> 1, ry = minY >> 1, rw = (maxX - minX) >> 1, rh = (maxY - minY) >> 1;
    // Texels on the far edge of the corners' texels are one short.
    {
        const int sMinX = std::min({s[0].x, s[1].x, s[2].x}), sMaxX = std::max({s[0].x, s[1].x, s[2].x});
        const int sMinY = std::min({s[0].y, s[1].y, s[2].y}), sMaxY = std::max({s[0].y, s[1].y, s[2].y});
        for (Point& t : s) {
            if (sMaxX > sMinX && t.x == sMaxX) --t.x;
            if (sMaxY > sMinY && t.y == sMaxY) --t.y;
        }
    }
    // Clipped to the pixels there are.
    const int cx0 = std::max(rx, 0), cy0 = std::max(ry, 0);
    const int cx1 = std::min(rx + rw, into.w), cy1 = std::min(ry + rh, into.h);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    rx = cx0;
    ry = cy0;
    rw = cx1 - cx0;
    rh = cy1 - cy0;

    const bool clockwise = area > 0;
    area = std::llabs(area);
    const long long sign = clockwise ? 1 : -1;
    // Per pixel to the right, and per row down, for the edge functions of (1,2), (2,0), (0,1).
    const long long stepX[3] = {sign * 2LL * (d[1].y - d[2].y), sign * 2LL * (d[2].y - d[0].y), sign * 2LL * (d[0].y - d[1].y)};
    const long long stepY[3] = {sign * 2LL * (d[2].x - d[1].x), sign * 2LL * (d[0].x - d[2].x), sign * 2LL * (d[1].x - d[0].x)};
    const long long px = 2LL * rx + 1, py = 2LL * ry + 1;
    long long row[3] = {sign * cross(d[1], d[2], px, py), sign * cross(d[2], d[0], px, py), sign * cross(d[0], d[1], px, py)};
    const long long bias[3] = {topLeft(d[1], d[2], clockwise) ? 0 : -1, topLeft(d[2], d[0], clockwise) ? 0 : -1,
                               topLeft(d[0], d[1], clockwise) ? 0 : -1};
    const long long s20x = s[0].x - s[2].x, s21x = s[1].x - s[2].x, s20y = s[0].y - s[2].y, s21y = s[1].y - s[2].y;
    const long long areaX = (long long)s[2].x * area, areaY = (long long)s[2].y * area;
    const long long stepU = stepX[0] * s20x + stepX[1] * s21x, stepV = stepX[0] * s20y + stepX[1] * s21y;

    for (int y = 0; y < rh; ++y, row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2]) {
        // Where each edge function (plus its bias) is not negative along the row.
        long long lo = 0, hi = rw - 1;
        for (int e = 0; e < 3 && lo <= hi; ++e) {
            const long long at0 = row[e] + bias[e];
            if (stepX[e] == 0) {
                if (at0 < 0) hi = -1;
            } else if (stepX[e] > 0) {
                lo = std::max(lo, -floorDiv(at0, stepX[e]));  // the first x with at0 + x * step >= 0
            } else {
                hi = std::min(hi, floorDiv(at0, -stepX[e]));
            }
        }
        if (lo > hi) continue;
        const long long w0 = row[0] + lo * stepX[0], w1 = row[1] + lo * stepX[1];
        const long long nu = w0 * s20x + w1 * s21x + areaX, nv = w0 * s20y + w1 * s21y + areaY;
        const long long span = hi - lo;
        // The texels at both ends of the run; between them they lie on a line.
        const long long u0 = floorDiv(nu, area), u1 = floorDiv(nu + span * stepU, area);
        const long long v0 = floorDiv(nv, area), v1 = floorDiv(nv + span * stepV, area);
        const bool inside = std::min(u0, u1) >= 0 && std::max(u0, u1) < picture.w && std::min(v0, v1) >= 0 && std::max(v0, v1) < picture.h;
        Stepped u, t;
        u.start(nu, stepU, area);
        t.start(nv, stepV, area);
        std::uint32_t* out = into.data + std::ptrdiff_t(ry + y) * into.pitch + rx + lo;
        const int n = int(span) + 1;
        if (inside) {
            for (int x = 0; x < n; ++x, u.next(), t.next()) out[x] = picture.data[t.q * picture.pitch + u.q];
        } else {  // a texel coordinate at the picture's far edge (SDL reads past it; here it stays on it)
            for (int x = 0; x < n; ++x, u.next(), t.next())
                out[x] = picture.data[std::clamp(t.q, 0, picture.h - 1) * picture.pitch + std::clamp(u.q, 0, picture.w - 1)];
        }
    }
}

}  // namespace engine::sdl
