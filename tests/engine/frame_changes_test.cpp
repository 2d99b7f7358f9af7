// Where two frames' draws can make different pixels: held against every pixel of a small frame,
// where the draws touching it, bottom up, are compared one by one, through random changes of
// every kind; and precise enough that a change costs only the rectangles it touches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frame_changes.h"

namespace {

using engine::changedRects;
using engine::intersection;
using engine::meets;
using engine::mergedRects;
using engine::PixelRect;

// The frame is small because expectSound walks all its pixels and builds two lists of ids for each
// one.
constexpr int kW = 64, kH = 48;
const PixelRect kArea{0, 0, kW, kH};

// A draw: the rectangle it touches and what it draws there (two draws with the same id draw the
// same pixels).
struct Draw {
    // May reach outside the frame, or lie wholly outside it.
    PixelRect rect;
    int id;
};

// Keeps the order of the draws, so index i here is index i there; the comparison in changes()
// relies on that.
std::vector<PixelRect> rectsOf(const std::vector<Draw>& draws) {
    std::vector<PixelRect> out;
    for (const Draw& d : draws) out.push_back(d.rect);
    return out;
}

std::vector<PixelRect> changes(const std::vector<Draw>& before, const std::vector<Draw>& now, const PixelRect& area = kArea) {
    // Only ids are compared here, as the rectangles go in separately. So a draw that moves must
    // get a new id, as the edits in these tests give it.
    return changedRects(rectsOf(before), rectsOf(now),
                        [&](std::size_t i, std::size_t j) { return before[i].id == now[j].id; }, area);
}

// The right and bottom edges are outside: a rectangle at 0 that is 10 wide holds x from 0 to 9.
bool inside(const PixelRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// What makes pixel x, y: the ids of the draws that touch it, bottom up.
std::vector<int> makersOf(const std::vector<Draw>& draws, int x, int y) {
    // The order counts as well as the ids: two overlapping draws that swap places change the list
    // where both touch, and nowhere else.
    std::vector<int> out;
    for (const Draw& d : draws)
        if (inside(d.rect, x, y)) out.push_back(d.id);
    return out;
}

// Every pixel whose makers differ lies in a returned rectangle; the rectangles lie within the
// frame and none overlaps another.
void expectSound(const std::vector<Draw>& before, const std::vector<Draw>& now, const std::vector<PixelRect>& rects,
                 const std::string& what) {
    // A failed ASSERT leaves only this function, so the caller has to ask HasFatalFailure() before
    // going on.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // A rectangle equal to its own intersection with the frame has no part outside it.
        ASSERT_TRUE(!rects[i].empty() && intersection(rects[i], kArea) == rects[i]) << what;
        for (std::size_t j = i + 1; j < rects.size(); ++j) ASSERT_FALSE(meets(rects[i], rects[j])) << what;
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Checked one way only: a rectangle may also cover pixels that stay the same. How
            // tight the rectangles are is measured in OnlyWhatAChangeTouchesIsDrawnAgain.
            if (makersOf(before, x, y) == makersOf(now, x, y)) continue;
            bool covered = false;
            for (const PixelRect& r : rects) covered = covered || inside(r, x, y);
            ASSERT_TRUE(covered) << what << ": pixel " << x << "," << y << " changes outside every rectangle";
        }
}

long pixelsOf(const std::vector<PixelRect>& rects) {
    // A sum of areas, which is a count of pixels only as long as the rectangles do not overlap.
    long n = 0;
    for (const PixelRect& r : rects) n += long(r.w) * r.h;
    return n;
}

TEST(FrameChanges, EveryPixelThatCanChangeIsInARectangle) {
    // A fixed seed, so a failing trial comes back on the next run.
    std::mt19937 random(5);
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Starts up to 10 left of or above the frame and as far as its right and bottom edges, so some
    // draws are cut off and some touch no pixel: one at x = 64 lies just past the last column, 63.
    auto someRect = [&] { return PixelRect{number(-10, kW), number(-10, kH), number(1, 30), number(1, 24)}; };
    // Runs on through all trials, so two draws share an id only when one is an unedited copy of
    // the other.
    int nextId = 1;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<Draw> before;
        for (int n = number(0, 30); n > 0; --n) before.push_back({someRect(), nextId++});
        std::vector<Draw> now = before;
        std::string what = "trial " + std::to_string(trial) + ":";
        const int edits = trial % 40 == 39 ? 70 : number(0, 6);  // now and then more than lining up takes
        for (int e = 0; e < edits; ++e) {
            const int kind = number(0, 5);
            // An empty list would ask for a number from 0 to -1, which the distribution does not
            // allow; the branch below then adds a draw whatever the kind.
            const std::size_t at = now.empty() ? 0 : std::size_t(number(0, int(now.size()) - 1));
            if (kind == 0 || now.empty()) {
                // The new draw goes in under the one at this index, shifting the later ones up by
                // one.
                now.insert(now.begin() + std::ptrdiff_t(now.empty() ? 0 : at), {someRect(), nextId++});
                what += " added";
            } else if (kind == 1) {
                now.erase(now.begin() + std::ptrdiff_t(at));
                what += " removed";
            } else if (kind == 2) {
                now[at] = {someRect(), nextId++};
                what += " moved";
            } else if (kind == 3) {
                // Same rectangle, new id: only the comparison of ids can tell this change.
                now[at].id = nextId++;
                what += " changed in place";
            } else if (kind == 4 && at + 1 < now.size()) {
                std::swap(now[at], now[at + 1]);
                what += " swapped";
            } else {
                what += " left";
            }
        }
        const std::vector<PixelRect> rects = changes(before, now);
        expectSound(before, now, rects, what);
        if (HasFatalFailure()) return;
    }
}

TEST(FrameChanges, OnlyWhatAChangeTouchesIsDrawnAgain) {
    // A row of draws far apart on a wide frame, and a wall under them.
    const PixelRect wide{0, 0, 1000, 100};
    // The wall is index 0, so the small draws are 1 to 6, at x = 20, 170, 320 and so on to 770.
    std::vector<Draw> row{{wide, 1}};
    for (int i = 0; i < 6; ++i) row.push_back({{20 + 150 * i, 20, 6, 6}, 10 + i});
    struct Case {
        const char* name;
        std::function<void(std::vector<Draw>&)> change;
        // For the small move, x goes from 320 to 321 and y from 20 to 21, so one 7 by 7 box holds
        // both the old and the new 6 by 6 place.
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
             // The insertion has shifted the row, so index 6 is now the draw at x = 620: 16 pixels
             // for the new draw and 36 for the one gone.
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
        const std::vector<PixelRect> rects = changes(row, now, wide);
        EXPECT_LE(pixelsOf(rects), c.most);
        // The smallest real change here is the 4 by 4 draw, so fewer than 16 pixels would mean
        // that a change was missed.
        EXPECT_GE(pixelsOf(rects), c.most > 0 ? 16 : 0);
    }
    // A wall that changes is all of it.
    std::vector<Draw> newWall = row;
    // The wall touches the whole frame, so the unchanged draws above it save nothing.
    newWall[0].id = 2;
    const std::vector<PixelRect> all = changes(row, newWall, wide);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0] == wide);
}

TEST(FrameChanges, RectanglesAreMergedIntoAFewThatDoNotOverlap) {
    struct Case {
        const char* name;
        std::vector<PixelRect> rects;
        // The first is the limit handed to mergedRects, the second the number that must come back.
        // Rectangles side by side share no pixel and still become one. In the last case, joining
        // the two small ones spans x from 0 to 203, across the tall one at 100.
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
        const std::vector<PixelRect> merged = mergedRects(c.rects, c.most);
        EXPECT_EQ(merged.size(), c.expected);
        for (std::size_t i = 0; i < merged.size(); ++i)
            for (std::size_t j = i + 1; j < merged.size(); ++j) EXPECT_FALSE(meets(merged[i], merged[j]));
        for (const PixelRect& r : c.rects) {
            // An empty rectangle has no pixels to hold, and the merging may drop it.
            if (r.w <= 0 || r.h <= 0) continue;
            bool held = false;
            for (const PixelRect& m : merged) {
                // One merged rectangle must hold the whole of r; being covered by several together
                // does not count.
                held = held || (!r.empty() && intersection(r, m) == r);
            }
            EXPECT_TRUE(held) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

// The rectangle arithmetic the merging stands on, at the edges where an off-by-one would hide.
TEST(FrameChanges, RectanglesMeetOnlyWhereTheyShareAPixel) {
    struct Case {
        const char* name;
        PixelRect a, b;
        // What the two share, {} for nothing, and the smallest box around both. Left of the
        // origin, a spans x from -5 to 4 and b from -8 to -5, so they share the single column -5
        // and the box is 13 wide.
        PixelRect common, both;
    };
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 6, 10, 10}, {5, 6, 5, 4}, {0, 0, 15, 16}},
        {"side by side", {0, 0, 10, 10}, {10, 0, 10, 10}, {}, {0, 0, 20, 10}},
        {"one above the other", {0, 0, 10, 10}, {0, 10, 10, 5}, {}, {0, 0, 10, 15}},
        {"one inside the other", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {"one pixel in common", {0, 0, 10, 10}, {9, 9, 4, 4}, {9, 9, 1, 1}, {0, 0, 13, 13}},
        {"left of the origin", {-5, -5, 10, 10}, {-8, 2, 4, 1}, {-5, 2, 1, 1}, {-8, -5, 13, 10}},
        {"an empty one", {0, 0, 10, 10}, {3, 3, 0, 4}, {}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked in both orders, since the answer must not depend on which rectangle comes first.
        EXPECT_EQ(meets(c.a, c.b), !c.common.empty());
        EXPECT_EQ(meets(c.b, c.a), !c.common.empty());
        // Where nothing is shared the result must equal a default PixelRect, not merely be empty.
        EXPECT_TRUE(intersection(c.a, c.b) == c.common);
        EXPECT_TRUE(engine::unionOf(c.a, c.b) == c.both);
    }
}

}  // namespace
