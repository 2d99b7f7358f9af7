// engine/src/frame_changes.cpp — see frame_changes.h.
#include "frame_changes.h"

#include <algorithm>

namespace engine {

namespace {

// Past this many draws come, gone or changed, lining the lists up costs more than drawing.
constexpr int kMostEdits = 48;
// Two rectangles whose common box adds at most this many pixels are drawn as that box.
constexpr long kFewPixels = 48 * 48;
// More rectangles than this to begin with: drawn as one box round them all.
constexpr std::size_t kMostToMerge = 96;

long areaOf(const PixelRect& r) { return long(r.w) * long(r.h); }

PixelRect boxOf(const PixelRect& a, const PixelRect& b) { return unionOf(a, b); }

// What drawing the common box of a and b adds to drawing a and b.
long wasteOf(const PixelRect& a, const PixelRect& b) {
    const long overlap = areaOf(intersection(a, b));
    return areaOf(boxOf(a, b)) - (areaOf(a) + areaOf(b) - overlap);
}

// Marks the draws of `a` (n) and `b` (m) that the longest run they share in order holds (Myers'
// greedy difference, at most `most` draws apart). False when they are further apart than that.
bool lineUp(int n, int m, const std::function<bool(int, int)>& same, int most, std::vector<char>& sharedA,
            std::vector<char>& sharedB) {
    const int edits = std::min(n + m, most);
    const int off = edits + 1;
    std::vector<int> v(std::size_t(2 * edits + 3), 0);
    std::vector<std::vector<int>> trace;  // v as each round found it
    for (int d = 0; d <= edits; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            const bool down = k == -d || (k != d && v[std::size_t(off + k - 1)] < v[std::size_t(off + k + 1)]);
            int x = down ? v[std::size_t(off + k + 1)] : v[std::size_t(off + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            v[std::size_t(off + k)] = x;
            if (x < n || y < m) continue;
            // Back from the end: each round's run of shared draws, then the draw it came or went by.
            sharedA.assign(std::size_t(n), 0);
            sharedB.assign(std::size_t(m), 0);
            for (int e = d; e >= 0; --e) {
                const std::vector<int>& w = trace[std::size_t(e)];
                const int kk = x - y;
                int px = 0, py = 0;
                if (e > 0) {
                    const bool wentDown = kk == -e || (kk != e && w[std::size_t(off + kk - 1)] < w[std::size_t(off + kk + 1)]);
                    const int pk = wentDown ? kk + 1 : kk - 1;
                    px = w[std::size_t(off + pk)];
                    py = px - pk;
                    // The edit itself moves one step from (px, py); the run follows it.
                    const int sx = wentDown ? px : px + 1, sy = wentDown ? py + 1 : py;
                    while (x > sx && y > sy) sharedA[std::size_t(--x)] = sharedB[std::size_t(--y)] = 1;
                    x = px;
                    y = py;
                } else {
                    while (x > 0 && y > 0) sharedA[std::size_t(--x)] = sharedB[std::size_t(--y)] = 1;
                }
            }
            return true;
        }
    }
    return false;
}

}  // namespace

bool meets(const PixelRect& a, const PixelRect& b) {
    if (a.empty() || b.empty()) return false;
    return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) && std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h);
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    if (!meets(a, b)) return {};
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    return {x0, y0, std::min(a.x + a.w, b.x + b.w) - x0, std::min(a.y + a.h, b.y + b.h) - y0};
}

PixelRect unionOf(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

std::vector<PixelRect> mergedRects(std::vector<PixelRect> rects, std::size_t most) {
    std::erase_if(rects, [](const PixelRect& r) { return r.w <= 0 || r.h <= 0; });
    if (rects.size() > kMostToMerge) {
        PixelRect box = rects.front();
        for (const PixelRect& r : rects) box = boxOf(box, r);
        return {box};
    }
    // Overlapping rectangles always become one (a pixel is drawn in one pass only); others when
    // their box adds few pixels.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
                if (!meets(rects[i], rects[j]) && wasteOf(rects[i], rects[j]) > kFewPixels) continue;
                rects[i] = boxOf(rects[i], rects[j]);
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                merged = true;
            }
    }
    // Then the two that waste least, until few enough are left (a box of two that do not overlap
    // may overlap a third: it is merged with it as well).
    while (rects.size() > std::max<std::size_t>(most, 1)) {
        std::size_t bi = 0, bj = 1;
        long best = wasteOf(rects[0], rects[1]);
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (const long w = wasteOf(rects[i], rects[j]); w < best) best = w, bi = i, bj = j;
        rects[bi] = boxOf(rects[bi], rects[bj]);
        rects.erase(rects.begin() + std::ptrdiff_t(bj));
        for (std::size_t j = 0; j < rects.size(); ++j) {
            if (j == bi || !meets(rects[bi], rects[j])) continue;
            rects[bi] = boxOf(rects[bi], rects[j]);
            rects.erase(rects.begin() + std::ptrdiff_t(j));
            if (j < bi) --bi;
            j = std::size_t(-1);  // from the start again: the box grew
        }
    }
    return rects;
}

std::vector<PixelRect> changedRects(std::span<const PixelRect> before, std::span<const PixelRect> now,
                                   const std::function<bool(std::size_t, std::size_t)>& same, const PixelRect& area) {
    // What both frames begin and end with is shared as it is; the middle is lined up.
    std::size_t head = 0;
    while (head < before.size() && head < now.size() && same(head, head)) ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head && same(before.size() - 1 - tail, now.size() - 1 - tail))
        ++tail;
    const int n = int(before.size() - head - tail), m = int(now.size() - head - tail);
    std::vector<char> sharedA, sharedB;
    if (!lineUp(n, m, [&](int i, int j) { return same(head + std::size_t(i), head + std::size_t(j)); }, kMostEdits, sharedA,
                sharedB))
        return {area};
    std::vector<PixelRect> changed;
    for (int i = 0; i < n; ++i)
        if (!sharedA[std::size_t(i)]) changed.push_back(before[head + std::size_t(i)]);
    for (int j = 0; j < m; ++j)
        if (!sharedB[std::size_t(j)]) changed.push_back(now[head + std::size_t(j)]);
    for (PixelRect& r : changed) r = intersection(r, area);
    return mergedRects(std::move(changed));
}

}  // namespace engine
