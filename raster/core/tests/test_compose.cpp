// The compositing entry: its refusals, the mask flags, modes and opacity
// over every storage against a model made of the kernels themselves,
// converted and channel merges, the guard for scale factors too large to
// resample, and failures part way (a cancelled report, a tile that cannot be
// locked) leaving every destination pixel either as it was or merged.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/core/imgblock.h"
#include "raster/core/imgcache.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpixel.h"
#include "raster/core/tests/filefaults.h"
#include "raster/core/tests/imageharness.h"

using namespace imgtest;

namespace {

ContextPtr Context(int32_t opacity = 255) {
    ContextPtr c(IMGCreateOpContext());
    if (c) IMGSetOpacity(c.get(), opacity);
    return c;
}

size_t PixelBytes(const Shape& s) { return static_cast<size_t>(s.bits / 8); }

// An area of an image: x, y, width, height.
struct Area {
    int32_t x, y, w, h;
};

// What the compose must give for an unmasked merge of equal sizes: the
// mode's kernel of the type's own table run over the packed rows, at the
// opacity's slot. The walk, the tiles and the storages play no part in it.
std::vector<uint8_t> KernelModel(const Shape& dshape, std::vector<uint8_t> dst, const Shape& sshape,
                                 const std::vector<uint8_t>& src, const Area& area, int32_t sx, int32_t sy,
                                 int32_t mode, int32_t opacity) {
    const IMGRowOps* ops = IMGSelectMergeOps(dshape.type, dshape.bits, mode);
    EXPECT_TRUE(ops != nullptr);
    if (!ops) return dst;
    int32_t slots[3];
    IMGWeightingSlots(opacity, slots);
    const IMGKernelCell& cell = ops->cells[slots[0]];
    EXPECT_TRUE(cell.any != nullptr);
    if (!cell.any || IMGIsNoOperation(cell)) return dst;
    IMGMergeContext k = {};
    k.sourcePalette = sshape.type == IMG_TYPE_PALETTE ? TestPalette(sshape.bits) : nullptr;
    k.destPalette = dshape.type == IMG_TYPE_PALETTE ? TestPalette(dshape.bits) : nullptr;
    k.sourcePixelSize = static_cast<int32_t>(PixelBytes(sshape));
    k.destPixelSize = static_cast<int32_t>(PixelBytes(dshape));
    k.ops = ops;
    IMGBlendWeights weights = {nullptr, nullptr, static_cast<uint8_t>(opacity)};
    for (int32_t r = 0; r < area.h; ++r) {
        uint8_t* d = &dst[(area.y + r) * RowBytes(dshape) + area.x * PixelBytes(dshape)];
        const uint8_t* s = &src[(sy + r) * RowBytes(sshape) + sx * PixelBytes(sshape)];
        cell.merge(&k, area.w, d, s, &weights);
    }
    return dst;
}

// Every pixel of got is either its old value or the merged one; counts the
// merged pixels that differ from the old ones.
::testing::AssertionResult OldOrMerged(const std::vector<uint8_t>& got, const std::vector<uint8_t>& old,
                                       const std::vector<uint8_t>& merged, size_t pixelBytes,
                                       size_t* changed = nullptr) {
    if (got.size() != old.size() || got.size() != merged.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " " << old.size();
    size_t count = 0;
    for (size_t p = 0; p < got.size(); p += pixelBytes) {
        bool isOld = memcmp(&got[p], &old[p], pixelBytes) == 0;
        bool isNew = memcmp(&got[p], &merged[p], pixelBytes) == 0;
        if (!isOld && !isNew) return ::testing::AssertionFailure() << "pixel at byte " << p << " is neither";
        if (isNew && !isOld) ++count;
    }
    if (changed) *changed = count;
    return ::testing::AssertionSuccess();
}

// The first modes past the copy whose own kernels serve weighted merges as
// well as plain ones.
std::vector<int32_t> OwnModes(int32_t type, int32_t bits, size_t count) {
    std::vector<int32_t> modes;
    for (int32_t mode = 1; mode < IMG_MODE_COUNT && modes.size() < count; ++mode) {
        if (IMGCheckRowOps(IMGSelectMergeOps(type, bits, mode), 1) == IMG_OPS_RUN) modes.push_back(mode);
    }
    return modes;
}

class ComposeTest : public EngineFixture {};

const Shape kRgb = {IMG_TYPE_RGB24, 24, 300, 270};

// Refused calls report done and write nothing; each case is one call.
TEST_F(ComposeTest, RefusalsReturnOneAndLeaveTheDestination) {
    Shape small = {IMG_TYPE_RGB24, 24, 60, 50};
    Shape nibbles = {IMG_TYPE_PALETTE, 4, 60, 50};
    const std::vector<uint8_t> start = RandomPixels(small, 3);
    ImagePtr src = Made(small, IMG_STORAGE_CACHE, RandomPixels(small, 4));
    ImagePtr palette4 = Made(nibbles, IMG_STORAGE_HEAP, RandomPixels(nibbles, 5));
    // Indices without a palette to name colours (the palette is the
    // harness's, so the image never frees it).
    Shape indexed = {IMG_TYPE_PALETTE, 8, 60, 50};
    ImagePtr bare = Made(indexed, IMG_STORAGE_HEAP, RandomPixels(indexed, 8));
    ASSERT_TRUE(src && palette4 && bare);
    bare->palette = nullptr;
    ContextPtr none = Context(0), half = Context(128);
    const IMGRect whole = {0, 49, 59, 0};
    const IMGRect inverted = {59, 49, 0, 0}, upsideDown = {0, 0, 59, 49}, empty = {10, 49, 9, 0};
    struct Case {
        const char* name;
        std::function<int32_t(IMGImage*)> call;
    };
    const Case cases[] = {
        {"opacity 0",
         [&](IMGImage* d) {
             return IMGCompose(none.get(), d, 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 0);
         }},
        {"mode 32",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 32);
         }},
        {"mode 0xffff",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 0xffff);
         }},
        {"dw 0",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 0, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 9);
         }},
        {"dh -3",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, -3, nullptr, src.get(), 0, 0, 60, 50, nullptr, 9);
         }},
        {"sw 0 without rects",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, src.get(), 0, 0, 0, 50, nullptr, 9);
         }},
        {"inverted destination rect",
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, &inverted, src.get(), 0, 0, 60, 50, &whole, 9);
         }},
        {"upside-down source rect",
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, &whole, src.get(), 0, 0, 60, 50, &upsideDown, 9);
         }},
        {"empty destination rect",
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, &empty, src.get(), 0, 0, 60, 50, &whole, 0);
         }},
        {"empty source rect",
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, &whole, src.get(), 0, 0, 60, 50, &empty, 0);
         }},
        {"4-bit palette source",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, palette4.get(), 0, 0, 60, 50, nullptr, 0);
         }},
        {"PALETTE source without palette",
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, nullptr, bare.get(), 0, 0, 60, 50, nullptr, 0);
         }},
        {"area entirely outside the destination",
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 70, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr dst = Made(small, storage, start);
            ASSERT_TRUE(dst);
            EXPECT_EQ(1, c.call(dst.get()));
            EXPECT_TRUE(ReadPixels(dst.get()) == start) << "storage " << storage;
        }
    }
    // The destination side of the same refusals.
    EXPECT_EQ(1, IMGCompose(nullptr, nullptr, 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 0));
    std::vector<uint8_t> before = ReadPixels(palette4.get());
    EXPECT_EQ(
        1, IMGCompose(nullptr, palette4.get(), 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 0));
    EXPECT_TRUE(ReadPixels(palette4.get()) == before);

    // Not refusals: with both rects given the area sizes of the source do not
    // count, and a source of null is the destination itself.
    ImagePtr dst = Made(small, IMG_STORAGE_CACHE, start);
    ASSERT_TRUE(dst);
    EXPECT_EQ(1, IMGCompose(half.get(), dst.get(), 0, 0, 60, 50, &whole, src.get(), 0, 0, 0, 0, &whole, 9));
    EXPECT_TRUE(ReadPixels(dst.get()) != start);
}

// Nothing reads a Hexachrome image's rows: a compose from one that the short
// cuts do not take (a plain copy or an inversion onto a Hexachrome image of
// its size) writes nothing and fails, as converting it into another type
// does; it is not a refusal reported as done.
TEST_F(ComposeTest, AHexachromeSourceFailsWhereNothingCanReadIt) {
    Shape hexa = {IMG_TYPE_HEXACHROME48, 48, 60, 50};
    Shape small = {IMG_TYPE_RGB24, 24, 60, 50};
    ImagePtr hex = Made(hexa, IMG_STORAGE_HEAP, RandomPixels(hexa, 6));
    ASSERT_TRUE(hex);
    ContextPtr half = Context(128);
    struct Case {
        const char* name;
        Shape dest;
        std::function<int32_t(IMGImage*)> call;
    };
    const Case cases[] = {
        {"into RGB24", small,
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 60, 50, nullptr, 0);
         }},
        {"into RGB24 at an opacity", small,
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 60, 50, nullptr, 0);
         }},
        {"into RGB24, scaled", small,
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 30, 25, nullptr, 0);
         }},
        {"into Hexachrome, mode 1", hexa,
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 60, 50, nullptr, 1);
         }},
        {"into Hexachrome at an opacity", hexa,
         [&](IMGImage* d) {
             return IMGCompose(half.get(), d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 60, 50, nullptr, 0);
         }},
        {"into Hexachrome, scaled", hexa,
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 30, 25, nullptr, 0);
         }},
        {"into Hexachrome through a channel pair", hexa,
         [&](IMGImage* d) {
             return IMGCompose(nullptr, d, 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 60, 50, nullptr,
                               0x12u << IMG_COMPOSE_PAIR_SHIFT);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            const std::vector<uint8_t> start = RandomPixels(c.dest, 7);
            ImagePtr dst = Made(c.dest, storage, start);
            ASSERT_TRUE(dst);
            EXPECT_EQ(0, c.call(dst.get()));
            EXPECT_TRUE(ReadPixels(dst.get()) == start) << "storage " << storage;
        }
    }
    // The conversion gives the same answer.
    ImagePtr rgb = Made(small, IMG_STORAGE_HEAP, RandomPixels(small, 8));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(0, IMGConvertImage(nullptr, rgb.get(), 0, 0, hex.get(), 0, 0, 60, 50));

    // What the short cuts do from a Hexachrome image still succeeds: the
    // plain copy onto one of its size, and the inversion of its own pixels.
    ImagePtr copy = Made(hexa, IMG_STORAGE_HEAP, RandomPixels(hexa, 9));
    ASSERT_TRUE(copy);
    EXPECT_EQ(1, IMGCompose(nullptr, copy.get(), 0, 0, 60, 50, nullptr, hex.get(), 0, 0, 60, 50, nullptr, 0));
    EXPECT_TRUE(ReadPixels(copy.get()) == ReadPixels(hex.get()));
    std::vector<uint8_t> inverted = ReadPixels(copy.get());
    for (uint8_t& b : inverted) b = static_cast<uint8_t>(~b);
    EXPECT_EQ(1, IMGCompose(nullptr, copy.get(), 0, 0, 60, 50, nullptr, nullptr, 0, 0, 0, 0, nullptr,
                            IMG_MODE_INVERT));
    EXPECT_TRUE(ReadPixels(copy.get()) == inverted);
}

// The destination side: a Hexachrome row is never read into a working type
// and has no channel kernel, so a compose onto one from another type (or at
// an opacity, or scaled, or through a channel pair) cannot merge; it writes
// nothing and fails instead of reporting done. The copies and inversions of
// the short cuts still succeed (above).
TEST_F(ComposeTest, AHexachromeDestinationFailsWhereItsRowsWouldBeRead) {
    Shape hexa = {IMG_TYPE_HEXACHROME48, 48, 60, 50};
    const Shape sources[] = {{IMG_TYPE_RGB24, 24, 60, 50},  {IMG_TYPE_GRAY8, 8, 60, 50},
                             {IMG_TYPE_CMYK32, 32, 60, 50}, {IMG_TYPE_LAB24, 24, 60, 50},
                             {IMG_TYPE_BITMAP1, 1, 60, 50}, {IMG_TYPE_RGB48, 48, 60, 50}};
    ContextPtr half = Context(128);
    struct Case {
        const char* name;
        IMGOpContext* context;
        int32_t sw, sh;
        uint32_t flags;
    };
    const Case cases[] = {
        {"mode 0", nullptr, 60, 50, 0},
        {"mode 1", nullptr, 60, 50, 1},
        {"mode 6", nullptr, 60, 50, IMG_MODE_COPY_INVERTED},
        {"mode 9", nullptr, 60, 50, 9},
        {"mode 0 at an opacity", half.get(), 60, 50, 0},
        {"mode 0, scaled", nullptr, 30, 25, 0},
        {"mode 1, scaled", nullptr, 30, 25, 1},
        {"through a channel pair", nullptr, 60, 50, 0x11u << IMG_COMPOSE_PAIR_SHIFT},
    };
    for (const Shape& sshape : sources) {
        ImagePtr src = Made(sshape, IMG_STORAGE_HEAP, RandomPixels(sshape, 11));
        ASSERT_TRUE(src);
        for (const Case& c : cases) {
            for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                SCOPED_TRACE(::testing::Message()
                             << c.name << " from type " << sshape.type << ", storage " << storage);
                const std::vector<uint8_t> start = RandomPixels(hexa, 12);
                ImagePtr dst = Made(hexa, storage, start);
                ASSERT_TRUE(dst);
                EXPECT_EQ(0, IMGCompose(c.context, dst.get(), 0, 0, 60, 50, nullptr, src.get(), 0, 0, c.sw,
                                        c.sh, nullptr, c.flags));
                EXPECT_TRUE(ReadPixels(dst.get()) == start);
            }
        }
    }
    // The refusals before the merge stay refusals: nothing to do is done.
    ImagePtr src = Made(sources[0], IMG_STORAGE_HEAP, RandomPixels(sources[0], 13));
    ImagePtr dst = Made(hexa, IMG_STORAGE_HEAP, RandomPixels(hexa, 14));
    ASSERT_TRUE(src && dst);
    ContextPtr none = Context(0);
    EXPECT_EQ(1,
              IMGCompose(none.get(), dst.get(), 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 0));
    EXPECT_EQ(1, IMGCompose(nullptr, dst.get(), 0, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr,
                            IMG_MODE_COUNT));
    EXPECT_EQ(1, IMGCompose(nullptr, dst.get(), 70, 0, 60, 50, nullptr, src.get(), 0, 0, 60, 50, nullptr, 0));
}

// The mask flags: the destination's selection mask and transparency image
// count unless bits 18 and 19; the source's only with bits 16 and 17.
TEST_F(ComposeTest, MaskFlagsDecideWhichMasksCount) {
    const Shape shape = {IMG_TYPE_RGB24, 24, 290, 260};
    const int32_t sx0 = 7, sy0 = 5;  // the source area starts here
    const Shape sshape = {IMG_TYPE_RGB24, 24, 300, 270};
    auto destMaskIn = [](int32_t x, int32_t) { return x < 150; };
    auto destTransIn = [](int32_t, int32_t y) { return y >= 100; };
    auto srcMaskIn = [](int32_t x, int32_t y) { return (x / 40 + y / 40) % 2 == 0; };
    auto srcTransIn = [](int32_t x, int32_t) { return x % 3 != 0; };
    const std::vector<uint8_t> start = RandomPixels(shape, 21), srcPixels = RandomPixels(sshape, 22);
    const uint32_t flagSets[] = {
        0,
        IMG_COMPOSE_SOURCE_MASK,
        IMG_COMPOSE_SOURCE_TRANSPARENCY,
        IMG_COMPOSE_IGNORE_DEST_MASK,
        IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY,
        IMG_COMPOSE_IGNORE_DEST_MASK | IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY,
        IMG_COMPOSE_SOURCE_MASK | IMG_COMPOSE_SOURCE_TRANSPARENCY,
        IMG_COMPOSE_SOURCE_MASK | IMG_COMPOSE_IGNORE_DEST_MASK | IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY,
        0xF0000};
    for (uint32_t flags : flagSets) {
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            SCOPED_TRACE(::testing::Message()
                         << "flags 0x" << std::hex << flags << ", storage " << std::dec << storage);
            ImagePtr dst = Made(shape, storage, start);
            ImagePtr src = Made(sshape, storage, srcPixels);
            ASSERT_TRUE(dst && src);
            IMGMask* dm = MaskOf(shape.width, shape.height, destMaskIn);
            IMGMask* sm = MaskOf(sshape.width, sshape.height, srcMaskIn);
            ASSERT_TRUE(dm && sm);
            EXPECT_EQ(nullptr, IMGAttachMask(dst.get(), dm));
            EXPECT_EQ(nullptr, IMGAttachMask(src.get(), sm));
            dst->transparency = WeightsOf(shape.width, shape.height, storage,
                                          [&](int32_t x, int32_t y) { return destTransIn(x, y) ? 255 : 0; });
            src->transparency = WeightsOf(sshape.width, sshape.height, storage,
                                          [&](int32_t x, int32_t y) { return srcTransIn(x, y) ? 255 : 0; });
            ASSERT_TRUE(dst->transparency && src->transparency);

            ASSERT_EQ(1, IMGCompose(nullptr, dst.get(), 0, 0, shape.width, shape.height, nullptr, src.get(),
                                    sx0, sy0, shape.width, shape.height, nullptr, flags));
            std::vector<uint8_t> got = ReadPixels(dst.get());
            ASSERT_EQ(got.size(), start.size());
            size_t wrong = 0, copied = 0;
            for (int32_t y = 0; y < shape.height; ++y) {
                for (int32_t x = 0; x < shape.width; ++x) {
                    bool in = (destMaskIn(x, y) || (flags & IMG_COMPOSE_IGNORE_DEST_MASK)) &&
                              (destTransIn(x, y) || (flags & IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY)) &&
                              (srcMaskIn(x + sx0, y + sy0) || !(flags & IMG_COMPOSE_SOURCE_MASK)) &&
                              (srcTransIn(x + sx0, y + sy0) || !(flags & IMG_COMPOSE_SOURCE_TRANSPARENCY));
                    const uint8_t* want = in ? &srcPixels[(y + sy0) * RowBytes(sshape) + (x + sx0) * 3]
                                             : &start[y * RowBytes(shape) + x * 3];
                    if (memcmp(&got[y * RowBytes(shape) + x * 3], want, 3) != 0) ++wrong;
                    if (in) ++copied;
                }
            }
            EXPECT_EQ(0u, wrong);
            EXPECT_GT(copied, 0u);
        }
    }
}

// Modes and opacities over the four storages of the destination, from heap
// and cache sources, at an offset that cuts every tile of both images into
// pieces: the pixels are those of the kernels run over the rows.
TEST_F(ComposeTest, ModesAndOpacityMatchTheKernelsOnEveryStorage) {
    struct TypeCase {
        Shape shape;
        std::vector<int32_t> modes;
    };
    const TypeCase types[] = {
        {kRgb, {0, 1, 3, 5, 7, 9, 11, 24, 25, 28, 29, 31}},
        {{IMG_TYPE_GRAY8, 8, 300, 270}, {0, 2, 4, 5, 6, 9, 12, 26, 28}},
        {{IMG_TYPE_CMYK32, 32, 260, 270}, {7, 9, 28}},
        {{IMG_TYPE_RGB48, 48, 215, 140}, OwnModes(IMG_TYPE_RGB48, 48, 3)},
        {{IMG_TYPE_GRAY16, 16, 215, 140}, OwnModes(IMG_TYPE_GRAY16, 16, 3)},
    };
    const Area area = {20, 30, 230, 200};
    const int32_t sx = 35, sy = 11;
    for (const TypeCase& t : types) {
        Shape shape = t.shape;
        Area a = area;
        if (a.x + a.w > shape.width) a.w = shape.width - a.x - 5;
        if (sx + a.w > shape.width) a.w = shape.width - sx - 3;
        if (a.y + a.h > shape.height) a.h = shape.height - a.y - 5;
        const std::vector<uint8_t> start = RandomPixels(shape, 31), srcPixels = RandomPixels(shape, 32);
        for (int32_t mode : t.modes) {
            for (int32_t opacity : {255, 128}) {
                SCOPED_TRACE(ShapeName(shape) + " mode " + std::to_string(mode) + " opacity " +
                             std::to_string(opacity));
                ContextPtr context = Context(opacity);
                for (int32_t sourceStorage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                    ImagePtr src = Made(shape, sourceStorage, srcPixels);
                    ASSERT_TRUE(src);
                    Variants dst(shape, start);
                    ASSERT_TRUE(dst.Made());
                    ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
                        return IMGCompose(context.get(), d, a.x, a.y, a.w, a.h, nullptr, src.get(), sx, sy,
                                          a.w, a.h, nullptr, static_cast<uint32_t>(mode));
                    }));
                    std::vector<uint8_t> got;
                    ASSERT_TRUE(dst.Same(&got));
                    std::vector<uint8_t> want =
                        KernelModel(shape, start, shape, srcPixels, a, sx, sy, mode, opacity);
                    size_t at = 0;
                    while (at < got.size() && got[at] == want[at]) ++at;
                    EXPECT_EQ(at, got.size())
                        << "source storage " << sourceStorage << " first difference at pixel "
                        << (at / PixelBytes(shape)) % shape.width << ", " << at / RowBytes(shape);
                    EXPECT_TRUE(dst.SourcesKept());
                }
            }
        }
    }
}

// From a solid colour start the solid destination tiles are expanded where
// the area meets them and kept elsewhere; the result is the same as from
// written pixels.
TEST_F(ComposeTest, SolidDestinationTilesGiveTheSamePixels) {
    const CLRColor colour = Rgb(200, 30, 90);
    Variants dst(kRgb, colour);
    ASSERT_TRUE(dst.Made());
    const std::vector<uint8_t> srcPixels = RandomPixels(kRgb, 41);
    ImagePtr src = Made(kRgb, IMG_STORAGE_CACHE, srcPixels);
    ASSERT_TRUE(src);
    ContextPtr context = Context(90);
    const Area a = {140, 3, 150, 120};
    ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
        return IMGCompose(context.get(), d, a.x, a.y, a.w, a.h, nullptr, src.get(), 0, 130, a.w, a.h, nullptr,
                          IMG_MODE_SCREEN);
    }));
    std::vector<uint8_t> got;
    ASSERT_TRUE(dst.Same(&got));
    EXPECT_TRUE(got == KernelModel(kRgb, dst.Start(), kRgb, srcPixels, a, 0, 130, IMG_MODE_SCREEN, 90));
}

// Merges between types through the working type of the plan, and channel
// pairs, which need none.
TEST_F(ComposeTest, ConvertedAndChannelMergesGiveTheConvertedPixels) {
    const Shape rgb = {IMG_TYPE_RGB24, 24, 280, 200}, grey = {IMG_TYPE_GRAY8, 8, 280, 200};
    const Shape indexed = {IMG_TYPE_PALETTE, 8, 280, 200};
    const std::vector<uint8_t> rgbPixels = RandomPixels(rgb, 51), greyPixels = RandomPixels(grey, 52);
    const std::vector<uint8_t> indexPixels = RandomPixels(indexed, 53);
    // A palette of colours that no grey rule could give.
    static IMGPalette colours;
    colours = *TestPalette(8);
    for (int i = 0; i < 256; ++i) {
        colours.entries[i][0] = static_cast<uint8_t>(i);
        colours.entries[i][1] = static_cast<uint8_t>(255 - i);
        colours.entries[i][2] = static_cast<uint8_t>(i * 7);
    }
    IMGPalette* palette = &colours;
    struct Case {
        const char* name;
        Shape source, dest;
        const std::vector<uint8_t>* sourcePixels;
        const std::vector<uint8_t>* destPixels;
        uint32_t flags;
        std::function<void(const uint8_t* s, uint8_t* d)> model;  // one pixel
    };
    const Case cases[] = {
        {"RGB24 onto GRAY8", rgb, grey, &rgbPixels, &greyPixels, 0,
         [](const uint8_t* s, uint8_t* d) { d[0] = static_cast<uint8_t>(IMGGreySum(s) / 10); }},
        {"PALETTE onto RGB24", indexed, rgb, &indexPixels, &rgbPixels, 0,
         [&](const uint8_t* s, uint8_t* d) { memcpy(d, palette->entries[s[0]], 3); }},
        {"GRAY8 onto RGB24, channel pair 0x13", grey, rgb, &greyPixels, &rgbPixels, 0x13u << 24,
         [](const uint8_t* s, uint8_t* d) { d[2] = s[0]; }},
        {"RGB24 onto RGB24, channel pair 0x31", rgb, rgb, &rgbPixels, &rgbPixels, 0x31u << 24,
         [](const uint8_t* s, uint8_t* d) { d[0] = s[2]; }},
    };
    const Area a = {9, 17, 240, 170};
    const int32_t sx = 30, sy = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> want = *c.destPixels;
        size_t sp = PixelBytes(c.source), dp = PixelBytes(c.dest);
        for (int32_t y = 0; y < a.h; ++y)
            for (int32_t x = 0; x < a.w; ++x)
                c.model(&(*c.sourcePixels)[(y + sy) * RowBytes(c.source) + (x + sx) * sp],
                        &want[(y + a.y) * RowBytes(c.dest) + (x + a.x) * dp]);
        for (int32_t sourceStorage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr src(c.source.type == IMG_TYPE_PALETTE
                             ? IMGCreatePalettedImage(palette, c.source.width, c.source.height, 8, 1, 0, 0,
                                                      sourceStorage, nullptr, nullptr)
                             : NewImage(c.source, sourceStorage, nullptr));
            ASSERT_TRUE(src && WritePixels(src.get(), *c.sourcePixels));
            Variants dst(c.dest, *c.destPixels);
            ASSERT_TRUE(dst.Made());
            ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
                return IMGCompose(nullptr, d, a.x, a.y, a.w, a.h, nullptr, src.get(), sx, sy, a.w, a.h,
                                  nullptr, c.flags);
            }));
            std::vector<uint8_t> got;
            ASSERT_TRUE(dst.Same(&got));
            EXPECT_TRUE(got == want) << "source storage " << sourceStorage;
        }
    }
}

// Weights of transparency images reach the kernels pixel by pixel: a
// weight of 0 leaves the pixel, 255 takes the kernel of no weight row,
// anything else the one-row kernel, and weights from both images the
// two-row kernel (the destination's row first).
TEST_F(ComposeTest, TransparencyWeightsReachTheKernels) {
    const Shape shape = {IMG_TYPE_RGB24, 24, 280, 260};
    const std::vector<uint8_t> start = RandomPixels(shape, 101), srcPixels = RandomPixels(shape, 102);
    // Weights in patches, so that runs of 0, 255 and partial weights meet.
    auto destWeight = [](int32_t x, int32_t y) -> uint8_t {
        int32_t patch = (x / 23 + 3 * (y / 17)) % 4;
        return patch == 0 ? 0 : patch == 1 ? 255 : static_cast<uint8_t>((x * 7 + y * 13) % 256);
    };
    auto srcWeight = [](int32_t x, int32_t y) -> uint8_t {
        int32_t patch = (x / 31 + y / 29) % 3;
        return patch == 0 ? 255 : patch == 1 ? 0 : static_cast<uint8_t>((x * 5 + y * 3) % 256);
    };
    const Area a = {6, 12, 250, 230};
    const int32_t sx = 20, sy = 25;
    for (int32_t mode : {IMG_MODE_COPY, IMG_MODE_MULTIPLY, IMG_MODE_SCREEN}) {
        for (int32_t opacity : {255, 100}) {
            for (bool both : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "mode " << mode << " opacity " << opacity
                             << (both ? ", both images weigh" : ", the destination weighs"));
                const IMGRowOps* ops = IMGSelectMergeOps(IMG_TYPE_RGB24, 24, mode);
                int32_t slots[3];
                IMGWeightingSlots(opacity, slots);
                IMGMergeContext k = {};
                k.sourcePixelSize = k.destPixelSize = 3;
                k.ops = ops;
                std::vector<uint8_t> want = start;
                for (int32_t y = a.y; y < a.y + a.h; ++y) {
                    for (int32_t x = a.x; x < a.x + a.w; ++x) {
                        uint8_t w[2] = {destWeight(x, y),
                                        both ? srcWeight(x - a.x + sx, y - a.y + sy) : uint8_t{255}};
                        if (w[0] == 0 || w[1] == 0) continue;
                        const uint8_t* rows[2] = {nullptr, nullptr};
                        int32_t n = 0;
                        for (int i = 0; i < 2; ++i)
                            if (w[i] != 255) rows[n++] = &w[i];
                        IMGBlendWeights weights = {rows[0], rows[1], static_cast<uint8_t>(opacity)};
                        ops->cells[slots[n]].merge(
                            &k, 1, &want[y * RowBytes(shape) + x * 3],
                            &srcPixels[(y - a.y + sy) * RowBytes(shape) + (x - a.x + sx) * 3], &weights);
                    }
                }
                ContextPtr context = Context(opacity);
                for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                    ImagePtr src = Made(shape, storage, srcPixels);
                    ASSERT_TRUE(src);
                    src->transparency = WeightsOf(shape.width, shape.height, IMG_STORAGE_CACHE, srcWeight);
                    Variants dst(shape, start);
                    ASSERT_TRUE(dst.Made());
                    for (Storage v : {Storage::Heap, Storage::Cached, Storage::Shared})
                        dst.Image(v)->transparency = WeightsOf(
                            shape.width, shape.height,
                            storage == IMG_STORAGE_HEAP ? IMG_STORAGE_CACHE : IMG_STORAGE_HEAP, destWeight);
                    ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
                        return IMGCompose(context.get(), d, a.x, a.y, a.w, a.h, nullptr, src.get(), sx, sy,
                                          a.w, a.h, nullptr,
                                          static_cast<uint32_t>(mode) |
                                              (both ? uint32_t{IMG_COMPOSE_SOURCE_TRANSPARENCY} : 0u));
                    }));
                    std::vector<uint8_t> got;
                    ASSERT_TRUE(dst.Same(&got));
                    EXPECT_TRUE(got == want) << "source storage " << storage;
                }
            }
        }
    }
}

// A source of null is the destination's own area; a source that is the
// destination may be read at another place.
TEST_F(ComposeTest, TheDestinationAsItsOwnSource) {
    const std::vector<uint8_t> start = RandomPixels(kRgb, 111);
    ContextPtr context = Context(150);
    const Area own = {30, 40, 200, 180}, right = {160, 10, 130, 120};
    std::vector<uint8_t> want =
        KernelModel(kRgb, start, kRgb, start, own, own.x, own.y, IMG_MODE_MULTIPLY, 150);
    want = KernelModel(kRgb, want, kRgb, want, right, 5, 140, IMG_MODE_SCREEN, 150);
    Variants dst(kRgb, start);
    ASSERT_TRUE(dst.Made());
    ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
        return IMGCompose(context.get(), d, own.x, own.y, own.w, own.h, nullptr, nullptr, 0, 0, 0, 0, nullptr,
                          IMG_MODE_MULTIPLY);
    }));
    ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
        return IMGCompose(context.get(), d, right.x, right.y, right.w, right.h, nullptr, d, 5, 140, right.w,
                          right.h, nullptr, IMG_MODE_SCREEN);
    }));
    std::vector<uint8_t> got;
    ASSERT_TRUE(dst.Same(&got));
    EXPECT_TRUE(got == want);
    EXPECT_TRUE(dst.SourcesKept());
}

// A destination rect 2^29 pixels wide mapped from a source rect 2 pixels
// wide: the area takes the one source pixel at its mapped point, at the
// compose's mode and opacity and through the destination's mask, as the
// fill would lay it.
TEST_F(ComposeTest, ScaleBeyondResamplingFillsTheAreaWithTheMappedPixel) {
    const Shape shape = {IMG_TYPE_RGB24, 24, 300, 200};
    const std::vector<uint8_t> start = RandomPixels(shape, 61), srcPixels = RandomPixels(shape, 62);
    // The area's first column maps to source column 1 of the rect at 40.
    const IMGRect destRect = {-(1 << 28), 199, (1 << 28) - 1, 0};
    const IMGRect srcRect = {40, 199, 41, 0};
    const Area a = {10, 20, 250, 150};
    struct Case {
        int32_t mode, opacity;
        bool destMask;
    };
    for (const Case& c : {Case{0, 255, false}, Case{9, 128, false}, Case{28, 200, true}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " opacity " + std::to_string(c.opacity));
        ContextPtr context = Context(c.opacity);
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr src = Made(shape, storage, srcPixels);
            ImagePtr dst = Made(shape, storage, start), model = Made(shape, storage, start);
            ASSERT_TRUE(src && dst && model);
            if (c.destMask) {
                auto in = [](int32_t x, int32_t y) { return (x + y) % 5 != 0; };
                IMGAttachMask(dst.get(), MaskOf(shape.width, shape.height, in));
                IMGAttachMask(model.get(), MaskOf(shape.width, shape.height, in));
            }
            ASSERT_EQ(1, IMGCompose(context.get(), dst.get(), a.x, a.y, a.w, a.h, &destRect, src.get(), 0, 0,
                                    0, 0, &srcRect, static_cast<uint32_t>(c.mode)));
            // The pixel: column 41 of the source, the row of the area's bottom.
            const uint8_t* p = &srcPixels[a.y * RowBytes(shape) + 41 * 3];
            CLRColor colour = Rgb(p[2], p[1], p[0]);
            ASSERT_EQ(1, IMGFillRect(context.get(), model.get(), a.x, a.y, a.w, a.h, nullptr, nullptr,
                                     nullptr, nullptr, &colour, c.mode));
            std::vector<uint8_t> got = ReadPixels(dst.get()), want = ReadPixels(model.get());
            EXPECT_TRUE(got == want);
            EXPECT_TRUE(got != start);
        }
    }
    // The source's mask counts at the mapped pixel, with bit 16 only.
    for (uint32_t flags : {0u, uint32_t{IMG_COMPOSE_SOURCE_MASK}}) {
        ImagePtr src = Made(shape, IMG_STORAGE_CACHE, srcPixels), dst = Made(shape, IMG_STORAGE_CACHE, start);
        ASSERT_TRUE(src && dst);
        IMGAttachMask(src.get(),
                      MaskOf(shape.width, shape.height, [](int32_t x, int32_t) { return x != 41; }));
        ASSERT_EQ(1, IMGCompose(nullptr, dst.get(), a.x, a.y, a.w, a.h, &destRect, src.get(), 0, 0, 0, 0,
                                &srcRect, flags));
        EXPECT_EQ(flags == 0, ReadPixels(dst.get()) != start) << "flags 0x" << std::hex << flags;
    }
    // The source's transparency byte at the mapped pixel scales the opacity,
    // with bit 17 only; a clear byte leaves the area as it was.
    struct Weighted {
        uint32_t flags;
        uint8_t weight;
        int32_t fillOpacity;  // of the fill that gives the same pixels; 0: none
    };
    const uint8_t* p = &srcPixels[a.y * RowBytes(shape) + 41 * 3];
    const CLRColor colour = Rgb(p[2], p[1], p[0]);
    for (const Weighted& w : {Weighted{0, 100, 200}, Weighted{IMG_COMPOSE_SOURCE_TRANSPARENCY, 100, 78},
                              Weighted{IMG_COMPOSE_SOURCE_TRANSPARENCY, 0, 0}}) {
        SCOPED_TRACE("flags " + std::to_string(w.flags) + " weight " + std::to_string(w.weight));
        ContextPtr context = Context(200), fill = Context(w.fillOpacity ? w.fillOpacity : 255);
        ImagePtr src = Made(shape, IMG_STORAGE_CACHE, srcPixels);
        ImagePtr dst = Made(shape, IMG_STORAGE_CACHE, start), model = Made(shape, IMG_STORAGE_CACHE, start);
        ASSERT_TRUE(src && dst && model);
        src->transparency = WeightsOf(shape.width, shape.height, IMG_STORAGE_CACHE,
                                      [&](int32_t x, int32_t) { return x == 41 ? w.weight : 255; });
        ASSERT_TRUE(src->transparency);
        ASSERT_EQ(1, IMGCompose(context.get(), dst.get(), a.x, a.y, a.w, a.h, &destRect, src.get(), 0, 0, 0,
                                0, &srcRect, w.flags));
        if (w.fillOpacity) {
            ASSERT_EQ(1, IMGFillRect(fill.get(), model.get(), a.x, a.y, a.w, a.h, nullptr, nullptr, nullptr,
                                     nullptr, &colour, IMG_MODE_COPY));
        }
        EXPECT_TRUE(ReadPixels(dst.get()) == ReadPixels(model.get()));
    }
    // The other way round (a reduction of that order) is not done.
    ImagePtr src = Made(shape, IMG_STORAGE_CACHE, srcPixels), dst = Made(shape, IMG_STORAGE_CACHE, start);
    ASSERT_TRUE(src && dst);
    EXPECT_EQ(
        0, IMGCompose(nullptr, dst.get(), a.x, a.y, a.w, a.h, &srcRect, src.get(), 0, 0, 0, 0, &destRect, 0));
    EXPECT_TRUE(ReadPixels(dst.get()) == start);
}

// Equal sizes are never guarded, however large the rects: a mapping of
// 80001 columns onto 80001 is an offset.
TEST_F(ComposeTest, LargeRectsOfEqualSizeAreNoScale) {
    const Shape shape = {IMG_TYPE_GRAY8, 8, 200, 150};
    const std::vector<uint8_t> start = RandomPixels(shape, 71), srcPixels = RandomPixels(shape, 72);
    ImagePtr src = Made(shape, IMG_STORAGE_CACHE, srcPixels), dst = Made(shape, IMG_STORAGE_CACHE, start);
    ASSERT_TRUE(src && dst);
    const IMGRect destRect = {-40000, 40000, 40000, -40000};
    const IMGRect srcRect = {-39990, 40003, 40010, -39997};  // 10 right, 3 up
    ContextPtr context = Context(77);
    const Area a = {0, 0, 180, 140};
    ASSERT_EQ(1, IMGCompose(context.get(), dst.get(), a.x, a.y, a.w, a.h, &destRect, src.get(), 0, 0, 0, 0,
                            &srcRect, IMG_MODE_MULTIPLY));
    EXPECT_TRUE(ReadPixels(dst.get()) ==
                KernelModel(shape, start, shape, srcPixels, a, 10, 3, IMG_MODE_MULTIPLY, 77));
}

// A report answered with 0 stops the compose with 0 wherever it comes, on
// every road (the general walk, block copies, the whole-image copy, tile
// shares, inversion in place): every destination pixel is then either as it
// was or merged, and enough reports let it finish.
TEST_F(ComposeTest, CancellingLeavesEveryPixelOldOrMerged) {
    struct Counter {
        int32_t calls = 0, cancelAt = 0;
        static int32_t Report(uint32_t, uint32_t, void* data) {
            Counter* c = static_cast<Counter*>(data);
            return ++c->calls == c->cancelAt ? 0 : 1;
        }
    };
    const IMGTileGeometry tile = IMGTileGeometryOf(IMG_TYPE_RGB24);
    struct Road {
        const char* name;
        int32_t mode, opacity;
        Area area;
        int32_t sx, sy;
    };
    const Road roads[] = {
        {"general walk", IMG_MODE_MULTIPLY, 128, {15, 25, 270, 230}, 3, 9},
        {"block copy", IMG_MODE_COPY, 255, {15, 25, 270, 230}, 3, 9},
        {"whole image", IMG_MODE_COPY, 255, {0, 0, kRgb.width, kRgb.height}, 0, 0},
        {"tile shares", IMG_MODE_COPY, 255, {0, tile.height, kRgb.width, kRgb.height - tile.height}, 0, 0},
        {"inversion", IMG_MODE_INVERT, 255, {15, 25, 270, 230}, 3, 9},
    };
    const std::vector<uint8_t> start = RandomPixels(kRgb, 81), srcPixels = RandomPixels(kRgb, 82);
    for (const Road& road : roads) {
        const Area& a = road.area;
        const std::vector<uint8_t> merged =
            KernelModel(kRgb, start, kRgb, srcPixels, a, road.sx, road.sy, road.mode, road.opacity);
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            SCOPED_TRACE(::testing::Message() << road.name << ", storage " << storage);
            ImagePtr src = Made(kRgb, storage, srcPixels);
            ASSERT_TRUE(src);
            bool finished = false;
            size_t lastChanged = 0;
            for (int32_t cancelAt = 1; cancelAt < 400 && !finished; ++cancelAt) {
                ImagePtr dst = Made(kRgb, storage, start);
                ASSERT_TRUE(dst);
                ContextPtr context = Context(road.opacity);
                Counter counter;
                counter.cancelAt = cancelAt;
                context->progress = Counter::Report;
                context->progressData = &counter;
                int32_t result =
                    IMGCompose(context.get(), dst.get(), a.x, a.y, a.w, a.h, nullptr, src.get(), road.sx,
                               road.sy, a.w, a.h, nullptr, static_cast<uint32_t>(road.mode));
                finished = result == 1;
                EXPECT_TRUE(finished || counter.calls == cancelAt) << "a failure without a cancelled report";
                EXPECT_EQ(context->progress, &Counter::Report) << "the context's callback is restored";
                size_t changed = 0;
                ASSERT_TRUE(OldOrMerged(ReadPixels(dst.get()), start, merged, 3, &changed))
                    << "cancel at " << cancelAt;
                EXPECT_GE(changed, lastChanged) << "a later cancel merges no fewer pixels";
                lastChanged = changed;
                if (finished) {
                    EXPECT_TRUE(ReadPixels(dst.get()) == merged);
                }
            }
            EXPECT_TRUE(finished);
        }
    }
}

// The reports of one compose: one total, done never going back and never
// past it, one nested range per destination tile.
TEST_F(ComposeTest, ReportsRiseWithinOneTotal) {
    struct Log {
        std::vector<std::pair<uint32_t, uint32_t>> reports;
        static int32_t Report(uint32_t done, uint32_t total, void* data) {
            static_cast<Log*>(data)->reports.push_back({done, total});
            return 1;
        }
    };
    const std::vector<uint8_t> start = RandomPixels(kRgb, 121), srcPixels = RandomPixels(kRgb, 122);
    ImagePtr src = Made(kRgb, IMG_STORAGE_CACHE, srcPixels), dst = Made(kRgb, IMG_STORAGE_CACHE, start);
    ASSERT_TRUE(src && dst);
    ContextPtr context = Context(200);
    Log log;
    context->progress = Log::Report;
    context->progressData = &log;
    ASSERT_EQ(1, IMGCompose(context.get(), dst.get(), 10, 10, 280, 250, nullptr, src.get(), 17, 3, 280, 250,
                            nullptr, IMG_MODE_OVERLAY));
    ASSERT_FALSE(log.reports.empty());
    uint32_t total = log.reports[0].second, last = 0;
    EXPECT_GT(total, 0u);
    for (const auto& r : log.reports) {
        EXPECT_EQ(total, r.second);
        EXPECT_GE(r.first, last);
        EXPECT_LE(r.first, total);
        last = r.first;
    }
    EXPECT_GT(last, total / 2) << "the reports reach the later tiles";
    EXPECT_EQ(context->progress, &Log::Report);
    EXPECT_EQ(context->progressData, &log);
}

// The tile cache cannot make room (its swap file refuses writes) at each
// point of the walk in turn: the compose fails with 0 and every pixel is old
// or merged, with or without masks.
TEST_F(ComposeTest, TilesThatCannotBeLockedLeaveEveryPixelOldOrMerged) {
    const Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256 * 2};
    const std::vector<uint8_t> start = RandomPixels(shape, 91), srcPixels = RandomPixels(shape, 92);
    const Area a = {100, 60, 600, 400};
    const std::vector<uint8_t> merged =
        KernelModel(shape, start, shape, srcPixels, a, 40, 80, IMG_MODE_SCREEN, 255);
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "with a destination transparency image" : "unmasked");
        bool finished = false;
        int failures = 0;
        for (int nth = 1; nth < 200 && !finished; ++nth) {
            IMGShutdown();
            Start(3, 0);
            ImagePtr src = Made(shape, IMG_STORAGE_CACHE, srcPixels),
                     dst = Made(shape, IMG_STORAGE_CACHE, start);
            ASSERT_TRUE(src && dst);
            if (masked)
                dst->transparency = WeightsOf(shape.width, shape.height, IMG_STORAGE_HEAP,
                                              [](int32_t, int32_t) { return static_cast<uint8_t>(255); });
            int32_t result;
            {
                FileFaults faults;
                faults.Fail(IMG_FILE_WRITE, nth);
                result = IMGCompose(nullptr, dst.get(), a.x, a.y, a.w, a.h, nullptr, src.get(), 40, 80, a.w,
                                    a.h, nullptr, IMG_MODE_SCREEN);
                EXPECT_TRUE(result == 1 || faults.Failed(IMG_FILE_WRITE) == 1) << "write " << nth;
            }
            finished = result == 1;
            if (!finished) ++failures;
            std::vector<uint8_t> got = ReadPixels(dst.get());
            ASSERT_TRUE(OldOrMerged(got, start, merged, 1)) << "write " << nth;
            if (finished) {
                EXPECT_TRUE(got == merged);
            }
            EXPECT_TRUE(ReadPixels(src.get()) == srcPixels);
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(failures, 0) << "no write was needed: the cache is too large for the test";
    }
}

}  // namespace

namespace {

int32_t BitAt(const std::vector<uint8_t>& rows, size_t rowBytes, int32_t x, int32_t y) {
    return (rows[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// The mode's bit function of a 1-bit kernel, read from one call over a
// whole byte whose bit pairs are (0,0), (0,1), (1,0) and (1,1).
bool BitFunction(int32_t mode, int32_t table[2][2]) {
    const IMGRowOps* ops = IMGSelectMergeOps(IMG_TYPE_BITMAP1, 1, mode);
    if (!ops || !ops->cells[0].merge) return false;
    uint8_t dst = 0x33;
    const uint8_t src = 0x55;
    IMGMergeContext k = {};
    k.sourcePixelSize = k.destPixelSize = 1;
    k.ops = ops;
    IMGBlendWeights weights = {nullptr, nullptr, 255};
    if (!IMGIsNoOperation(ops->cells[0])) ops->cells[0].merge(&k, 8, &dst, &src, &weights);
    for (int32_t d = 0; d < 2; ++d)
        for (int32_t s = 0; s < 2; ++s) table[d][s] = (dst >> (7 - (2 * d + s))) & 1;
    return true;
}

// The 1-bit area merged by the bit function, the rest kept.
std::vector<uint8_t> BitModel(const Shape& shape, std::vector<uint8_t> dst, const std::vector<uint8_t>& src,
                              const Area& area, int32_t sx, int32_t sy, const int32_t table[2][2]) {
    const size_t rowBytes = RowBytes(shape);
    const std::vector<uint8_t> old = dst;
    for (int32_t y = area.y; y < area.y + area.h; ++y) {
        for (int32_t x = area.x; x < area.x + area.w; ++x) {
            int32_t bit =
                table[BitAt(old, rowBytes, x, y)][BitAt(src, rowBytes, x - area.x + sx, y - area.y + sy)];
            uint8_t& byte = dst[y * rowBytes + x / 8];
            byte = static_cast<uint8_t>((byte & ~(0x80 >> (x % 8))) | (bit << (7 - x % 8)));
        }
    }
    return dst;
}

}  // namespace

// 1-bit merges start at every bit of a byte in both images: every pixel of
// the area is the mode's bit function of its own two pixels, the others are
// kept, from heap and cached images alike.
TEST_F(ComposeTest, BitmapMergesAtEveryBitOffsetMatchEachPixel) {
    const Shape shape = {IMG_TYPE_BITMAP1, 1, 1000, 40};
    const size_t rowBytes = RowBytes(shape);
    const std::vector<uint8_t> start = RandomPixels(shape, 141), srcPixels = RandomPixels(shape, 142);
    const int32_t w = 950, h = 30, dy = 4, sy = 7;
    for (int32_t mode : {IMG_MODE_COPY, IMG_MODE_AND, IMG_MODE_XOR, IMG_MODE_COPY_INVERTED}) {
        int32_t table[2][2];
        ASSERT_TRUE(BitFunction(mode, table)) << "mode " << mode;
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr src = Made(shape, storage, srcPixels);
            ASSERT_TRUE(src);
            for (int32_t dx = 0; dx < 16; ++dx) {
                for (int32_t sx = 0; sx < 16; ++sx) {
                    SCOPED_TRACE(::testing::Message() << "mode " << mode << " storage " << storage << " from "
                                                      << sx << " onto " << dx);
                    ImagePtr dst = Made(shape, storage, start);
                    ASSERT_TRUE(dst);
                    ASSERT_EQ(1, IMGCompose(nullptr, dst.get(), dx, dy, w, h, nullptr, src.get(), sx, sy, w,
                                            h, nullptr, static_cast<uint32_t>(mode)));
                    std::vector<uint8_t> got = ReadPixels(dst.get());
                    ASSERT_EQ(start.size(), got.size());
                    int32_t wrong = 0, firstX = -1, firstY = -1;
                    for (int32_t y = 0; y < shape.height; ++y) {
                        for (int32_t x = 0; x < shape.width; ++x) {
                            int32_t d = BitAt(start, rowBytes, x, y);
                            bool in = x >= dx && x < dx + w && y >= dy && y < dy + h;
                            int32_t want =
                                in ? table[d][BitAt(srcPixels, rowBytes, x - dx + sx, y - dy + sy)] : d;
                            if (BitAt(got, rowBytes, x, y) != want && wrong++ == 0) firstX = x, firstY = y;
                        }
                    }
                    ASSERT_EQ(0, wrong) << "first wrong pixel " << firstX << ", " << firstY;
                }
            }
        }
    }
}

// Mode 6 on one image: the area takes the inverse of the source area,
// which is the area itself (inverted in place) or another place of the
// image, on every storage.
TEST_F(ComposeTest, CopyInvertedOntoItselfReadsTheSourceArea) {
    struct Case {
        Shape shape;
        Area area;
        int32_t sx, sy;
    };
    const Case cases[] = {
        {{IMG_TYPE_GRAY8, 8, 300, 270}, {20, 30, 120, 100}, 170, 150},
        {{IMG_TYPE_GRAY8, 8, 300, 270}, {20, 30, 120, 100}, 20, 30},
        {{IMG_TYPE_RGB24, 24, 300, 270}, {150, 140, 130, 110}, 7, 3},
        {{IMG_TYPE_RGB24, 24, 300, 270}, {150, 140, 130, 110}, 150, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << ShapeName(c.shape) << " from " << c.sx << ", " << c.sy);
        const std::vector<uint8_t> start = RandomPixels(c.shape, 151);
        const size_t rowBytes = RowBytes(c.shape), size = PixelBytes(c.shape);
        std::vector<uint8_t> want = start;
        for (int32_t y = 0; y < c.area.h; ++y)
            for (size_t b = 0; b < c.area.w * size; ++b)
                want[(c.area.y + y) * rowBytes + c.area.x * size + b] =
                    static_cast<uint8_t>(~start[(c.sy + y) * rowBytes + c.sx * size + b]);
        Variants dst(c.shape, start);
        ASSERT_TRUE(dst.Made());
        ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
            return IMGCompose(nullptr, d, c.area.x, c.area.y, c.area.w, c.area.h, nullptr, d, c.sx, c.sy,
                              c.area.w, c.area.h, nullptr, IMG_MODE_COPY_INVERTED);
        }));
        std::vector<uint8_t> got;
        ASSERT_TRUE(dst.Same(&got));
        EXPECT_TRUE(got == want);
        EXPECT_TRUE(dst.SourcesKept());
    }
}

// A selection mask with partly-in runs that the flags leave out (the
// source's without bit 16, the destination's under bit 18) hands no weights
// to the kernels: modes whose records have no weighted cell still run and
// give the unmasked pixels.
TEST_F(ComposeTest, MasksLeftOutOfTheMergeDoNotMakeItWeighted) {
    const Shape shapes[] = {kRgb,
                            {IMG_TYPE_GRAY8, 8, 300, 270},
                            {IMG_TYPE_PALETTE, 8, 300, 270},
                            {IMG_TYPE_BITMAP1, 1, 300, 270}};
    const Area area = {20, 30, 200, 180};
    const int32_t sx = 35, sy = 11;
    std::vector<uint8_t> weights(320);
    for (size_t x = 0; x < weights.size(); ++x)
        weights[x] = static_cast<uint8_t>(x % 4 == 0 ? 255 : 40 + x % 150);
    size_t cases = 0;
    for (const Shape& shape : shapes) {
        const std::vector<uint8_t> start = RandomPixels(shape, 161), srcPixels = RandomPixels(shape, 162);
        for (int32_t mode = 0; mode < IMG_MODE_COUNT; ++mode) {
            const IMGRowOps* ops = IMGSelectMergeOps(shape.type, shape.bits, mode);
            if (IMGCheckRowOps(ops, 0) != IMG_OPS_RUN || IMGCheckRowOps(ops, 1) != IMG_OPS_UNSUPPORTED)
                continue;
            int32_t table[2][2] = {};
            if (shape.bits == 1) {
                ASSERT_TRUE(BitFunction(mode, table));
            }
            const std::vector<uint8_t> want =
                shape.bits == 1 ? BitModel(shape, start, srcPixels, area, sx, sy, table)
                                : KernelModel(shape, start, shape, srcPixels, area, sx, sy, mode, 255);
            for (bool sourceMask : {true, false}) {
                SCOPED_TRACE(ShapeName(shape) + " mode " + std::to_string(mode) +
                             (sourceMask ? " source mask" : " destination mask"));
                ++cases;
                for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                    ImagePtr dst = Made(shape, storage, start);
                    ImagePtr src = Made(shape, storage, srcPixels);
                    ASSERT_TRUE(dst && src);
                    IMGMask* mask = PartialMask(shape.width, shape.height, weights);
                    ASSERT_TRUE(mask && mask->region);
                    EXPECT_EQ(nullptr, IMGAttachMask(sourceMask ? src.get() : dst.get(), mask));
                    uint32_t flags =
                        static_cast<uint32_t>(mode) | (sourceMask ? 0 : IMG_COMPOSE_IGNORE_DEST_MASK);
                    ASSERT_EQ(1, IMGCompose(nullptr, dst.get(), area.x, area.y, area.w, area.h, nullptr,
                                            src.get(), sx, sy, area.w, area.h, nullptr, flags));
                    EXPECT_TRUE(ReadPixels(dst.get()) == want) << "storage " << storage;
                }
            }
        }
    }
    EXPECT_GT(cases, 0u);
}

// A scaled copy through a destination selection: the pieces that the mask
// takes in whole are made straight into the tiles, the others run by run
// through the copy kernel. Both give the scaled copy's pixels where the
// mask is in and keep the rest, by rows made ahead and one by one, on heap
// and cached images, reduced and enlarged, nearest and averaging.
TEST_F(ComposeTest, ScaledCopiesThroughASelectionGiveTheScaledCopysPixels) {
    const Shape shapes[] = {kRgb, {IMG_TYPE_CMYK32, 32, 300, 270}, {IMG_TYPE_GRAY8, 8, 560, 530}};
    struct Scale {
        int32_t sw, sh;
    };
    for (const Shape& shape : shapes) {
        const Shape from = {shape.type, shape.bits, shape.width * 2 + 1, shape.height * 2 + 3};
        const std::vector<uint8_t> start = RandomPixels(shape, 171), srcPixels = RandomPixels(from, 172);
        const Area area = {3, 5, shape.width - 9, shape.height - 7};
        // Everything, and everything but a block and a column of holes.
        const std::function<bool(int32_t, int32_t)> selections[] = {
            [](int32_t, int32_t) { return true; },
            [&](int32_t x, int32_t y) {
                bool block = x > shape.width / 3 && x < shape.width / 2 && y > 40 && y < 120;
                return !block && !(x == shape.width - 30 && y % 7 == 0);
            }};
        for (const Scale& scale : {Scale{area.w * 2, area.h * 2}, Scale{area.w / 3, area.h / 3},
                                   Scale{area.w * 5 / 7, area.h * 3 / 2}}) {
            for (int32_t kind : {1, 2}) {
                for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                    ImagePtr src = Made(from, storage, srcPixels);
                    ImagePtr plain = Made(shape, storage, start);
                    ASSERT_TRUE(src && plain);
                    ContextPtr context = Context();
                    context->resamplingKind = kind;
                    ASSERT_EQ(1,
                              IMGCompose(context.get(), plain.get(), area.x, area.y, area.w, area.h, nullptr,
                                         src.get(), 2, 1, scale.sw, scale.sh, nullptr, IMG_MODE_COPY));
                    const std::vector<uint8_t> copied = ReadPixels(plain.get());
                    for (size_t which = 0; which < 2; ++which) {
                        std::vector<uint8_t> want = start;
                        for (int32_t y = 0; y < shape.height; ++y)
                            for (int32_t x = 0; x < shape.width; ++x)
                                if (selections[which](x, y))
                                    for (size_t k = 0; k < PixelBytes(shape); ++k) {
                                        size_t at = y * RowBytes(shape) + x * PixelBytes(shape) + k;
                                        want[at] = copied[at];
                                    }
                        for (int32_t ahead : {1, 0}) {
                            SCOPED_TRACE(ShapeName(shape) + " kind " + std::to_string(kind) + " storage " +
                                         std::to_string(storage) + " source " + std::to_string(scale.sw) +
                                         "x" + std::to_string(scale.sh) + " selection " +
                                         std::to_string(which) + " ahead " + std::to_string(ahead));
                            ImagePtr dst = Made(shape, storage, start);
                            ASSERT_TRUE(dst);
                            IMGMask* mask = MaskOf(shape.width, shape.height, selections[which]);
                            ASSERT_TRUE(mask && mask->region);
                            EXPECT_EQ(nullptr, IMGAttachMask(dst.get(), mask));
                            IMGScaledRowsAhead = ahead;
                            int32_t result =
                                IMGCompose(context.get(), dst.get(), area.x, area.y, area.w, area.h, nullptr,
                                           src.get(), 2, 1, scale.sw, scale.sh, nullptr, IMG_MODE_COPY);
                            IMGScaledRowsAhead = 1;
                            ASSERT_EQ(1, result);
                            EXPECT_TRUE(ReadPixels(dst.get()) == want);
                        }
                    }
                }
            }
        }
    }
}

namespace {

// Pixels whose tiles meet every road of the disk store: uniform stretches
// (solid when evicted), gentle slopes (predicted and packed) and noise
// (raw), in bands across the image.
std::vector<uint8_t> BandedPixels(const Shape& s, uint32_t seed) {
    std::vector<uint8_t> out = RandomPixels(s, seed);
    size_t rowBytes = RowBytes(s);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < s.height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i) {
            size_t x = i * 8 / static_cast<size_t>(s.bits);
            uint8_t& b = out[y * rowBytes + i];
            if (x < static_cast<size_t>(s.width) / 3)
                b = static_cast<uint8_t>(0x40 + i % (s.bits / 8));
            else if (x < static_cast<size_t>(s.width) * 2 / 3)
                b = static_cast<uint8_t>(i / 7 + y / 5 + random() % 3);
        }
    }
    return out;
}

}  // namespace

// The same composes over one-tile heap images, over images in the memory
// store and over images whose tiles swap through the disk store (a memory
// store of a few blocks, compression on and off) give the same bytes:
// plain and at opacity 128, through a selection mask of runs and through
// both images' transparency, at offsets that line no tile up.
TEST_F(ComposeTest, ImagesSwappedThroughTheDiskStoreComposeAsHeapImages) {
    const struct {
        uint32_t blocks;
        int32_t compress;
        const char* name;
    } stores[] = {{512, 1, "memory store"}, {4, 1, "disk store, compressed"}, {4, 0, "disk store, raw"}};
    const struct {
        int32_t mode, opacity;
        bool mask, transparency;
    } cases[] = {{IMG_MODE_COPY, 255, false, false},
                 {IMG_MODE_COPY, 128, false, false},
                 {IMG_MODE_COPY, 255, true, false},
                 {IMG_MODE_MULTIPLY, 255, false, true},
                 {IMG_MODE_COPY, 128, true, true}};
    const Area a = {7, 5, 281, 251};
    const int32_t sx = 3, sy = 11;
    for (const Shape& shape : {Shape{IMG_TYPE_RGB24, 24, 300, 270}, Shape{IMG_TYPE_CMYK32, 32, 300, 270},
                               Shape{IMG_TYPE_GRAY8, 8, 300, 270}, Shape{IMG_TYPE_GRAY16, 16, 300, 270}}) {
        const std::vector<uint8_t> start = BandedPixels(shape, 201), srcPixels = BandedPixels(shape, 202);
        for (const auto& store : stores) {
            IMGShutdown();
            Start(store.blocks, store.compress);
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << ShapeName(shape) << ", " << store.name << ", mode " << c.mode << " opacity "
                             << c.opacity << (c.mask ? ", mask" : "")
                             << (c.transparency ? ", transparency" : ""));
                ContextPtr context = Context(c.opacity);
                std::vector<uint8_t> got[2];
                int32_t storages[2] = {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE};
                for (int i = 0; i < 2; ++i) {
                    ImagePtr src = Made(shape, storages[i], srcPixels), dst = Made(shape, storages[i], start);
                    ASSERT_TRUE(src && dst);
                    if (c.mask)
                        IMGAttachMask(dst.get(), MaskOf(shape.width, shape.height, [](int32_t x, int32_t y) {
                                          return (x / 13 + y / 9) % 3 != 0;
                                      }));
                    if (c.transparency) {
                        auto weight = [](int32_t x, int32_t y) {
                            return static_cast<uint8_t>((x / 17 + y / 19) % 3 == 0 ? 0
                                                                                   : (x * 7 + y * 3) % 256);
                        };
                        src->transparency = WeightsOf(shape.width, shape.height, IMG_STORAGE_HEAP, weight);
                        dst->transparency = WeightsOf(shape.width, shape.height, IMG_STORAGE_HEAP, weight);
                    }
                    uint32_t flags = static_cast<uint32_t>(c.mode) |
                                     (c.transparency ? uint32_t{IMG_COMPOSE_SOURCE_TRANSPARENCY} : 0u);
                    ASSERT_EQ(1, IMGCompose(context.get(), dst.get(), a.x, a.y, a.w, a.h, nullptr, src.get(),
                                            sx, sy, a.w, a.h, nullptr, flags));
                    got[i] = ReadPixels(dst.get());
                    if (c.mask) IMGDestroyMask(IMGAttachMask(dst.get(), nullptr));
                }
                EXPECT_TRUE(got[0] == got[1]) << "the cached images' bytes differ from the heap images'";
            }
            // The swapped runs went through the store's roads: raw blocks,
            // and with compression packed ones too.
            const IMGDiskStore* disk = IMGTheTileCache->Disk();
            uint64_t raw = disk->Bucket(0).bytesInUse, packed = 0;
            for (int b = 1; b < IMG_BUCKET_COUNT; ++b) packed += disk->Bucket(b).bytesInUse;
            if (store.blocks < 512) {
                EXPECT_GT(raw, 0u) << store.name;
                EXPECT_EQ(store.compress != 0, packed > 0) << store.name;
            }
        }
    }
}
