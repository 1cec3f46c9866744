// Error diffusion against models written from its formulas with whole error
// planes: Floyd-Steinberg to 1 bit at every bit offset, serpentine
// diffusion to a palette, cube diffusion to the 236 colours and diffusion
// to the 16 VGA colours at both nibble offsets, per tile and over whole
// rectangles whose errors flow across tile edges in every storage; the
// two-step converters, refused rectangles and cancellation through
// progress. Through the conversion entry: per-tile diffusion restarts in
// every tile pair and ordered dithering follows image coordinates.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "colour/clrrows.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/tests/ditherkit.h"
#include "raster/core/tests/ditherref.h"
#include "raster/core/tests/imageharness.h"

namespace {

using ditherkit::PalettePtr;
using ditherkit::RandomPalette;
using ditherkit::SourceBytes;
using ditherkit::Target;
using ditherref::Area;
using ditherref::Plane;
using ditherref::Px;
using imgtest::ImagePtr;

// The error rows are given back with free, so the default delete of unique_ptr would not match the
// way they are released here.
struct RowsDeleter {
    void operator()(int16_t* p) const { free(p); }
};
typedef std::unique_ptr<int16_t, RowsDeleter> RowsPtr;
// The deleter is a plain function pointer, so IMGDestroyOpContext has to be passed wherever a
// ContextPtr is built around a context.
typedef std::unique_ptr<IMGOpContext, int32_t (*)(IMGOpContext*)> ContextPtr;

// The width is taken from the first row, so the area must have at least one row and its rows must
// be equally long.
Plane Greys(const Area& area) {
    Plane g(area.size(), std::vector<int>(area[0].size()));
    for (size_t y = 0; y < area.size(); ++y)
        for (size_t x = 0; x < area[0].size(); ++x) g[y][x] = ditherref::Grey(area[y][x]);
    return g;
}

// ---------------------------------------------------------------------------
// Per tile
// ---------------------------------------------------------------------------

TEST(DiffuseTile, FloydSteinbergToBitsAtEveryBitOffset) {
    PalettePtr palette = RandomPalette(150, 9);  // indices 150..255 take entry 0
    enum { RGB, GREY, PALETTE };
    for (int source : {RGB, GREY, PALETTE})
        for (int firstBit = 0; firstBit < 8; ++firstBit) {
            SCOPED_TRACE(::testing::Message() << "source " << source << " bit offset " << firstBit);
            // The run gets shorter as its start moves right, so it ends before bit 53 at every
            // offset, part of the way through the seventh byte.
            int width = 53 - firstBit, height = 14;
            Area area = ditherref::RandomArea(width, height, 3 + firstBit, source != RGB);
            Plane greys(height, std::vector<int>(width));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const Px& p = area[y][x];
                    int index = p[0] < 150 ? p[0] : 0;
                    // The model works on one grey per pixel, so the three sources are brought to
                    // that form first: colours are weighted, greys are taken as they are, and
                    // indices go through their palette entry.
                    greys[y][x] =
                        source == RGB ? ditherref::Grey(p)
                        : source == GREY
                            ? p[0]
                            : ditherref::Grey({palette->entries[index][0], palette->entries[index][1],
                                               palette->entries[index][2]});
                }
            int srcStride;
            std::vector<uint8_t> src = SourceBytes(area, source == RGB ? 3 : 1, &srcStride);
            Target t(width, height, 1, firstBit, 20 + firstBit);
            // The routine uses these rows to carry errors from one row to the next. They are
            // allocated for the width of the run and belong to the test.
            RowsPtr rows(IMGAllocErrorRows(width));
            IMGDitherRowsProc routine = source == RGB    ? IMGDitherRGBToBitmap
                                        : source == GREY ? IMGDitherGrayToBitmap
                                                         : IMGDitherPaletteToBitmap;
            // The source palette is passed for all three sources, and 500 and 600 as the last two
            // arguments. The model knows nothing of those two numbers, so the diffused bits must
            // not depend on them.
            ASSERT_EQ(routine(nullptr, nullptr, rows.get(), width, height, t.bytes.data(), t.stride, nullptr,
                              firstBit, src.data(), srcStride, palette.get(), 500, 600),
                      1);
            EXPECT_TRUE(t.Holds(ditherref::FloydSteinbergBits(greys)));
        }
}

TEST(DiffuseTile, WhiteGivesOnesAndMidGreyStartsWithAOne) {
    const int width = 40, height = 6;
    std::vector<uint8_t> white(3 * width * height, 255), grey(width * height, 128);
    RowsPtr rows(IMGAllocErrorRows(width));
    Target w(width, height, 1, 3, 1), g(width, height, 1, 0, 2);
    ASSERT_EQ(IMGDitherRGBToBitmap(nullptr, nullptr, rows.get(), width, height, w.bytes.data(), w.stride,
                                   nullptr, 3, white.data(), 3 * width, nullptr, 0, 0),
              1);
    // White is reproduced exactly, so no error arises and the ones never give way to a zero
    // further on.
    EXPECT_TRUE(w.Holds(Plane(height, std::vector<int>(width, 1))));
    ASSERT_EQ(IMGDitherGrayToBitmap(nullptr, nullptr, rows.get(), width, height, g.bytes.data(), g.stride,
                                    nullptr, 0, grey.data(), width, nullptr, 0, 0),
              1);
    // 128 is just above the middle and becomes white. That leaves the negative error 128 - 255 =
    // -127 for its neighbours.
    EXPECT_EQ(g.bytes[0] >> 7, 1);
    // v = 128 - 127 x 7 / 16 = 72 for the second pixel: 0.
    EXPECT_EQ(g.bytes[0] >> 6 & 1, 0);
}

TEST(DiffuseTile, SerpentineToAnyPaletteBuildsTheInverseLookup) {
    for (bool grey : {false, true})
        for (int height : {1, 2, 17}) {
            SCOPED_TRACE(::testing::Message() << (grey ? "grey" : "rgb") << ", " << height << " rows");
            PalettePtr palette = RandomPalette(37, 17 + height);
            int width = 31;
            Area area = ditherref::RandomArea(width, height, 5 + height, grey);
            int srcStride;
            std::vector<uint8_t> src = SourceBytes(area, grey ? 1 : 3, &srcStride);
            Target t(width, height, 8, 0, 3);
            RowsPtr rows(IMGAllocErrorRows(width));
            // The palette is made inside the loop so that it starts without a lookup; otherwise
            // the check after the call would prove nothing.
            ASSERT_EQ(palette->inverse, nullptr);
            IMGDitherRowsProc routine = grey ? IMGDitherGrayToPalette : IMGDitherRGBToPalette;
            ASSERT_EQ(routine(nullptr, nullptr, rows.get(), width, height, t.bytes.data(), t.stride,
                              palette.get(), 0, src.data(), srcStride, nullptr, 0, 1),
                      1);
            EXPECT_NE(palette->inverse, nullptr);
            EXPECT_TRUE(t.Holds(ditherref::Serpentine(area, palette->entries, palette->count)));
        }
}

TEST(DiffuseTile, SerpentineOfOneRowUsesTheLeftErrorOnly) {
    PalettePtr palette(IMGCreatePalette(IMG_PALETTE_KIND_BW, 0));
    // IMGSerpentineGrayToPalette does not build the lookup itself, so it must exist before the
    // call. The wrapper IMGDitherGrayToPalette is the one that builds it when it is missing.
    ASSERT_TRUE(IMGBuildInverseLookup(palette.get(), 1));
    const uint8_t grey[5] = {100, 100, 100, 200, 10};
    uint8_t out[5] = {};
    RowsPtr rows(IMGAllocErrorRows(5));
    ASSERT_EQ(IMGSerpentineGrayToPalette(nullptr, rows.get(), 5, 1, out, 5, palette.get(), grey, 5), 1);
    // 100 -> black, error 100; (1600 + 700) / 16 = 143 -> white, error -112;
    // (1600 - 784) / 16 = 51 -> black; (3200 + 357) / 16 = 222 -> white;
    // (160 - 231) / 16 = -4 -> 0: black.
    const uint8_t want[5] = {0, 1, 0, 1, 0};
    EXPECT_EQ(memcmp(out, want, 5), 0);
}

TEST(DiffuseTile, SerpentineWithoutInverseLookupFails) {
    PalettePtr palette = RandomPalette(5, 2);
    const uint8_t grey[4] = {1, 2, 3, 4};
    uint8_t out[4] = {9, 9, 9, 9};
    RowsPtr rows(IMGAllocErrorRows(4));
    // The palette has no inverse lookup, and called directly the routine reports 0 instead of
    // searching the entries.
    EXPECT_EQ(IMGSerpentineGrayToPalette(nullptr, rows.get(), 4, 1, out, 4, palette.get(), grey, 4), 0);
    // Here the destination palette itself is null, so there is nothing to build a lookup for, and
    // the wrapper returns 0 as well.
    EXPECT_EQ(IMGDitherGrayToPalette(nullptr, nullptr, rows.get(), 4, 1, out, 4, nullptr, 0, grey, 4, nullptr,
                                     0, 0),
              0);
    EXPECT_EQ(out[0], 9);
}

TEST(DiffuseTile, CubeDiffusionToThe236Colours) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    for (bool grey : {false, true})
        for (bool withState : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << (grey ? "grey" : "rgb") << (withState ? " with" : " without") << " state");
            int width = 41, height = 13;
            Area area = ditherref::RandomArea(width, height, 8, grey);
            // Equal channels take the grey ramp inside an RGB area too.
            for (int x = 0; x < 10; ++x) area[2][x] = {120 + x, 120 + x, 120 + x};
            int srcStride;
            std::vector<uint8_t> src = SourceBytes(area, grey ? 1 : 3, &srcStride);
            Target t(width, height, 8, 0, 5);
            RowsPtr rows(IMGAllocErrorRows(width));
            // The state is optional. Both rounds are compared with the same model, so passing one
            // must not change a single index.
            IMGDitherState* state = withState ? IMGCreateDither(2, uniform.get(), 1) : nullptr;
            IMGDitherRowsProc routine = grey ? IMGDitherGrayTo236 : IMGDitherRGBTo236;
            ASSERT_EQ(routine(nullptr, state, rows.get(), width, height, t.bytes.data(), t.stride,
                              uniform.get(), 0, src.data(), srcStride, nullptr, 0, 0),
                      1);
            IMGDestroyDither(state);
            // The model is told the number of source channels as well as the area, because a grey
            // source and an RGB source are diffused by separate routines.
            EXPECT_TRUE(
                t.Holds(ditherref::CubeDiffusion(area, uniform->entries, uniform->count, grey ? 1 : 3)));
        }
}

TEST(DiffuseTile, VgaDiffusionAtBothNibbleOffsets) {
    PalettePtr vga(IMGCreatePalette(IMG_PALETTE_KIND_VGA, 0));
    for (bool grey : {false, true})
        for (int offset : {0, 4}) {
            SCOPED_TRACE(::testing::Message() << (grey ? "grey" : "rgb") << " at offset " << offset);
            // The offset is counted in bits, so 4 means the second pixel of a byte. The width
            // grows by one with it: 26 nibbles fill 13 bytes, and 1 + 27 nibbles fill 14, so both
            // runs end on a byte edge.
            int width = 26 + offset / 4, height = 11;
            Area area = ditherref::RandomArea(width, height, 13 + offset, grey);
            int srcStride;
            std::vector<uint8_t> src = SourceBytes(area, grey ? 1 : 3, &srcStride);
            Target t(width, height, 4, offset, 6);
            RowsPtr rows(IMGAllocErrorRows(width));
            IMGDitherRowsProc routine = grey ? IMGDitherGrayToVGA : IMGDitherRGBToVGA;
            ASSERT_EQ(routine(nullptr, nullptr, rows.get(), width, height, t.bytes.data(), t.stride,
                              vga.get(), offset, src.data(), srcStride, nullptr, 1, 0),
                      1);
            EXPECT_TRUE(t.Holds(ditherref::VgaDiffusion(area, vga->entries)));
        }
}

TEST(DiffuseTile, WithoutErrorRowsNothingIsWritten) {
    PalettePtr vga(IMGCreatePalette(IMG_PALETTE_KIND_VGA, 0));
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    std::vector<uint8_t> src(3 * 8, 100);
    // The five routines cover the four kinds of destination. An 8-bit target is used for all of
    // them, which leaves more room than the 1-bit and 4-bit ones need.
    for (IMGDitherRowsProc routine : {IMGDitherRGBToBitmap, IMGDitherRGBTo236, IMGDitherRGBToVGA,
                                      IMGDitherRGBToPalette, IMGDitherGrayToBitmap}) {
        Target t(8, 1, 8, 0, 7);
        // The third argument, the error rows, is null. The remaining arguments are usable, so the
        // 0 can be put down to the missing rows.
        EXPECT_EQ(routine(nullptr, nullptr, nullptr, 8, 1, t.bytes.data(), t.stride,
                          routine == IMGDitherRGBToVGA ? vga.get() : uniform.get(), 0, src.data(), 24,
                          nullptr, 0, 0),
                  0);
        // The whole buffer is compared and not just the pixels, so the routine must refuse before
        // its first write.
        EXPECT_EQ(t.bytes, t.before);
    }
}

// ---------------------------------------------------------------------------
// Whole rectangles
// ---------------------------------------------------------------------------

class DiffuseRect : public imgtest::EngineFixture {
protected:
    // Packed rows of an area for an image of the type (8-bit indices and
    // greys from byte 0; CMYK from bytes 0-2 and a fourth from their sum).
    static std::vector<uint8_t> Pack(const Area& area, int bytesPerPixel) {
        std::vector<uint8_t> out;
        for (const auto& row : area)
            for (const Px& p : row)
                for (int c = 0; c < bytesPerPixel; ++c)
                    out.push_back(static_cast<uint8_t>(c < 3 ? p[c] : (p[0] + p[1] + p[2]) / 5));
        // For CMYK the fourth byte is the sum of the other three divided by 5, at most 765 / 5 =
        // 153. The bytes 100, 50, 200 get 70. Rows follow one another without padding.
        return out;
    }
    static ImagePtr Image(int type, int width, int height, int storage, IMGPalette* palette = nullptr,
                          int bits = 8) {
        // A palette decides the kind of image: with one, the type argument is not used and bits
        // sets the depth; without one, the type alone decides.
        if (palette)
            return ImagePtr(
                IMGCreatePalettedImage(palette, width, height, bits, 1, 0, 0, storage, nullptr, nullptr));
        return ImagePtr(IMGCreateImage(type, width, height, 0, 0, storage, nullptr, nullptr));
    }
    // The field of pixel (x, y) of packed rows (ReadPixels' form).
    static int Field(const std::vector<uint8_t>& pixels, const IMGImage* image, int x, int y) {
        // Rows are rounded up to whole bytes, so 1100 pixels of 1 bit take 138 bytes, and y has to
        // step by that and not by the bare number of bits.
        size_t rowBytes = (static_cast<size_t>(image->width) * image->bitsPerPixel + 7) / 8;
        int bits = image->bitsPerPixel;
        size_t bit = static_cast<size_t>(x) * bits;
        uint8_t b = pixels[y * rowBytes + bit / 8];
        if (bits == 8) return b;
        // Fields fill a byte from the top. With 4 bits pixel 0 is shifted by 4 and pixel 1 by 0;
        // with 1 bit pixel 10 is bit 2 of its byte and is shifted by 5. The pixel must fit in one
        // byte.
        return b >> (8 - bits - bit % 8) & ((1 << bits) - 1);
    }
    // The rectangle holds want (rows from its bottom), everything else start.
    static ::testing::AssertionResult Holds(const IMGImage* image, const std::vector<uint8_t>& got,
                                            const std::vector<uint8_t>& start, int x0, int y0,
                                            const Plane& want) {
        int h = static_cast<int>(want.size()), w = static_cast<int>(want[0].size());
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
                int g = Field(got, image, x, y);
                // Pixels outside the rectangle are held to their starting value, so a write past
                // its edge fails here just as a wrong pixel inside does. The scan stops at the
                // first difference and names its place.
                int e = inside ? want[y - y0][x - x0] : Field(start, image, x, y);
                if (g != e)
                    return ::testing::AssertionFailure() << (inside ? "pixel " : "outside pixel ") << x << ","
                                                         << y << ": " << g << ", expected " << e;
            }
        return ::testing::AssertionSuccess();
    }
    // The area of the source rectangle.
    static Area Cut(const Area& whole, int sx, int sy, int w, int h) {
        // Coordinates are not checked, so callers must keep sx + w and sy + h inside the whole
        // area.
        Area a(h, std::vector<Px>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) a[y][x] = whole[sy + y][sx + x];
        return a;
    }
};

// No tile of the image is left locked.
::testing::AssertionResult AllUnlocked(const IMGImage* image) {
    // The count of every tile in the grid has to be back at 0. A routine that leaves early must
    // therefore release what it holds, and the message names the first tile where it did not.
    for (int r = 0; r < image->tilesDown; ++r)
        for (int c = 0; c < image->tilesAcross; ++c)
            if (image->tileRows[r][c].lockCount != 0)
                return ::testing::AssertionFailure()
                       << "tile " << r << "," << c << " has lock count " << image->tileRows[r][c].lockCount;
    return ::testing::AssertionSuccess();
}

// The destinations cross tile edges (1-bit tiles 768 x 682, 8-bit 256 x
// 256) and so do the sources; each destination storage gets the same.
TEST_F(DiffuseRect, FloydSteinbergFlowsAcrossTileEdgesInEveryStorage) {
    PalettePtr palette = RandomPalette(200, 4);
    struct Case {
        const char* name;
        int type;
        IMGConvertRectProc proc;
        int width, height;  // of the source image
    };
    const Case cases[] = {
        {"rgb", IMG_TYPE_RGB24, IMGDiffuseRGBToBitmap, 400, 330},
        {"grey", IMG_TYPE_GRAY8, IMGDiffuseGrayToBitmap, 600, 560},
        {"palette", IMG_TYPE_PALETTE, IMGDiffusePaletteToBitmap, 600, 560},
    };
    // Columns 701 to 990 cross the 1-bit tile edge at 768 and rows 600 to 809 the one at 682. On
    // the source side columns 100 to 389 and rows 99 to 308 both cross 256, the edge of an 8-bit
    // tile.
    const int x = 701, y = 600, sx = 100, sy = 99, width = 290, height = 210;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Area whole = ditherref::RandomArea(c.width, c.height, 77, c.type != IMG_TYPE_RGB24);
        ImagePtr source = Image(c.type, c.width, c.height, IMG_STORAGE_CACHE,
                                c.type == IMG_TYPE_PALETTE ? palette.get() : nullptr);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(imgtest::WritePixels(source.get(), Pack(whole, c.type == IMG_TYPE_RGB24 ? 3 : 1)));
        imgtest::Shape shape = {IMG_TYPE_BITMAP1, 1, 1100, 900};
        // The variants are copies of one destination, one per storage, all starting from the same
        // random pixels.
        imgtest::Variants dst(shape, imgtest::RandomPixels(shape, 5));
        ASSERT_TRUE(dst.Made());
        EXPECT_TRUE(dst.Apply([&](IMGImage* d) {
            int32_t r = c.proc(nullptr, d, x, y, width, height, source.get(), sx, sy);
            // A non-fatal check is needed here, since the fatal ones return without a value and
            // this lambda has to return the routine's result.
            EXPECT_TRUE(AllUnlocked(d));
            return r;
        }));
        EXPECT_TRUE(AllUnlocked(source.get()));
        std::vector<uint8_t> got;
        // The storages must agree with each other first; after that one set of pixels stands for
        // them all and is compared with the model once.
        ASSERT_TRUE(dst.Same(&got));
        Area cut = Cut(whole, sx, sy, width, height);
        // This is right for the RGB24 source only. The two branches below replace it for greys,
        // which are not weighted, and for indices, which first have to become colours.
        Plane greys = Greys(cut);
        if (c.type == IMG_TYPE_GRAY8) {
            for (int yy = 0; yy < height; ++yy)
                for (int xx = 0; xx < width; ++xx) greys[yy][xx] = cut[yy][xx][0];
        } else if (c.type == IMG_TYPE_PALETTE) {
            for (int yy = 0; yy < height; ++yy)
                for (int xx = 0; xx < width; ++xx) {
                    // The palette has 200 entries but the random bytes run to 255, so the indices
                    // 200 to 255 take entry 0 here as they must in the routine.
                    int i = cut[yy][xx][0] < 200 ? cut[yy][xx][0] : 0;
                    greys[yy][xx] = ditherref::Grey(
                        {palette->entries[i][0], palette->entries[i][1], palette->entries[i][2]});
                }
        }
        // The heap variant is passed only for its size and depth; the pixels compared are the ones
        // all variants shared.
        EXPECT_TRUE(Holds(dst.Image(imgtest::Storage::Heap), got, dst.Start(), x, y,
                          ditherref::FloydSteinbergBits(greys)));
    }
}

TEST_F(DiffuseRect, SerpentineFlowsAcrossTileEdgesAndStartsAtTheRectangle) {
    struct Case {
        const char* name;
        int type;
        IMGConvertRectProc proc;
    };
    const Case cases[] = {
        {"rgb", IMG_TYPE_RGB24, IMGDiffuseRGBToPalette},
        {"grey", IMG_TYPE_GRAY8, IMGDiffuseGrayToPalette},
        {"palette", IMG_TYPE_PALETTE, IMGDiffusePaletteToPalette},
    };
    PalettePtr sourcePalette = RandomPalette(180, 12);
    // The rectangle's first row (image row 1) is odd and still runs left to
    // right.
    const int x = 200, y = 1, sx = 130, sy = 140, width = 340, height = 300;
    // Destination columns 200 to 539 cross the tile edges at 256 and 512, and rows 1 to 300 cross
    // the one at 256. The source rectangle crosses 256 both ways, so errors have to be carried
    // over edges of both images.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PalettePtr palette = RandomPalette(64, 31);
        Area whole = ditherref::RandomArea(500, 460, 78, c.type == IMG_TYPE_GRAY8);
        ImagePtr source = Image(c.type, 500, 460, IMG_STORAGE_CACHE,
                                c.type == IMG_TYPE_PALETTE ? sourcePalette.get() : nullptr);
        ASSERT_TRUE(imgtest::WritePixels(source.get(), Pack(whole, c.type == IMG_TYPE_RGB24 ? 3 : 1)));
        for (int storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr dst = Image(IMG_TYPE_PALETTE, 600, 320, storage, palette.get());
            ASSERT_NE(dst, nullptr);
            std::vector<uint8_t> start = imgtest::RandomPixels({IMG_TYPE_PALETTE, 8, 600, 320}, 2);
            ASSERT_TRUE(imgtest::WritePixels(dst.get(), start));
            ASSERT_EQ(c.proc(nullptr, dst.get(), x, y, width, height, source.get(), sx, sy), 1);
            Area cut = Cut(whole, sx, sy, width, height);
            // The serpentine model works on colours, so the source indices are first replaced by
            // the entries they stand for, with 180 and above taking entry 0.
            if (c.type == IMG_TYPE_PALETTE) {
                for (auto& row : cut)
                    for (Px& p : row) {
                        int i = p[0] < 180 ? p[0] : 0;
                        p = {sourcePalette->entries[i][0], sourcePalette->entries[i][1],
                             sourcePalette->entries[i][2]};
                    }
            }
            // The model numbers its rows from the rectangle's own first row, so a walk that chose
            // its direction by image row would run the wrong way from the start.
            EXPECT_TRUE(Holds(dst.get(), imgtest::ReadPixels(dst.get()), start, x, y,
                              ditherref::Serpentine(cut, palette->entries, palette->count)))
                << "storage " << storage;
        }
    }
}

TEST_F(DiffuseRect, CmykRowsGoThroughTheColourLibraryFirst) {
    const int w = 300, h = 140;
    Area whole = ditherref::RandomArea(w, h, 90);
    ImagePtr source = Image(IMG_TYPE_CMYK32, w, h, IMG_STORAGE_CACHE);
    std::vector<uint8_t> cmyk = Pack(whole, 4);
    ASSERT_TRUE(imgtest::WritePixels(source.get(), cmyk));
    ImagePtr dst = Image(IMG_TYPE_BITMAP1, 1000, 200, IMG_STORAGE_CACHE);
    std::vector<uint8_t> start = imgtest::RandomPixels({IMG_TYPE_BITMAP1, 1, 1000, 200}, 3);
    ASSERT_TRUE(imgtest::WritePixels(dst.get(), start));
    // The rectangle starts at column 700 and is 250 wide, so it crosses the 1-bit tile edge at
    // 768. The source corner (40, 10) makes sure that both offsets into the CMYK rows are used.
    ASSERT_EQ(IMGDiffuseCMYKToBitmap(nullptr, dst.get(), 700, 30, 250, 120, source.get(), 40, 10), 1);
    Plane greys(120, std::vector<int>(250));
    for (int y = 0; y < 120; ++y) {
        uint8_t rgb[3 * 250];
        // The expected colours come from the same library call, one row of 250 pixels at a time,
        // and not from the simple ink formula. The source pointer is moved to row 10 + y and
        // column 40.
        ASSERT_TRUE(
            CLRTransformCMYKToRGBEx(nullptr, rgb, 3 * 250, &cmyk[4 * ((10 + y) * w + 40)], 4 * 250, 250, 1));
        for (int x = 0; x < 250; ++x)
            greys[y][x] = ditherref::Grey({rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]});
    }
    EXPECT_TRUE(Holds(dst.get(), imgtest::ReadPixels(dst.get()), start, 700, 30,
                      ditherref::FloydSteinbergBits(greys)));
}

TEST_F(DiffuseRect, TwoStepConvertersGoThroughATemporaryImage) {
    // 16-bit sources narrow to their high bytes on the way.
    const int w = 200, h = 90;
    std::mt19937 random(4);
    std::vector<uint8_t> grey16(2 * w * h), rgb48(6 * w * h);
    for (auto& b : grey16) b = static_cast<uint8_t>(random());
    for (auto& b : rgb48) b = static_cast<uint8_t>(random());
    ImagePtr g16 = Image(IMG_TYPE_GRAY16, w, h, IMG_STORAGE_CACHE);
    ImagePtr c48 = Image(IMG_TYPE_RGB48, w, h, IMG_STORAGE_CACHE);
    ASSERT_TRUE(imgtest::WritePixels(g16.get(), grey16));
    ASSERT_TRUE(imgtest::WritePixels(c48.get(), rgb48));
    const int sx = 30, sy = 20, width = 150, height = 60;
    Plane greys(height, std::vector<int>(width));
    Area colours(height, std::vector<Px>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The second byte of a pair is the high one, so the 16-bit grey narrows without
            // rounding.
            greys[y][x] = grey16[2 * ((sy + y) * w + sx + x) + 1];
            const uint8_t* p = &rgb48[6 * ((sy + y) * w + sx + x)];
            // The high bytes of the three channels lie at 1, 3 and 5 within the six bytes of a
            // pixel.
            colours[y][x] = {p[1], p[3], p[5]};
        }
    ImagePtr bits = Image(IMG_TYPE_BITMAP1, 900, 100, IMG_STORAGE_CACHE);
    std::vector<uint8_t> start = imgtest::RandomPixels({IMG_TYPE_BITMAP1, 1, 900, 100}, 8);
    ASSERT_TRUE(imgtest::WritePixels(bits.get(), start));
    // Columns 740 to 889 cross the tile edge at 768. The errors therefore have to flow across
    // tiles in the second step too, after the narrowing to grey.
    ASSERT_EQ(IMGDiffuseViaGrayToBitmap(nullptr, bits.get(), 740, 5, width, height, g16.get(), sx, sy), 1);
    EXPECT_TRUE(Holds(bits.get(), imgtest::ReadPixels(bits.get()), start, 740, 5,
                      ditherref::FloydSteinbergBits(greys)));

    PalettePtr palette = RandomPalette(50, 6);
    ImagePtr indexed = Image(IMG_TYPE_PALETTE, 300, 100, IMG_STORAGE_CACHE, palette.get());
    std::vector<uint8_t> istart = imgtest::RandomPixels({IMG_TYPE_PALETTE, 8, 300, 100}, 9);
    ASSERT_TRUE(imgtest::WritePixels(indexed.get(), istart));
    // The rectangle runs over columns 140 to 289 and so crosses the 8-bit tile edge at 256.
    ASSERT_EQ(IMGDiffuseViaRGBToPalette(nullptr, indexed.get(), 140, 30, width, height, c48.get(), sx, sy),
              1);
    EXPECT_TRUE(Holds(indexed.get(), imgtest::ReadPixels(indexed.get()), istart, 140, 30,
                      ditherref::Serpentine(colours, palette->entries, palette->count)));
}

// Areas that leave either image, also where 32-bit sums would wrap, and
// the wrong pixel types, are refused with nothing written.
TEST_F(DiffuseRect, RefusesAreasOutsideEitherImageAndWrongTypes) {
    PalettePtr palette = RandomPalette(20, 1);
    ImagePtr rgb = Image(IMG_TYPE_RGB24, 100, 80, IMG_STORAGE_CACHE);
    ImagePtr grey = Image(IMG_TYPE_GRAY8, 100, 80, IMG_STORAGE_CACHE);
    ImagePtr bits = Image(IMG_TYPE_BITMAP1, 100, 80, IMG_STORAGE_CACHE);
    ImagePtr indexed = Image(IMG_TYPE_PALETTE, 100, 80, IMG_STORAGE_CACHE, palette.get());
    ASSERT_TRUE(imgtest::WritePixels(rgb.get(), imgtest::RandomPixels({IMG_TYPE_RGB24, 24, 100, 80}, 1)));
    std::vector<uint8_t> bitsStart = imgtest::RandomPixels({IMG_TYPE_BITMAP1, 1, 100, 80}, 2);
    std::vector<uint8_t> indexStart = imgtest::RandomPixels({IMG_TYPE_PALETTE, 8, 100, 80}, 3);
    ASSERT_TRUE(imgtest::WritePixels(bits.get(), bitsStart));
    ASSERT_TRUE(imgtest::WritePixels(indexed.get(), indexStart));
    struct Area4 {
        int x, y, sx, sy, w, h;
    };
    // The first four areas pass one edge each: 60 + 50 = 110 is over the width of 100 and 75 + 10
    // = 85 over the height of 80, for the source and then for the destination. The fifth starts
    // left of the source and the sixth has a negative width.
    const Area4 outside[] = {
        {0, 0, 60, 0, 50, 10},          {0, 0, 0, 75, 10, 10},     {60, 0, 0, 0, 50, 10},
        {0, 75, 0, 0, 10, 10},          {0, 0, -1, 0, 10, 10},     {0, 0, 0, 0, -5, 10},
        {0, 0, INT_MAX - 5, 0, 10, 10}, {0, 0, 0, INT_MAX, 10, 1}, {INT_MAX, 0, 0, 0, 10, 1},
    };
    for (const Area4& a : outside) {
        SCOPED_TRACE(::testing::Message() << a.x << "," << a.y << " from " << a.sx << "," << a.sy << " size "
                                          << a.w << "x" << a.h);
        EXPECT_EQ(IMGDiffuseRGBToBitmap(nullptr, bits.get(), a.x, a.y, a.w, a.h, rgb.get(), a.sx, a.sy), 0);
        EXPECT_EQ(IMGDiffuseRGBToPalette(nullptr, indexed.get(), a.x, a.y, a.w, a.h, rgb.get(), a.sx, a.sy),
                  0);
        // The two-step converters have to refuse as well, although they go through a temporary
        // image before they reach the destination.
        EXPECT_EQ(IMGDiffuseViaGrayToBitmap(nullptr, bits.get(), a.x, a.y, a.w, a.h, rgb.get(), a.sx, a.sy),
                  0);
        EXPECT_EQ(
            IMGDiffuseViaRGBToPalette(nullptr, indexed.get(), a.x, a.y, a.w, a.h, grey.get(), a.sx, a.sy), 0);
    }
    // The area is valid from here on, and what is wrong is the type: first a paletted destination
    // for the 1-bit converter, then an RGB24 source for the grey one, and so on.
    EXPECT_EQ(IMGDiffuseRGBToBitmap(nullptr, indexed.get(), 0, 0, 10, 10, rgb.get(), 0, 0), 0);
    EXPECT_EQ(IMGDiffuseGrayToBitmap(nullptr, bits.get(), 0, 0, 10, 10, rgb.get(), 0, 0), 0);
    EXPECT_EQ(IMGDiffuseRGBToPalette(nullptr, bits.get(), 0, 0, 10, 10, rgb.get(), 0, 0), 0);
    EXPECT_EQ(IMGDiffusePaletteToPalette(nullptr, indexed.get(), 0, 0, 10, 10, grey.get(), 0, 0), 0);
    // A null destination and then a null source must also give 0.
    EXPECT_EQ(IMGDiffuseRGBToBitmap(nullptr, nullptr, 0, 0, 10, 10, rgb.get(), 0, 0), 0);
    EXPECT_EQ(IMGDiffuseRGBToBitmap(nullptr, bits.get(), 0, 0, 10, 10, nullptr, 0, 0), 0);
    // Both destinations are read back once at the end, which covers all the refused calls above
    // together.
    EXPECT_EQ(imgtest::ReadPixels(bits.get()), bitsStart);
    EXPECT_EQ(imgtest::ReadPixels(indexed.get()), indexStart);
}

// A tile source that gives every tile of a GRAY8 image the grey 90 but
// fails the tile at x = 512.
int32_t RefuseThirdTile(void* data, int32_t left, int32_t, int32_t*, int32_t mode, void*) {
    // Calls with mode 1 are answered with success and leave the data alone; only the other calls
    // fill or refuse a tile.
    if (mode == 1) return 1;
    if (left == 512) return 0;
    // 65536 bytes are one whole 8-bit tile of 256 x 256.
    memset(data, 90, 65536);
    return 1;
}

class DiffuseFailedLock : public imgtest::EngineFixture {
protected:
    // The engine is started with the refusing tile source in place, so it must be set up before
    // the test creates its image.
    void SetUp() override { Start(64, 1, RefuseThirdTile); }
};

// The walk ends with 0 at the tile it cannot lock, the rows before it
// written, and leaves no tile of either image locked.
TEST_F(DiffuseFailedLock, ATileThatCannotBeLockedEndsTheWalkWithEveryLockReleased) {
    // The image is larger than the ten rows converted below, and its 1000 columns span the tile at
    // 512 that will be refused.
    ImagePtr source(IMGCreateImage(IMG_TYPE_GRAY8, 1000, 200, 0, 0, IMG_STORAGE_CACHE, nullptr, this));
    ASSERT_NE(source, nullptr);
    PalettePtr palette = RandomPalette(8, 3);
    struct Case {
        const char* name;
        IMGConvertRectProc proc;
        int type;
    };
    const Case cases[] = {{"bits", IMGDiffuseGrayToBitmap, IMG_TYPE_BITMAP1},
                          {"palette", IMGDiffuseGrayToPalette, IMG_TYPE_PALETTE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr dst(c.type == IMG_TYPE_PALETTE
                         ? IMGCreatePalettedImage(palette.get(), 1000, 200, 8, 1, 0, 0, IMG_STORAGE_CACHE,
                                                  nullptr, nullptr)
                         : IMGCreateImage(c.type, 1000, 200, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
        ASSERT_NE(dst, nullptr);
        // Columns 0 to 999 need the refused tile, so the walk has to stop partway and report 0.
        EXPECT_EQ(c.proc(nullptr, dst.get(), 0, 0, 1000, 10, source.get(), 0, 0), 0);
        EXPECT_TRUE(AllUnlocked(dst.get()));
        EXPECT_TRUE(AllUnlocked(source.get()));
        // Left of the failing tile the rectangle still converts.
        EXPECT_EQ(c.proc(nullptr, dst.get(), 0, 0, 512, 10, source.get(), 0, 0), 1);
        EXPECT_TRUE(AllUnlocked(dst.get()));
    }
}

struct Reports {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    // The default is far above the 22 reports these tests expect, so a Reports left as it is never
    // cancels.
    size_t cancelAt = 1000;
    // The callback is static and gets its object back through the data pointer, so progressData
    // must point to a Reports that outlives the conversion.
    static int32_t Proc(uint32_t done, uint32_t total, void* data) {
        Reports* r = static_cast<Reports*>(data);
        r->calls.push_back({done, total});
        // The call is recorded before the answer is chosen. With cancelAt = 1 the first report is
        // accepted and the second gets 0, which leaves two entries in the list.
        return r->calls.size() > r->cancelAt ? 0 : 1;
    }
};

TEST(DiffuseTileProgress, RowsAreReportedAndACancelStopsTheRoutine) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    PalettePtr vga(IMGCreatePalette(IMG_PALETTE_KIND_VGA, 0));
    PalettePtr custom = RandomPalette(9, 1);
    struct Routine {
        const char* name;
        IMGDitherRowsProc proc;
        IMGPalette* palette;
        int bits;
    };
    const Routine routines[] = {
        {"rgb to bits", IMGDitherRGBToBitmap, nullptr, 1},
        {"grey to bits", IMGDitherGrayToBitmap, nullptr, 1},
        {"palette to bits", IMGDitherPaletteToBitmap, nullptr, 1},
        {"rgb to 236", IMGDitherRGBTo236, uniform.get(), 8},
        {"grey to 236", IMGDitherGrayTo236, uniform.get(), 8},
        {"rgb to vga", IMGDitherRGBToVGA, vga.get(), 4},
        {"grey to vga", IMGDitherGrayToVGA, vga.get(), 4},
        {"rgb to palette", IMGDitherRGBToPalette, custom.get(), 8},
        {"grey to palette", IMGDitherGrayToPalette, custom.get(), 8},
    };
    ContextPtr context(IMGCreateOpContext(), IMGDestroyOpContext);
    const int width = 16, height = 45;
    Area area = ditherref::RandomArea(width, height, 3);
    // One RGB area feeds all the routines. Those that read one byte a pixel are given the same
    // stride and take just the first 16 bytes of each 48-byte row, as greys or indices.
    int srcStride;
    std::vector<uint8_t> src = SourceBytes(area, 3, &srcStride);
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        Reports all;
        context->progress = Reports::Proc;
        context->progressData = &all;
        Target t(width, height, r.bits, 0, 4);
        RowsPtr rows(IMGAllocErrorRows(width));
        ASSERT_EQ(r.proc(context.get(), nullptr, rows.get(), width, height, t.bytes.data(), t.stride,
                         r.palette, 0, src.data(), srcStride, custom.get(), 0, 0),
                  1);
        // The count fits an opening report, one after 5 rows and then one for every 2 rows up to
        // 45: (45 - 5) / 2 + 1 = 21, and the opening one makes 22.
        ASSERT_EQ(all.calls.size(), 22u);
        EXPECT_EQ(all.calls[1], std::make_pair(5u, 45u));
        EXPECT_EQ(all.calls[21], std::make_pair(45u, 45u));
        Reports cancel;
        cancel.cancelAt = 1;
        context->progressData = &cancel;
        Target c(width, height, r.bits, 0, 4);
        // The second run gets error rows of its own, so it cannot start from what the first run
        // left in them.
        RowsPtr fresh(IMGAllocErrorRows(width));
        EXPECT_EQ(r.proc(context.get(), nullptr, fresh.get(), width, height, c.bytes.data(), c.stride,
                         r.palette, 0, src.data(), srcStride, custom.get(), 0, 0),
                  0);
        ASSERT_EQ(cancel.calls.size(), 2u);
        // The cancel is answered at the report for row 5, so rows 0 to 4 are finished and must
        // equal the full run. From there to the end of the buffer the bytes must be as they
        // started.
        size_t done = static_cast<size_t>(5 * c.stride);
        EXPECT_EQ(memcmp(c.bytes.data(), t.bytes.data(), done), 0);
        EXPECT_EQ(memcmp(c.bytes.data() + done, c.before.data() + done, c.bytes.size() - done), 0);
    }
}

TEST_F(DiffuseRect, ProgressReportsRowsAndACancelKeepsTheRowsDone) {
    PalettePtr palette = RandomPalette(30, 2);
    ImagePtr rgb = Image(IMG_TYPE_RGB24, 300, 300, IMG_STORAGE_CACHE);
    ASSERT_TRUE(imgtest::WritePixels(rgb.get(), imgtest::RandomPixels({IMG_TYPE_RGB24, 24, 300, 300}, 1)));
    ContextPtr owner(IMGCreateOpContext(), IMGDestroyOpContext);
    IMGOpContext* context = owner.get();
    struct Case {
        const char* name;
        IMGConvertRectProc proc;
        int type;
    };
    const Case cases[] = {{"bits", IMGDiffuseRGBToBitmap, IMG_TYPE_BITMAP1},
                          {"palette", IMGDiffuseRGBToPalette, IMG_TYPE_PALETTE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two images with the same starting pixels are needed: full shows what finished rows look
        // like, and part is the one that gets cancelled.
        ImagePtr full =
            Image(c.type, 300, 300, IMG_STORAGE_CACHE, c.type == IMG_TYPE_PALETTE ? palette.get() : nullptr);
        ImagePtr part =
            Image(c.type, 300, 300, IMG_STORAGE_CACHE, c.type == IMG_TYPE_PALETTE ? palette.get() : nullptr);
        imgtest::Shape shape = {c.type, c.type == IMG_TYPE_PALETTE ? 8 : 1, 300, 300};
        std::vector<uint8_t> start = imgtest::RandomPixels(shape, 4);
        ASSERT_TRUE(imgtest::WritePixels(full.get(), start));
        ASSERT_TRUE(imgtest::WritePixels(part.get(), start));
        Reports all;
        context->progress = Reports::Proc;
        context->progressData = &all;
        // Source row 5 goes to destination row 0, and 5 + 290 = 295 stays inside the 300 rows.
        ASSERT_EQ(c.proc(context, full.get(), 0, 0, 300, 290, rgb.get(), 0, 5), 1);
        // 290 rows in 20 reports after the first, every 14 rows, the
        // first after 10.
        ASSERT_EQ(all.calls.size(), 22u);
        EXPECT_EQ(all.calls[0], std::make_pair(0u, 290u));
        EXPECT_EQ(all.calls[1], std::make_pair(10u, 290u));
        EXPECT_EQ(all.calls[2], std::make_pair(24u, 290u));
        Reports cancel;
        // The reports for 0 and 10 rows are accepted and the third, for 24 rows, is answered with
        // 0, so three calls are recorded.
        cancel.cancelAt = 2;
        context->progressData = &cancel;
        EXPECT_EQ(c.proc(context, part.get(), 0, 0, 300, 290, rgb.get(), 0, 5), 0);
        ASSERT_EQ(cancel.calls.size(), 3u);
        // Rows 0 to 23 as the full run has them, the others as they were.
        std::vector<uint8_t> f = imgtest::ReadPixels(full.get()), p = imgtest::ReadPixels(part.get());
        size_t rowBytes = imgtest::RowBytes(shape);
        EXPECT_TRUE(std::equal(p.begin(), p.begin() + 24 * rowBytes, f.begin()));
        EXPECT_TRUE(std::equal(p.begin() + 24 * rowBytes, p.end(), start.begin() + 24 * rowBytes));
    }
}

// ---------------------------------------------------------------------------
// Through the conversion entry
// ---------------------------------------------------------------------------

// Per-tile diffusion (RGB24 to the VGA colours) starts its errors afresh in
// every pair of destination and source tiles; the areas are the cells of
// both tile grids.
TEST_F(DiffuseRect, PerTileDiffusionRestartsInEveryTilePair) {
    const int w = 420, h = 330;
    Area whole = ditherref::RandomArea(w, h, 44);
    ImagePtr source = Image(IMG_TYPE_RGB24, w, h, IMG_STORAGE_CACHE);
    ASSERT_TRUE(imgtest::WritePixels(source.get(), Pack(whole, 3)));
    // No palette is passed, so this image comes with its own. The model below reads the colours
    // from dst->palette and not from a palette of the test.
    ImagePtr dst = Image(IMG_TYPE_PALETTE16, 700, 600, IMG_STORAGE_CACHE);
    ASSERT_NE(dst, nullptr);
    ASSERT_EQ(dst->bitsPerPixel, 4);
    std::vector<uint8_t> start = imgtest::RandomPixels({IMG_TYPE_PALETTE, 4, 700, 600}, 6);
    ASSERT_TRUE(imgtest::WritePixels(dst.get(), start));
    ContextPtr context(IMGCreateOpContext(), IMGDestroyOpContext);
    context->conversionKind = IMG_CONVERT_DIFFUSE;
    // Both rectangles lie inside their images, 101 + 400 = 501 of 700 columns and 10 + 400 = 410
    // of 420, so nothing is clipped and the cell edges can be worked out from these numbers alone.
    const int x = 101, y = 200, sx = 10, sy = 20, width = 400, height = 300;
    ASSERT_EQ(IMGConvertImage(context.get(), dst.get(), x, y, source.get(), sx, sy, width, height), 1);
    // Cell edges: destination tile edges and source tile edges, in the
    // rectangle's own coordinates.
    auto edges = [](int from, int size, int tile1, int offset2, int tile2) {
        // Both ends are put in first and the loop runs strictly between them, so no edge appears
        // twice, even where the two grids meet. With a start of 101 and tiles 256 wide the first
        // edge would be v = 155.
        std::vector<int> e = {0, size};
        for (int v = 1; v < size; ++v)
            if ((from + v) % tile1 == 0 || (offset2 + v) % tile2 == 0) e.push_back(v);
        std::sort(e.begin(), e.end());
        return e;
    };
    std::vector<int> xs = edges(x, width, dst->tileWidth, sx, source->tileWidth);
    std::vector<int> ys = edges(y, height, dst->tileHeight, sy, source->tileHeight);
    // More than three values means at least two edges inside the rectangle, so the restart is
    // really put to the test in both directions.
    ASSERT_GT(xs.size(), 3u);
    ASSERT_GT(ys.size(), 3u);
    Plane want(height, std::vector<int>(width));
    for (size_t i = 0; i + 1 < ys.size(); ++i)
        for (size_t j = 0; j + 1 < xs.size(); ++j) {
            Area cell = Cut(whole, sx + xs[j], sy + ys[i], xs[j + 1] - xs[j], ys[i + 1] - ys[i]);
            // The model is run anew on each cell and so starts without errors, just as the
            // per-tile routine must. Diffusing the whole rectangle once would give other colours
            // after the first edge.
            Plane part = ditherref::VgaDiffusion(cell, dst->palette->entries);
            for (int yy = ys[i]; yy < ys[i + 1]; ++yy)
                for (int xx = xs[j]; xx < xs[j + 1]; ++xx) want[yy][xx] = part[yy - ys[i]][xx - xs[j]];
        }
    EXPECT_TRUE(Holds(dst.get(), imgtest::ReadPixels(dst.get()), start, x, y, want));
}

// Ordered dithering to 1 bit through the tile walk continues the matrix
// across tile edges, and kind 3 is kind 6.
TEST_F(DiffuseRect, OrderedDitherFollowsImageCoordinatesAcrossTiles) {
    const int w = 420, h = 330;
    Area whole = ditherref::RandomArea(w, h, 45);
    ImagePtr source = Image(IMG_TYPE_RGB24, w, h, IMG_STORAGE_CACHE);
    ASSERT_TRUE(imgtest::WritePixels(source.get(), Pack(whole, 3)));
    std::vector<int> bayer = ditherref::Bayer();
    // The rectangle crosses the 1-bit tile edges at column 768 and row 682. Its corner is not a
    // multiple of 8 in either direction, so a matrix started at the corner would be out of step
    // with one that follows the image.
    const int x = 650, y = 500, sx = 10, sy = 20, width = 400, height = 300;
    for (int kind : {IMG_CONVERT_ORDERED, IMG_CONVERT_SCREEN8, IMG_CONVERT_SCREEN16, IMG_CONVERT_ORDERED16}) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind);
        ImagePtr dst = Image(IMG_TYPE_BITMAP1, 1100, 900, IMG_STORAGE_CACHE);
        std::vector<uint8_t> start = imgtest::RandomPixels({IMG_TYPE_BITMAP1, 1, 1100, 900}, 7);
        ASSERT_TRUE(imgtest::WritePixels(dst.get(), start));
        ContextPtr context(IMGCreateOpContext(), IMGDestroyOpContext);
        context->conversionKind = kind;
        ASSERT_EQ(IMGConvertImage(context.get(), dst.get(), x, y, source.get(), sx, sy, width, height), 1);
        // The two screens bring their own matrices. For the two ordered kinds the pointer stays
        // null, and both are then compared with the same Bayer matrix.
        const uint8_t* cells = kind == IMG_CONVERT_SCREEN8    ? IMGScreen8Matrix
                               : kind == IMG_CONVERT_SCREEN16 ? IMGScreen16Matrix
                                                              : nullptr;
        int n = kind == IMG_CONVERT_SCREEN16 ? 16 : 8;
        int m = kind == IMG_CONVERT_SCREEN8 ? 16 : kind == IMG_CONVERT_SCREEN16 ? 64 : 63;
        Plane want(height, std::vector<int>(width));
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx) {
                // The position in the matrix comes from the destination's image coordinates. At
                // the corner (650, 500) an 8 x 8 matrix starts at column 2 and row 4, a 16 x 16
                // one at column 10 and row 4.
                int r = (y + yy) % n, c = (x + xx) % n;
                int cell = cells ? cells[r * n + c] : bayer[r * 8 + c];
                // The division is done first and truncates: 2560 / 63 is 40, 2560 / 64 is 40 and
                // 2560 / 16 is 160. Cell 10 of the Bayer matrix thus stands for the threshold 400,
                // and the sum must be above it, not equal, to give a one.
                want[yy][xx] = 2560 / m * cell < ditherref::Sum(whole[sy + yy][sx + xx]) ? 1 : 0;
            }
        EXPECT_TRUE(Holds(dst.get(), imgtest::ReadPixels(dst.get()), start, x, y, want));
    }
}

// Kind 2 to 1 bit through the conversion entry is the whole-rectangle
// diffuser, clipped to the destination with the source corner moved along.
TEST_F(DiffuseRect, TheConversionEntryDiffusesWholeClippedRectangles) {
    const int w = 420, h = 330;
    Area whole = ditherref::RandomArea(w, h, 46);
    ImagePtr source = Image(IMG_TYPE_RGB24, w, h, IMG_STORAGE_CACHE);
    ASSERT_TRUE(imgtest::WritePixels(source.get(), Pack(whole, 3)));
    ImagePtr dst = Image(IMG_TYPE_BITMAP1, 900, 800, IMG_STORAGE_CACHE);
    std::vector<uint8_t> start = imgtest::RandomPixels({IMG_TYPE_BITMAP1, 1, 900, 800}, 8);
    ASSERT_TRUE(imgtest::WritePixels(dst.get(), start));
    ContextPtr context(IMGCreateOpContext(), IMGDestroyOpContext);
    context->conversionKind = IMG_CONVERT_DIFFUSE;
    // Columns 600 to 999 and rows 550 to 849 stick out of the 900 x 800 destination. The entry
    // clips them to 300 x 250, where the rectangle converters called directly would refuse the
    // area.
    ASSERT_EQ(IMGConvertImage(context.get(), dst.get(), 600, 550, source.get(), 5, 6, 400, 300), 1);
    // Only the far edges are cut off, so the source corner stays at (5, 6) and the model simply
    // diffuses the smaller size.
    Plane want = ditherref::FloydSteinbergBits(Greys(Cut(whole, 5, 6, 300, 250)));
    EXPECT_TRUE(Holds(dst.get(), imgtest::ReadPixels(dst.get()), start, 600, 550, want));
}

}  // namespace
