// Image records: the tile geometry and stride rules, where an image is laid
// out, what creation refuses (64-bit sizes included) and the palette checks.
#include <gtest/gtest.h>

#include "raster/core/imgblock.h"
#include "raster/core/imgregionimage.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::EngineFixture;
using imgtest::ImagePtr;

// Checks tile sizes, row strides, image layout, palettes, masks and ownership against numbers
// worked out by hand. The plain tests call the geometry, palette and memory functions without the
// engine fixture. The ImageLayout tests start the engine themselves, before creating any image,
// because the cache limit decides whether an image is one heap block or a grid of cache tiles.
// Images are held in ImagePtr, and several tests reset it midway to see what destruction gives
// back or leaves to the caller.
TEST(TileGeometry, EveryTypeHasItsTilesAndNoTilePassesTheLargestBlock) {
    struct Case {
        // A row is width times bits over 8, as 144 * 24 / 8 = 432, and 432 * 151 = 65,232 bytes
        // for the tile. Bits of 0 mean the type alone fixes no pixel size: palette images come in
        // several widths, and type 7 has tiles but no pixel size.
        int32_t type, width, height, rowBytes, bits;
    } cases[] = {
        {IMG_TYPE_RGB24, 144, 151, 432, 24},
        {IMG_TYPE_CMYK32, 128, 128, 512, 32},
        {IMG_TYPE_GRAY8, 256, 256, 256, 8},
        {IMG_TYPE_BITMAP1, 768, 682, 96, 1},
        {IMG_TYPE_PALETTE, 256, 256, 256, 0},
        {IMG_TYPE_LAB24, 144, 151, 432, 24},
        {IMG_TYPE_RGB48, 104, 105, 624, 48},
        {IMG_TYPE_HEXACHROME48, 104, 105, 624, 48},
        {IMG_TYPE_GRAY16, 180, 182, 360, 16},
        {IMG_TYPE_MASK8, 256, 256, 256, 8},
        {7, 128, 128, 512, 0},
    };
    for (const Case& c : cases) {
        IMGTileGeometry g = IMGTileGeometryOf(c.type);
        EXPECT_EQ(g.width, c.width) << c.type;
        EXPECT_EQ(g.height, c.height) << c.type;
        EXPECT_EQ(g.rowBytes, c.rowBytes) << c.type;
        EXPECT_LE(g.rowBytes * g.height, IMG_TILE_MAX_BYTES) << c.type;
        EXPECT_EQ(IMGBitsPerPixelOf(c.type), c.bits) << c.type;
        if (c.bits) {
            EXPECT_GE(g.rowBytes * 8, g.width * c.bits) << "a tile row holds its pixels, type " << c.type;
        }
    }
}

TEST(RowStride, RoundsPackedRowsUpToFourBytes) {
    // 33 pixels of 1 bit need 5 bytes and round up to 8. A stride past 31 bits gives -1. The last
    // case is the widest 48-bit row that still fits: 357,913,940 pixels make 2,147,483,640 bytes,
    // already a multiple of four.
    struct Case {
        int64_t width;
        int32_t bits;
        int64_t stride;
    } cases[] = {{33, 1, 8},
                 {9, 4, 8},
                 {1, 24, 4},
                 {4, 24, 12},
                 {1, 48, 8},
                 {3, 16, 8},
                 {32, 1, 4},
                 {int64_t{1} << 31, 48, -1},
                 {(int64_t{INT32_MAX} - 3) / 6, 48, ((int64_t{INT32_MAX} - 3) / 6 * 6 + 3) & ~3}};
    for (const auto& c : cases)
        EXPECT_EQ(IMGRowStride(c.width, c.bits), c.stride) << c.width << " x " << c.bits;
}

class ImageLayout : public EngineFixture {
protected:
    // Replaces the fixture's set-up with nothing, so that each test can choose its settings first.
    // A test in this class must therefore start the engine before it creates an image.
    void SetUp() override {}
    // Changes only the cache limit and keeps the other defaults. A limit of 0 starts the engine
    // with no tile cache at all.
    void StartWithLimit(uint32_t limit) {
        IMGEngineSettings s = IMGDefaultEngineSettings();
        s.cacheSizeLimit = limit;
        IMGInitialize(&s);
    }
};

TEST_F(ImageLayout, SmallImagesStayOnTheHeapAndLargeOnesGoIntoTheCacheInTiles) {
    StartWithLimit(4u << 20);
    ImagePtr small(IMGCreateImage(IMG_TYPE_RGB24, 100, 100, 7, 8, IMG_STORAGE_CACHE, nullptr, nullptr));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->storage, IMG_STORAGE_HEAP) << "30,000 bytes are at most a quarter of 4 MB";
    EXPECT_EQ(small->byteSize, 30000u);
    EXPECT_EQ(small->tilesAcross * small->tilesDown, 1);
    // A heap image is a single tile as large as the image, not the 144 pixels of the type's tile.
    EXPECT_EQ(small->tileWidth, 100);
    EXPECT_EQ(small->value1, 7);
    EXPECT_EQ(small->value2, 8);
    EXPECT_EQ(small->tileRows[0][0].entry, nullptr);
    EXPECT_EQ(small->tileRows[0][0].rowBytes, small->stride);

    ImagePtr large(IMGCreateImage(IMG_TYPE_RGB24, 1000, 1000, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->storage, IMG_STORAGE_CACHE);
    // 1000 / 144 and 1000 / 151 both round up to 7, so the grid is 7 x 7 with cut-off tiles at the
    // right and top edges.
    EXPECT_EQ(large->tilesAcross, 7);
    EXPECT_EQ(large->tilesDown, 7);
    const IMGTile& last = large->tileRows[6][6];
    // Rectangles include both ends and have top above bottom, hence the + 1 in each size. Six full
    // tiles come first: 1000 - 6 * 144 = 136 columns and 1000 - 6 * 151 = 94 rows, starting at 864
    // and 906.
    EXPECT_EQ(last.rect.right - last.rect.left + 1, 136);
    EXPECT_EQ(last.rect.top - last.rect.bottom + 1, 94);
    EXPECT_EQ(last.rect.left, 864);
    EXPECT_EQ(last.rect.bottom, 906);
    // A cut-off tile keeps the full tile's row length, although its 136 pixels need only 408
    // bytes.
    EXPECT_EQ(last.rowBytes, 432);
    EXPECT_NE(last.entry, nullptr);
    EXPECT_EQ(large->bounds.top, 999);
    EXPECT_EQ(large->bounds.right, 999);

    ImagePtr heap(IMGCreateImage(IMG_TYPE_RGB24, 1000, 1000, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(heap);
    EXPECT_EQ(heap->storage, IMG_STORAGE_HEAP) << "storage kind 2 keeps any size on the heap";
}

TEST_F(ImageLayout, CreationRefusesWhatItCannotLayOutAndLeavesNothingBehind) {
    StartWithLimit(4u << 20);
    CLRColor red = {};
    red.model = CLR_MODEL_RGB255;
    red.value.bytes[2] = 255;
    // Only the address of this variable is passed, to make the source argument non-null.
    int source = 0;
    // Each row has one reason to be refused. 65,536 x 65,536 is exactly 2^32, whose low 32 bits
    // are 0, so a 32-bit size would look empty. 2^30 pixels of 6 bytes exceed a 31-bit stride even
    // with a single row.
    struct Case {
        const char* what;
        int32_t type, width, height, storage;
        const CLRColor* fill;
        void* source;
    } cases[] = {
        {"a colour and a source", IMG_TYPE_GRAY8, 10, 10, IMG_STORAGE_CACHE, &red, &source},
        {"a source on the heap", IMG_TYPE_GRAY8, 10, 10, IMG_STORAGE_HEAP, nullptr, &source},
        {"storage kind 3", IMG_TYPE_GRAY8, 10, 10, 3, nullptr, nullptr},
        {"storage kind 0", IMG_TYPE_GRAY8, 10, 10, 0, nullptr, nullptr},
        {"type 10 without palette", IMG_TYPE_PALETTE, 10, 10, IMG_STORAGE_HEAP, nullptr, nullptr},
        {"type 7", 7, 10, 10, IMG_STORAGE_HEAP, nullptr, nullptr},
        {"zero width", IMG_TYPE_GRAY8, 0, 10, IMG_STORAGE_HEAP, nullptr, nullptr},
        {"zero height", IMG_TYPE_GRAY8, 10, 0, IMG_STORAGE_HEAP, nullptr, nullptr},
        // 70,000 x 70,000 x 3 bytes is 14.7 GB: it wrapped in 32 bits to a
        // small block that the image then overran.
        {"a byte size past 32 bits", IMG_TYPE_RGB24, 70000, 70000, IMG_STORAGE_HEAP, nullptr, nullptr},
        {"a byte size of exactly 2^32", IMG_TYPE_GRAY8, 65536, 65536, IMG_STORAGE_CACHE, nullptr, nullptr},
        {"a stride past 31 bits", IMG_TYPE_RGB48, 1 << 30, 1, IMG_STORAGE_HEAP, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IMGCreateImage(c.type, c.width, c.height, 0, 0, c.storage, c.fill, c.source), nullptr)
            << c.what;
    }
}

// Without a cache, a plain request falls back to the heap, here with 9,000,000 bytes. A request
// with a tile source cannot fall back and gives null.
TEST_F(ImageLayout, WithoutCacheEveryImageIsOnTheHeapAndATileSourceFails) {
    StartWithLimit(0);
    ASSERT_EQ(IMGTheTileCache, nullptr);
    ImagePtr large(IMGCreateImage(IMG_TYPE_GRAY8, 3000, 3000, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->storage, IMG_STORAGE_HEAP);
    int source = 0;
    EXPECT_EQ(IMGCreateImage(IMG_TYPE_GRAY8, 30, 30, 0, 0, IMG_STORAGE_CACHE, nullptr, &source), nullptr);
}

TEST_F(ImageLayout, ATileSourceLaysEvenASmallImageOutInTheCache) {
    // A 30 x 30 grey image is far below a quarter of 64 MB, so by size alone it would go on the
    // heap; the source is what forces the cache.
    StartWithLimit(64u << 20);
    int source = 0;
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 30, 30, 0, 0, IMG_STORAGE_CACHE, nullptr, &source));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->storage, IMG_STORAGE_CACHE) << "on the heap the source would never be asked for pixels";
    ASSERT_NE(image->tileRows[0][0].entry, nullptr);
    EXPECT_TRUE(image->tileRows[0][0].entry->flags & IMG_TILE_SOURCE);
    // The tile entry carries the caller's pointer itself.
    EXPECT_EQ(image->tileRows[0][0].entry->sourceValue, &source);
}

TEST_F(ImageLayout, HeapImagesChargeTheMemoryBudgetAndGiveItBack) {
    // Builds the settings here because the test needs the page fields, which StartWithLimit leaves
    // at their defaults.
    IMGEngineSettings s = IMGDefaultEngineSettings();
    s.pageBlocks = 1;
    s.pageMaximum = 10;
    IMGInitialize(&s);
    const IMGMemoryStore* memory = IMGTheTileCache->Memory();
    ASSERT_EQ(memory->PageLimit(), 10u);
    // Three pages of heap bytes (64 KB each) lower the limit to 7.
    ImagePtr a(IMGCreateImage(IMG_TYPE_GRAY8, 256, 768, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_EQ(memory->ChargedBytes(), 3u * 65536);
    EXPECT_EQ(memory->PageLimit(), 7u);
    a.reset();
    EXPECT_EQ(memory->ChargedBytes(), 0u);
    EXPECT_EQ(memory->PageLimit(), 10u) << "freeing the image gives its pages back";
    // Many images past the whole budget never wrap it.
    std::vector<ImagePtr> many;
    // Each image takes four pages, 80 in all against a budget of 10. The limit is unsigned, so a
    // subtraction below zero would appear as a huge number and fail the check against 10.
    for (int i = 0; i < 20; ++i) {
        many.emplace_back(
            IMGCreateImage(IMG_TYPE_GRAY8, 256, 1024, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ASSERT_TRUE(many.back());
        EXPECT_LE(memory->PageLimit(), 10u);
    }
    many.clear();
    // The charge must return to exactly 0, so what was charged past the budget has to be given
    // back in full too.
    EXPECT_EQ(memory->ChargedBytes(), 0u);
    EXPECT_EQ(memory->PageLimit(), 10u);
}

TEST(PaletteBits, TheWidthMustHoldThePaletteAndPlanesMustBeOne) {
    IMGPalette p = {};
    // One bit holds two entries, so 3 are refused and 2 accepted; likewise 17 exceed the 16 of
    // four bits. An empty palette fails at any width listed, and 2 bits are refused although they
    // could hold 3 entries.
    struct Case {
        int16_t count;
        int32_t bits, planes, ok;
    } cases[] = {{3, 1, 1, 0},  {3, 4, 1, 1},  {2, 1, 1, 1},   {1, 1, 1, 1}, {0, 8, 1, 0},
                 {16, 4, 1, 1}, {17, 4, 1, 0}, {256, 8, 1, 1}, {3, 4, 2, 0}, {3, 2, 1, 0}};
    for (const auto& c : cases) {
        p.count = c.count;
        EXPECT_EQ(IMGCheckPaletteBits(&p, c.bits, c.planes), c.ok)
            << c.count << " entries, " << c.bits << " bits";
    }
    EXPECT_EQ(IMGCheckPaletteBits(nullptr, 8, 1), 0);
}

TEST_F(ImageLayout, APalettedImageKeepsTheCallersPalette) {
    StartWithLimit(0);
    IMGPalette* palette = imgtest::TestPalette(4);
    ImagePtr image(IMGCreatePalettedImage(palette, 9, 3, 4, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(image);
    // Nine 4-bit pixels take 36 bits, so 5 bytes, rounded up to 8.
    EXPECT_EQ(image->stride, 8);
    EXPECT_EQ(image->bitsPerPixel, 4);
    EXPECT_EQ(image->palette, palette);
    EXPECT_TRUE(image->flags & IMG_IMAGE_OWN_PALETTE_NOT);
    image.reset();
    EXPECT_EQ(palette->count, 16) << "destroying the image leaves the caller's palette alone";
    EXPECT_EQ(IMGCreatePalettedImage(palette, 9, 3, 4, 2, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr), nullptr);
}

TEST_F(ImageLayout, BuiltInPaletteTypesMakePaletteImagesThatOwnTheirPalette) {
    StartWithLimit(0);
    CLRColor orange = {};
    orange.model = CLR_MODEL_RGB255;
    orange.value.bytes[2] = 200;  // red
    orange.value.bytes[1] = 100;  // green
    // For the 236-entry palette the byte is red level 4 times 36 plus green level 2 times 6 plus
    // blue 0, which is 156. At 4 bits a byte holds two pixels, so index 3 appears in both halves
    // as 0x33.
    struct Case {
        int32_t type, bits, kind, count;
        uint8_t byte;  // the fill's byte: the nearest index, repeated through the byte
    } cases[] = {
        {IMG_TYPE_PALETTE236, 8, IMG_PALETTE_KIND_UNIFORM, 236, 36 * 4 + 6 * 2},
        // VGA: the dark candidate (128, 128, 0) at index 1 + 2 = 3.
        {IMG_TYPE_PALETTE16, 4, IMG_PALETTE_KIND_VGA, 16, 0x33},
    };
    for (const Case& c : cases) {
        ImagePtr image(IMGCreateImage(c.type, 9, 3, 0, 0, IMG_STORAGE_HEAP, &orange, nullptr));
        ASSERT_TRUE(image) << c.type;
        // The built-in types serve only for the request: the finished image reports the general
        // palette type, and its palette's kind tells them apart.
        EXPECT_EQ(image->type, IMG_TYPE_PALETTE) << c.type;
        EXPECT_EQ(image->bitsPerPixel, c.bits) << c.type;
        ASSERT_NE(image->palette, nullptr) << c.type;
        EXPECT_EQ(IMGGetPaletteKind(image->palette), c.kind) << c.type;
        EXPECT_EQ(image->palette->count, c.count) << c.type;
        EXPECT_FALSE(image->flags & IMG_IMAGE_OWN_PALETTE_NOT) << "the image destroys its palette";
        EXPECT_EQ(image->tileRows[0][0].data[0], c.byte) << c.type;
        // A refused creation leaves no palette behind (the leak checker sees it).
        int source = 0;
        // Two refusals, a source on the heap and a zero width, for types that would need a palette
        // made for them.
        EXPECT_EQ(IMGCreateImage(c.type, 9, 3, 0, 0, IMG_STORAGE_HEAP, nullptr, &source), nullptr);
        EXPECT_EQ(IMGCreateImage(c.type, 0, 3, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr), nullptr);
    }
}

TEST_F(ImageLayout, AMaskClipsToWhatItCoversAndGoesWithTheImageWithItsRegion) {
    StartWithLimit(0);
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 100, 60, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(image);
    EXPECT_EQ(IMGAttachMask(nullptr, nullptr), nullptr);
    // The mask is narrower but taller than the 100 x 60 image, so the clip must be their overlap:
    // columns 0 to 49 from the mask, rows 0 to 59 from the image.
    IMGMask* first = IMGCreateMask(50, 80);
    ASSERT_TRUE(first);
    ASSERT_TRUE(IMGCreateMaskRegion(first));
    // Attaching returns the mask held before; null here means there was none.
    EXPECT_EQ(IMGAttachMask(image.get(), first), nullptr);
    EXPECT_EQ(IMGGetMask(image.get()), first);
    const IMGRect clip = image->clip;
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 59);
    EXPECT_EQ(clip.right, 49);
    EXPECT_EQ(clip.bottom, 0);
    IMGMask* second = IMGCreateMask(100, 60);
    ASSERT_TRUE(second);
    EXPECT_EQ(IMGAttachMask(image.get(), second), first) << "the mask before comes back, not freed";
    // The clip grows back from 49 to 99, so it is worked out anew for each mask rather than
    // narrowed from the last clip.
    EXPECT_EQ(image->clip.right, 99);
    EXPECT_EQ(first->region->width, 50) << "still the caller's";
    // Once replaced, the first mask no longer goes with the image, so the test has to destroy it.
    IMGDestroyMask(first);
    // The image now owns the second mask and a region of its own; the leak
    // checker fails the test if destroying the image leaves either behind.
    ASSERT_TRUE(IMGCreateRegion(&image->region, 100, 60, nullptr, 128));
    ASSERT_TRUE(IMGCreateMaskRegion(second));
    image.reset();
}

TEST(MemBlocks, ZeroBytesGiveNoBlockAndFreeingNullSucceeds) {
    EXPECT_EQ(IMGMemAlloc(0), nullptr);
    void* block = IMGMemAlloc(100);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(IMGMemFree(block), 1);
    EXPECT_EQ(IMGMemFree(nullptr), 1);
    // Destroying a null image reports 0, unlike freeing a null block, which counts as success.
    EXPECT_EQ(IMGDestroyImage(nullptr), 0);
}

}  // namespace
