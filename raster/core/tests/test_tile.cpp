// Tiles: the locks, solid tiles, sharing and copy on write, the pixel
// address, the fills of every type and storage and the two walks.
#include <gtest/gtest.h>

#include "raster/core/imgcontext.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::EngineFixture;
using imgtest::ImagePtr;
using imgtest::Shape;
using imgtest::Storage;
using imgtest::Variants;

CLRColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    CLRColor c = {};
    c.model = CLR_MODEL_RGB255;
    c.kind = CLR_KIND_USER;
    c.value.bytes[0] = b;
    c.value.bytes[1] = g;
    c.value.bytes[2] = r;
    return c;
}

CLRColor Index(uint8_t i) {
    CLRColor c = {};
    c.model = CLR_MODEL_PALETTE_INDEX;
    CLRSetWord(&c, 8, i);
    return c;
}

// The bytes every pixel of a filled image holds, by type.
std::vector<uint8_t> PixelOf(const Shape& s, const CLRColor& c) {
    CLRColor own;
    IMGImage probe = {};
    probe.type = s.type;
    probe.bitsPerPixel = s.bits;
    probe.palette = imgtest::TestPalette(s.bits);
    if (!IMGImageColor(&own, &probe, &c)) return {};
    const uint8_t* b = CLRColorBytes(&own);
    switch (s.type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            return {b[8], b[9], b[10]};
        case IMG_TYPE_CMYK32:
            return {b[8], b[9], b[10], b[11]};
        case IMG_TYPE_RGB48:
            return {b[6], b[7], b[8], b[9], b[10], b[11]};
        case IMG_TYPE_GRAY16:
            return {b[8], b[9]};
        default:
            return {b[8]};
    }
}

// What a filled image's packed rows hold.
std::vector<uint8_t> FilledRows(const Shape& s, const CLRColor& c) {
    std::vector<uint8_t> pixel = PixelOf(s, c);
    std::vector<uint8_t> rows(imgtest::RowBytes(s) * s.height);
    if (s.bits >= 8) {
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = pixel[i % pixel.size()];
        return rows;
    }
    std::vector<uint8_t> all(rows.size(), pixel[0]);
    // Bits beyond the width are cleared, as ReadPixels gives them.
    int spare = static_cast<int>(imgtest::RowBytes(s) * 8 - static_cast<size_t>(s.width) * s.bits);
    for (int32_t y = 0; spare > 0 && y < s.height; ++y)
        all[(y + 1) * imgtest::RowBytes(s) - 1] &= 0xFF << spare;
    return all;
}

class Tiles : public EngineFixture {};

TEST_F(Tiles, FillGivesTheSamePixelsInEveryStorageForEveryType) {
    const CLRColor colors[] = {Rgb(200, 100, 7), Rgb(0, 0, 0), Index(5), Index(1)};
    for (const Shape& shape : imgtest::EveryType()) {
        for (const CLRColor& color : colors) {
            if (color.model == CLR_MODEL_PALETTE_INDEX && shape.type != IMG_TYPE_PALETTE) continue;
            // Hexachrome has no colour to start from: it starts from pixels.
            bool hexachrome = shape.type == IMG_TYPE_HEXACHROME48;
            Variants v =
                hexachrome ? Variants(shape, imgtest::RandomPixels(shape, 9)) : Variants(shape, Rgb(1, 2, 3));
            ASSERT_TRUE(v.Made()) << imgtest::ShapeName(shape);
            ASSERT_TRUE(v.Apply([&](IMGImage* image) { return IMGFillImage(image, &color); }));
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(v.Same(&pixels));
            EXPECT_TRUE(v.SourcesKept()) << imgtest::ShapeName(shape);
            if (hexachrome) {
                EXPECT_EQ(pixels, v.Start()) << "a Hexachrome fill changes nothing";
            } else {
                EXPECT_EQ(pixels, FilledRows(shape, color))
                    << imgtest::ShapeName(shape) << " model " << color.model;
            }
        }
    }
}

TEST_F(Tiles, NarrowPaletteFillsRepeatTheIndexThroughTheByte) {
    struct Case {
        int32_t bits;
        uint8_t index, byte;
    } cases[] = {{4, 5, 0x55}, {4, 15, 0xFF}, {4, 0, 0x00}, {1, 1, 0xFF}, {1, 0, 0x00}, {8, 200, 200}};
    for (const auto& c : cases) {
        Shape shape = {IMG_TYPE_PALETTE, c.bits, 40, 3};
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr image(imgtest::NewImage(shape, storage, nullptr));
            ASSERT_TRUE(image);
            CLRColor color = Index(c.index);
            ASSERT_TRUE(IMGFillImage(image.get(), &color));
            std::vector<uint8_t> pixels = imgtest::ReadPixels(image.get());
            ASSERT_FALSE(pixels.empty());
            EXPECT_EQ(pixels[0], c.byte)
                << c.bits << " bits, index " << int(c.index) << ", storage " << storage;
            EXPECT_EQ(pixels[imgtest::RowBytes(shape) + 1], c.byte);
        }
    }
}

TEST_F(Tiles, CopiesOfEveryTypeMatchTheirSourceInEveryStorage) {
    for (const Shape& shape : imgtest::EveryType()) {
        Variants v(shape, imgtest::RandomPixels(shape, 7));
        ASSERT_TRUE(v.Made()) << imgtest::ShapeName(shape);
        ASSERT_TRUE(v.Same());
        EXPECT_EQ(imgtest::ReadPixels(v.Image(Storage::Heap)), v.Start());
        std::vector<ImagePtr> copies;
        ASSERT_TRUE(v.Apply([&](IMGImage* image) {
            copies.emplace_back(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
            return IMGCopyImage(nullptr, copies.back().get(), image);
        }));
        for (auto& copy : copies)
            EXPECT_EQ(imgtest::ReadPixels(copy.get()), v.Start()) << imgtest::ShapeName(shape);
        // Writing the copies leaves the originals as they were.
        std::vector<uint8_t> other = imgtest::RandomPixels(shape, 8);
        for (auto& copy : copies) ASSERT_TRUE(imgtest::WritePixels(copy.get(), other));
        ASSERT_TRUE(v.Same());
        EXPECT_EQ(imgtest::ReadPixels(v.Image(Storage::Cached)), v.Start());
        EXPECT_TRUE(v.SourcesKept());
        for (auto& copy : copies) EXPECT_EQ(imgtest::ReadPixels(copy.get()), other);
    }
}

TEST_F(Tiles, AHeapTileStaysLockedWhateverLocksItTakes) {
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 10, 10, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    IMGTile* tile = &image->tileRows[0][0];
    uint8_t* data = tile->data;
    for (IMGLockTileProc lock :
         {IMGLockTileWrite, IMGLockTileRead, IMGLockTileReadSolid, IMGLockTileWriteSolid}) {
        EXPECT_TRUE(lock(tile));
        EXPECT_TRUE(IMGUnlockTile(tile));
        EXPECT_TRUE(IMGUnlockTile(tile));
        EXPECT_EQ(tile->data, data);
        EXPECT_EQ(tile->lockCount, 0);
    }
}

TEST_F(Tiles, ASolidLockKeepsTheTileSolidAndGivesNoPixelAddress) {
    CLRColor grey = Rgb(9, 9, 9);
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 300, 300, 0, 0, IMG_STORAGE_CACHE, &grey, nullptr));
    ASSERT_TRUE(image);
    IMGTile* tile = &image->tileRows[0][0];
    ASSERT_NE(IMGTileSolidColor(tile), nullptr);
    for (IMGLockTileProc lock : {IMGLockTileReadSolid, IMGLockTileWriteSolid}) {
        ASSERT_TRUE(lock(tile));
        EXPECT_EQ(tile->data, nullptr);
        EXPECT_EQ(IMGTilePixelAddress(image.get(), tile, 0, 0), nullptr) << "no address from a null base";
        EXPECT_NE(IMGTileSolidColor(tile), nullptr);
        EXPECT_TRUE(IMGUnlockTile(tile));
    }
    ASSERT_TRUE(IMGLockTileRead(tile));
    EXPECT_EQ(IMGTileSolidColor(tile), nullptr) << "a read lock expands the tile";
    uint8_t* p = IMGTilePixelAddress(image.get(), tile, 5, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 9);
    EXPECT_EQ(p, tile->data + 6 * 256 + 5);
    EXPECT_TRUE(IMGUnlockTile(tile));
    EXPECT_EQ(tile->data, nullptr);
}

TEST_F(Tiles, PixelAddressesEndAtTheTileAndTheImage) {
    ImagePtr image(IMGCreateImage(IMG_TYPE_RGB24, 200, 160, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
    ASSERT_TRUE(image);
    IMGTile* corner = &image->tileRows[1][1];  // 56 x 9 pixels of the image
    ASSERT_TRUE(IMGLockTileWrite(corner));
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {55, 8, true}, {56, 0, false}, {0, 9, false}, {144, 0, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        uint8_t* p = IMGTilePixelAddress(image.get(), corner, c.x, c.y);
        EXPECT_EQ(p != nullptr, c.inside) << c.x << ", " << c.y;
        if (p) {
            EXPECT_EQ(p, corner->data + c.y * 432 + c.x * 3);
        }
    }
    EXPECT_TRUE(IMGUnlockTile(corner));
}

TEST_F(Tiles, WritingOneOfTwoSharingImagesGivesItAPrivateCopy) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 300, 300};
    ImagePtr a(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ImagePtr b(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    std::vector<uint8_t> pixels = imgtest::RandomPixels(shape, 3);
    ASSERT_TRUE(imgtest::WritePixels(a.get(), pixels));
    ASSERT_TRUE(IMGCopyImage(nullptr, b.get(), a.get()));
    IMGTile* ta = &a->tileRows[0][0];
    IMGTile* tb = &b->tileRows[0][0];
    ASSERT_EQ(ta->entry, tb->entry);
    EXPECT_EQ(ta->entry->shareCount, 1);
    ASSERT_TRUE(IMGLockTileWrite(tb));
    EXPECT_NE(ta->entry, tb->entry);
    EXPECT_EQ(ta->entry->shareCount, 0);
    EXPECT_EQ(tb->data[0], pixels[0]) << "the copy starts with the shared pixels";
    tb->data[0] ^= 0xFF;
    EXPECT_TRUE(IMGUnlockTile(tb));
    EXPECT_EQ(imgtest::ReadPixels(a.get()), pixels);
    std::vector<uint8_t> changed = pixels;
    changed[0] ^= 0xFF;
    EXPECT_EQ(imgtest::ReadPixels(b.get()), changed);
}

// Progress reports of a copy; the report at `cancelAt` (counting from 1)
// answers 0.
struct Reports {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    size_t cancelAt = 0;
    static int32_t Take(uint32_t done, uint32_t total, void* data) {
        Reports* r = static_cast<Reports*>(data);
        r->seen.emplace_back(done, total);
        return r->seen.size() != r->cancelAt;
    }
};

TEST_F(Tiles, ACacheCopyReportsItsTilesAndACancelledOneLeavesNoTiles) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 600, 600};  // 3 x 3 tiles
    ImagePtr src(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    std::vector<uint8_t> pixels = imgtest::RandomPixels(shape, 4);
    ASSERT_TRUE(imgtest::WritePixels(src.get(), pixels));
    IMGOpContext* context = IMGCreateOpContext();
    ASSERT_TRUE(context);
    Reports reports;
    context->progress = &Reports::Take;
    context->progressData = &reports;
    ImagePtr dst(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(IMGCopyImage(context, dst.get(), src.get()));
    // 9 tiles in 20 steps: a report at the start, then one per tile.
    ASSERT_EQ(reports.seen.size(), 10u);
    EXPECT_EQ(reports.seen.front(), std::make_pair(0u, 9u));
    EXPECT_EQ(reports.seen.back(), std::make_pair(9u, 9u));
    EXPECT_EQ(imgtest::ReadPixels(dst.get()), pixels);
    for (size_t cancelAt : {size_t{1}, size_t{4}}) {
        reports = Reports{};
        reports.cancelAt = cancelAt;
        EXPECT_FALSE(IMGCopyImage(context, dst.get(), src.get())) << cancelAt;
        EXPECT_EQ(dst->tileRows, nullptr) << "a cancelled copy leaves the destination without tiles";
        EXPECT_EQ(reports.seen.size(), cancelAt);
        EXPECT_EQ(src->tileRows[0][0].entry->shareCount, 0) << "no share is left behind";
    }
    EXPECT_EQ(imgtest::ReadPixels(src.get()), pixels);
    IMGDestroyOpContext(context);
}

TEST_F(Tiles, ACopyFromTheHeapFreesTheDestinationsOldTiles) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 600, 600};
    ImagePtr dst(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(imgtest::WritePixels(dst.get(), imgtest::RandomPixels(shape, 1)));
    EXPECT_EQ(IMGTheTileCache->LruCount(), 9);
    ImagePtr src(imgtest::NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    std::vector<uint8_t> pixels = imgtest::RandomPixels(shape, 2);
    ASSERT_TRUE(imgtest::WritePixels(src.get(), pixels));
    ASSERT_TRUE(IMGCopyImage(nullptr, dst.get(), src.get()));
    EXPECT_EQ(IMGTheTileCache->LruCount(), 0) << "the nine old tiles left the cache";
    EXPECT_EQ(dst->storage, IMG_STORAGE_HEAP);
    EXPECT_EQ(imgtest::ReadPixels(dst.get()), pixels);
    ImagePtr wrong(IMGCreateImage(IMG_TYPE_GRAY8, 600, 599, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    EXPECT_FALSE(IMGCopyImage(nullptr, wrong.get(), src.get())) << "sizes must match";
}

TEST_F(Tiles, AWholeTileWalkWithSolidWriteLocksLeavesCoveredTilesSolid) {
    CLRColor white = Rgb(255, 255, 255);
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 600, 600, 0, 0, IMG_STORAGE_CACHE, &white, nullptr));
    ASSERT_TRUE(image);
    IMGRect rect = {0, 511, 300, 0};  // tiles (0,0), (0,1) whole; (1,*) partly
    IMGTileIter it;
    int visited = 0;
    for (IMGTile* t = IMGTileIterBegin(&it, image.get(), &rect, IMGLockTileWriteSolid); t;
         t = IMGTileIterNext(&it)) {
        bool whole = t->rect.left == 0;
        EXPECT_EQ(t->data == nullptr, whole) << "tile at " << t->rect.left << ", " << t->rect.bottom;
        EXPECT_EQ(it.part.right, whole ? 255 : 300);
        ++visited;
    }
    EXPECT_TRUE(IMGTileIterEnd(&it));
    EXPECT_EQ(visited, 4);
    EXPECT_NE(IMGTileSolidColor(&image->tileRows[1][0]), nullptr);
    EXPECT_EQ(IMGTileSolidColor(&image->tileRows[1][1]), nullptr);
    EXPECT_NE(IMGTileSolidColor(&image->tileRows[2][2]), nullptr) << "tiles outside the walk stay";
    IMGRect outside = {700, 900, 800, 650};
    EXPECT_EQ(IMGTileIterBegin(&it, image.get(), &outside, IMGLockTileRead), nullptr);
    EXPECT_TRUE(IMGTileIterEnd(&it));
}

// A source that gives a pattern for every tile but the one at x = 512.
int32_t RefuseThirdTile(void* data, int32_t left, int32_t bottom, int32_t* solid, int32_t mode, void* value) {
    ++*static_cast<int*>(value);
    if (mode == 1) return 1;
    if (left == 512) return 0;
    memset(data, left / 256 + bottom / 256 + 1, 65536);
    return 1;
}

class TilesWithSource : public EngineFixture {
protected:
    void SetUp() override { Start(64, 1, RefuseThirdTile); }
};

TEST_F(TilesWithSource, AFailedLockInAWalkLeavesTheTileAsItWasAndEndReportsIt) {
    int calls = 0;
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 1000, 200, 0, 0, IMG_STORAGE_CACHE, nullptr, &calls));
    ASSERT_TRUE(image);
    IMGTileIter it;
    int visited = 0;
    for (IMGTile* t = IMGTileIterBegin(&it, image.get(), &image->bounds, IMGLockTileRead); t;
         t = IMGTileIterNext(&it)) {
        EXPECT_EQ(t->data[0], t->rect.left / 256 + 1);
        ++visited;
    }
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(IMGTileIterEnd(&it), 0) << "the walk stopped at a failed lock";
    IMGTile* third = &image->tileRows[0][2];
    EXPECT_EQ(third->lockCount, 0) << "a failed lock leaves the count";
    EXPECT_EQ(third->entry->lockCount, 0);
    EXPECT_EQ(third->data, nullptr);
    EXPECT_TRUE(third->entry->flags & IMG_TILE_SOURCE) << "still waiting for its source";
    EXPECT_EQ(IMGTheTileCache->LruCount(), 2);
    EXPECT_FALSE(IMGUnlockTile(third)) << "an unlocked tile cannot be unlocked";
    EXPECT_EQ(third->entry->lockCount, 0);
    // The row walk: the row's lock fails at its third tile and none stays locked.
    IMGTileRowIter rows;
    EXPECT_EQ(IMGTileRowIterBegin(&rows, image.get(), &image->bounds, 1, IMGLockTileRead), nullptr);
    for (int c = 0; c < image->tilesAcross; ++c) EXPECT_EQ(image->tileRows[0][c].lockCount, 0) << c;
    EXPECT_EQ(IMGTileRowIterEnd(&rows), 0);
    IMGRect left = {0, 199, 511, 0};
    IMGTile* first = IMGTileRowIterBegin(&rows, image.get(), &left, 1, IMGLockTileRead);
    ASSERT_EQ(first, &image->tileRows[0][0]);
    EXPECT_EQ(rows.count, 2);
    EXPECT_EQ(first[1].lockCount, 1);
    EXPECT_EQ(IMGTileRowIterSeek(&rows, 100), first) << "the same tile row stays loaded";
    EXPECT_EQ(IMGTileRowIterSeek(&rows, 300), nullptr);
    EXPECT_EQ(IMGTileRowIterEnd(&rows), 1);
    EXPECT_EQ(first[1].lockCount, 0);
}

TEST_F(Tiles, FillingReportsATileThatCouldNotBeMadeSolid) {
    CLRColor black = Rgb(0, 0, 0), red = Rgb(255, 0, 0);
    ImagePtr image(IMGCreateImage(IMG_TYPE_RGB24, 300, 300, 0, 0, IMG_STORAGE_CACHE, &black, nullptr));
    ASSERT_TRUE(image);
    IMGTile* held = &image->tileRows[0][0];
    ASSERT_TRUE(IMGLockTileWrite(held));
    IMGCacheTile* entry = held->entry;
    uint8_t* data = held->data;
    EXPECT_EQ(IMGFillImage(image.get(), &red), 0) << "a locked tile cannot change its entry under its holder";
    EXPECT_EQ(held->entry, entry);
    EXPECT_EQ(held->data, data);
    EXPECT_TRUE(IMGUnlockTile(held));
    const CLRColor* other = IMGTileSolidColor(&image->tileRows[1][1]);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->value.bytes[2], 255) << "the other tiles are filled";
    EXPECT_EQ(IMGFillImage(image.get(), &red), 1);
}

TEST_F(Tiles, ACacheFillTakesNoPixelMemoryUntilATileIsExpanded) {
    CLRColor c = Rgb(1, 2, 3);
    ImagePtr image(IMGCreateImage(IMG_TYPE_CMYK32, 1000, 1000, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
    ASSERT_TRUE(
        imgtest::WritePixels(image.get(), imgtest::RandomPixels({IMG_TYPE_CMYK32, 32, 1000, 1000}, 4)));
    ASSERT_TRUE(IMGFillImage(image.get(), &c));
    EXPECT_EQ(IMGTheTileCache->LruCount(), 0);
    for (int r = 0; r < image->tilesDown; ++r) {
        for (int col = 0; col < image->tilesAcross; ++col) {
            EXPECT_EQ(image->tileRows[r][col].entry->memoryBlock, nullptr);
        }
    }
    ASSERT_TRUE(IMGLockTileReadSolid(&image->tileRows[0][0]));
    EXPECT_EQ(image->tileRows[0][0].entry->memoryBlock, nullptr);
    EXPECT_TRUE(IMGUnlockTile(&image->tileRows[0][0]));
    ASSERT_TRUE(IMGLockTileRead(&image->tileRows[0][0]));
    EXPECT_NE(image->tileRows[0][0].entry->memoryBlock, nullptr);
    EXPECT_TRUE(IMGUnlockTile(&image->tileRows[0][0]));
}

TEST(HeapFill, An48BitRowFillStopsAtTheRowsLastWholePixel) {
    IMGInitialize(nullptr);
    // Stride 8 for one pixel: a fill of (stride + 5) / 6 = 2 pixels a row
    // would write 12 bytes into each 8-byte row, past the block's end.
    CLRColor c = {};
    c.model = CLR_MODEL_RGB48;
    CLRSetWord(&c, 6, 0x1234);
    CLRSetWord(&c, 8, 0x5678);
    CLRSetWord(&c, 10, 0x9ABC);
    ImagePtr image(IMGCreateImage(IMG_TYPE_RGB48, 1, 3, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(image);
    uint8_t* block = image->tileRows[0][0].data;
    memset(block, 0xEE, image->byteSize);
    ASSERT_TRUE(IMGFillImage(image.get(), &c));
    for (int row = 0; row < 3; ++row) {
        const uint8_t* p = block + row * 8;
        EXPECT_EQ(p[0] | p[1] << 8, 0x1234);
        EXPECT_EQ(p[4] | p[5] << 8, 0x9ABC);
        EXPECT_EQ(p[6], 0xEE) << "the row's padding is not written";
    }
    IMGShutdown();
}

}  // namespace

namespace {

class RowWalks : public imgtest::EngineFixture {};

TEST_F(RowWalks, SolidWriteLocksKeepOnlyWholeTilesSolidAndSeekingMovesTheLockedRow) {
    CLRColor grey = {};
    grey.model = CLR_MODEL_GRAY255;
    grey.value.bytes[0] = 50;
    ImagePtr image(IMGCreateImage(IMG_TYPE_GRAY8, 600, 600, 0, 0, IMG_STORAGE_CACHE, &grey, nullptr));
    ASSERT_TRUE(image);
    IMGRect rect = {0, 599, 300, 0};
    IMGTileRowIter rows;
    IMGTile* first = IMGTileRowIterBegin(&rows, image.get(), &rect, 1, IMGLockTileWriteSolid);
    ASSERT_EQ(first, &image->tileRows[0][0]);
    EXPECT_EQ(first[0].data, nullptr) << "a tile inside the rectangle stays solid";
    EXPECT_NE(first[1].data, nullptr) << "a tile partly inside is expanded";
    EXPECT_EQ(rows.part.bottom, 0);
    EXPECT_EQ(rows.part.top, 255);
    EXPECT_EQ(IMGTileRowIterSeek(&rows, 520), &image->tileRows[2][0]);
    EXPECT_EQ(image->tileRows[0][1].lockCount, 0) << "the row left behind is unlocked";
    EXPECT_EQ(image->tileRows[2][1].lockCount, -1);
    EXPECT_EQ(rows.part.top, 599);
    EXPECT_EQ(IMGTileRowIterEnd(&rows), 1);
    EXPECT_EQ(image->tileRows[2][1].lockCount, 0);
    EXPECT_EQ(*imgtest::ReadPixels(image.get()).data(), 50);
}

TEST_F(RowWalks, SharingNeedsASourceEntry) {
    ImagePtr heap(IMGCreateImage(IMG_TYPE_GRAY8, 10, 10, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ImagePtr cached(IMGCreateImage(IMG_TYPE_GRAY8, 300, 300, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
    IMGTile* tile = &cached->tileRows[0][0];
    IMGCacheTile* own = tile->entry;
    EXPECT_EQ(IMGShareTile(tile, &heap->tileRows[0][0]), 0);
    EXPECT_EQ(tile->entry, own) << "a refused share leaves the tile its own entry";
    EXPECT_EQ(IMGShareTile(tile, &cached->tileRows[1][1]), 1);
    EXPECT_EQ(tile->entry, cached->tileRows[1][1].entry);
    EXPECT_EQ(tile->entry->shareCount, 1);
}

}  // namespace
