// The compose short cuts: the direct copy (whole-image copy, tile shares,
// block moves), the in-place inversion (solid tiles keep solid), the
// tile-pair walk (shared tiles, solid arithmetic, span-walked pairs) and the
// copy of heap images, against per-pixel models on every storage.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/tests/imageharness.h"

using namespace imgtest;

namespace {

// The compose state of a destination area and a source area of the same
// size placed at (sx, sy) (null source: the destination), made as the entry
// makes it, with the callbacks of the set-up for a mode when asked.
struct ComposeRun {
    IMGComposeState empty = {};  // stands in for a state that could not be made
    IMGComposeState* state = nullptr;
    IMGComposeState& s;
    IMGSpanCallbacks callbacks = {};
    ComposeRun(IMGImage* dst, const IMGRect& area, IMGImage* src, int32_t sx, int32_t sy)
        : state(Make(dst, area, src ? src : dst, sx, sy)), s(state ? *state : empty) {
        callbacks.data = state;
        s.sameImage = s.source == s.dest;
    }
    ~ComposeRun() { IMGFreeComposeState(state); }
    ComposeRun(const ComposeRun&) = delete;
    ComposeRun& operator=(const ComposeRun&) = delete;
    int32_t Setup(int32_t mode) { return state && IMGSetupMerge(state, &callbacks, mode, 0); }

private:
    static IMGComposeState* Make(IMGImage* dst, const IMGRect& area, IMGImage* src, int32_t sx, int32_t sy) {
        IMGRect clip = area, from = area;
        IMGRectOffset(&from, sx - area.left, sy - area.bottom);
        int32_t nothing = 0;
        IMGComposeState* state = IMGCreateComposeState(dst, &clip, &area, src, &from, 0, &nothing);
        EXPECT_TRUE(state) << "no compose state";
        return state;
    }
};

IMGRect Area(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y + height - 1, x + width - 1, y};
}
IMGRect Whole(const Shape& s) { return Area(0, 0, s.width, s.height); }

// Applies f(d, s) to every byte of the destination area (pixels of whole
// bytes), s the byte of the source area at (sx, sy).
template <typename F>
std::vector<uint8_t> Model(const Shape& shape, std::vector<uint8_t> dst, const std::vector<uint8_t>& src,
                           const Shape& srcShape, const IMGRect& area, int32_t sx, int32_t sy, F f) {
    int32_t pixel = shape.bits / 8;
    for (int32_t y = area.bottom; y <= area.top; ++y) {
        for (int32_t x = area.left; x <= area.right; ++x) {
            for (int32_t b = 0; b < pixel; ++b) {
                size_t at = y * RowBytes(shape) + static_cast<size_t>(x) * pixel + b;
                size_t from = (y - area.bottom + sy) * RowBytes(srcShape) +
                              static_cast<size_t>(x - area.left + sx) * pixel + b;
                dst[at] = f(dst[at], src.empty() ? 0 : src[from]);
            }
        }
    }
    return dst;
}

std::vector<uint8_t> CopyModel(const Shape& shape, const std::vector<uint8_t>& dst,
                               const std::vector<uint8_t>& src, const Shape& srcShape, const IMGRect& area,
                               int32_t sx, int32_t sy) {
    return Model(shape, dst, src, srcShape, area, sx, sy, [](uint8_t, uint8_t s) { return s; });
}

std::vector<uint8_t> InvertModel(const Shape& shape, const std::vector<uint8_t>& dst, const IMGRect& area) {
    return Model(shape, dst, {}, shape, area, 0, 0,
                 [](uint8_t d, uint8_t) { return static_cast<uint8_t>(~d); });
}

// Every tile of the image that lies wholly inside the area is solid.
::testing::AssertionResult WholeTilesSolid(IMGImage* image, const IMGRect& area) {
    for (int32_t r = 0; r < image->tilesDown; ++r) {
        for (int32_t c = 0; c < image->tilesAcross; ++c) {
            IMGTile* t = &image->tileRows[r][c];
            IMGRect part;
            if (IMGRectIntersect(&part, &area, &t->rect) && IMGRectEqual(&part, &t->rect) &&
                !IMGTileSolidColor(t))
                return ::testing::AssertionFailure() << "tile " << c << ", " << r << " is not solid";
        }
    }
    return ::testing::AssertionSuccess();
}

// The progress callback's reports, answering 0 to the report numbered
// cancelAt (from 0; -1 never).
struct Reports {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    int32_t cancelAt = -1;
    static int32_t Proc(uint32_t done, uint32_t total, void* data) {
        Reports* r = static_cast<Reports*>(data);
        r->calls.push_back({done, total});
        return static_cast<int32_t>(r->calls.size()) - 1 != r->cancelAt;
    }
};

struct ContextPtr {
    IMGOpContext* context = IMGCreateOpContext();
    ~ContextPtr() { IMGDestroyOpContext(context); }
    void Report(Reports* reports) {
        context->progress = &Reports::Proc;
        context->progressData = reports;
    }
};

class ComposeShortTest : public EngineFixture {};

// The same-size types that the direct copy and the inversion take (bits a
// multiple of 8), each at a size of several tiles with partial last tiles.
std::vector<Shape> ByteTypes() {
    return {{IMG_TYPE_RGB24, 24, 301, 170},  {IMG_TYPE_CMYK32, 32, 270, 140},
            {IMG_TYPE_GRAY8, 8, 520, 300},   {IMG_TYPE_MASK8, 8, 520, 300},
            {IMG_TYPE_PALETTE, 8, 520, 300}, {IMG_TYPE_LAB24, 24, 301, 170},
            {IMG_TYPE_RGB48, 48, 215, 120},  {IMG_TYPE_HEXACHROME48, 48, 215, 120},
            {IMG_TYPE_GRAY16, 16, 371, 190}};
}

// A start colour the type can hold as a solid tile (Hexachrome has none).
bool HasColour(const Shape& s) { return s.type != IMG_TYPE_HEXACHROME48; }

// The direct copy gives the source area's pixels on every storage of the
// destination, from heap, cache and solid sources, for the whole image, an
// area at an offset that is no tile multiple, and (between cache images) one
// that is: the whole image through the image copy, tile shares, block moves
// of whole tile rows and row moves.
TEST_F(ComposeShortTest, DirectCopyLaysTheSourceAreaOnEveryStorage) {
    for (const Shape& shape : ByteTypes()) {
        SCOPED_TRACE(ShapeName(shape));
        IMGTileGeometry g = IMGTileGeometryOf(shape.type);
        struct Place {
            IMGRect area;
            int32_t sx, sy;
        };
        const Place places[] = {
            {Whole(shape), 0, 0},
            {Area(9, 4, shape.width - 20, shape.height - 11), 3, 7},
            // One tile right and up: whole tiles share between cache images.
            {Area(0, 0, shape.width - g.width, shape.height - g.height), g.width, g.height},
            {Area(g.width, 0, shape.width - g.width, shape.height), 0, 0},
        };
        std::vector<uint8_t> srcPixels = RandomPixels(shape, 21);
        for (int32_t storage : {int32_t{IMG_STORAGE_HEAP}, int32_t{IMG_STORAGE_CACHE}, int32_t{0}}) {
            if (storage == 0 && !HasColour(shape)) continue;
            CLRColor colour = Rgb(30, 160, 220);
            ImagePtr src(NewImage(shape, storage ? storage : IMG_STORAGE_CACHE, storage ? nullptr : &colour));
            ASSERT_TRUE(src);
            if (storage) {
                ASSERT_TRUE(WritePixels(src.get(), srcPixels));
            }
            std::vector<uint8_t> from = ReadPixels(src.get());
            for (const Place& p : places) {
                SCOPED_TRACE("source storage " + std::to_string(storage) + " area at " +
                             std::to_string(p.area.left) + ", " + std::to_string(p.area.bottom) + " from " +
                             std::to_string(p.sx) + ", " + std::to_string(p.sy));
                Variants dst = HasColour(shape) ? Variants(shape, Rgb(200, 10, 90))
                                                : Variants(shape, RandomPixels(shape, 5));
                ASSERT_TRUE(dst.Made());
                std::vector<uint8_t> want = CopyModel(shape, dst.Start(), from, shape, p.area, p.sx, p.sy);
                ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
                    ComposeRun run(d, p.area, src.get(), p.sx, p.sy);
                    return IMGComposeDirectCopy(nullptr, &run.s);
                }));
                std::vector<uint8_t> got;
                ASSERT_TRUE(dst.Same(&got));
                EXPECT_TRUE(got == want);
                EXPECT_TRUE(dst.SourcesKept());
                EXPECT_TRUE(ReadPixels(src.get()) == from);
            }
        }
    }
}

// Between cache images of the same size the whole-image copy shares every
// entry, and writing the copy leaves the source as it was; an area moved
// by whole tiles shares the tiles it covers whole and moves the others.
TEST_F(ComposeShortTest, DirectCopySharesCacheEntriesInsteadOfCopying) {
    Shape shape = {IMG_TYPE_RGB24, 24, 301, 170};
    std::vector<uint8_t> pixels = RandomPixels(shape, 8);
    ImagePtr src(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ImagePtr dst(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(src && dst && WritePixels(src.get(), pixels) &&
                WritePixels(dst.get(), RandomPixels(shape, 9)));
    {
        ComposeRun run(dst.get(), Whole(shape), src.get(), 0, 0);
        ASSERT_EQ(1, IMGComposeDirectCopy(nullptr, &run.s));
    }
    for (int32_t r = 0; r < src->tilesDown; ++r)
        for (int32_t c = 0; c < src->tilesAcross; ++c)
            EXPECT_EQ(src->tileRows[r][c].entry, dst->tileRows[r][c].entry) << "tile " << c << ", " << r;
    EXPECT_TRUE(ReadPixels(dst.get()) == pixels);
    CLRColor black = Rgb(0, 0, 0);
    ASSERT_EQ(1, IMGFillImage(dst.get(), &black));
    EXPECT_TRUE(ReadPixels(src.get()) == pixels);

    // Moved one tile to the left: destination tile column 0 takes source
    // column 1 whole; the last column's pieces are moved.
    ImagePtr moved(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    std::vector<uint8_t> start = RandomPixels(shape, 10);
    ASSERT_TRUE(moved && WritePixels(moved.get(), start));
    IMGTileGeometry g = IMGTileGeometryOf(shape.type);
    IMGRect area = Area(0, 0, shape.width - g.width, shape.height);
    {
        ComposeRun run(moved.get(), area, src.get(), g.width, 0);
        ASSERT_EQ(1, IMGComposeDirectCopy(nullptr, &run.s));
    }
    EXPECT_EQ(src->tileRows[0][1].entry, moved->tileRows[0][0].entry);
    EXPECT_EQ(src->tileRows[1][1].entry, moved->tileRows[1][0].entry);
    EXPECT_NE(src->tileRows[0][2].entry, moved->tileRows[0][1].entry);
    EXPECT_TRUE(ReadPixels(moved.get()) == CopyModel(shape, start, pixels, shape, area, g.width, 0));
}

// Heap rows of RGB48 and RGB24 whose bytes are not a whole number of pixels
// (odd widths: the stride carries padding): whole-width pieces move all rows
// at once only between equal strides, and every other pairing moves rows
// one by one; no row may shift.
TEST_F(ComposeShortTest, DirectCopyKeepsRowsOfPaddedHeapImages) {
    const struct {
        Shape dst, src;
        int32_t srcStorage;
        IMGRect area;
        int32_t sx, sy;
    } cases[] = {
        {{IMG_TYPE_RGB48, 48, 33, 9}, {IMG_TYPE_RGB48, 48, 33, 9}, IMG_STORAGE_HEAP, Area(0, 0, 33, 9), 0, 0},
        {{IMG_TYPE_RGB48, 48, 33, 9}, {IMG_TYPE_RGB48, 48, 33, 9}, IMG_STORAGE_HEAP, Area(0, 2, 33, 5), 0, 4},
        {{IMG_TYPE_RGB48, 48, 33, 9},
         {IMG_TYPE_RGB48, 48, 35, 11},
         IMG_STORAGE_HEAP,
         Area(0, 0, 33, 9),
         1,
         2},
        {{IMG_TYPE_RGB48, 48, 33, 9},
         {IMG_TYPE_RGB48, 48, 35, 11},
         IMG_STORAGE_HEAP,
         Area(0, 0, 33, 9),
         2,
         0},
        {{IMG_TYPE_RGB48, 48, 33, 9},
         {IMG_TYPE_RGB48, 48, 215, 120},
         IMG_STORAGE_CACHE,
         Area(0, 0, 33, 9),
         101,
         100},
        {{IMG_TYPE_RGB48, 48, 215, 120},
         {IMG_TYPE_RGB48, 48, 33, 9},
         IMG_STORAGE_HEAP,
         Area(100, 98, 33, 9),
         0,
         0},
        {{IMG_TYPE_RGB24, 24, 7, 6}, {IMG_TYPE_RGB24, 24, 7, 6}, IMG_STORAGE_HEAP, Area(0, 0, 7, 6), 0, 0},
        {{IMG_TYPE_GRAY16, 16, 5, 6}, {IMG_TYPE_GRAY16, 16, 5, 6}, IMG_STORAGE_HEAP, Area(0, 0, 5, 6), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ShapeName(c.src) + " onto " + ShapeName(c.dst) + " from " + std::to_string(c.sx) + ", " +
                     std::to_string(c.sy));
        std::vector<uint8_t> srcPixels = RandomPixels(c.src, 31);
        ImagePtr src(NewImage(c.src, c.srcStorage, nullptr));
        ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
        Variants dst(c.dst, RandomPixels(c.dst, 32));
        ASSERT_TRUE(dst.Made());
        std::vector<uint8_t> want = CopyModel(c.dst, dst.Start(), srcPixels, c.src, c.area, c.sx, c.sy);
        ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
            ComposeRun run(d, c.area, src.get(), c.sx, c.sy);
            return IMGComposeDirectCopy(nullptr, &run.s);
        }));
        std::vector<uint8_t> got;
        ASSERT_TRUE(dst.Same(&got));
        EXPECT_TRUE(got == want);
    }
}

// The inversion flips every byte of the area on every storage; a solid tile
// the area covers whole stays solid with the inverted colour.
TEST_F(ComposeShortTest, InversionFlipsTheAreaAndKeepsWholeSolidTilesSolid) {
    for (const Shape& shape : ByteTypes()) {
        if (shape.type == IMG_TYPE_PALETTE) continue;  // a palette index has no inverse colour
        SCOPED_TRACE(ShapeName(shape));
        IMGTileGeometry g = IMGTileGeometryOf(shape.type);
        const IMGRect areas[] = {Whole(shape), Area(5, 3, shape.width - 17, shape.height - 9),
                                 Area(0, 0, g.width, shape.height)};
        for (const IMGRect& area : areas) {
            SCOPED_TRACE("area " + std::to_string(area.left) + ", " + std::to_string(area.bottom) + " to " +
                         std::to_string(area.right) + ", " + std::to_string(area.top));
            for (int colour = 0; colour < 2; ++colour) {
                if (colour && !HasColour(shape)) continue;
                Variants dst =
                    colour ? Variants(shape, Rgb(200, 10, 90)) : Variants(shape, RandomPixels(shape, 4));
                ASSERT_TRUE(dst.Made());
                std::vector<uint8_t> want = InvertModel(shape, dst.Start(), area);
                ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
                    ComposeRun run(d, area, nullptr, area.left, area.bottom);
                    return IMGComposeInvertInPlace(nullptr, &run.s);
                }));
                if (colour) {
                    EXPECT_TRUE(WholeTilesSolid(dst.Image(Storage::Solid), area));
                }
                std::vector<uint8_t> got;
                ASSERT_TRUE(dst.Same(&got));
                EXPECT_TRUE(got == want);
                EXPECT_TRUE(dst.SourcesKept());
            }
        }
    }
}

// Inverting a solid GRAY8 tile changes its colour only: it stays solid
// without pixel memory, and an image that shares the tile keeps the old
// colour.
TEST_F(ComposeShortTest, InvertingASolidGrayTileChangesOnlyItsColour) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 256, 256};
    CLRColor grey = Rgb(70, 70, 70);
    ImagePtr image(NewImage(shape, IMG_STORAGE_CACHE, &grey));
    ImagePtr third(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(image && third && IMGCopyImage(nullptr, third.get(), image.get()));
    IMGTile* tile = &image->tileRows[0][0];
    ASSERT_TRUE(IMGTileSolidColor(tile));
    uint8_t before = IMGTileSolidColor(tile)->value.bytes[0];
    {
        ComposeRun run(image.get(), Whole(shape), nullptr, 0, 0);
        ASSERT_EQ(1, IMGComposeInvertInPlace(nullptr, &run.s));
    }
    const CLRColor* after = IMGTileSolidColor(tile);
    ASSERT_TRUE(after);
    EXPECT_EQ(255 - before, after->value.bytes[0]);
    EXPECT_EQ(nullptr, tile->data);
    EXPECT_EQ(nullptr, tile->entry->memoryBlock);
    EXPECT_EQ(0, tile->entry->shareCount);
    ASSERT_TRUE(IMGTileSolidColor(&third->tileRows[0][0]));
    EXPECT_EQ(before, IMGTileSolidColor(&third->tileRows[0][0])->value.bytes[0]);
    EXPECT_TRUE(ReadPixels(third.get()) == std::vector<uint8_t>(256 * 256, before));
    EXPECT_TRUE(ReadPixels(image.get()) == std::vector<uint8_t>(256 * 256, 255 - before));
}

// The inversion reports (0, tiles) first and then after each group of tiles
// (20 groups, the first taking the remainder); a report answered with 0
// stops it with 0, the tiles before it inverted and those after untouched.
TEST_F(ComposeShortTest, InversionReportsTilesAndStopsWhenCancelled) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 6, 256 * 4};  // 24 tiles: groups of 1, the first of 4
    std::vector<uint8_t> pixels = RandomPixels(shape, 2);
    for (int32_t cancelAt : {-1, 0, 3}) {
        SCOPED_TRACE("cancel at report " + std::to_string(cancelAt));
        ImagePtr image(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(image && WritePixels(image.get(), pixels));
        Reports reports;
        reports.cancelAt = cancelAt;
        ContextPtr context;
        context.Report(&reports);
        ComposeRun run(image.get(), Whole(shape), nullptr, 0, 0);
        int32_t result = IMGComposeInvertInPlace(context.context, &run.s);
        std::vector<uint8_t> got = ReadPixels(image.get());
        if (cancelAt < 0) {
            EXPECT_EQ(1, result);
            std::vector<std::pair<uint32_t, uint32_t>> want = {{0, 24}};
            for (uint32_t done = 4; done <= 24; ++done) want.push_back({done, 24});
            EXPECT_EQ(want, reports.calls);
            EXPECT_TRUE(got == InvertModel(shape, pixels, Whole(shape)));
            continue;
        }
        EXPECT_EQ(0, result);
        EXPECT_EQ(static_cast<size_t>(cancelAt + 1), reports.calls.size());
        // Tiles done before the cancelling report: none, or 4 + 2.
        int32_t inverted = cancelAt == 0 ? 0 : 6;
        IMGRect done = Area(0, 0, 0, 0);
        std::vector<uint8_t> want = pixels;
        for (int32_t t = 0; t < inverted; ++t) {
            done = Area((t % 6) * 256, (t / 6) * 256, 256, 256);
            want = InvertModel(shape, want, done);
        }
        EXPECT_TRUE(got == want);
    }
}

// Solid arithmetic of the tile-pair walk: per mode and type, two solid
// tiles give a solid tile of the result, a tile shared with a third image
// keeps its old colour there, and tiles the mode needs expanded are merged
// by the kernels to the same pixels.
struct SolidCase {
    int32_t type;
    int32_t mode;
    uint8_t d, s;  // grey values, or 0 and 1 for BITMAP1
    uint8_t want;
};

TEST_F(ComposeShortTest, TilePairWalkComputesOnSolidTiles) {
    const SolidCase cases[] = {
        {IMG_TYPE_GRAY8, IMG_MODE_AND, 0xC6, 0x5B, 0xC6 & 0x5B},
        {IMG_TYPE_GRAY8, IMG_MODE_XOR, 0xC6, 0x5B, 0xC6 ^ 0x5B},
        {IMG_TYPE_GRAY8, IMG_MODE_INVERT, 0xC6, 0x5B, 0xFF - 0xC6},
        {IMG_TYPE_GRAY8, IMG_MODE_COPY_INVERTED, 0xC6, 0x5B, 0xFF - 0x5B},
        {IMG_TYPE_GRAY8, IMG_MODE_ADD, 0xC6, 0x5B, 0xFF},
        {IMG_TYPE_GRAY8, IMG_MODE_ADD, 0x46, 0x5B, 0x46 + 0x5B},
        {IMG_TYPE_GRAY8, IMG_MODE_SUBTRACT, 0xC6, 0x5B, 0xC6 - 0x5B},
        {IMG_TYPE_GRAY8, IMG_MODE_SUBTRACT, 0x46, 0x5B, 0},
        {IMG_TYPE_MASK8, IMG_MODE_XOR, 0x0F, 0xFF, 0xF0},
        {IMG_TYPE_MASK8, IMG_MODE_SUBTRACT, 0x80, 0x7F, 0x01},
        {IMG_TYPE_BITMAP1, IMG_MODE_AND, 1, 0, 0},
        {IMG_TYPE_BITMAP1, IMG_MODE_AND, 1, 1, 1},
        {IMG_TYPE_BITMAP1, IMG_MODE_XOR, 1, 1, 0},
        {IMG_TYPE_BITMAP1, IMG_MODE_XOR, 0, 1, 1},
        {IMG_TYPE_BITMAP1, IMG_MODE_INVERT, 0, 0, 1},
        {IMG_TYPE_BITMAP1, IMG_MODE_COPY_INVERTED, 0, 1, 0},
        {IMG_TYPE_BITMAP1, IMG_MODE_ADD, 0, 1, 1},
        {IMG_TYPE_BITMAP1, IMG_MODE_ADD, 0, 0, 0},
        {IMG_TYPE_BITMAP1, IMG_MODE_SUBTRACT, 1, 1, 0},
        {IMG_TYPE_BITMAP1, IMG_MODE_SUBTRACT, 1, 0, 1},
    };
    for (const SolidCase& c : cases) {
        bool bits = c.type == IMG_TYPE_BITMAP1;
        Shape shape = bits ? Shape{c.type, 1, 1000, 700} : Shape{c.type, 8, 300, 270};
        SCOPED_TRACE(ShapeName(shape) + " mode " + std::to_string(c.mode) + " d " + std::to_string(c.d) +
                     " s " + std::to_string(c.s));
        auto colour = [&](uint8_t v) {
            return bits ? (v ? Rgb(255, 255, 255) : Rgb(0, 0, 0)) : Rgb(v, v, v);
        };
        CLRColor dc = colour(c.d), sc = colour(c.s), wc = colour(c.want);
        // The pixels of a colour, from a heap image (reading a cache tile
        // expands it).
        auto pixelsOf = [&](const CLRColor& fill) {
            ImagePtr heap(NewImage(shape, IMG_STORAGE_HEAP, &fill));
            return heap ? ReadPixels(heap.get()) : std::vector<uint8_t>();
        };
        ImagePtr dst(NewImage(shape, IMG_STORAGE_CACHE, &dc));
        ImagePtr src(NewImage(shape, IMG_STORAGE_CACHE, &sc));
        ImagePtr third(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(dst && src && third && IMGCopyImage(nullptr, third.get(), dst.get()));
        {
            ComposeRun run(dst.get(), Whole(shape), src.get(), 0, 0);
            ASSERT_EQ(1, run.Setup(c.mode));
            ASSERT_EQ(1, IMGComposeTilePairWalk(nullptr, &run.s, &run.callbacks, nullptr, 0, c.mode));
        }
        EXPECT_TRUE(WholeTilesSolid(dst.get(), Whole(shape)));
        EXPECT_TRUE(WholeTilesSolid(third.get(), Whole(shape)));
        EXPECT_NE(dst->tileRows[0][0].entry, third->tileRows[0][0].entry);
        std::vector<uint8_t> got = ReadPixels(dst.get());
        EXPECT_TRUE(got == pixelsOf(wc)) << "first byte " << int(got[0]);
        EXPECT_TRUE(ReadPixels(third.get()) == pixelsOf(dc));

        // The same pair with the tiles expanded goes through the kernels.
        ImagePtr heapDst(NewImage(shape, IMG_STORAGE_HEAP, &dc));
        ImagePtr heapSrc(NewImage(shape, IMG_STORAGE_HEAP, &sc));
        ASSERT_TRUE(heapDst && heapSrc);
        {
            ComposeRun run(heapDst.get(), Whole(shape), heapSrc.get(), 0, 0);
            ASSERT_EQ(1, run.Setup(c.mode));
            ASSERT_EQ(1, IMGComposeTilePairWalk(nullptr, &run.s, &run.callbacks, nullptr, 0, c.mode));
        }
        EXPECT_TRUE(ReadPixels(heapDst.get()) == got);
    }
}

// Pairs that are not both solid, or not whole tiles, are span-walked: on
// random pixels, in an area that cuts tiles, every mode gives the kernels'
// bytes; a mode that reads only one side keeps that side's whole solid
// tiles solid.
TEST_F(ComposeShortTest, TilePairWalkSpanWalksWhatIsNotSolid) {
    const int32_t modes[] = {IMG_MODE_AND,           IMG_MODE_XOR, IMG_MODE_INVERT,
                             IMG_MODE_COPY_INVERTED, IMG_MODE_ADD, IMG_MODE_SUBTRACT};
    Shape gray = {IMG_TYPE_GRAY8, 8, 600, 300};
    std::vector<uint8_t> dstPixels = RandomPixels(gray, 41), srcPixels = RandomPixels(gray, 42);
    IMGRect area = Area(0, 0, 540, 290);  // cuts tile column 2 and tile row 1
    auto op = [](int32_t mode, uint8_t d, uint8_t s) -> uint8_t {
        switch (mode) {
            case IMG_MODE_AND:
                return d & s;
            case IMG_MODE_XOR:
                return d ^ s;
            case IMG_MODE_INVERT:
                return 255 - d;
            case IMG_MODE_COPY_INVERTED:
                return 255 - s;
            case IMG_MODE_ADD:
                return d + s > 255 ? 255 : d + s;
            default:
                return d > s ? d - s : 0;
        }
    };
    for (int32_t mode : modes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ImagePtr src(NewImage(gray, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
        Variants dst(gray, dstPixels);
        ASSERT_TRUE(dst.Made());
        std::vector<uint8_t> want = Model(gray, dstPixels, srcPixels, gray, area, 0, 0,
                                          [&](uint8_t d, uint8_t s) { return op(mode, d, s); });
        ASSERT_TRUE(dst.Apply([&](IMGImage* d) {
            ComposeRun run(d, area, src.get(), 0, 0);
            if (!run.Setup(mode)) return 0;
            return IMGComposeTilePairWalk(nullptr, &run.s, &run.callbacks, nullptr, 0, mode);
        }));
        std::vector<uint8_t> got;
        ASSERT_TRUE(dst.Same(&got));
        EXPECT_TRUE(got == want);
    }
    // Mode 5 reads only the destination: its solid tiles stay solid over a
    // source of pixels; mode 6 only the source.
    CLRColor grey = Rgb(90, 90, 90);
    for (int32_t mode : {IMG_MODE_INVERT, IMG_MODE_COPY_INVERTED}) {
        ImagePtr solid(NewImage(gray, IMG_STORAGE_CACHE, &grey));
        ImagePtr pixels(NewImage(gray, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(solid && pixels && WritePixels(pixels.get(), srcPixels));
        IMGImage* d = mode == IMG_MODE_INVERT ? solid.get() : pixels.get();
        IMGImage* s = mode == IMG_MODE_INVERT ? pixels.get() : solid.get();
        ComposeRun run(d, Whole(gray), s, 0, 0);
        ASSERT_EQ(1, run.Setup(mode));
        ASSERT_EQ(1, IMGComposeTilePairWalk(nullptr, &run.s, &run.callbacks, nullptr, 0, mode));
        EXPECT_TRUE(WholeTilesSolid(d, Whole(gray))) << "mode " << mode;
        EXPECT_TRUE(ReadPixels(d) == std::vector<uint8_t>(srcPixels.size(), 255 - 90)) << "mode " << mode;
    }
}

// Tile sharing in the tile-pair walk: whole destination tiles take the
// source tile's entry, the cut pieces are copied by the span walk, and on
// one image a move by whole tiles reads each tile before it is written,
// whichever way it goes.
TEST_F(ComposeShortTest, TilePairWalkSharesWholeTiles) {
    Shape shape = {IMG_TYPE_CMYK32, 32, 400, 300};
    IMGTileGeometry g = IMGTileGeometryOf(shape.type);
    std::vector<uint8_t> srcPixels = RandomPixels(shape, 51), start = RandomPixels(shape, 52);
    ImagePtr src(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ImagePtr dst(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(src && dst && WritePixels(src.get(), srcPixels) && WritePixels(dst.get(), start));
    IMGRect area = Area(g.width, 0, 2 * g.width + 5, shape.height);
    {
        ComposeRun run(dst.get(), area, src.get(), area.left, 0);
        ASSERT_EQ(1, run.Setup(IMG_MODE_COPY));
        ASSERT_EQ(IMGMergeRectCopy, run.callbacks.span);
        ASSERT_EQ(1, IMGComposeTilePairWalk(nullptr, &run.s, &run.callbacks, nullptr, 1, 0));
    }
    for (int32_t r = 0; r < dst->tilesDown; ++r) {
        EXPECT_EQ(src->tileRows[r][1].entry, dst->tileRows[r][1].entry);
        EXPECT_EQ(src->tileRows[r][2].entry, dst->tileRows[r][2].entry);
        EXPECT_NE(src->tileRows[r][3].entry, dst->tileRows[r][3].entry);
    }
    EXPECT_TRUE(ReadPixels(dst.get()) == CopyModel(shape, start, srcPixels, shape, area, area.left, 0));

    // One image, moved by a tile each way.
    const struct {
        int32_t x, y, sx, sy;
    } moves[] = {{g.width, 0, 0, 0}, {0, 0, g.width, 0}, {0, g.height, 0, 0}, {0, 0, 0, g.height}};
    for (const auto& m : moves) {
        SCOPED_TRACE("area at " + std::to_string(m.x) + ", " + std::to_string(m.y) + " from " +
                     std::to_string(m.sx) + ", " + std::to_string(m.sy));
        ImagePtr image(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(image && WritePixels(image.get(), start));
        IMGRect moved = Area(m.x, m.y, shape.width - g.width * (m.x + m.sx > 0),
                             shape.height - g.height * (m.y + m.sy > 0));
        ComposeRun run(image.get(), moved, image.get(), m.sx, m.sy);
        ASSERT_EQ(1, run.Setup(IMG_MODE_COPY));
        ASSERT_EQ(1, IMGComposeTilePairWalk(nullptr, &run.s, &run.callbacks, nullptr, 1, 0));
        EXPECT_TRUE(ReadPixels(image.get()) == CopyModel(shape, start, start, shape, moved, m.sx, m.sy));
    }
}

// The tile-pair walk nests one progress step per destination tile: span
// walks report inside their tile's step, tiles done without one report the
// step; a report answered with 0 stops the walk with 0 and the context gets
// its own callback back.
TEST_F(ComposeShortTest, TilePairWalkReportsPerTileAndStopsWhenCancelled) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256 * 2};  // 6 tiles
    CLRColor grey = Rgb(40, 40, 40), light = Rgb(200, 200, 200);
    for (int32_t cancelAt : {-1, 0, 2}) {
        for (bool solid : {true, false}) {
            SCOPED_TRACE("cancel at " + std::to_string(cancelAt) + (solid ? " solid" : " pixels"));
            ImagePtr dst(NewImage(shape, IMG_STORAGE_CACHE, &grey));
            ImagePtr src(NewImage(shape, IMG_STORAGE_CACHE, solid ? &light : nullptr));
            ASSERT_TRUE(dst && src);
            if (!solid) {
                ASSERT_TRUE(WritePixels(src.get(), RandomPixels(shape, 61)));
            }
            Reports reports;
            reports.cancelAt = cancelAt;
            ContextPtr context;
            context.Report(&reports);
            ComposeRun run(dst.get(), Whole(shape), src.get(), 0, 0);
            ASSERT_EQ(1, run.Setup(IMG_MODE_XOR));
            int32_t result =
                IMGComposeTilePairWalk(context.context, &run.s, &run.callbacks, nullptr, 0, IMG_MODE_XOR);
            EXPECT_EQ(&Reports::Proc, context.context->progress);
            EXPECT_EQ(&reports, context.context->progressData);
            EXPECT_EQ(cancelAt < 0 ? 1 : 0, result);
            if (cancelAt >= 0) {
                EXPECT_EQ(static_cast<size_t>(cancelAt + 1), reports.calls.size());
                continue;
            }
            ASSERT_FALSE(reports.calls.empty());
            // Every report is of the walk's range, never going back, and
            // the last one is its end.
            uint32_t last = 0;
            for (const auto& call : reports.calls) {
                EXPECT_EQ(6u * IMG_PROGRESS_UNIT, call.second);
                EXPECT_GE(call.first, last);
                last = call.first;
            }
            EXPECT_EQ(6u * IMG_PROGRESS_UNIT, last);
        }
    }
}

// Through the compositing entry, each short cut against the general path
// with the same arguments. The general path is forced by a selection mask
// on the source that takes in every pixel (flag bit 16; on one image also
// bit 18, so that the mask counts once): no short cut takes a mask, and
// this one changes no pixel.
struct Call {
    int32_t x, y, w, h;  // destination area
    int32_t sx, sy;      // source area's corner, same size
};

// A null source is the destination at the destination's area; a source
// area elsewhere on the destination names the destination itself.
int32_t Compose(IMGImage* dst, IMGImage* src, const Call& c, uint32_t flags, int32_t opacity = 255) {
    if (!src && (c.sx != c.x || c.sy != c.y)) src = dst;
    ContextPtr context;
    if (!context.context) return 0;
    IMGSetOpacity(context.context, opacity);
    return IMGCompose(opacity == 255 ? nullptr : context.context, dst, c.x, c.y, c.w, c.h, nullptr, src, c.sx,
                      c.sy, c.w, c.h, nullptr, flags);
}

bool SelectAll(IMGImage* image) {
    IMGMask* mask = IMGCreateMask(image->width, image->height);
    if (!mask || !IMGCreateMaskRegion(mask)) {
        IMGDestroyMask(mask);
        return false;
    }
    IMGDestroyMask(IMGAttachMask(image, mask));
    return true;
}

// A mode's result on one byte of a pixel (the copy on any type, the other
// modes on one-byte greys).
uint8_t ByteMode(int32_t mode, uint8_t d, uint8_t s) {
    switch (mode) {
        case IMG_MODE_AND:
            return d & s;
        case IMG_MODE_XOR:
            return d ^ s;
        case IMG_MODE_INVERT:
            return static_cast<uint8_t>(~d);
        case IMG_MODE_COPY_INVERTED:
            return static_cast<uint8_t>(~s);
        case IMG_MODE_ADD:
            return d + s > 255 ? 255 : d + s;
        case IMG_MODE_SUBTRACT:
            return d > s ? d - s : 0;
    }
    return s;
}

// The source of a case: none (the destination itself), pixels on the heap or
// in the cache, or solid cache tiles.
enum class From { Self, Heap, Cache, Solid };

// The short cut's pixels and the general path's from the same start, on
// every storage of the destination; the source stays as it was.
void ExpectGeneralPixels(const Shape& shape, From from, const Call& call, uint32_t flags,
                         IMGPalette* sourcePalette = nullptr, int32_t opacity = 255) {
    SCOPED_TRACE(ShapeName(shape) + " flags " + std::to_string(flags) + " opacity " +
                 std::to_string(opacity) + " source " + std::to_string(static_cast<int>(from)) + " area " +
                 std::to_string(call.x) + ", " + std::to_string(call.y) + " " + std::to_string(call.w) + "x" +
                 std::to_string(call.h) + " from " + std::to_string(call.sx) + ", " +
                 std::to_string(call.sy));
    ImagePtr src;
    if (from != From::Self) {
        CLRColor colour = Rgb(30, 160, 220);
        int32_t storage = from == From::Heap ? IMG_STORAGE_HEAP : IMG_STORAGE_CACHE;
        const CLRColor* fill = from == From::Solid ? &colour : nullptr;
        src.reset(sourcePalette ? IMGCreatePalettedImage(sourcePalette, shape.width, shape.height, shape.bits,
                                                         1, 0, 0, storage, fill, nullptr)
                                : NewImage(shape, storage, fill));
        ASSERT_TRUE(src);
        if (from != From::Solid) {
            ASSERT_TRUE(WritePixels(src.get(), RandomPixels(shape, 71)));
        }
        ASSERT_TRUE(SelectAll(src.get()));
    }
    std::vector<uint8_t> before = src && from != From::Solid ? ReadPixels(src.get()) : std::vector<uint8_t>();
    for (int start = 0; start < 2; ++start) {
        if (start == 0 && !HasColour(shape)) continue;
        auto make = [&] {
            return start == 0 ? Variants(shape, Rgb(200, 10, 90)) : Variants(shape, RandomPixels(shape, 72));
        };
        Variants fast = make(), general = make();
        ASSERT_TRUE(fast.Made() && general.Made());
        ASSERT_TRUE(fast.Apply([&](IMGImage* d) { return Compose(d, src.get(), call, flags, opacity); }));
        ASSERT_TRUE(general.Apply([&](IMGImage* d) {
            if (!src && !SelectAll(d)) return 0;
            uint32_t forced = flags | IMG_COMPOSE_SOURCE_MASK | (src ? 0 : IMG_COMPOSE_IGNORE_DEST_MASK);
            return Compose(d, src.get(), call, forced, opacity);
        }));
        std::vector<uint8_t> got, want;
        ASSERT_TRUE(fast.Same(&got));
        ASSERT_TRUE(general.Same(&want));
        // Where the general path cannot give the short cut's bytes: a
        // Hexachrome merge has no working type (it is refused and writes
        // nothing), and 16-bit samples are inverted through an 8-bit
        // working type, so only their high bytes agree. There the short cut
        // is held to the model of its bytes.
        int32_t mode = static_cast<int32_t>(flags & IMG_COMPOSE_MODE_MASK);
        bool sixteen = shape.type == IMG_TYPE_RGB48 || shape.type == IMG_TYPE_GRAY16;
        bool inverts = mode == IMG_MODE_INVERT || mode == IMG_MODE_COPY_INVERTED;
        // On one image with the source elsewhere the general walk reads
        // pixels it has already written where the areas overlap; the tile
        // pairs read every tile before writing it, as the model does.
        bool shifted = from == From::Self && (call.sx != call.x || call.sy != call.y);
        if (shifted) {
            want = Model(shape, fast.Start(), fast.Start(), shape, Area(call.x, call.y, call.w, call.h),
                         call.sx, call.sy, [mode](uint8_t d, uint8_t s) { return ByteMode(mode, d, s); });
        } else if (shape.type == IMG_TYPE_HEXACHROME48 || (sixteen && inverts)) {
            IMGRect area = Area(call.x, call.y, call.w, call.h);
            want = inverts ? InvertModel(shape, fast.Start(), area)
                           : CopyModel(shape, fast.Start(), src ? ReadPixels(src.get()) : fast.Start(), shape,
                                       area, call.sx, call.sy);
        }
        EXPECT_TRUE(got == want) << (start == 0 ? "colour start" : "pixel start");
        EXPECT_TRUE(fast.SourcesKept());
        if (!before.empty()) {
            EXPECT_TRUE(ReadPixels(src.get()) == before);
        }
    }
}

// The areas of a case: the whole image, one at an offset that is no tile
// multiple, one a tile up and right, one a tile to the left (Calls()[2] and
// [3] stand at whole tiles from their sources).
// (1-bit areas at whole bytes: the general walk's pieces of 1-bit images
// must start at a byte.)
std::vector<Call> Calls(const Shape& shape) {
    IMGTileGeometry g = IMGTileGeometryOf(shape.type);
    int32_t x = shape.bits == 1 ? 16 : 9, sx = shape.bits == 1 ? 8 : 3;
    return {{0, 0, shape.width, shape.height, 0, 0},
            {x, 4, shape.width - 20, shape.height - 11, sx, 7},
            {0, 0, shape.width - g.width, shape.height - g.height, g.width, g.height},
            {g.width, 0, shape.width - g.width, shape.height, 0, 0}};
}

TEST_F(ComposeShortTest, DirectCopyAndInversionGiveTheGeneralPathsPixels) {
    for (const Shape& shape : ByteTypes()) {
        for (const Call& call : Calls(shape)) {
            for (From from : {From::Heap, From::Cache, From::Solid}) {
                if (from == From::Solid && !HasColour(shape)) continue;
                ExpectGeneralPixels(shape, from, call, IMG_MODE_COPY);
                if (shape.type != IMG_TYPE_PALETTE) ExpectGeneralPixels(shape, from, call, IMG_MODE_INVERT);
            }
            if (shape.type == IMG_TYPE_PALETTE) continue;
            Call self = call;
            self.sx = call.x;
            self.sy = call.y;
            ExpectGeneralPixels(shape, From::Self, self, IMG_MODE_INVERT);
            ExpectGeneralPixels(shape, From::Self, self, IMG_MODE_COPY_INVERTED);
        }
    }
}

// Copies that reach the tile-pair walk's sharing: palette images whose
// palettes are equal but not one record, and one image moved by whole tiles.
TEST_F(ComposeShortTest, SharedTileCopiesGiveTheGeneralPathsPixels) {
    static IMGPalette twin;
    twin = *TestPalette(8);
    Shape palette = {IMG_TYPE_PALETTE, 8, 520, 300};
    for (const Call& call : Calls(palette))
        for (From from : {From::Cache, From::Solid})
            ExpectGeneralPixels(palette, from, call, IMG_MODE_COPY, &twin);
    for (const Shape& shape : ByteTypes()) {
        if (shape.type == IMG_TYPE_HEXACHROME48) continue;  // no merge on one image
        std::vector<Call> calls = Calls(shape);
        for (const Call& call : {calls[2], calls[3]}) {
            // Both ways between the two areas of one image.
            ExpectGeneralPixels(shape, From::Self, call, IMG_MODE_COPY);
            Call back = {call.sx, call.sy, call.w, call.h, call.x, call.y};
            ExpectGeneralPixels(shape, From::Self, back, IMG_MODE_COPY);
        }
    }
}

// The kernels over whole pieces (one call over a piece's rows with what lies
// between them kept, gathered narrow edge pieces, rows at the opacity in one
// span) against the general path's run by run: modes that read both images,
// plain and at an opacity, on areas one pixel off the tile grid either way,
// off it by a few pixels and on it, from heap, cache and solid sources.
TEST_F(ComposeShortTest, PieceKernelsGiveTheGeneralPathsPixels) {
    struct ModeCase {
        int32_t mode, opacity;
    };
    const ModeCase cases[] = {{IMG_MODE_COPY, 128},
                              {IMG_MODE_MULTIPLY, 255},
                              {IMG_MODE_MULTIPLY, 77},
                              {IMG_MODE_SCREEN, 200},
                              {IMG_MODE_ADD, 255}};
    for (const Shape& shape : ByteTypes()) {
        if (shape.type == IMG_TYPE_HEXACHROME48) continue;  // no merge kernels
        IMGTileGeometry g = IMGTileGeometryOf(shape.type);
        const std::vector<Call> calls = {{0, 0, shape.width - 1, shape.height - 1, 1, 1},
                                         {1, 1, shape.width - 1, shape.height - 1, 0, 0},
                                         {1, 0, shape.width - 1, shape.height, 0, 0},
                                         {0, 2, shape.width - 5, shape.height - 2, 5, 0},
                                         {g.width - 1, 3, shape.width - g.width, shape.height - 9, 2, 9},
                                         {0, 0, shape.width, shape.height, 0, 0}};
        for (const ModeCase& c : cases) {
            if (shape.type == IMG_TYPE_PALETTE && c.mode != IMG_MODE_COPY) continue;
            for (const Call& call : calls)
                for (From from : {From::Heap, From::Cache, From::Solid})
                    ExpectGeneralPixels(shape, from, call, static_cast<uint32_t>(c.mode), nullptr, c.opacity);
        }
    }
}

// The solid arithmetic modes on GRAY8, MASK8 and BITMAP1, between images and
// on one image, over solid and expanded tiles.
TEST_F(ComposeShortTest, SolidArithmeticGivesTheGeneralPathsPixels) {
    const Shape shapes[] = {
        {IMG_TYPE_GRAY8, 8, 520, 300}, {IMG_TYPE_MASK8, 8, 520, 300}, {IMG_TYPE_BITMAP1, 1, 1000, 700}};
    const int32_t modes[] = {IMG_MODE_AND,           IMG_MODE_XOR, IMG_MODE_INVERT,
                             IMG_MODE_COPY_INVERTED, IMG_MODE_ADD, IMG_MODE_SUBTRACT};
    for (const Shape& shape : shapes) {
        for (int32_t mode : modes) {
            for (const Call& call : Calls(shape)) {
                for (From from : {From::Heap, From::Cache, From::Solid})
                    ExpectGeneralPixels(shape, from, call, mode);
            }
            if (shape.bits == 1) continue;  // the byte model takes whole bytes
            std::vector<Call> calls = Calls(shape);
            Call self = calls[0];
            ExpectGeneralPixels(shape, From::Self, self, mode);
            // Mode 6 from elsewhere on one image is left out: the entry
            // inverts such an area in place. So are areas of one row that
            // overlap: the heap image's general walk reads what it wrote.
            if (mode == IMG_MODE_COPY_INVERTED) continue;
            const Call& up = calls[2];
            ExpectGeneralPixels(shape, From::Self, up, mode);
            ExpectGeneralPixels(shape, From::Self, {up.sx, up.sy, up.w, up.h, up.x, up.y}, mode);
        }
    }
}

// The entry's edge cases of the short cuts: mode 0 between equal cached
// images shares every tile, and onto itself returns at once without a
// report; mode 5 with no source inverts in place, solid GRAY8 and RGB24
// tiles keep solid (no kernel expanded them), and a 1-bit heap image is
// inverted through its kernels.
TEST_F(ComposeShortTest, EntryTakesTheShortCutsOfItsEdgeCases) {
    Shape rgb = {IMG_TYPE_RGB24, 24, 301, 170};
    std::vector<uint8_t> pixels = RandomPixels(rgb, 81);
    ImagePtr src(NewImage(rgb, IMG_STORAGE_CACHE, nullptr));
    ImagePtr dst(NewImage(rgb, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(src && dst && WritePixels(src.get(), pixels) &&
                WritePixels(dst.get(), RandomPixels(rgb, 82)));
    Call whole = {0, 0, rgb.width, rgb.height, 0, 0};
    ASSERT_EQ(1, Compose(dst.get(), src.get(), whole, IMG_MODE_COPY));
    for (int32_t r = 0; r < src->tilesDown; ++r)
        for (int32_t c = 0; c < src->tilesAcross; ++c)
            EXPECT_EQ(src->tileRows[r][c].entry, dst->tileRows[r][c].entry) << "tile " << c << ", " << r;
    EXPECT_TRUE(ReadPixels(dst.get()) == pixels);

    std::vector<IMGCacheTile*> entries;
    for (int32_t r = 0; r < src->tilesDown; ++r)
        for (int32_t c = 0; c < src->tilesAcross; ++c) entries.push_back(src->tileRows[r][c].entry);
    Reports reports;
    ContextPtr context;
    context.Report(&reports);
    ASSERT_EQ(1, IMGCompose(context.context, src.get(), 0, 0, rgb.width, rgb.height, nullptr, src.get(), 0, 0,
                            rgb.width, rgb.height, nullptr, IMG_MODE_COPY));
    EXPECT_TRUE(reports.calls.empty());
    size_t i = 0;
    for (int32_t r = 0; r < src->tilesDown; ++r)
        for (int32_t c = 0; c < src->tilesAcross; ++c) EXPECT_EQ(entries[i++], src->tileRows[r][c].entry);

    for (const Shape& shape : {Shape{IMG_TYPE_GRAY8, 8, 520, 300}, rgb}) {
        SCOPED_TRACE(ShapeName(shape));
        CLRColor colour = Rgb(70, 120, 210);
        ImagePtr solid(NewImage(shape, IMG_STORAGE_CACHE, &colour));
        ImagePtr heap(NewImage(shape, IMG_STORAGE_HEAP, &colour));
        ASSERT_TRUE(solid && heap);
        std::vector<uint8_t> start = ReadPixels(heap.get());
        for (IMGImage* image : {solid.get(), heap.get()})
            ASSERT_EQ(1, IMGCompose(nullptr, image, 0, 0, shape.width, shape.height, nullptr, nullptr, 0, 0,
                                    0, 0, nullptr, IMG_MODE_INVERT));
        EXPECT_TRUE(WholeTilesSolid(solid.get(), Whole(shape)));
        EXPECT_TRUE(ReadPixels(solid.get()) == InvertModel(shape, start, Whole(shape)));
        EXPECT_TRUE(ReadPixels(heap.get()) == InvertModel(shape, start, Whole(shape)));
    }
    Shape bits = {IMG_TYPE_BITMAP1, 1, 1001, 700};
    std::vector<uint8_t> start = RandomPixels(bits, 83);
    ImagePtr heap(NewImage(bits, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(heap && WritePixels(heap.get(), start));
    ASSERT_EQ(1, IMGCompose(nullptr, heap.get(), 0, 0, bits.width, bits.height, nullptr, nullptr, 0, 0, 0, 0,
                            nullptr, IMG_MODE_INVERT));
    std::vector<uint8_t> want = start;
    for (uint8_t& b : want) b = static_cast<uint8_t>(~b);
    for (int32_t y = 0; y < bits.height; ++y) want[y * RowBytes(bits) + RowBytes(bits) - 1] &= 0x80;
    EXPECT_TRUE(ReadPixels(heap.get()) == want);
}

// A heap source's copy is the block itself for every type (1- and 4-bit
// rows and Hexachrome among them): the same bytes, padding included. It
// reports its one tile as (0, 1) and (1, 1); a cancel at either report
// leaves the destination without tiles.
TEST_F(ComposeShortTest, HeapCopyGivesTheSourceBlockOfEveryType) {
    for (const Shape& shape : EveryType(37, 23)) {
        SCOPED_TRACE(ShapeName(shape));
        ImagePtr src(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
        ASSERT_TRUE(src);
        // Every byte of the block, padding too.
        std::vector<uint8_t> block(src->byteSize);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 131 + 7);
        memcpy(src->tileRows[0][0].data, block.data(), block.size());
        for (int32_t cancelAt : {-1, 0, 1}) {
            ImagePtr dst(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
            ASSERT_TRUE(dst);
            Reports reports;
            reports.cancelAt = cancelAt;
            ContextPtr context;
            context.Report(&reports);
            int32_t result = IMGCopyImage(context.context, dst.get(), src.get());
            std::vector<std::pair<uint32_t, uint32_t>> want = {{0, 1}, {1, 1}};
            want.resize(cancelAt < 0 ? 2 : cancelAt + 1);
            EXPECT_EQ(want, reports.calls) << "cancel at " << cancelAt;
            if (cancelAt >= 0) {
                EXPECT_EQ(0, result);
                EXPECT_EQ(nullptr, dst->tileRows);
                continue;
            }
            ASSERT_EQ(1, result);
            EXPECT_EQ(IMG_STORAGE_HEAP, dst->storage);
            ASSERT_EQ(src->byteSize, dst->byteSize);
            EXPECT_EQ(0, memcmp(dst->tileRows[0][0].data, block.data(), block.size()));
        }
        ImagePtr plain(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
        ASSERT_TRUE(plain && IMGCopyImage(nullptr, plain.get(), src.get()));
        EXPECT_TRUE(ReadPixels(plain.get()) == ReadPixels(src.get()));
    }
}

}  // namespace
