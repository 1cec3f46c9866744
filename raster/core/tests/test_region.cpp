// Regions against their rows worked by hand and a plain model of bits and
// bytes, and the span walker against a brute-force mask: every pixel of
// random masks, rectangles and offsets painted exactly once where all masks
// allow, with the weights of its partial runs.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "raster/core/imgprogress.h"
#include "raster/core/imgregion.h"
#include "raster/core/imgregionimage.h"

namespace {

// The walk over mask records only.
int32_t Walk(IMGOpContext* context, const IMGSpanCallbacks* callbacks, const IMGRect* target,
             const IMGRect* source, const IMGMask* mask1, const IMGRect* rect1, const IMGMask* mask2,
             const IMGRect* rect2) {
    return IMGWalkSpans(context, callbacks, target, source, mask1, rect1, nullptr, nullptr, mask2, rect2,
                        nullptr, nullptr);
}

struct Piece {
    int kind, length;
    bool operator==(const Piece& o) const { return kind == o.kind && length == o.length; }
};
std::vector<Piece> Runs(const IMGRegionRow& row) {
    std::vector<Piece> runs;
    int total = 0;
    for (int k = 0; k < row.count; ++k) {
        runs.push_back({row.runs[k].kind, row.runs[k].length});
        total += row.runs[k].length;
    }
    EXPECT_EQ(total, row.total);
    return runs;
}
std::ostream& operator<<(std::ostream& o, const Piece& r) { return o << r.kind << "x" << r.length; }

TEST(Region, MadeWithoutBackingIsOneInRunPerRow) {
    IMGMask* mask = IMGCreateMask(100, 3);
    ASSERT_EQ(1, IMGCreateMaskRegion(mask));
    ASSERT_NE(nullptr, mask->region);
    EXPECT_EQ(128, mask->region->threshold);
    for (int y = 0; y < 3; ++y) EXPECT_EQ((std::vector<Piece>{{1, 100}}), Runs(mask->region->row[y]));
    EXPECT_EQ(1, IMGRegionPointIn(mask->region, 0, 99));
    EXPECT_EQ(0, IMGRegionPointIn(mask->region, 0, 100));
    EXPECT_EQ(0, IMGRegionPointIn(mask->region, 3, 0));
    int32_t left = 0;
    EXPECT_EQ(&mask->region->row[1].runs[0], IMGRegionRunAt(&mask->region->row[1], 40, &left));
    EXPECT_EQ(60, left);
    EXPECT_EQ(nullptr, IMGRegionRunAt(&mask->region->row[1], 100, &left));
    EXPECT_EQ(nullptr, IMGRegionRunAt(&mask->region->row[1], -1, &left));
    ASSERT_EQ(1, IMGCreateMaskRegion(mask)) << "a region already there is freed first";
    EXPECT_EQ(1, IMGDestroyMask(mask));
    EXPECT_EQ(1, IMGDestroyMask(nullptr));
    IMGRegion* none = nullptr;
    EXPECT_EQ(0, IMGCreateRegion(&none, 0, 5, nullptr, 0));
}

TEST(Region, BytesCutIntoRunsByThreshold) {
    const uint8_t bytes[5] = {0, 0, 128, 255, 255};
    IMGRegionRow row;
    IMGRegionRowInit(&row);
    ASSERT_EQ(1, IMGRegionRowFromBytes(&row, nullptr, bytes, 0, 5, 0));
    EXPECT_EQ((std::vector<Piece>{{0, 2}, {2, 1}, {1, 2}}), Runs(row));
    EXPECT_EQ(bytes, row.runs[1].bytes);
    EXPECT_EQ(2, row.runs[1].position);
    IMGRegionRowFree(&row);
    ASSERT_EQ(1, IMGRegionRowFromBytes(&row, nullptr, bytes, 0, 5, 128));
    EXPECT_EQ((std::vector<Piece>{{0, 2}, {1, 3}}), Runs(row));
    // A second piece continuing the last run's kind merges into it.
    ASSERT_EQ(1, IMGRegionRowFromBytes(&row, nullptr, bytes, 3, 2, 128));
    EXPECT_EQ((std::vector<Piece>{{0, 2}, {1, 5}}), Runs(row));
    IMGRegionRowFree(&row);

    // Long stretches and partial runs against a plain cut.
    std::mt19937 random(1);
    std::vector<uint8_t> wide(70000);
    for (size_t i = 0; i < wide.size();) {
        uint8_t v = random() % 3 == 0 ? 0 : random() % 2 ? 255 : static_cast<uint8_t>(1 + random() % 254);
        size_t n = 1 + random() % 4000;
        for (size_t k = 0; k < n && i < wide.size(); ++k, ++i) wide[i] = random() % 50 ? v : 77;
    }
    for (uint8_t threshold : {0, 1, 128, 255}) {
        std::vector<Piece> expect;
        for (size_t i = 0; i < wide.size(); ++i) {
            int kind = IMGRunKindOf(wide[i], threshold);
            if (!expect.empty() && expect.back().kind == kind)
                ++expect.back().length;
            else
                expect.push_back({kind, 1});
        }
        ASSERT_EQ(1, IMGRegionRowFromBytes(&row, nullptr, wide.data(), 0, static_cast<int>(wide.size()),
                                           threshold));
        EXPECT_EQ(expect, Runs(row)) << "threshold " << int(threshold);
        EXPECT_EQ(70000, row.total) << "wider than 16 bits";
        IMGRegionRowFree(&row);
    }
}

TEST(Region, BitsCutIntoRunsFromAnyOffset) {
    std::mt19937 random(6);
    for (int round = 0; round < 200; ++round) {
        int count = 1 + random() % 300, offset = random() % 20;
        std::vector<uint8_t> bits((offset + count + 7) / 8);
        int mode = round % 3;  // random bits, long runs, all one
        bool on = random() % 2;
        for (int i = 0; i < 8 * static_cast<int>(bits.size()); ++i) {
            if (mode == 0) on = random() % 2;
            if (mode == 1 && random() % 40 == 0) on = !on;
            if (on) bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
        std::vector<Piece> expect;
        for (int i = 0; i < count; ++i) {
            int kind = (bits[(offset + i) / 8] >> (7 - (offset + i) % 8)) & 1;
            if (!expect.empty() && expect.back().kind == kind)
                ++expect.back().length;
            else
                expect.push_back({kind, 1});
        }
        IMGRegionRow row;
        IMGRegionRowInit(&row);
        ASSERT_EQ(1, IMGRegionRowFromBits(&row, bits.data(), offset, count));
        ASSERT_EQ(expect, Runs(row)) << "count " << count << " offset " << offset;
        IMGRegionRowFree(&row);
    }
}

TEST(Region, RowsGrowByTwentyAndSplice) {
    IMGRegionRow row;
    IMGRegionRowInit(&row);
    for (int k = 0; k < 20; ++k) {
        const uint8_t b = k % 2 ? 255 : 0;
        ASSERT_EQ(1, IMGRegionRowAppend(&row, nullptr, &b, 0, 3, 0));
    }
    EXPECT_EQ(20, row.capacity);
    const uint8_t in = 255;
    ASSERT_EQ(1, IMGRegionRowAppend(&row, nullptr, &in, 0, 1, 0));
    EXPECT_EQ(20, row.count) << "merged into the last in run";
    const uint8_t out = 0;
    ASSERT_EQ(1, IMGRegionRowAppend(&row, nullptr, &out, 0, 1, 0));
    EXPECT_EQ(21, row.count);
    EXPECT_EQ(40, row.capacity) << "the 21st run";
    IMGRegionRowFree(&row);

    // Setting a span in the middle of one run cuts it in three.
    IMGRegionRowInit(&row);
    ASSERT_EQ(1, IMGRegionRowAppend(&row, nullptr, nullptr, 0, 10, 0));
    IMGRegionRow with;
    IMGRegionRowInit(&with);
    const uint8_t span[3] = {0, 9, 0};
    ASSERT_EQ(1, IMGRegionRowFromBytes(&with, nullptr, span, 0, 3, 0));
    ASSERT_EQ(1, IMGRegionSetRowSpan(&row, 4, &with));
    EXPECT_EQ((std::vector<Piece>{{1, 4}, {0, 1}, {2, 1}, {0, 1}, {1, 3}}), Runs(row));
    EXPECT_EQ(0, with.count) << "the runs moved into the row";
    IMGRegionRowInit(&with);
    ASSERT_EQ(1, IMGRegionRowAppend(&with, nullptr, nullptr, 0, 5, 0));
    ASSERT_EQ(1, IMGRegionSetRowSpan(&row, 2, &with));
    EXPECT_EQ((std::vector<Piece>{{1, 2}, {1, 5}, {1, 3}}), Runs(row)) << "runs are not merged by a splice";
    EXPECT_EQ(1, IMGRegionRowAppend(&with, nullptr, nullptr, 0, 5, 0));
    EXPECT_EQ(0, IMGRegionSetRowSpan(&row, 6, &with)) << "past the row";
    IMGRegionRowFree(&with);
    IMGRegionRowFree(&row);
}

// Masks of random bytes (0, 255 and partial weights) kept alive with their
// regions.
struct ByteMask {
    int width, height;
    std::vector<uint8_t> bytes;
    IMGMask* mask;
    ByteMask(std::mt19937& random, int w, int h) : width(w), height(h), bytes(w * h) {
        uint8_t v = 255;
        for (auto& b : bytes) {
            if (random() % 6 == 0)
                v = random() % 3 == 0 ? 0 : random() % 2 ? 255 : static_cast<uint8_t>(random());
            b = v;
        }
        mask = IMGCreateMask(w, h);
        IMGCreateRegion(&mask->region, w, h, nullptr, 0);
        for (int y = 0; y < h; ++y) {
            IMGRegionRow* row = &mask->region->row[y];
            row->count = row->total = 0;
            IMGRegionRowFromBytes(row, nullptr, bytes.data() + y * w, 0, w, 0);
        }
    }
    ~ByteMask() { IMGDestroyMask(mask); }
    // The byte at target pixel (x, y) for a mask placed at rect moved by
    // (dx, dy); -1 outside.
    int At(int x, int y, const IMGRect& rect, int dx, int dy) const {
        if (x < rect.left + dx || x > rect.right + dx || y < rect.bottom + dy || y > rect.top + dy) return -1;
        int mx = x - rect.left - dx, my = y - rect.bottom - dy;
        if (mx >= width || my >= height) return -1;
        return bytes[my * width + mx];
    }
};

struct Painted {
    std::map<std::pair<int, int>, std::tuple<int, int>> pixels;  // weight 1 and 2, -1 for none
    int rows = 0, begins = 0, ends = 0, spans = 0;
    IMGRect clipped = {};
    static int32_t Begin(void* d, const IMGRect* r) {
        Painted* p = static_cast<Painted*>(d);
        ++p->begins;
        p->clipped = *r;
        return 1;
    }
    static void Row(void* d) { ++static_cast<Painted*>(d)->rows; }
    static void End(void* d) { ++static_cast<Painted*>(d)->ends; }
    static int32_t Span(void* d, int32_t x, int32_t y, int32_t length, const IMGBlendWeights* w) {
        Painted* p = static_cast<Painted*>(d);
        ++p->spans;
        for (int i = 0; i < length; ++i) {
            auto key = std::make_pair(x + i, y);
            EXPECT_EQ(0u, p->pixels.count(key)) << "painted twice";
            p->pixels[key] = {w && w->row1 ? w->row1[i] : -1, w && w->row2 ? w->row2[i] : -1};
        }
        return 1;
    }
};

TEST(WalkSpans, PaintsWhereEveryMaskAllowsAgainstABruteForceMask) {
    std::mt19937 random(9);
    size_t painted1 = 0, weighted2 = 0;
    for (int round = 0; round < 300; ++round) {
        ByteMask m1(random, 1 + random() % 40, 1 + random() % 14);
        ByteMask m2(random, 1 + random() % 40, 1 + random() % 14);
        auto rect = [&](int spread, int w, int h) {
            IMGRect r;
            r.left = static_cast<int>(random() % spread) - spread / 2;
            r.bottom = static_cast<int>(random() % spread) - spread / 2;
            r.right = r.left + w - 1 + static_cast<int>(random() % 5) - 2;
            r.top = r.bottom + h - 1 + static_cast<int>(random() % 5) - 2;
            return r;
        };
        IMGRect target = rect(20, 30, 10), source = target;
        IMGRectOffset(&source, static_cast<int>(random() % 11) - 5, static_cast<int>(random() % 7) - 3);
        IMGRect r1 = rect(8, m1.width, m1.height), r2 = rect(8, m2.width, m2.height);
        bool use1 = round % 4 != 1, use2 = round % 4 != 2;
        int dx = target.left - source.left, dy = target.bottom - source.bottom;

        Painted painted;
        IMGSpanCallbacks cb = {&painted, &Painted::Begin, &Painted::Row, &Painted::Span, &Painted::End};
        ASSERT_EQ(1, Walk(nullptr, &cb, &target, &source, use1 ? m1.mask : nullptr, &r1,
                          use2 ? m2.mask : nullptr, &r2));
        std::map<std::pair<int, int>, std::tuple<int, int>> expect;
        for (int y = target.bottom; y <= target.top; ++y)
            for (int x = target.left; x <= target.right; ++x) {
                int a = use1 ? m1.At(x, y, r1, 0, 0) : 255, b = use2 ? m2.At(x, y, r2, dx, dy) : 255;
                if (a <= 0 || b <= 0) continue;
                std::vector<int> weights;
                if (use1 && a != 255) weights.push_back(a);
                if (use2 && b != 255) weights.push_back(b);
                weights.resize(2, -1);
                expect[{x, y}] = {weights[0], weights[1]};
            }
        ASSERT_EQ(expect, painted.pixels) << "round " << round;
        for (const auto& p : painted.pixels) {
            ++painted1;
            weighted2 += std::get<1>(p.second) >= 0;
        }
        EXPECT_EQ(painted.begins, painted.ends);
        if (painted.begins) {
            EXPECT_EQ(painted.clipped.top - painted.clipped.bottom + 1, painted.rows);
        }
    }
    // The rounds paint enough, with two partial weights, to mean something.
    EXPECT_GT(painted1, 2000u);
    EXPECT_GT(weighted2, 50u);
}

TEST(WalkSpans, WithoutMasksPerRowOrOnce) {
    IMGRect target = {5, 14, 24, 10};
    Painted rows;
    IMGSpanCallbacks cb = {&rows, &Painted::Begin, &Painted::Row, &Painted::Span, &Painted::End};
    ASSERT_EQ(1, Walk(nullptr, &cb, &target, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(5, rows.spans) << "height times with the full width";
    EXPECT_EQ(100u, rows.pixels.size());
    EXPECT_EQ(1u, rows.pixels.count({5, 10}));
    EXPECT_EQ(5, rows.rows);

    Painted once;
    cb = {&once, nullptr, nullptr, &Painted::Span, nullptr};
    ASSERT_EQ(1, Walk(nullptr, &cb, &target, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, once.spans);
    EXPECT_EQ(20u, once.pixels.size());
    EXPECT_EQ(1u, once.pixels.count({0, 0})) << "x and y 0";

    EXPECT_EQ(0, Walk(nullptr, nullptr, &target, nullptr, nullptr, nullptr, nullptr, nullptr));
    cb.span = nullptr;
    EXPECT_EQ(0, Walk(nullptr, &cb, &target, nullptr, nullptr, nullptr, nullptr, nullptr));
}

struct Stopper {
    int spans = 0, ends = 0, stopAt = 0;
    static int32_t Skip(void*, const IMGRect*) { return 0; }
    static int32_t Span(void* d, int32_t, int32_t, int32_t, const IMGBlendWeights*) {
        Stopper* s = static_cast<Stopper*>(d);
        return ++s->spans != s->stopAt;
    }
    static void End(void* d) { ++static_cast<Stopper*>(d)->ends; }
    static void Row(void*) {}
};

TEST(WalkSpans, StopsSkipsAndReportsProgress) {
    IMGRect target = {0, 39, 9, 0};
    Stopper skip;
    IMGSpanCallbacks cb = {&skip, &Stopper::Skip, &Stopper::Row, &Stopper::Span, &Stopper::End};
    EXPECT_EQ(1, Walk(nullptr, &cb, &target, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, skip.spans);
    EXPECT_EQ(1, skip.ends) << "end follows begin";

    Stopper stop;
    stop.stopAt = 3;
    cb = {&stop, nullptr, &Stopper::Row, &Stopper::Span, &Stopper::End};
    EXPECT_EQ(0, Walk(nullptr, &cb, &target, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(3, stop.spans);
    EXPECT_EQ(1, stop.ends);

    // Masks need target and source of one size.
    IMGMask* mask = IMGCreateMask(10, 40);
    IMGCreateMaskRegion(mask);
    IMGRect other = {0, 38, 9, 0};
    EXPECT_EQ(0, Walk(nullptr, &cb, &target, &other, mask, nullptr, nullptr, nullptr));
    IMGMask bare = {10, 40, nullptr};
    EXPECT_EQ(0, Walk(nullptr, &cb, &target, nullptr, &bare, nullptr, nullptr, nullptr)) << "no region";

    struct Reports {
        std::vector<uint32_t> done;
        int cancelAt = -1;
        static int32_t Proc(uint32_t d, uint32_t t, void* p) {
            Reports* r = static_cast<Reports*>(p);
            EXPECT_EQ(40u, t);
            r->done.push_back(d);
            return static_cast<int>(r->done.size()) - 1 != r->cancelAt;
        }
    } reports;
    IMGOpContext* context = IMGCreateOpContext();
    context->progress = &Reports::Proc;
    context->progressData = &reports;
    Stopper walk;
    cb = {&walk, nullptr, &Stopper::Row, &Stopper::Span, &Stopper::End};
    EXPECT_EQ(1, Walk(context, &cb, &target, nullptr, mask, nullptr, nullptr, nullptr));
    EXPECT_EQ(21u, reports.done.size()) << "(0, 40) and one report every 2 rows";
    EXPECT_EQ(40u, reports.done.back());
    reports.done.clear();
    reports.cancelAt = 4;
    EXPECT_EQ(0, Walk(context, &cb, &target, nullptr, mask, nullptr, nullptr, nullptr));
    EXPECT_EQ(5u, reports.done.size()) << "the walk ends at the cancel";
    IMGDestroyOpContext(context);
    IMGDestroyMask(mask);
}

}  // namespace
