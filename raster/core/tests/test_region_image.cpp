// Regions from image rows and back, over heap and cache images whose rows
// cross tiles, solid tiles among them: a region built from an image and drawn
// into a fresh one gives the same pixels.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "raster/core/imgregionimage.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::EngineFixture;
using imgtest::ImagePtr;

// The in pixels of a region row, one flag per column.
std::vector<bool> Expand(const IMGRegionRow& row) {
    std::vector<bool> in;
    // The lengths of all runs add up, so a caller can compare the result's size with the mask's
    // width to catch a row whose runs fall short or overrun.
    for (int32_t k = 0; k < row.count; ++k)
        in.insert(in.end(), row.runs[k].length, row.runs[k].kind == IMG_RUN_IN);
    return in;
}

// Bits count from the top of each byte: x = 9 reads byte 1 shifted right by 6, the bit of value
// 0x40. The caller must keep x and y inside the buffer, as nothing here checks them.
bool PixelBit(const std::vector<uint8_t>& pixels, size_t rowBytes, int x, int y) {
    return (pixels[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

using RegionImage = EngineFixture;

// Builds a region from random and striped rows, compares it with the written bits pixel by pixel,
// then draws it back, first whole and then as a part at an offset. The region is checked by itself
// first, so a failure there is told apart from one in the drawing.
TEST_F(RegionImage, BitsToRegionAndBackAcrossTiles) {
    const imgtest::Shape shape = {IMG_TYPE_BITMAP1, 1, 900, 700};
    const size_t rowBytes = imgtest::RowBytes(shape);
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        ImagePtr image(imgtest::NewImage(shape, storage, nullptr));
        ASSERT_TRUE(image);
        std::vector<uint8_t> pixels = imgtest::RandomPixels(shape, 3);
        // Long runs as well as noise: rows alternate.
        for (int y = 0; y < shape.height; y += 2)
            for (size_t b = 0; b < rowBytes; ++b) pixels[y * rowBytes + b] = (b / 13) % 2 ? 0xFF : 0x00;
        // The low four bits of a row's last byte belong to no pixel. They are cleared because the
        // whole buffers are compared later, and the drawn image starts from zero, so stray bits
        // here would show up as a difference.
        for (int y = 0; y < shape.height; ++y)
            pixels[y * rowBytes + rowBytes - 1] &= 0xF0;  // 900 = 112.5 bytes
        ASSERT_TRUE(imgtest::WritePixels(image.get(), pixels));

        IMGMask* mask = IMGCreateMask(shape.width, shape.height);
        ASSERT_EQ(1, IMGRegionFromImage(mask, image.get(), nullptr)) << storage;
        for (int y = 0; y < shape.height; ++y) {
            std::vector<bool> in = Expand(mask->region->row[y]);
            // The size is checked before the loop below indexes the vector by column.
            ASSERT_EQ(static_cast<size_t>(shape.width), in.size());
            for (int x = 0; x < shape.width; ++x)
                ASSERT_EQ(PixelBit(pixels, rowBytes, x, y), in[x])
                    << x << ", " << y << " storage " << storage;
        }
        ImagePtr back(imgtest::NewImage(shape, storage, nullptr));
        std::vector<uint8_t> zero(pixels.size(), 0);
        // Starting from all zeros means that a set bit read back later was set by the drawing, not
        // left over from before.
        ASSERT_TRUE(imgtest::WritePixels(back.get(), zero));
        ASSERT_EQ(1, IMGRegionToBitmap(mask, nullptr, back.get(), 0, 0));
        EXPECT_EQ(pixels, imgtest::ReadPixels(back.get())) << "the same in runs, storage " << storage;

        // Part of the region drawn at an offset; rows past the image end it.
        IMGRect part = {100, 699, 899, 500};
        ASSERT_TRUE(imgtest::WritePixels(back.get(), zero));
        // Rectangles are left, top, right, bottom with both ends included, so the part is 800
        // columns by 200 rows. Its lower left corner lands on (37, 650). It would reach row 849,
        // but the image ends at row 699, so region rows 500 to 549 are the ones seen.
        ASSERT_EQ(1, IMGRegionToBitmap(mask, &part, back.get(), 37, 650));
        std::vector<uint8_t> got = imgtest::ReadPixels(back.get());
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                // The way back from an image pixel to the region: (37, 650) comes from (100, 500),
                // and x = 836 from column 899, the last of the part. From x = 837 on nothing is
                // drawn.
                int sx = x - 37 + 100, sy = y - 650 + 500;
                // The comparisons must stand before PixelBit. For y = 0 the source row is -150,
                // and the short circuit keeps that from being used as an index.
                bool expect = y >= 650 && x >= 37 && sx <= 899 && PixelBit(pixels, rowBytes, sx, sy);
                ASSERT_EQ(expect, PixelBit(got, rowBytes, x, y)) << x << ", " << y;
            }
        IMGDestroyMask(mask);
    }
}

// Covers the case where tiles have a colour but no written pixels, then the grey level at which a
// pixel counts as in, and last the image types that are refused.
TEST_F(RegionImage, SolidTilesAndGreyThresholds) {
    CLRColor white = {};
    CLRSetConvertedHeader(&white, CLR_MODEL_BW);
    CLRSetBW(&white, 1);
    const imgtest::Shape bits = {IMG_TYPE_BITMAP1, 1, 1000, 800};
    // Passing a colour makes the image of solid tiles; no pixels are written to it, so the region
    // has to come from the colour alone.
    ImagePtr solid(imgtest::NewImage(bits, IMG_STORAGE_CACHE, &white));
    ASSERT_TRUE(solid);
    IMGMask* mask = IMGCreateMask(1000, 800);
    // Columns 10 to 909 are 900 columns, fewer than the mask's 1000, so 100 columns of each region
    // row are left as IMGCreateMask made them.
    IMGRect rect = {10, 799, 909, 0};
    ASSERT_EQ(1, IMGRegionFromImage(mask, solid.get(), &rect));
    for (int y : {0, 400, 799}) {
        std::vector<bool> in = Expand(mask->region->row[y]);
        EXPECT_EQ(1000u, in.size());
        // Both runs are in runs, yet two are expected: the run taken from the image is not merged
        // with the one that was there before.
        EXPECT_EQ(2, mask->region->row[y].count) << "one in run of the solid tiles, then the rest as made";
        for (bool b : in) ASSERT_TRUE(b);
    }
    // With both ends included, 0 to 1000 is 1001 columns, one more than the image has. The call
    // must return 0 rather than cut the rectangle.
    IMGRect tooWide = {0, 799, 1000, 0};
    EXPECT_EQ(0, IMGRegionFromImage(mask, solid.get(), &tooWide));
    IMGDestroyMask(mask);

    const imgtest::Shape grey = {IMG_TYPE_GRAY8, 8, 300, 260};
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        ImagePtr image(imgtest::NewImage(grey, storage, nullptr));
        std::vector<uint8_t> pixels = imgtest::RandomPixels(grey, 5);
        ASSERT_TRUE(imgtest::WritePixels(image.get(), pixels));
        IMGMask* m = IMGCreateMask(300, 260);
        ASSERT_EQ(1, IMGRegionFromImage(m, image.get(), nullptr));
        EXPECT_EQ(128, m->region->threshold);
        for (int y = 0; y < 260; ++y) {
            std::vector<bool> in = Expand(m->region->row[y]);
            // The threshold itself counts as in: a pixel of 127 is out and one of 128 is in.
            for (int x = 0; x < 300; ++x) ASSERT_EQ(pixels[y * 300 + x] >= 128, in[x]) << x << ", " << y;
        }
        IMGDestroyMask(m);
    }
    ImagePtr rgb(imgtest::NewImage({IMG_TYPE_RGB24, 24, 10, 10}, IMG_STORAGE_HEAP, nullptr));
    IMGMask* m = IMGCreateMask(10, 10);
    EXPECT_EQ(0, IMGRegionFromImage(m, rgb.get(), nullptr)) << "1-bit and 8-bit images only";
    EXPECT_EQ(0, IMGRegionToBitmap(m, nullptr, rgb.get(), 0, 0));
    IMGDestroyMask(m);

    IMGRect bounds;
    // Bounds hold the last row and column, not the size: 10 by 10 pixels give top 9 and right 9.
    IMGImageBounds(&bounds, rgb.get());
    EXPECT_EQ(9, bounds.top);
    EXPECT_EQ(9, bounds.right);
    CLRColor out = {}, grey255;
    IMGColorForImage(&out, rgb.get(), &white);
    EXPECT_EQ(CLR_MODEL_RGB255, out.model);
    CLRSetConvertedHeader(&grey255, CLR_MODEL_GRAY255);
    // This result is read through the returned pointer, while the call before it was checked
    // through out, so both ways of taking the colour are covered.
    EXPECT_EQ(CLR_MODEL_RGB255, IMGColorForImage(&out, rgb.get(), &grey255)->model);
}

// Collects what IMGWalkSpans paints, pixel by pixel, so that the result can be compared with a
// model whatever way the walker cuts its spans. Its functions are static because they serve as
// plain callbacks; the object reaches Span as the first member of IMGSpanCallbacks.
struct Painted {
    std::map<std::pair<int, int>, std::tuple<int, int>> pixels;  // weight 1 and 2, -1 for none
    static int32_t Span(void* d, int32_t x, int32_t y, int32_t length, const IMGBlendWeights* w) {
        Painted* p = static_cast<Painted*>(d);
        for (int i = 0; i < length; ++i) {
            auto key = std::make_pair(x + i, y);
            // Without this check a second painting would overwrite the first in the map and go
            // unnoticed.
            EXPECT_EQ(0u, p->pixels.count(key)) << "painted twice";
            // Weights are indexed from the start of the span, not by x. A null row is stored as
            // -1, which keeps it apart from every real weight, 0 to 255.
            p->pixels[key] = {w->row1 ? w->row1[i] : -1, w->row2 ? w->row2[i] : -1};
        }
        return 1;
    }
    static void Row(void*) {}
};

// Walks all tile records of the image. A lock count above zero after a walk means a tile was
// locked and not released.
bool AllUnlocked(const IMGImage* image) {
    for (int32_t r = 0; r < image->tilesDown; ++r)
        for (int32_t c = 0; c < image->tilesAcross; ++c)
            if (image->tileRows[r][c].lockCount != 0) return false;
    return true;
}

// A grey mask image read through its tiles, with a mask record beside it,
// against the bytes that were written.
TEST_F(RegionImage, WalkSpansReadsMaskImagesThroughTheirTiles) {
    // With tiles of 256 by 256 in the cache, 300 by 270 puts a tile border inside both the rows
    // and the columns.
    const imgtest::Shape shape = {IMG_TYPE_GRAY8, 8, 300, 270};
    std::mt19937 random(21);
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        ImagePtr image(imgtest::NewImage(shape, storage, nullptr));
        std::vector<uint8_t> bytes(300 * 270);
        uint8_t v = 255;
        for (auto& b : bytes) {
            // A value is kept for about nine pixels on average, then replaced by 0, 255 or a
            // random byte, with a chance of about one third each. This gives stretches that are
            // not painted, stretches painted without weights and stretches with partial weights,
            // often side by side.
            if (random() % 9 == 0)
                v = random() % 3 == 0 ? 0 : random() % 2 ? 255 : static_cast<uint8_t>(random());
            b = v;
        }
        ASSERT_TRUE(imgtest::WritePixels(image.get(), bytes));
        // A mask record of whole in and out stretches.
        IMGMask* mask = IMGCreateMask(280, 260);
        IMGCreateMaskRegion(mask);
        std::vector<uint8_t> maskBytes(280 * 260);
        // Blocks of 37 by 23 pixels, one in three of them out. Along row 0, columns 0 to 36 are
        // out, 37 to 110 are in and 111 to 147 are out again.
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 280; ++x) maskBytes[y * 280 + x] = ((x / 37 + y / 23) % 3) ? 255 : 0;
        for (int y = 0; y < 260; ++y) {
            IMGRegionRow* row = &mask->region->row[y];
            // The row is emptied first, so that its runs come from maskBytes and not also from
            // what the new region held.
            row->count = row->total = 0;
            IMGRegionRowFromBytes(row, nullptr, maskBytes.data() + y * 280, 0, 280, 0);
        }
        for (int round = 0; round < 6; ++round) {
            // The generator's values are unsigned, so they are cast before 20 is taken away;
            // otherwise a small value would wrap instead of going negative. Left and bottom fall
            // between -20 and 19, which puts some targets partly outside the masks.
            IMGRect target = {static_cast<int>(random() % 40) - 20, 0, 0,
                              static_cast<int>(random() % 40) - 20};
            target.right = target.left + 250;
            target.top = target.bottom + 240;
            IMGRect source = target;
            IMGRectOffset(&source, static_cast<int>(random() % 30) - 15,
                          static_cast<int>(random() % 30) - 15);
            // The mask's pixel (0, 0) lies at (-5, -7). The rectangle is 406 by 308, but the mask
            // has 280 by 260 pixels, so it ends at column 274 and row 252.
            IMGRect maskRect = {-5, 300, 400, -7};  // wider than the mask: its own size cuts it
            // Exactly the image's size, 300 columns and 270 rows, with its lower left pixel at (3,
            // 2).
            IMGRect imageRect = {3, 269 + 2, 302, 2};
            bool second = round % 2;  // the image as the second pair's mask image, moved by source
            // The second pair is placed in source coordinates, so a target pixel is moved back by
            // this difference before the lookup. With target.left 5 and source.left 0, x = 10
            // becomes 5, which is image column 2 after taking away imageRect.left.
            int dx = second ? target.left - source.left : 0, dy = second ? target.bottom - source.bottom : 0;
            Painted painted;
            IMGSpanCallbacks cb = {&painted, nullptr, &Painted::Row, &Painted::Span, nullptr};
            ASSERT_EQ(1, IMGWalkSpans(nullptr, &cb, &target, &source, mask, &maskRect,
                                      second ? nullptr : image.get(), &imageRect, nullptr, nullptr,
                                      second ? image.get() : nullptr, &imageRect));
            EXPECT_TRUE(AllUnlocked(image.get()));
            std::map<std::pair<int, int>, std::tuple<int, int>> expect;
            for (int y = target.bottom; y <= target.top; ++y)
                for (int x = target.left; x <= target.right; ++x) {
                    int mx = x - maskRect.left, my = y - maskRect.bottom;
                    // The range tests come first, so the mask bytes are not indexed outside their
                    // 280 by 260.
                    if (mx < 0 || my < 0 || mx >= 280 || my >= 260 || !maskBytes[my * 280 + mx]) continue;
                    int ix = x - dx - imageRect.left, iy = y - dy - imageRect.bottom;
                    if (ix < 0 || iy < 0 || ix >= 300 || iy >= 270) continue;
                    if (x - dx > imageRect.right || y - dy > imageRect.top) continue;
                    int b = bytes[iy * 300 + ix];
                    if (!b) continue;
                    // A full weight of 255 is expected as no weight row at all. The second weight
                    // is -1 in both kinds of round: even as the second pair's mask, the image's
                    // weights arrive in row1.
                    expect[{x, y}] = {b == 255 ? -1 : b, -1};
                }
            // Comparing whole maps catches missing pixels and extra ones as well as wrong weights.
            ASSERT_EQ(expect, painted.pixels) << "storage " << storage << " round " << round;
        }
        IMGDestroyMask(mask);
    }
    ImagePtr rgb(imgtest::NewImage({IMG_TYPE_RGB24, 24, 10, 10}, IMG_STORAGE_HEAP, nullptr));
    IMGRect target = {0, 9, 9, 0};
    Painted painted;
    IMGSpanCallbacks cb = {&painted, nullptr, nullptr, &Painted::Span, nullptr};
    EXPECT_EQ(0, IMGWalkSpans(nullptr, &cb, &target, nullptr, nullptr, nullptr, rgb.get(), nullptr, nullptr,
                              nullptr, nullptr, nullptr))
        << "an RGB image is no mask";
}

TEST_F(RegionImage, ABackedRegionNamesTheTileAndRowOfEachRun) {
    // 300 x 270 grey in the cache: tiles of 256 x 256, two columns and rows.
    ImagePtr image(imgtest::NewImage({IMG_TYPE_GRAY8, 8, 300, 270}, IMG_STORAGE_CACHE, nullptr));
    ASSERT_EQ(image->storage, IMG_STORAGE_CACHE);
    // IMGCreateRegion frees the region the pointer holds, so it has to start as null.
    IMGRegion* region = nullptr;
    ASSERT_TRUE(IMGCreateRegion(&region, 280, 260, image.get(), 128));
    EXPECT_EQ(region->kind, IMG_REGION_BACKED);
    EXPECT_EQ(region->threshold, 0) << "the weights decide, not a threshold";
    // The rows on both sides of the tile border at 256, the first two, and the region's last.
    for (int32_t y : {0, 1, 255, 256, 259}) {
        const IMGRegionRow& row = region->row[y];
        ASSERT_EQ(row.count, 2) << y;
        EXPECT_EQ(row.total, 280) << y;
        for (int32_t c = 0; c < 2; ++c) {
            EXPECT_EQ(row.runs[c].tile, &image->tileRows[y / 256][c]) << y;
            // A position counts from the start of the run's own tile, so both columns share it.
            // Row 259 is row 3 of the second tile row, giving 3 * 256 = 768.
            EXPECT_EQ(row.runs[c].position, (y % 256) * 256) << y;
            EXPECT_EQ(row.runs[c].kind, IMG_RUN_IN) << y;
        }
        EXPECT_EQ(row.runs[0].length, 256) << y;
        // The second tile column holds 44 columns of the image, but the region ends at 280, and
        // 280 - 256 = 24.
        EXPECT_EQ(row.runs[1].length, 24) << "cut to the region's width, row " << y;
    }
    // The walker takes no weights from a backed region's runs: it refuses
    // the mask rather than paint it as wholly in.
    IMGMask mask = {280, 260, region};
    IMGRect target = {0, 259, 279, 0};
    // The span callback returns 1, so the 0 expected from the walk does not come from it.
    IMGSpanCallbacks cb = {
        nullptr, nullptr, nullptr,
        [](void*, int32_t, int32_t, int32_t, const IMGBlendWeights*) -> int32_t { return 1; }, nullptr};
    EXPECT_EQ(0, IMGWalkSpans(nullptr, &cb, &target, nullptr, &mask, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr));
    // What cannot back a region: another type, or an image smaller than it.
    ImagePtr rgb(imgtest::NewImage({IMG_TYPE_RGB24, 24, 300, 270}, IMG_STORAGE_CACHE, nullptr));
    struct Case {
        const char* what;
        const IMGImage* backing;
        int32_t width, rows;
    } refused[] = {{"an RGB image", rgb.get(), 10, 10},
                   {"too narrow", image.get(), 301, 10},
                   {"too few rows", image.get(), 10, 271}};
    // The first refusal frees the region that mask still points to, so mask must not be used from
    // here on. The later cases start with a null region.
    for (const Case& c : refused) {
        EXPECT_EQ(0, IMGCreateRegion(&region, c.width, c.rows, c.backing, 0)) << c.what;
        EXPECT_EQ(region, nullptr) << "the old region is freed: " << c.what;
    }
    // A heap image is one tile: one run per row.
    ImagePtr heap(imgtest::NewImage({IMG_TYPE_MASK8, 8, 30, 20}, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(IMGCreateRegion(&region, 30, 20, heap.get(), 0));
    EXPECT_EQ(region->row[19].count, 1);
    // The position follows the image's stride, which need not equal the 30 pixels of its width.
    EXPECT_EQ(region->row[19].runs[0].position, 19 * heap->stride);
    IMGFreeRegion(region);
}

}  // namespace
