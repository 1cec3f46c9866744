// The palette searches: the uniform palette's index by its rule, the nearest
// search through the inverse lookup against a search of every entry, and the
// search's failure told apart from index 0.
#include <gtest/gtest.h>

#include <random>

#include "colour/clrconvert.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"

namespace {

TEST(UniformPaletteIndex, GreysTakeTheRampOrCubeBlackAndWhite) {
    EXPECT_EQ(0, IMGUniformPaletteIndex(0, 0, 0));
    EXPECT_EQ(0, IMGUniformPaletteIndex(-7, -7, -7));
    EXPECT_EQ(215, IMGUniformPaletteIndex(255, 255, 255));
    EXPECT_EQ(215, IMGUniformPaletteIndex(400, 400, 400));
    EXPECT_EQ(215, IMGUniformPaletteIndex(249, 249, 249)) << "249 and up map to the cube's white";
    EXPECT_EQ(216 + (5 * 248 + 33) / 67, IMGUniformPaletteIndex(248, 248, 248));
    EXPECT_EQ(216, IMGUniformPaletteIndex(1, 1, 1)) << "(5 + 33) / 67 is 0: the ramp's black";
    EXPECT_EQ(220, IMGUniformPaletteIndex(51, 51, 51)) << "the cube grey 51 lies on the ramp's grey 4";
    for (int v = 1; v <= 248; ++v) {
        int index = IMGUniformPaletteIndex(v, v, v);
        EXPECT_GE(index, 216) << v;
        EXPECT_LE(index, 235) << v;
    }
}

TEST(UniformPaletteIndex, ColoursTakeTheNearestCubeLevels) {
    // L(v) = floor(min(255, max(0, v + 25)) / 51): 0..25 -> 0, 26..76 -> 1, ...
    EXPECT_EQ(36 * 5 + 0 + 0, IMGUniformPaletteIndex(255, 0, 0));
    EXPECT_EQ(36 * 0 + 6 * 1 + 5, IMGUniformPaletteIndex(25, 26, 255));
    EXPECT_EQ(36 * 5 + 6 * 5 + 4, IMGUniformPaletteIndex(300, 255, 229));
    EXPECT_EQ(0 + 6 * 0 + 1, IMGUniformPaletteIndex(-100, 0, 26));
    // Every cube colour that is not grey is its own index.
    for (int n = 0; n < 216; ++n) {
        int b = 51 * (n % 6), g = 51 * ((n / 6) % 6), r = 51 * (n / 36);
        if (r == g && g == b) continue;
        EXPECT_EQ(n, IMGUniformPaletteIndex(r, g, b)) << n;
    }
}

// The first entry of least squared distance over all entries.
int Brute(const IMGPalette& p, int r, int g, int b) {
    int best = -1, bestDistance = 0;
    for (int n = 0; n < p.count; ++n) {
        const uint8_t* e = p.entries[n];
        int d = (e[2] - r) * (e[2] - r) + (e[1] - g) * (e[1] - g) + (e[0] - b) * (e[0] - b);
        if (best < 0 || d < bestDistance) best = n, bestDistance = d;
    }
    return best;
}

TEST(NearestPaletteIndex, FindsTheFirstNearestEntryForEveryCell) {
    std::mt19937 random(3);
    for (int count : {1, 2, 16, 256}) {
        IMGPalette p = {};
        p.kind = 1;
        p.count = static_cast<int16_t>(count);
        for (int n = 0; n < count; ++n) {
            for (int k = 0; k < 3; ++k) p.entries[n][k] = static_cast<uint8_t>(random());
            if (n > 0 && random() % 5 == 0) memcpy(p.entries[n], p.entries[random() % n], 3);
        }
        IMGInverseLookup* lookup = IMGCreateInverseLookup(count);
        ASSERT_NE(nullptr, lookup);
        // Two colours in each of the 32768 cells, one of them a corner.
        for (int cell = 0; cell < IMG_INVERSE_CELLS; ++cell) {
            int r = (cell >> 10) * 8, g = ((cell >> 5) & 31) * 8, b = (cell & 31) * 8;
            int colours[2][3] = {{r + static_cast<int>(random() % 8), g + static_cast<int>(random() % 8),
                                  b + static_cast<int>(random() % 8)},
                                 {r + 7 * (cell & 1), g + 7 * ((cell >> 1) & 1), b}};
            for (auto& c : colours) {
                ASSERT_EQ(Brute(p, c[0], c[1], c[2]),
                          IMGNearestPaletteIndex(lookup, c[0], c[1], c[2], p.entries))
                    << count << " entries, colour " << c[0] << ", " << c[1] << ", " << c[2];
            }
        }
        // Only the low byte of each value counts.
        EXPECT_EQ(IMGNearestPaletteIndex(lookup, 10, 20, 30, p.entries),
                  IMGNearestPaletteIndex(lookup, 256 + 10, 512 + 20, 30, p.entries));
        IMGDestroyInverseLookup(lookup);
    }
}

TEST(NearestPaletteIndex, AFailedSearchIsToldApartFromIndexZero) {
    IMGPalette p = {};
    IMGInverseLookup* lookup = IMGCreateInverseLookup(0);  // a palette without an entry
    ASSERT_NE(nullptr, lookup);
    EXPECT_EQ(-1, IMGSearchPaletteIndex(lookup, 1, 2, 3, p.entries));
    EXPECT_EQ(0, IMGNearestPaletteIndex(lookup, 1, 2, 3, p.entries)) << "the index-only form gives 0";
    IMGDestroyInverseLookup(lookup);
    IMGDestroyInverseLookup(nullptr);
}

// Entries on a lattice of step 16, listed from the top down: every colour
// halfway between two levels is equally near to several entries, and the
// lower index (the later in lattice order) must win each such tie.
TEST(NearestPaletteIndex, TiesOnALatticeGoToTheLowerIndex) {
    IMGPalette* p = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 4 * 4 * 4);
    ASSERT_NE(nullptr, p);
    for (int n = 0; n < 64; ++n) {
        int m = 63 - n;
        p->entries[n][0] = static_cast<uint8_t>(100 + 16 * (m % 4));
        p->entries[n][1] = static_cast<uint8_t>(100 + 16 * (m / 4 % 4));
        p->entries[n][2] = static_cast<uint8_t>(100 + 16 * (m / 16));
    }
    for (int r = 0; r < 256; r += 2)
        for (int g = 0; g < 256; g += 2)
            for (int b = 0; b < 256; b += 2)
                ASSERT_EQ(Brute(*p, r, g, b), IMGPaletteIndexOf(p, r, g, b)) << r << ", " << g << ", " << b;
    IMGDestroyPalette(p);
}

TEST(NearestPaletteIndex, SmallPalettesAndRefusedSizes) {
    IMGPalette* one = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM4, 1);
    ASSERT_NE(nullptr, one);
    one->entries[0][0] = 9;
    for (int v : {0, 77, 255}) EXPECT_EQ(0, IMGPaletteIndexOf(one, v, 255 - v, v / 2));
    EXPECT_EQ(1, one->inverseState) << "built on first use";
    IMGDestroyPalette(one);

    IMGPalette* twins = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 3);
    const uint8_t twin[3] = {40, 50, 60};
    memcpy(twins->entries[1], twin, 3);
    memcpy(twins->entries[2], twin, 3);
    EXPECT_EQ(1, IMGPaletteIndexOf(twins, 60, 50, 40)) << "two identical entries: the lower index";
    IMGDestroyPalette(twins);

    EXPECT_EQ(nullptr, IMGCreateInverseLookup(257));
    IMGInverseLookup* full = IMGCreateInverseLookup(256);
    EXPECT_NE(nullptr, full);
    IMGDestroyInverseLookup(full);
    EXPECT_EQ(0, IMGBuildInverseLookup(nullptr, 1));
}

TEST(Palette, KindsHaveTheirEntries) {
    IMGPalette* bw = IMGCreatePalette(IMG_PALETTE_KIND_BW, 99);
    ASSERT_NE(nullptr, bw);
    EXPECT_EQ(2, bw->count);
    EXPECT_EQ(0, bw->entries[0][0] | bw->entries[0][1] | bw->entries[0][2]);
    EXPECT_EQ(255, bw->entries[1][0] & bw->entries[1][1] & bw->entries[1][2]);
    EXPECT_EQ(IMG_PALETTE_KIND_BW, IMGGetPaletteKind(bw));
    IMGDestroyPalette(bw);

    IMGPalette* grey = IMGCreatePalette(IMG_PALETTE_KIND_GREY, 0);
    ASSERT_EQ(256, grey->count);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, grey->entries[i][0] + grey->entries[i][1] - grey->entries[i][2]);
    IMGDestroyPalette(grey);

    IMGPalette* uniform = IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0);
    ASSERT_EQ(236, uniform->count);
    // 36 R + 6 G + B: red slowest; entry bytes blue, green, red.
    const uint8_t e156[3] = {0, 102, 204};
    EXPECT_EQ(0, memcmp(e156, uniform->entries[36 * 4 + 6 * 2], 3));
    EXPECT_EQ(0, uniform->entries[216][0]);
    EXPECT_EQ(13, uniform->entries[217][0]) << "floor(255 / 19)";
    EXPECT_EQ(255, uniform->entries[235][1]);
    IMGDestroyPalette(uniform);

    IMGPalette* vga = IMGCreatePalette(IMG_PALETTE_KIND_VGA, 0);
    ASSERT_EQ(16, vga->count);
    const uint8_t vgaEntries[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                       {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {128, 128, 128},
                                       {192, 192, 192}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                       {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    EXPECT_EQ(0, memcmp(vgaEntries, vga->entries, sizeof vgaEntries));
    IMGDestroyPalette(vga);

    for (int kind : {0, 7, -1}) EXPECT_EQ(nullptr, IMGCreatePalette(kind, 4)) << kind;
    for (int count : {0, -3, 257})
        EXPECT_EQ(nullptr, IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, count)) << count;
    EXPECT_EQ(0, IMGGetPaletteKind(nullptr));
    IMGDestroyPalette(nullptr);
}

TEST(Palette, VgaIndexAndNearestGrey) {
    struct Case {
        int r, g, b, index;
    };
    const Case cases[] = {{200, 200, 200, 8}, {0, 0, 0, 0},  {255, 0, 0, 9},     {100, 100, 100, 7},
                          {0, 0, 255, 12},    {70, 0, 0, 1}, {190, 190, 190, 8}, {255, 255, 255, 15}};
    int32_t squares[511];
    IMGBuildSquaresTable(squares + 255);
    EXPECT_EQ(65025, squares[0]);
    for (const Case& t : cases) {
        EXPECT_EQ(t.index, IMGVgaIndex(t.r, t.g, t.b)) << t.r << ", " << t.g << ", " << t.b;
        EXPECT_EQ(t.index, IMGVgaIndexSquares(squares + 255, t.r, t.g, t.b));
    }
    EXPECT_EQ(IMGVgaIndex(300, -40, 0), IMGVgaIndexSquares(squares + 255, 300, -40, 0))
        << "outside the table";

    IMGPalette* bw = IMGCreatePalette(IMG_PALETTE_KIND_BW, 0);
    EXPECT_EQ(1, IMGNearestGrey(bw, 200));
    EXPECT_EQ(0, IMGNearestGrey(bw, 127));
    EXPECT_EQ(0, IMGNearestGrey(bw, 128 - 1)) << "the first minimum";
    IMGPalette* colours = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 2);
    colours->entries[0][0] = 1;
    colours->entries[1][2] = 3;
    EXPECT_EQ(3, IMGNearestGrey(colours, 0)) << "no grey entry: count + 1";
    IMGDestroyPalette(bw);
    IMGDestroyPalette(colours);
}

TEST(Palette, ColourRecordsToIndicesAndBack) {
    IMGPalette* uniform = IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0);
    CLRColor rgb = {}, out = {};
    CLRSetConvertedHeader(&rgb, CLR_MODEL_RGB255);
    rgb.value.bytes[0] = 0;    // blue
    rgb.value.bytes[1] = 102;  // green
    rgb.value.bytes[2] = 204;  // red
    EXPECT_EQ(156, IMGColorToPaletteIndex(&out, uniform, &rgb));
    EXPECT_EQ(CLR_MODEL_PALETTE_INDEX, out.model);
    EXPECT_EQ(CLR_KIND_CONVERTED, out.kind);
    EXPECT_EQ(156u, CLRGetWord(&out, 8));

    CLRColor index = out, back = {};
    EXPECT_EQ(156, IMGColorToPaletteIndex(&out, uniform, &index)) << "an index record keeps its index";
    IMGPaletteIndexToColor(&back, uniform, &index);
    EXPECT_EQ(CLR_MODEL_RGB255, back.model);
    EXPECT_EQ(0, memcmp(rgb.value.bytes, back.value.bytes, 3));
    CLRSetWord(&index, 8, 500);
    IMGPaletteIndexToColor(&back, uniform, &index);
    EXPECT_EQ(0, back.value.bytes[0] | back.value.bytes[1] | back.value.bytes[2])
        << "past the entries: entry 0";

    CLRColor grey = {};
    CLRSetConvertedHeader(&grey, CLR_MODEL_GRAY255);
    grey.value.bytes[0] = 255;
    EXPECT_EQ(215, IMGColorToPaletteIndex(&out, uniform, &grey)) << "other models through RGB";
    IMGPaletteIndexToColor(&back, uniform, &grey);
    EXPECT_EQ(CLR_MODEL_RGB255, back.model);
    IMGDestroyPalette(uniform);
}

TEST(Palette, MaxErrorBoundsEveryColoursDistance) {
    std::mt19937 random(11);
    for (int count : {1, 5, 64}) {
        IMGPalette* p = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, count);
        for (int n = 0; n < count; ++n)
            for (int k = 0; k < 3; ++k) p->entries[n][k] = static_cast<uint8_t>(random());
        ASSERT_EQ(1, IMGBuildInverseLookup(p, 1));
        EXPECT_EQ(0, IMGBuildInverseLookup(p, 2)) << "mode 1 only";
        int32_t bound = IMGPaletteMaxError(p->inverse, p->entries);
        int worst = 0;
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 5)
                for (int b = 0; b < 256; b += 5) {
                    const uint8_t* e = p->entries[Brute(*p, r, g, b)];
                    int d = (e[2] - r) * (e[2] - r) + (e[1] - g) * (e[1] - g) + (e[0] - b) * (e[0] - b);
                    if (d > worst) worst = d;
                }
        EXPECT_GE(bound, worst) << count;
        EXPECT_LE(bound, 3 * 255 * 255);
        // The lookup still answers exactly after the boxes were built ahead.
        for (int i = 0; i < 2000; ++i) {
            int r = random() % 256, g = random() % 256, b = random() % 256;
            ASSERT_EQ(Brute(*p, r, g, b), IMGPaletteIndexOf(p, r, g, b));
        }
        IMGDestroyPalette(p);
    }
    IMGPalette* one = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 1);
    IMGBuildInverseLookup(one, 1);
    EXPECT_EQ(3 * 255 * 255, IMGPaletteMaxError(one->inverse, one->entries))
        << "black alone: white is farthest";
    IMGDestroyPalette(one);
}

TEST(ColorToPixel, WritesThePixelBytesOfEachModel) {
    CLRColor c = {};
    const uint8_t v[4] = {10, 20, 30, 40};
    memcpy(c.value.bytes, v, 4);
    c.word = 0x1234;
    struct Case {
        CLRColorModel model;
        std::vector<uint8_t> pixel;
    };
    const Case cases[] = {
        {CLR_MODEL_CMYK255, {10, 20, 30, 40}},
        {CLR_MODEL_RGB255, {10, 20, 30, 0xEE, 0xEE, 0xEE}},
        {CLR_MODEL_LAB255, {10, 20, 30, 0xEE, 0xEE, 0xEE}},
        {CLR_MODEL_BW, {255, 0xEE}},
        {CLR_MODEL_GRAY255, {10, 0xEE}},
        {CLR_MODEL_RGB48, {0x34, 0x12, 10, 20, 30, 40}},
        {CLR_MODEL_GRAY16, {10, 20, 0xEE}},
    };
    for (const Case& t : cases) {
        c.model = static_cast<uint16_t>(t.model);
        std::vector<uint8_t> pixel(t.pixel.size(), 0xEE);
        EXPECT_EQ(1, IMGColorToPixel(pixel.data(), &c)) << t.model;
        EXPECT_EQ(t.pixel, pixel) << t.model;
    }
    memset(c.value.bytes, 0, 4);
    c.model = CLR_MODEL_BW;
    uint8_t bit = 0xEE;
    IMGColorToPixel(&bit, &c);
    EXPECT_EQ(0, bit) << "black and white: 0 when all four value bytes are 0";
    c.model = CLR_MODEL_HSB;
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, IMGColorToPixel(untouched, &c)) << "a model it does not know";
    EXPECT_EQ(1, untouched[0]);
    EXPECT_EQ(4, untouched[3]);
}

}  // namespace
