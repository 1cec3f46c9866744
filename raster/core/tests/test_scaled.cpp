// Scaled copies and scaled composes against a model of their own: nearest
// pixel by its closed form, averaging and interpolation per destination
// pixel (horizontal overlap or centred interpolation, then the rows by
// their units scaled to a power of two), the same through a transparency
// image. The scaled copy against the general road of a scaled compose
// (masks, a converted or a merely equal type), stretched selection masks,
// heap and cache images, solid tiles, cancellation and swap-file faults
// leaving every pixel old or scaled.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/tests/filefaults.h"
#include "raster/core/tests/imageharness.h"

using namespace imgtest;

namespace {

ContextPtr Context(int32_t kind) {
    ContextPtr c(IMGCreateOpContext());
    if (c) c->resamplingKind = kind;
    return c;
}

int32_t SamplesOf(int32_t type) {
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
        case IMG_TYPE_RGB48:
            return 3;
        case IMG_TYPE_CMYK32:
            return 4;
        default:
            return 1;
    }
}
int32_t SampleBytesOf(int32_t type) { return type == IMG_TYPE_RGB48 || type == IMG_TYPE_GRAY16 ? 2 : 1; }

Shape ShapeOf(int32_t type, int32_t width, int32_t height) {
    return {type, IMGBitsPerPixelOf(type) ? IMGBitsPerPixelOf(type) : 8, width, height};
}

// Packed pixels with sample access.
struct Pixels {
    Shape shape;
    std::vector<uint8_t> bytes;
    int32_t samples() const { return SamplesOf(shape.type); }
    size_t At(int64_t x, int64_t y, int32_t k) const {
        return size_t(y) * RowBytes(shape) + size_t(x) * (shape.bits / 8) +
               size_t(k) * SampleBytesOf(shape.type);
    }
    int64_t Get(int64_t x, int64_t y, int32_t k) const {
        size_t p = At(x, y, k);
        return SampleBytesOf(shape.type) == 1 ? bytes[p] : bytes[p] | bytes[p + 1] << 8;
    }
    void Set(int64_t x, int64_t y, int32_t k, int64_t v) {
        size_t p = At(x, y, k);
        bytes[p] = uint8_t(v);
        if (SampleBytesOf(shape.type) == 2) bytes[p + 1] = uint8_t(v >> 8);
    }
};

int32_t W(const IMGRect& r) { return r.right - r.left + 1; }
int32_t H(const IMGRect& r) { return r.top - r.bottom + 1; }

// The source pixel that nearest-pixel scaling takes for destination pixel
// i of n from m source pixels: the one whose units reach past the end of
// the destination pixel's.
int64_t NearestOf(int64_t i, int64_t m, int64_t n) { return ((i + 1) * m + n - 1) / n - 1; }

// A scaled source: the pixels, the source rect stretched onto the
// destination rect, and which source pixels count (all without a
// transparency).
struct Scale {
    const Pixels* source;
    IMGRect from, to;
    std::function<bool(int64_t, int64_t)> counts;  // null: every pixel

    bool Counts(int64_t x, int64_t y) const { return !counts || counts(x, y); }

    // Horizontal: sample k of source row r at destination column i; false
    // when no counted pixel reaches it (only with counts).
    bool Row(int64_t r, int64_t i, int32_t k, int64_t* out) const {
        const int64_t sw = W(from), dw = W(to), left = from.left;
        if (sw > dw) {
            int64_t sum = 0, units = 0;
            for (int64_t j = (i * sw) / dw; j <= ((i + 1) * sw - 1) / dw && j < sw; ++j) {
                int64_t o = std::min((i + 1) * sw, (j + 1) * dw) - std::max(i * sw, j * dw);
                if (o <= 0 || !Counts(left + j, r)) continue;
                sum += source->Get(left + j, r, k) * o;
                units += o;
            }
            if (!units) return false;
            *out = counts ? sum / units : sum / sw;
            return true;
        }
        auto edge = [&](int64_t x) {
            if (!Counts(x, r)) return false;
            *out = source->Get(x, r, k);
            return true;
        };
        if (sw == dw) return edge(left + i);
        int64_t num = (2 * i + 1) * sw - dw, den = 2 * dw;
        if (num < 0) return edge(left);
        int64_t a = num / den, f = num % den;
        if (a >= sw - 1) return edge(left + sw - 1);
        bool ca = Counts(left + a, r), cb = Counts(left + a + 1, r);
        if (!ca && !cb) return false;
        if (!cb) return edge(left + a);
        if (!ca) return edge(left + a + 1);
        *out = (source->Get(left + a, r, k) * (den - f) + source->Get(left + a + 1, r, k) * f) / den;
        return true;
    }

    // The rows of destination row j with their units.
    std::vector<std::pair<int64_t, int64_t>> Rows(int64_t j, int64_t* n) const {
        const int64_t sh = H(from), dh = H(to), b = from.bottom;
        std::vector<std::pair<int64_t, int64_t>> rows;
        if (sh > dh) {
            *n = sh;
            for (int64_t k = (j * sh) / dh; k <= ((j + 1) * sh - 1) / dh; ++k) {
                int64_t o = std::min((j + 1) * sh, (k + 1) * dh) - std::max(j * sh, k * dh);
                if (o > 0) rows.push_back({b + k, o});
            }
        } else if (sh == dh) {
            *n = 1;
            rows.push_back({b + j, 1});
        } else {
            int64_t u = (2 * j + 1) * sh;
            *n = 1;
            if (u < dh) {
                rows.push_back({b, 1});
            } else if (2 * sh * dh - u <= dh) {
                rows.push_back({b + sh - 1, 1});
            } else {
                int64_t k = (u - dh) / (2 * dh);
                *n = 2 * dh;
                rows.push_back({b + k, (2 * k + 3) * dh - u});
                rows.push_back({b + k + 1, u - (2 * k + 1) * dh});
            }
        }
        return rows;
    }

    // Averaging and interpolation at destination pixel (i, j); false when
    // nothing counted reaches it.
    bool Averaged(int64_t i, int64_t j, int32_t k, int64_t* out) const {
        int64_t n;
        auto rows = Rows(j, &n);
        if (counts) {
            int64_t sum = 0, weight = 0;
            for (auto& [r, u] : rows) {
                int64_t v;
                if (!Row(r, i, k, &v)) continue;
                sum += v * u;
                weight += u;
            }
            if (!weight) return false;
            *out = sum / weight;
            return true;
        }
        int64_t p = 1, shift = 0;
        while (p < n) p <<= 1, ++shift;
        int64_t sum = 0, given = 0;
        for (size_t q = 0; q < rows.size(); ++q) {
            int64_t w = q + 1 == rows.size() ? p - given : rows[q].second * p / n;
            given += w;
            int64_t v = 0;
            Row(rows[q].first, i, k, &v);
            sum += v * w;
        }
        *out = sum >> shift;
        return true;
    }

    bool Nearest(int64_t i, int64_t j, int32_t k, int64_t* out) const {
        *out = source->Get(from.left + NearestOf(i, W(from), W(to)),
                           from.bottom + NearestOf(j, H(from), H(to)), k);
        return true;
    }

    // The destination with every pixel of the area (inside the destination
    // rect) scaled where keep(x, y) allows it and a value reaches it.
    Pixels Into(Pixels dest, const IMGRect& area, int32_t kind,
                const std::function<bool(int64_t, int64_t)>& keep = nullptr) const {
        for (int64_t y = area.bottom; y <= area.top; ++y) {
            for (int64_t x = area.left; x <= area.right; ++x) {
                if (keep && !keep(x, y)) continue;
                int64_t i = x - to.left, j = y - to.bottom;
                std::vector<int64_t> values(dest.samples());
                bool any = true;
                for (int32_t k = 0; k < dest.samples() && any; ++k)
                    any = kind == 2 ? Averaged(i, j, k, &values[k]) : Nearest(i, j, k, &values[k]);
                if (!any) continue;
                for (int32_t k = 0; k < dest.samples(); ++k) dest.Set(x, y, k, values[k]);
            }
        }
        return dest;
    }
};

Pixels RandomOf(const Shape& shape, uint32_t seed) { return {shape, RandomPixels(shape, seed)}; }

IMGRect RectOf(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y + h - 1, x + w - 1, y}; }

int32_t Compose(IMGOpContext* context, IMGImage* dest, const IMGRect& area, const IMGRect& to,
                IMGImage* source, const IMGRect& from, uint32_t flags = 0) {
    return IMGCompose(context, dest, area.left, area.bottom, W(area), H(area), &to, source, 0, 0, 0, 0, &from,
                      flags);
}

// Every pixel of got is either its old value or the scaled one; counts the
// scaled pixels that differ from the old.
::testing::AssertionResult OldOrScaled(const std::vector<uint8_t>& got, const std::vector<uint8_t>& old,
                                       const std::vector<uint8_t>& scaled, size_t pixelBytes,
                                       size_t* changed = nullptr) {
    if (got.size() != old.size() || got.size() != scaled.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " " << old.size();
    size_t count = 0;
    for (size_t p = 0; p < got.size(); p += pixelBytes) {
        bool isOld = memcmp(&got[p], &old[p], pixelBytes) == 0;
        bool isNew = memcmp(&got[p], &scaled[p], pixelBytes) == 0;
        if (!isOld && !isNew) return ::testing::AssertionFailure() << "pixel at byte " << p << " is neither";
        if (isNew && !isOld) ++count;
    }
    if (changed) *changed = count;
    return ::testing::AssertionSuccess();
}

// The first byte where two images' pixels differ, for messages.
::testing::AssertionResult SamePixels(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got == want) return ::testing::AssertionSuccess();
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    size_t at = 0;
    while (got[at] == want[at]) ++at;
    return ::testing::AssertionFailure()
           << "byte " << at << " is " << int(got[at]) << ", want " << int(want[at]);
}

class ScaledTest : public EngineFixture {};

// 100 x 100 GRAY8 onto 50 x 50: kind 2 gives the truncated mean of the
// truncated means of the two pixel pairs, no context one source pixel.
TEST_F(ScaledTest, HalvingGray8GivesMeansOfPairMeansOrOnePixel) {
    const Shape shape = ShapeOf(IMG_TYPE_GRAY8, 100, 100), small = ShapeOf(IMG_TYPE_GRAY8, 50, 50);
    const Pixels src = RandomOf(shape, 3);
    auto at = [&](int x, int y) { return int(src.bytes[y * RowBytes(shape) + x]); };
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        SCOPED_TRACE("storage " + std::to_string(storage));
        ImagePtr source = Made(shape, storage, src.bytes);
        for (bool throughCompose : {false, true}) {
            for (int32_t kind : {0, 2}) {
                ImagePtr dest = Made(small, storage, std::vector<uint8_t>(RowBytes(small) * 50, 7));
                ASSERT_TRUE(source && dest);
                ContextPtr context = Context(2);
                IMGRect clip = RectOf(0, 0, 50, 50), to = clip, from = RectOf(0, 0, 100, 100);
                IMGOpContext* c = kind ? context.get() : nullptr;
                ASSERT_EQ(1, throughCompose
                                 ? Compose(c, dest.get(), clip, to, source.get(), from)
                                 : IMGScaledCopy(c, nullptr, dest.get(), &clip, &to, source.get(), &from, 0));
                std::vector<uint8_t> got = ReadPixels(dest.get());
                for (int y = 0; y < 50; ++y) {
                    for (int x = 0; x < 50; ++x) {
                        int want = kind ? ((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y)) / 2 +
                                           (at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 2) /
                                              2
                                        : at(2 * x + 1, 2 * y + 1);
                        ASSERT_EQ(want, got[y * RowBytes(small) + x])
                            << "pixel " << x << "," << y << " kind " << kind
                            << (throughCompose ? " compose" : "");
                    }
                }
            }
        }
    }
}

// Indices of one palette are copied by the nearest pixel, also when the
// context asks for averaging (indices have no mean).
TEST_F(ScaledTest, PaletteIndicesAreCopiedByNearestPixel) {
    const Shape shape = {IMG_TYPE_PALETTE, 8, 37, 29}, big = {IMG_TYPE_PALETTE, 8, 90, 70};
    Pixels src = RandomOf(shape, 5);
    ImagePtr source = Made(shape, IMG_STORAGE_CACHE, src.bytes);
    const IMGRect from = RectOf(0, 0, 37, 29), to = RectOf(3, 2, 80, 61);
    const Pixels start = RandomOf(big, 6);
    Scale scale = {&src, from, to, nullptr};
    const Pixels want = scale.Into(start, to, 1);
    for (int32_t kind : {1, 2}) {
        ImagePtr dest = Made(big, IMG_STORAGE_CACHE, start.bytes);
        ASSERT_TRUE(source && dest && dest->palette == source->palette);
        ContextPtr context = Context(kind);
        IMGRect clip = to;
        if (kind == 1) {
            ASSERT_EQ(1, Compose(context.get(), dest.get(), to, to, source.get(), from));
        } else {
            ASSERT_EQ(1,
                      IMGScaledCopy(context.get(), nullptr, dest.get(), &clip, &to, source.get(), &from, 0));
        }
        EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes)) << "kind " << kind;
    }
}

// Types without row moves refuse and leave the destination; so do missing
// arguments.
TEST_F(ScaledTest, RefusedTypesAndArgumentsReturnZero) {
    for (int32_t type : {IMG_TYPE_HEXACHROME48, IMG_TYPE_BITMAP1}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const Shape shape = ShapeOf(type, 40, 30), big = ShapeOf(type, 80, 60);
        ImagePtr source = Made(shape, IMG_STORAGE_HEAP, RandomPixels(shape, 1));
        const std::vector<uint8_t> start = RandomPixels(big, 2);
        ImagePtr dest = Made(big, IMG_STORAGE_HEAP, start);
        ASSERT_TRUE(source && dest);
        IMGRect clip = RectOf(0, 0, 80, 60), to = clip, from = RectOf(0, 0, 40, 30);
        EXPECT_EQ(0, IMGScaledCopy(nullptr, nullptr, dest.get(), &clip, &to, source.get(), &from, 0));
        EXPECT_TRUE(ReadPixels(dest.get()) == start);
    }
    const Shape shape = ShapeOf(IMG_TYPE_GRAY8, 10, 10);
    ImagePtr a = Made(shape, IMG_STORAGE_HEAP, RandomPixels(shape, 1)),
             b = Made(shape, IMG_STORAGE_HEAP, RandomPixels(shape, 2));
    IMGRect clip = RectOf(0, 0, 10, 10), r = clip;
    EXPECT_EQ(0, IMGScaledCopy(nullptr, nullptr, nullptr, &clip, &r, b.get(), &r, 0));
    EXPECT_EQ(0, IMGScaledCopy(nullptr, nullptr, a.get(), &clip, &r, nullptr, &r, 0));
    EXPECT_EQ(0, IMGScaledCopy(nullptr, nullptr, a.get(), &clip, nullptr, b.get(), &r, 0));
    EXPECT_EQ(0, IMGScaledCopy(nullptr, nullptr, a.get(), &clip, &r, b.get(), nullptr, 0));
    // Types of other pixel sizes are not copied row by row.
    const Shape wide = ShapeOf(IMG_TYPE_RGB24, 10, 10);
    ImagePtr c = Made(wide, IMG_STORAGE_HEAP, RandomPixels(wide, 3));
    EXPECT_EQ(0, IMGScaledCopy(nullptr, nullptr, c.get(), &clip, &r, b.get(), &r, 0));
}

// Scale factors (horizontal, vertical) of the table.
struct Factor {
    double x, y;
};
const Factor kFactors[] = {{0.37, 0.37}, {0.5, 0.5}, {0.9, 0.9}, {1.1, 1.1}, {2, 2},
                           {7.3, 7.3},   {0.37, 2},  {7.3, 0.5}, {1, 0.9},   {1.1, 1}};

int32_t Scaled(int32_t n, double f) {
    int32_t v = int32_t(n * f + 0.5);
    return v < 1 ? 1 : v;
}

// Every factor, 8- and 16-bit types, both kinds, heap and cache sources and
// destinations: a part of the destination rect written, the rest kept.
TEST_F(ScaledTest, ScaledCopiesMatchTheModel) {
    const int32_t types[] = {IMG_TYPE_GRAY8, IMG_TYPE_RGB24, IMG_TYPE_CMYK32, IMG_TYPE_GRAY16,
                             IMG_TYPE_RGB48};
    for (const Factor& f : kFactors) {
        for (int32_t type : types) {
            const IMGRect from = RectOf(3, 2, 47, 31);
            const Shape sshape = ShapeOf(type, 53, 36);
            const int32_t dw = Scaled(47, f.x), dh = Scaled(31, f.y);
            const Shape dshape = ShapeOf(type, dw + 9, dh + 5);
            const IMGRect to = RectOf(4, 3, dw, dh);
            // The area written: the destination rect less a margin, and a
            // part reaching past it (cut to the rect).
            const IMGRect area = {to.left + 1, to.top + 4, to.right - 1, to.bottom + 1};
            Pixels src = RandomOf(sshape, uint32_t(type * 7 + dw));
            const Pixels start = RandomOf(dshape, uint32_t(type * 11 + dh));
            Scale scale = {&src, from, to, nullptr};
            const IMGRect written = {area.left, to.top, area.right, area.bottom};
            for (int32_t kind : {1, 2}) {
                const Pixels want = scale.Into(start, written, kind);
                for (int32_t ss : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                    for (int32_t ds : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                        SCOPED_TRACE("factor " + std::to_string(f.x) + " x " + std::to_string(f.y) +
                                     " type " + std::to_string(type) + " kind " + std::to_string(kind) +
                                     " storages " + std::to_string(ss) + "/" + std::to_string(ds));
                        ImagePtr source = Made(sshape, ss, src.bytes), dest = Made(dshape, ds, start.bytes);
                        ASSERT_TRUE(source && dest);
                        ContextPtr context = Context(kind);
                        ASSERT_EQ(1, Compose(context.get(), dest.get(), area, to, source.get(), from));
                        ASSERT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes));
                    }
                }
            }
        }
    }
}

// A source of solid cache tiles scales to its colour.
TEST_F(ScaledTest, SolidSourceTilesGiveTheirColour) {
    const CLRColor colour = Rgb(200, 30, 90);
    const Shape sshape = ShapeOf(IMG_TYPE_RGB24, 400, 300), dshape = ShapeOf(IMG_TYPE_RGB24, 700, 500);
    ImagePtr source(NewImage(sshape, IMG_STORAGE_CACHE, &colour));
    ASSERT_TRUE(source);
    const Pixels start = RandomOf(dshape, 4);
    for (int32_t kind : {1, 2}) {
        for (const IMGRect& to : {RectOf(5, 7, 690, 480), RectOf(30, 20, 151, 99)}) {
            Pixels want = start;
            for (int32_t y = to.bottom; y <= to.top; ++y)
                for (int32_t x = to.left; x <= to.right; ++x)
                    for (int32_t k = 0; k < 3; ++k) want.Set(x, y, k, colour.value.bytes[k]);
            ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
            ContextPtr context = Context(kind);
            const IMGRect from = RectOf(3, 2, 390, 290);
            ASSERT_EQ(1, Compose(context.get(), dest.get(), to, to, source.get(), from));
            EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes))
                << "kind " << kind << " width " << W(to);
        }
    }
}

// A palette source of solid tiles scales to its index, by either road.
TEST_F(ScaledTest, SolidPaletteTilesGiveTheirIndex) {
    const Shape sshape = {IMG_TYPE_PALETTE, 8, 400, 300}, dshape = {IMG_TYPE_PALETTE, 8, 700, 500};
    const CLRColor index = Index(77);
    ImagePtr source(NewImage(sshape, IMG_STORAGE_CACHE, &index));
    ASSERT_TRUE(source);
    const Pixels start = RandomOf(dshape, 4);
    const IMGRect to = RectOf(5, 7, 690, 480), from = RectOf(3, 2, 390, 290);
    Pixels want = start;
    for (int32_t y = to.bottom; y <= to.top; ++y)
        for (int32_t x = to.left; x <= to.right; ++x) want.Set(x, y, 0, 77);
    for (int32_t ahead : {0, 1}) {
        ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
        ASSERT_TRUE(dest && dest->palette == source->palette);
        IMGScaledRowsAhead = ahead;
        const int32_t result = Compose(nullptr, dest.get(), to, to, source.get(), from);
        IMGScaledRowsAhead = 1;
        ASSERT_EQ(1, result);
        EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes)) << "ahead " << ahead;
    }
}

// The general road (a source mask selecting everything, a type equal only
// as GRAY8 and MASK8, a palette converted into grey) gives the scaled
// copy's pixels.
TEST_F(ScaledTest, GeneralRoadGivesTheScaledCopysPixels) {
    const Shape sshape = ShapeOf(IMG_TYPE_GRAY8, 300, 280), dshape = ShapeOf(IMG_TYPE_GRAY8, 520, 300);
    const std::vector<uint8_t> src = RandomPixels(sshape, 21), start = RandomPixels(dshape, 22);
    for (const Factor& f : {Factor{0.37, 0.5}, Factor{1.7, 1.1}, Factor{0.9, 2}}) {
        const IMGRect from = RectOf(5, 7, 220, 130);
        const IMGRect to = RectOf(2, 1, Scaled(220, f.x) < 515 ? Scaled(220, f.x) : 515,
                                  Scaled(130, f.y) < 298 ? Scaled(130, f.y) : 298);
        for (int32_t kind : {1, 2}) {
            SCOPED_TRACE("factor " + std::to_string(f.x) + " x " + std::to_string(f.y) + " kind " +
                         std::to_string(kind));
            ContextPtr context = Context(kind);
            ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, src),
                     dest = Made(dshape, IMG_STORAGE_CACHE, start);
            ASSERT_EQ(1, Compose(context.get(), dest.get(), to, to, source.get(), from));
            const std::vector<uint8_t> copied = ReadPixels(dest.get());
            ASSERT_FALSE(copied == start);

            // Through a selection mask that holds every pixel.
            ImagePtr masked = Made(sshape, IMG_STORAGE_CACHE, src);
            dest = Made(dshape, IMG_STORAGE_HEAP, start);
            IMGAttachMask(masked.get(), MaskOf(300, 280, [](int32_t, int32_t) { return true; }));
            ASSERT_EQ(
                1, Compose(context.get(), dest.get(), to, to, masked.get(), from, IMG_COMPOSE_SOURCE_MASK));
            EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), copied)) << "source mask";

            // GRAY8 and MASK8 have one layout.
            const Shape mshape = ShapeOf(IMG_TYPE_MASK8, 300, 280);
            ImagePtr mask8 = Made(mshape, IMG_STORAGE_CACHE, src);
            dest = Made(dshape, IMG_STORAGE_CACHE, start);
            ASSERT_EQ(1, Compose(context.get(), dest.get(), to, to, mask8.get(), from));
            EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), copied)) << "MASK8 source";

            // Indices of a palette of 256 greys convert into their greys.
            const Shape pshape = {IMG_TYPE_PALETTE, 8, 300, 280};
            ImagePtr paletted = Made(pshape, IMG_STORAGE_CACHE, src);
            dest = Made(dshape, IMG_STORAGE_CACHE, start);
            ASSERT_EQ(1, Compose(context.get(), dest.get(), to, to, paletted.get(), from));
            EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), copied)) << "palette source";
        }
    }
}

// A source mask with holes is stretched by the nearest pixel: a destination
// pixel is written only where the source pixel it maps to is selected (and
// the destination's own mask selects it).
TEST_F(ScaledTest, SourceMasksAreStretchedByTheNearestPixel) {
    const Shape sshape = ShapeOf(IMG_TYPE_RGB24, 130, 90), dshape = ShapeOf(IMG_TYPE_RGB24, 330, 260);
    Pixels src = RandomOf(sshape, 31);
    const Pixels start = RandomOf(dshape, 32);
    auto inSource = [](int32_t x, int32_t y) { return ((x / 3 + y / 2) % 3) != 0 && x != 40; };
    auto inDest = [](int32_t x, int32_t y) { return (x + y) % 7 != 0; };
    for (const Factor& f : {Factor{2.3, 2.7}, Factor{0.37, 0.5}, Factor{1, 1.5}}) {
        const IMGRect from = RectOf(6, 4, 120, 80);
        const IMGRect to = RectOf(3, 5, Scaled(120, f.x), Scaled(80, f.y));
        const IMGRect area = {to.left + 2, to.top - 1, to.right - 3, to.bottom + 4};
        Scale scale = {&src, from, to, nullptr};
        for (bool destMask : {false, true}) {
            for (int32_t kind : {1, 2}) {
                SCOPED_TRACE("factor " + std::to_string(f.x) + " kind " + std::to_string(kind) +
                             (destMask ? " with a destination mask" : ""));
                const Pixels want = scale.Into(start, area, kind, [&](int64_t x, int64_t y) {
                    int64_t sx = from.left + NearestOf(x - to.left, W(from), W(to));
                    int64_t sy = from.bottom + NearestOf(y - to.bottom, H(from), H(to));
                    return inSource(int32_t(sx), int32_t(sy)) &&
                           (!destMask || inDest(int32_t(x), int32_t(y)));
                });
                ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, src.bytes);
                ImagePtr dest = Made(dshape, kind == 1 ? IMG_STORAGE_HEAP : IMG_STORAGE_CACHE, start.bytes);
                ASSERT_TRUE(source && dest);
                IMGAttachMask(source.get(), MaskOf(130, 90, inSource));
                if (destMask) IMGAttachMask(dest.get(), MaskOf(330, 260, inDest));
                ContextPtr context = Context(kind);
                ASSERT_EQ(1, Compose(context.get(), dest.get(), area, to, source.get(), from,
                                     IMG_COMPOSE_SOURCE_MASK));
                EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes));
            }
        }
    }
}

// A region carried onto another size directly: each target pixel takes the
// nearest source pixel's state; pixels outside the source mask are out.
TEST_F(ScaledTest, TransformedRegionsTakeTheNearestSourcePixel) {
    auto in = [](int32_t x, int32_t y) { return (x * 3 + y * 5) % 11 < 6; };
    IMGMask* source = MaskOf(60, 40, in);
    ASSERT_TRUE(source);
    struct Case {
        IMGRect targetRect, targetClip, sourceRect, sourceClip;
    };
    const Case cases[] = {
        {RectOf(0, 0, 150, 100), RectOf(0, 0, 150, 100), RectOf(0, 0, 60, 40), RectOf(0, 0, 60, 40)},
        {RectOf(10, 20, 23, 17), RectOf(12, 21, 15, 12), RectOf(5, 3, 50, 30), RectOf(5, 3, 50, 30)},
        // A source rect reaching past the mask: those pixels are out.
        {RectOf(0, 0, 90, 70), RectOf(0, 0, 90, 70), RectOf(30, 20, 45, 35), RectOf(30, 20, 30, 20)},
    };
    for (const Case& c : cases) {
        IMGMask* out = IMGCreateMask(1, 1);
        ASSERT_EQ(1, IMGTransformMaskRegion(out, &c.targetRect, &c.targetClip, source, &c.sourceRect,
                                            &c.sourceClip));
        ASSERT_EQ(W(c.targetClip), out->width);
        ASSERT_EQ(H(c.targetClip), out->height);
        for (int32_t y = c.targetClip.bottom; y <= c.targetClip.top; ++y) {
            for (int32_t x = c.targetClip.left; x <= c.targetClip.right; ++x) {
                int64_t sx =
                    c.sourceRect.left + NearestOf(x - c.targetRect.left, W(c.sourceRect), W(c.targetRect));
                int64_t sy = c.sourceRect.bottom +
                             NearestOf(y - c.targetRect.bottom, H(c.sourceRect), H(c.targetRect));
                bool want = sx < 60 && sy < 40 && in(int32_t(sx), int32_t(sy));
                ASSERT_EQ(want ? 1 : 0,
                          IMGRegionPointIn(out->region, y - c.targetClip.bottom, x - c.targetClip.left))
                    << x << "," << y;
            }
        }
        IMGDestroyMask(out);
    }
    IMGDestroyMask(source);
}

// Averaging through the source's transparency: only pixels where it is not
// 0 count; destination pixels that nothing counted reaches are kept. Flag
// 20 only resamples through it, flag 17 also lets its stretched pixels
// select; the scaled copy's mask flag resamples through it too.
TEST_F(ScaledTest, TransparencyWeighsTheAveraging) {
    auto opaque = [](int64_t x, int64_t y) {
        return ((x / 4) * 3 + (y / 3) * 5) % 7 > 2 || (x > 20 && x < 26);
    };
    for (int32_t type : {IMG_TYPE_GRAY8, IMG_TYPE_RGB24, IMG_TYPE_GRAY16}) {
        const Shape sshape = ShapeOf(type, 64, 48);
        Pixels src = RandomOf(sshape, uint32_t(type + 40));
        const IMGRect from = RectOf(2, 3, 60, 42);
        for (const Factor& f : {Factor{0.37, 0.5}, Factor{2, 7.3}, Factor{1.1, 0.9}}) {
            const int32_t dw = Scaled(60, f.x), dh = Scaled(42, f.y);
            const Shape dshape = ShapeOf(type, dw + 6, dh + 6);
            const Pixels start = RandomOf(dshape, uint32_t(type + dw));
            const IMGRect to = RectOf(3, 2, dw, dh);
            Scale masked = {&src, from, to, opaque};
            for (uint32_t flag : {0u, uint32_t(IMG_COMPOSE_RESAMPLE_THROUGH_TRANSPARENCY),
                                  uint32_t(IMG_COMPOSE_SOURCE_TRANSPARENCY)}) {
                SCOPED_TRACE("type " + std::to_string(type) + " factor " + std::to_string(f.x) + " flag " +
                             std::to_string(flag));
                const Pixels want = masked.Into(start, to, 2, [&](int64_t x, int64_t y) {
                    if (flag != IMG_COMPOSE_SOURCE_TRANSPARENCY) return true;
                    return opaque(from.left + NearestOf(x - to.left, W(from), W(to)),
                                  from.bottom + NearestOf(y - to.bottom, H(from), H(to)));
                });
                ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, src.bytes);
                ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
                ASSERT_TRUE(source && dest);
                source->transparency = WeightsOf(64, 48, IMG_STORAGE_HEAP, [&](int32_t x, int32_t y) {
                    return uint8_t(opaque(x, y) ? 255 : 0);
                });
                ContextPtr context = Context(2);
                IMGRect clip = to;
                ASSERT_EQ(1, flag ? Compose(context.get(), dest.get(), to, to, source.get(), from, flag)
                                  : IMGScaledCopy(context.get(), nullptr, dest.get(), &clip, &to,
                                                  source.get(), &from, 1));
                EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes));
            }
        }
    }
}

// A source that is transparent over a whole destination row keeps the row.
TEST_F(ScaledTest, RowsThatNothingReachesAreKept) {
    const Shape sshape = ShapeOf(IMG_TYPE_GRAY8, 40, 40), dshape = ShapeOf(IMG_TYPE_GRAY8, 20, 20);
    Pixels src = RandomOf(sshape, 51);
    const std::vector<uint8_t> start = RandomPixels(dshape, 52);
    auto opaque = [](int64_t, int64_t y) { return y < 10 || y >= 30; };
    Scale masked = {&src, RectOf(0, 0, 40, 40), RectOf(0, 0, 20, 20), opaque};
    const Pixels want = masked.Into({dshape, start}, RectOf(0, 0, 20, 20), 2);
    for (uint32_t flag : {0u, uint32_t(IMG_COMPOSE_RESAMPLE_THROUGH_TRANSPARENCY)}) {
        ImagePtr source = Made(sshape, IMG_STORAGE_HEAP, src.bytes),
                 dest = Made(dshape, IMG_STORAGE_HEAP, start);
        source->transparency = WeightsOf(40, 40, IMG_STORAGE_HEAP,
                                         [&](int32_t x, int32_t y) { return uint8_t(opaque(x, y) ? 9 : 0); });
        ContextPtr context = Context(2);
        IMGRect clip = RectOf(0, 0, 20, 20), to = clip, from = RectOf(0, 0, 40, 40);
        ASSERT_EQ(
            1, flag ? Compose(context.get(), dest.get(), to, to, source.get(), from, flag)
                    : IMGScaledCopy(context.get(), nullptr, dest.get(), &clip, &to, source.get(), &from, 1));
        EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes)) << "flag " << flag;
        EXPECT_TRUE(ReadPixels(dest.get())[10 * RowBytes(dshape)] == start[10 * RowBytes(dshape)]);
    }
}

struct Counter {
    int32_t calls = 0, cancelAt = 0;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    static int32_t Report(uint32_t done, uint32_t total, void* data) {
        Counter* c = static_cast<Counter*>(data);
        c->reports.push_back({done, total});
        return ++c->calls == c->cancelAt ? 0 : 1;
    }
};

// The scaled copy reports its destination tiles in 20 groups, the first
// taking the remainder.
TEST_F(ScaledTest, ScaledCopyReportsTilesInTwentyGroups) {
    const Shape sshape = ShapeOf(IMG_TYPE_GRAY8, 300, 200),
                dshape = ShapeOf(IMG_TYPE_GRAY8, 256 * 6, 256 * 4);
    ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, RandomPixels(sshape, 61));
    ImagePtr dest(NewImage(dshape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(source && dest);
    ContextPtr context = Context(2);
    Counter counter;
    context->progress = Counter::Report;
    context->progressData = &counter;
    IMGRect clip = RectOf(0, 0, 256 * 6, 256 * 4), to = clip, from = RectOf(0, 0, 300, 200);
    ASSERT_EQ(1, IMGScaledCopy(context.get(), nullptr, dest.get(), &clip, &to, source.get(), &from, 0));
    std::vector<std::pair<uint32_t, uint32_t>> want = {{0, 24}};
    for (uint32_t done = 4; done <= 24; ++done) want.push_back({done, 24});
    EXPECT_EQ(want, counter.reports);
}

// A cancelled report stops the scaled copy and the scaled walk with 0 at
// once; every destination pixel is then old or scaled, and later cancels
// scale no fewer pixels.
TEST_F(ScaledTest, CancellingLeavesEveryPixelOldOrScaled) {
    const Shape sshape = ShapeOf(IMG_TYPE_GRAY8, 310, 250), dshape = ShapeOf(IMG_TYPE_GRAY8, 600, 400);
    Pixels src = RandomOf(sshape, 71);
    const Pixels start = RandomOf(dshape, 72);
    const IMGRect from = RectOf(4, 3, 300, 240), to = RectOf(10, 5, 580, 390);
    Scale scale = {&src, from, to, nullptr};
    for (bool general : {false, true}) {
        SCOPED_TRACE(general ? "scaled walk" : "scaled copy");
        const Pixels want = scale.Into(start, to, 2);
        bool finished = false;
        size_t lastChanged = 0;
        for (int32_t cancelAt = 1; cancelAt < 2000 && !finished; ++cancelAt) {
            ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, src.bytes);
            ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
            ASSERT_TRUE(source && dest);
            if (general) IMGAttachMask(source.get(), MaskOf(310, 250, [](int32_t, int32_t) { return true; }));
            ContextPtr context = Context(2);
            Counter counter;
            counter.cancelAt = cancelAt;
            context->progress = Counter::Report;
            context->progressData = &counter;
            int32_t result = Compose(context.get(), dest.get(), to, to, source.get(), from,
                                     general ? IMG_COMPOSE_SOURCE_MASK : 0);
            finished = result == 1;
            ASSERT_TRUE(finished || counter.calls == cancelAt) << "a failure without a cancelled report";
            EXPECT_EQ(context->progress, &Counter::Report) << "the context's callback is restored";
            size_t changed = 0;
            ASSERT_TRUE(OldOrScaled(ReadPixels(dest.get()), start.bytes, want.bytes, 1, &changed))
                << "cancel at " << cancelAt;
            EXPECT_GE(changed, lastChanged) << "a later cancel scales no fewer pixels";
            lastChanged = changed;
            if (finished) {
                EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes));
            }
        }
        EXPECT_TRUE(finished);
    }
}

// The tile cache cannot make room (its swap file refuses a write) at each
// point in turn, for the scaled copy and for the scaled walk with a source
// mask and transparency, whose stretched forms live in the cache too: 0 or
// 1, every pixel old or scaled, and at last a run that finishes.
TEST_F(ScaledTest, SwapFailuresLeaveEveryPixelOldOrScaled) {
    const Shape sshape = ShapeOf(IMG_TYPE_GRAY8, 512, 300),
                dshape = ShapeOf(IMG_TYPE_GRAY8, 256 * 3, 256 * 2);
    Pixels src = RandomOf(sshape, 81);
    const Pixels start = RandomOf(dshape, 82);
    const IMGRect from = RectOf(0, 0, 500, 290), to = RectOf(20, 10, 700, 480);
    for (bool general : {false, true}) {
        SCOPED_TRACE(general ? "scaled walk" : "scaled copy");
        Scale scale = {&src, from, to, nullptr};
        const Pixels want = scale.Into(start, to, 1);
        bool finished = false;
        int failures = 0;
        for (int nth = 1; nth < 300 && !finished; ++nth) {
            // The walk holds a row of the stretched transparency's tiles
            // besides a destination and a source tile.
            IMGShutdown();
            Start(general ? 8 : 3, 0);
            ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, src.bytes);
            ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
            ASSERT_TRUE(source && dest);
            if (general) {
                IMGAttachMask(source.get(), MaskOf(512, 300, [](int32_t, int32_t) { return true; }));
                source->transparency =
                    WeightsOf(512, 300, IMG_STORAGE_CACHE, [](int32_t, int32_t) { return uint8_t(255); });
            }
            int32_t result;
            {
                FileFaults faults;
                faults.Fail(IMG_FILE_WRITE, nth);
                result = Compose(nullptr, dest.get(), to, to, source.get(), from,
                                 general ? IMG_COMPOSE_SOURCE_MASK | IMG_COMPOSE_SOURCE_TRANSPARENCY : 0);
                EXPECT_TRUE(result == 1 || faults.Failed(IMG_FILE_WRITE) == 1) << "write " << nth;
            }
            finished = result == 1;
            if (!finished) ++failures;
            std::vector<uint8_t> got = ReadPixels(dest.get());
            ASSERT_TRUE(OldOrScaled(got, start.bytes, want.bytes, 1)) << "write " << nth;
            if (finished) {
                EXPECT_TRUE(SamePixels(got, want.bytes));
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(failures, 0) << "no write was needed: the cache is too large for the test";
    }
}

// The rows made ahead of the walk (many rows a source tile lock) against
// the rows made one by one, byte for byte, by every road that reads them:
// the scaled copy, the scaled walk through a destination mask and through a
// destination transparency, and through a source transparency (kind 2
// weighs by it); one-tile heap images, many-tile cache images in memory and
// swapped to the disk store, a source of solid tiles; rects at unaligned
// offsets, exact halving (pairs of equal units) and whole reductions
// (evenly spaced nearest columns) among the factors.
struct AheadStorage {
    const char* name;
    int32_t storage;
    uint32_t blocks;  // memory blocks of the cache: few swap tiles out
    bool solid;       // a source of solid tiles
};
const AheadStorage kAheadStorages[] = {{"heap", IMG_STORAGE_HEAP, 64, false},
                                       {"cache in memory", IMG_STORAGE_CACHE, 256, false},
                                       {"cache on disk", IMG_STORAGE_CACHE, 8, false},
                                       {"solid cache tiles", IMG_STORAGE_CACHE, 256, true}};
enum AheadRoad { AHEAD_COPY, AHEAD_DEST_MASK, AHEAD_DEST_WEIGHTS, AHEAD_SOURCE_WEIGHTS };
const char* const kAheadRoads[] = {"scaled copy", "destination mask", "destination transparency",
                                   "source transparency"};
// Factors of a source rect of 284 x 262 at its corner (halving exactly at
// an even and an odd corner among them; 1.8028 makes 512 columns, whose
// interpolation divides by a power of two).
struct AheadFactor {
    Factor f;
    int32_t left, bottom;
};
const AheadFactor kAheadFactors[] = {
    {{0.5, 0.5}, 8, 4},     {{0.5, 0.5}, 7, 5},       {{0.37, 0.61}, 7, 5},    {{3, 3}, 7, 5},
    {{2.9985, 3.01}, 6, 5}, {{1, 0.5}, 7, 5},         {{0.5, 1}, 8, 5},        {{7.3, 0.9}, 7, 5},
    {{0.06, 0.07}, 7, 5},   {{1.8028, 1.8028}, 7, 5}, {{0.25, 1.0 / 3}, 7, 5}, {{1.0 / 3, 0.25}, 8, 4}};

TEST_F(ScaledTest, RowsMadeAheadMatchRowsMadeOneByOne) {
    const int32_t types[] = {IMG_TYPE_GRAY8,  IMG_TYPE_RGB24, IMG_TYPE_CMYK32,
                             IMG_TYPE_GRAY16, IMG_TYPE_RGB48, IMG_TYPE_PALETTE};
    const CLRColor colour = Rgb(200, 30, 90);
    for (const AheadStorage& st : kAheadStorages) {
        IMGShutdown();
        Start(st.blocks, 0);
        for (int32_t type : types) {
            const Shape sshape =
                type == IMG_TYPE_PALETTE ? Shape{type, 8, 300, 280} : ShapeOf(type, 300, 280);
            const Pixels src = RandomOf(sshape, uint32_t(type * 13 + 1));
            for (const AheadFactor& af : kAheadFactors) {
                const Factor& f = af.f;
                const IMGRect from = RectOf(af.left, af.bottom, 284, 262);
                const int32_t dw = Scaled(284, f.x), dh = Scaled(262, f.y);
                const IMGRect to = RectOf(-3 + int32_t(f.x * 40), 2 - int32_t(f.y * 30), dw, dh);
                const Shape dshape =
                    type == IMG_TYPE_PALETTE ? Shape{type, 8, 330, 290} : ShapeOf(type, 330, 290);
                const Pixels start = RandomOf(dshape, uint32_t(type * 17 + dw));
                // The area written: an unaligned window of the destination.
                const IMGRect area = RectOf(11, 9, 301, 263);
                for (int32_t road = AHEAD_COPY; road <= AHEAD_SOURCE_WEIGHTS; ++road) {
                    for (int32_t kind : {1, 2}) {
                        SCOPED_TRACE(std::string(st.name) + ", " + kAheadRoads[road] + ", type " +
                                     std::to_string(type) + ", factor " + std::to_string(f.x) + " x " +
                                     std::to_string(f.y) + ", kind " + std::to_string(kind));
                        std::vector<uint8_t> got[2];
                        for (int32_t ahead : {0, 1}) {
                            const CLRColor fill = type == IMG_TYPE_PALETTE ? Index(77) : colour;
                            ImagePtr source(st.solid ? NewImage(sshape, IMG_STORAGE_CACHE, &fill)
                                                     : Made(sshape, st.storage, src.bytes).release());
                            ImagePtr dest = Made(dshape, st.storage, start.bytes);
                            ASSERT_TRUE(source && dest);
                            uint32_t flags = 0;
                            if (road == AHEAD_DEST_MASK)
                                IMGAttachMask(dest.get(), MaskOf(330, 290, [](int32_t x, int32_t y) {
                                                  return (x / 7 + y / 5) % 3 != 0;
                                              }));
                            if (road == AHEAD_DEST_WEIGHTS)
                                dest->transparency =
                                    WeightsOf(330, 290, st.storage,
                                              [](int32_t x, int32_t y) { return uint8_t(x * 5 + y * 3); });
                            if (road == AHEAD_SOURCE_WEIGHTS) {
                                source->transparency =
                                    WeightsOf(300, 280, st.storage, [](int32_t x, int32_t y) {
                                        return uint8_t((x + y) % 4 ? x * 7 + y : 0);
                                    });
                                flags = IMG_COMPOSE_SOURCE_TRANSPARENCY;
                            }
                            ContextPtr context = Context(kind);
                            IMGScaledRowsAhead = ahead;
                            const int32_t result =
                                Compose(context.get(), dest.get(), area, to, source.get(), from, flags);
                            IMGScaledRowsAhead = 1;
                            ASSERT_EQ(1, result) << (ahead ? "ahead" : "one by one");
                            got[ahead] = ReadPixels(dest.get());
                        }
                        ASSERT_FALSE(got[0] == start.bytes) << "nothing was written";
                        ASSERT_TRUE(SamePixels(got[1], got[0]));
                    }
                }
            }
        }
    }
}

// The source pixels that destination pixel i of n is made from (m source
// pixels): the nearest one, the overlapped ones, or the two neighbours of
// the interpolation (one at the edges).
std::pair<int64_t, int64_t> SourcesOf(int64_t i, int64_t m, int64_t n, int32_t kind) {
    if (kind == 1) return {NearestOf(i, m, n), NearestOf(i, m, n)};
    if (m >= n) return {i * m / n, ((i + 1) * m - 1) / n};
    int64_t num = (2 * i + 1) * m - n;
    if (num < 0) return {0, 0};
    int64_t a = num / (2 * n);
    if (a >= m - 1) return {m - 1, m - 1};
    return {a, a + 1};
}

// A source rect reaching past the source image: the destination pixels made
// only of source pixels inside it are scaled, the others kept.
TEST_F(ScaledTest, SourceRectsPastTheImageLeaveTheirEdges) {
    const Shape sshape = ShapeOf(IMG_TYPE_GRAY8, 300, 200), dshape = ShapeOf(IMG_TYPE_GRAY8, 420, 330);
    Pixels src = RandomOf(sshape, 91);
    const Pixels start = RandomOf(dshape, 92);
    const IMGRect to = RectOf(5, 4, 410, 320);
    const IMGRect froms[] = {RectOf(0, 0, 1000, 700), RectOf(-50, -30, 500, 400), RectOf(-7, 3, 310, 190),
                             RectOf(20, -11, 123, 240), RectOf(0, 0, 438, 313)};
    for (const IMGRect& from : froms) {
        for (int32_t kind : {1, 2}) {
            for (bool general : {false, true}) {
                SCOPED_TRACE("source rect from " + std::to_string(from.left) + "," +
                             std::to_string(from.bottom) + " kind " + std::to_string(kind) +
                             (general ? " through a source mask" : ""));
                Scale scale = {&src, from, to, nullptr};
                const Pixels want = scale.Into(start, to, kind, [&](int64_t x, int64_t y) {
                    auto h = SourcesOf(x - to.left, W(from), W(to), kind);
                    auto v = SourcesOf(y - to.bottom, H(from), H(to), kind);
                    return from.left + h.first >= 0 && from.left + h.second < 300 &&
                           from.bottom + v.first >= 0 && from.bottom + v.second < 200;
                });
                ImagePtr source = Made(sshape, IMG_STORAGE_CACHE, src.bytes);
                ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
                ASSERT_TRUE(source && dest);
                if (general)
                    IMGAttachMask(source.get(), MaskOf(300, 200, [](int32_t, int32_t) { return true; }));
                ContextPtr context = Context(kind);
                ASSERT_EQ(1, Compose(context.get(), dest.get(), to, to, source.get(), from,
                                     general ? IMG_COMPOSE_SOURCE_MASK : 0));
                EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes));
            }
        }
    }
}

// A destination rect of 2^28 columns from 3 source columns, written only at
// its right end: positions pass 32 bits in the products, not in the result.
TEST_F(ScaledTest, HugeDestinationRectsKeepTheirPositions) {
    const Shape sshape = ShapeOf(IMG_TYPE_RGB24, 5, 40), dshape = ShapeOf(IMG_TYPE_RGB24, 300, 60);
    Pixels src = RandomOf(sshape, 95);
    const Pixels start = RandomOf(dshape, 96);
    const int32_t wide = 1 << 28;
    const IMGRect from = RectOf(1, 2, 3, 35), to = RectOf(300 - wide, 3, wide, 50);
    Scale scale = {&src, from, to, nullptr};
    for (int32_t kind : {1, 2}) {
        const Pixels want = scale.Into(start, RectOf(0, 3, 300, 50), kind);
        ImagePtr source = Made(sshape, IMG_STORAGE_HEAP, src.bytes);
        ImagePtr dest = Made(dshape, IMG_STORAGE_CACHE, start.bytes);
        ContextPtr context = Context(kind);
        ASSERT_EQ(1, Compose(context.get(), dest.get(), RectOf(0, 0, 300, 60), to, source.get(), from));
        EXPECT_TRUE(SamePixels(ReadPixels(dest.get()), want.bytes)) << "kind " << kind;
    }
}

}  // namespace
