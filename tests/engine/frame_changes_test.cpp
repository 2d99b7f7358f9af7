// Where two frames' draws can make different pixels: held against every pixel of a small frame,
// where the draws touching it, bottom up, are compared one by one, through random changes of
// every kind; and precise enough that a change costs only the rectangles it touches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sdl/frame_changes.h"

namespace {

using engine::sdl::changedRects;
using engine::sdl::mergedRects;

constexpr int kW = 64, kH = 48;
const SDL_Rect kArea{0, 0, kW, kH};

// A draw: the rectangle it touches and what it draws there (two draws with the same id draw the
// same pixels).
struct Draw {
    SDL_Rect rect;
    int id;
};

std::vector<SDL_Rect> rectsOf(const std::vector<Draw>& draws) {
    std::vector<SDL_Rect> out;
    for (const Draw& d : draws) out.push_back(d.rect);
    return out;
}

std::vector<SDL_Rect> changes(const std::vector<Draw>& before, const std::vector<Draw>& now, const SDL_Rect& area = kArea) {
    return changedRects(rectsOf(before), rectsOf(now),
                        [&](std::size_t i, std::size_t j) { return before[i].id == now[j].id; }, area);
}

bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// What makes pixel x, y: the ids of the draws that touch it, bottom up.
std::vector<int> makersOf(const std::vector<Draw>& draws, int x, int y) {
    std::vector<int> out;
    for (const Draw& d : draws)
        if (inside(d.rect, x, y)) out.push_back(d.id);
    return out;
}

// Every pixel whose makers differ lies in a returned rectangle; the rectangles lie within the
// frame and none overlaps another.
void expectSound(const std::vector<Draw>& before, const std::vector<Draw>& now, const std::vector<SDL_Rect>& rects,
                 const std::string& what) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SDL_Rect within;
        ASSERT_TRUE(SDL_IntersectRect(&rects[i], &kArea, &within) && SDL_RectEquals(&within, &rects[i])) << what;
        for (std::size_t j = i + 1; j < rects.size(); ++j) ASSERT_FALSE(SDL_HasIntersection(&rects[i], &rects[j])) << what;
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (makersOf(before, x, y) == makersOf(now, x, y)) continue;
            bool covered = false;
            for (const SDL_Rect& r : rects) covered = covered || inside(r, x, y);
            ASSERT_TRUE(covered) << what << ": pixel " << x << "," << y << " changes outside every rectangle";
        }
}

long pixelsOf(const std::vector<SDL_Rect>& rects) {
    long n = 0;
    for (const SDL_Rect& r : rects) n += long(r.w) * r.h;
    return n;
}

TEST(FrameChanges, EveryPixelThatCanChangeIsInARectangle) {
    std::mt19937 random(5);
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto someRect = [&] { return SDL_Rect{number(-10, kW), number(-10, kH), number(1, 30), number(1, 24)}; };
    int nextId = 1;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<Draw> before;
        for (int n = number(0, 30); n > 0; --n) before.push_back({someRect(), nextId++});
        std::vector<Draw> now = before;
        std::string what = "trial " + std::to_string(trial) + ":";
        const int edits = trial % 40 == 39 ? 70 : number(0, 6);  // now and then more than lining up takes
        for (int e = 0; e < edits; ++e) {
            const int kind = number(0, 5);
            const std::size_t at = now.empty() ? 0 : std::size_t(number(0, int(now.size()) - 1));
            if (kind == 0 || now.empty()) {
                now.insert(now.begin() + std::ptrdiff_t(now.empty() ? 0 : at), {someRect(), nextId++});
                what += " added";
            } else if (kind == 1) {
                now.erase(now.begin() + std::ptrdiff_t(at));
                what += " removed";
            } else if (kind == 2) {
                now[at] = {someRect(), nextId++};
                what += " moved";
            } else if (kind == 3) {
                now[at].id = nextId++;
                what += " changed in place";
            } else if (kind == 4 && at + 1 < now.size()) {
                std::swap(now[at], now[at + 1]);
                what += " swapped";
            } else {
                what += " left";
            }
        }
        const std::vector<SDL_Rect> rects = changes(before, now);
        expectSound(before, now, rects, what);
        if (HasFatalFailure()) return;
    }
}

TEST(FrameChanges, OnlyWhatAChangeTouchesIsDrawnAgain) {
    // A row of draws far apart on a wide frame, and a wall under them.
    const SDL_Rect wide{0, 0, 1000, 100};
    std::vector<Draw> row{{wide, 1}};
    for (int i = 0; i < 6; ++i) row.push_back({{20 + 150 * i, 20, 6, 6}, 10 + i});
    struct Case {
        const char* name;
        std::function<void(std::vector<Draw>&)> change;
        long most;  // pixels drawn again at most
    };
    const Case cases[] = {
        {"nothing", [](std::vector<Draw>&) {}, 0},
        {"one changed in place", [](std::vector<Draw>& d) { d[3].id = 99; }, 36},
        {"one moved a little", [](std::vector<Draw>& d) { d[3] = {{321, 21, 6, 6}, 99}; }, 7 * 7},
        {"one added among them", [](std::vector<Draw>& d) { d.insert(d.begin() + 2, {{400, 60, 4, 4}, 99}); }, 16},
        {"one taken away among them", [](std::vector<Draw>& d) { d.erase(d.begin() + 2); }, 36},
        {"one added and another taken away", [](std::vector<Draw>& d) {
             d.insert(d.begin() + 2, {{400, 60, 4, 4}, 99});
             d.erase(d.begin() + 6);
         }, 16 + 36},
        {"the first and the last changed", [](std::vector<Draw>& d) {
             d[1].id = 98;
             d[6].id = 99;
         }, 2 * 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Draw> now = row;
        c.change(now);
        const std::vector<SDL_Rect> rects = changes(row, now, wide);
        EXPECT_LE(pixelsOf(rects), c.most);
        EXPECT_GE(pixelsOf(rects), c.most > 0 ? 16 : 0);
    }
    // A wall that changes is all of it.
    std::vector<Draw> newWall = row;
    newWall[0].id = 2;
    const std::vector<SDL_Rect> all = changes(row, newWall, wide);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(SDL_RectEquals(&all[0], &wide));
}

TEST(FrameChanges, RectanglesAreMergedIntoAFewThatDoNotOverlap) {
    struct Case {
        const char* name;
        std::vector<SDL_Rect> rects;
        std::size_t most, expected;
    };
    const Case cases[] = {
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 8, 1},
        {"far apart", {{0, 0, 10, 10}, {200, 200, 10, 10}}, 8, 2},
        {"side by side", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 8, 1},
        {"empty ones dropped", {{0, 0, 0, 10}, {4, 4, 10, 0}, {300, 300, 5, 5}}, 8, 1},
        {"too many far apart", {{0, 0, 10, 10}, {300, 0, 10, 10}, {600, 0, 10, 10}, {900, 0, 10, 10}, {1200, 0, 10, 10}}, 3, 3},
        {"a merge that meets a third", {{0, 0, 4, 4}, {200, 0, 4, 4}, {100, 0, 4, 200}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SDL_Rect> merged = mergedRects(c.rects, c.most);
        EXPECT_EQ(merged.size(), c.expected);
        for (std::size_t i = 0; i < merged.size(); ++i)
            for (std::size_t j = i + 1; j < merged.size(); ++j) EXPECT_FALSE(SDL_HasIntersection(&merged[i], &merged[j]));
        for (const SDL_Rect& r : c.rects) {
            if (r.w <= 0 || r.h <= 0) continue;
            bool held = false;
            for (const SDL_Rect& m : merged) {
                SDL_Rect both;
                held = held || (SDL_IntersectRect(&r, &m, &both) && SDL_RectEquals(&both, &r));
            }
            EXPECT_TRUE(held) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

}  // namespace
