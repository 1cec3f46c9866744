// Dithering states and the ordered dithers against models written from
// their formulas: the matrices by their construction, the tables, the
// states by kind and mode, the nearest-other table by brute force, and
// every ordered routine pixel for pixel at bit and nibble offsets, with the
// bits outside the run kept, below and above image coordinate 0, and
// cancelled through progress.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <random>
#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/tests/ditherkit.h"
#include "raster/core/tests/ditherref.h"

namespace {

using ditherref::Area;
using ditherref::Px;

using ditherkit::PalettePtr;
using ditherkit::RandomPalette;
using ditherkit::SourceBytes;
using ditherkit::Target;

struct DitherDeleter {
    void operator()(IMGDitherState* s) const { IMGDestroyDither(s); }
};
typedef std::unique_ptr<IMGDitherState, DitherDeleter> StatePtr;
// ---------------------------------------------------------------------------
// Matrices and tables
// ---------------------------------------------------------------------------

TEST(DitherMatrices, BayerIsTheRecursiveMatrixWithTheListedRows) {
    std::vector<int> bayer = ditherref::Bayer();
    const int rows[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                            {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                            {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                            {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(bayer[i], rows[i / 8][i % 8]) << i;
        EXPECT_EQ(IMGBayerMatrix[i], rows[i / 8][i % 8]) << i;
    }
}

TEST(DitherMatrices, ScreensRepeatTheirBlocksAndShiftTheLowerHalf) {
    const int block4[4][4] = {{15, 4, 8, 13}, {10, 1, 2, 7}, {6, 3, 0, 11}, {12, 9, 5, 14}};
    const int block8[8][8] = {{63, 58, 50, 40, 41, 51, 59, 60}, {57, 33, 27, 18, 19, 28, 34, 52},
                              {49, 26, 13, 11, 12, 15, 29, 44}, {39, 17, 4, 3, 2, 9, 20, 42},
                              {38, 16, 5, 0, 1, 10, 21, 43},    {48, 25, 8, 6, 7, 14, 30, 45},
                              {56, 32, 24, 23, 22, 31, 35, 53}, {62, 55, 47, 37, 36, 46, 54, 61}};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            int want = r < 4 ? block4[r][c % 4] : block4[r - 4][(c + 2) % 8 % 4];
            EXPECT_EQ(IMGScreen8Matrix[r * 8 + c], want) << r << "," << c;
        }
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            int want = r < 8 ? block8[r][c % 8] : block8[r - 8][(c + 4) % 16 % 8];
            EXPECT_EQ(IMGScreen16Matrix[r * 16 + c], want) << r << "," << c;
        }
    EXPECT_EQ(IMGBayerDither.size, 8);
    EXPECT_EQ(IMGBayerDither.maxValue, 63);
    EXPECT_EQ(IMGScreen8Dither.size, 8);
    EXPECT_EQ(IMGScreen8Dither.maxValue, 16);
    EXPECT_EQ(IMGScreen16Dither.size, 16);
    EXPECT_EQ(IMGScreen16Dither.maxValue, 64);
}

TEST(DitherTables, CubeLevelsOrderedCubeAndGreyRamp) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    uint8_t levels[IMG_CUBE_LEVEL_TABLE_BYTES];
    IMGBuildCubeLevelTables(levels, uniform.get());
    std::vector<uint8_t> ordered(IMG_ORDERED_CUBE_TABLE_BYTES);
    IMGBuildOrderedCubeTable(ordered.data());
    std::vector<int> bayer = ditherref::Bayer();
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(levels[v], 36 * (v / 43)) << v;
        EXPECT_EQ(levels[256 + v], 6 * (v / 43)) << v;
        EXPECT_EQ(levels[512 + v], v / 43) << v;
        EXPECT_EQ(levels[768 + v], ditherref::NearestGrey(uniform->entries, uniform->count, v)) << v;
        EXPECT_EQ(IMGUniformGreyIndex[v], 216 + v / 13) << v;
        for (int cell = 0; cell < 64; ++cell) {
            int q = v / 51, f = v - 51 * q;
            int want = 63 * f > 51 * bayer[cell] && q < 5 ? q + 1 : q;
            ASSERT_EQ(ordered[cell * 256 + v], want) << v << " at cell " << cell;
        }
    }
    for (int cell = 0; cell < 64; ++cell)
        EXPECT_EQ(IMGUniformGreyThreshold[cell], 216 + 19 * bayer[cell] / 63);
}

TEST(DitherTables, NearestOtherIsTheClosestDistinctEntryAndOwnIndexElsewhere) {
    struct Case {
        const char* name;
        std::vector<Px> entries;
    };
    std::vector<Px> random;
    std::mt19937 r(5);
    for (int i = 0; i < 40; ++i)
        random.push_back(
            {static_cast<int>(r() % 256), static_cast<int>(r() % 256), static_cast<int>(r() % 256)});
    random[7] = random[3];  // a duplicate is never its own "other"
    random[30] = random[12];
    const Case cases[] = {
        {"one entry", {{10, 20, 30}}},
        {"all entries equal", {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}},
        {"a tie takes the first", {{100, 100, 100}, {110, 100, 100}, {90, 100, 100}, {100, 100, 100}}},
        {"random with duplicates", random},
        {"black and white", {{0, 0, 0}, {255, 255, 255}}},
    };
    for (const Case& c : cases) {
        int count = static_cast<int>(c.entries.size());
        PalettePtr p(IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, count));
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) p->entries[i][k] = static_cast<uint8_t>(c.entries[i][k]);
        uint8_t table[256];
        memset(table, 0xEE, sizeof table);
        IMGBuildNearestOtherTable(table, p.get());
        for (int i = 0; i < 256; ++i) {
            int want = i;
            if (i < count) {
                int best = 0x30000;
                for (int j = 0; j < count; ++j) {
                    int d = ditherref::SquaredDistance(c.entries[i], p->entries[j]);
                    if (d > 0 && d < best) best = d, want = j;
                }
            }
            EXPECT_EQ(table[i], want) << c.name << ", entry " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

TEST(DitherStates, SizesMatricesAndRefusalsByKindAndMode) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    PalettePtr vga(IMGCreatePalette(IMG_PALETTE_KIND_VGA, 0));
    PalettePtr custom = RandomPalette(12, 3);
    IMGPalette kindless = *custom;
    kindless.kind = 0;
    kindless.inverse = nullptr;
    const int pointer = static_cast<int>(sizeof(const IMGDitherMatrix*));
    struct Case {
        int kind;
        IMGPalette* palette;
        int mode;
        int bytes;  // -1 refused
        const IMGDitherMatrix* matrix;
    };
    const Case cases[] = {
        {1, nullptr, 0, 4, nullptr},
        {1, uniform.get(), 1, IMG_CUBE_LEVEL_TABLE_BYTES, nullptr},
        {1, custom.get(), 1, 4, nullptr},
        {2, nullptr, 0, 4, nullptr},
        {2, uniform.get(), 1, IMG_CUBE_LEVEL_TABLE_BYTES, nullptr},
        {2, vga.get(), 1, 4, nullptr},
        {2, nullptr, 1, 4, nullptr},
        {3, nullptr, 0, pointer, &IMGBayerDither},
        {3, uniform.get(), 1, IMG_ORDERED_CUBE_TABLE_BYTES, nullptr},
        {3, custom.get(), 1, IMG_NEAREST_OTHER_TABLE_BYTES, nullptr},
        {3, vga.get(), 1, IMG_NEAREST_OTHER_TABLE_BYTES, nullptr},
        {3, &kindless, 1, -1, nullptr},
        {3, nullptr, 1, -1, nullptr},
        {4, nullptr, 0, pointer, &IMGScreen8Dither},
        {4, custom.get(), 1, -1, nullptr},
        {5, nullptr, 0, pointer, &IMGScreen16Dither},
        {5, custom.get(), 1, -1, nullptr},
        {6, nullptr, 0, pointer, &IMGBayerDither},
        {6, custom.get(), 1, pointer, &IMGBayerDither},
        {0, nullptr, 0, -1, nullptr},
        {7, nullptr, 0, -1, nullptr},
        {-1, nullptr, 0, -1, nullptr},
        {3, nullptr, 2, -1, nullptr},
        {6, nullptr, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " mode " << c.mode << " palette kind "
                                          << IMGGetPaletteKind(c.palette));
        StatePtr s(IMGCreateDither(c.kind, c.palette, c.mode));
        if (c.bytes < 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_EQ(s->dataBytes, c.bytes);
        EXPECT_NE(s->data, nullptr);
        EXPECT_EQ(IMGDitherMatrixOf(s.get()), c.matrix);
    }
    EXPECT_EQ(IMGDestroyDither(nullptr), 0);
    EXPECT_EQ(IMGDestroyDither(IMGCreateDither(6, nullptr, 0)), 1);
}

TEST(DitherStates, TablesOfTheStatesAreTheBuiltTables) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    PalettePtr custom = RandomPalette(1, 8);  // one entry: the other of 0 is 0
    uint8_t want[IMG_ORDERED_CUBE_TABLE_BYTES];
    StatePtr levels(IMGCreateDither(2, uniform.get(), 1));
    IMGBuildCubeLevelTables(want, uniform.get());
    EXPECT_EQ(memcmp(levels->data, want, IMG_CUBE_LEVEL_TABLE_BYTES), 0);
    StatePtr cube(IMGCreateDither(3, uniform.get(), 1));
    IMGBuildOrderedCubeTable(want);
    EXPECT_EQ(memcmp(cube->data, want, IMG_ORDERED_CUBE_TABLE_BYTES), 0);
    StatePtr other(IMGCreateDither(3, custom.get(), 1));
    const uint8_t* table = static_cast<const uint8_t*>(other->data);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
}

// ---------------------------------------------------------------------------
// Ordered to 1 bit
// ---------------------------------------------------------------------------

enum class Source { Rgb, Gray, Palette };

TEST(OrderedBits, EveryKindAndSourceAtEveryBitOffsetFollowsImageCoordinates) {
    PalettePtr palette = RandomPalette(200, 21);  // indices 200..255 take entry 0
    std::vector<int> bayer = ditherref::Bayer();
    struct Kind {
        int kind;
        int n, m;
        const uint8_t* cells;
    };
    const Kind kinds[] = {{3, 8, 63, IMGBayerMatrix},
                          {4, 8, 16, IMGScreen8Matrix},
                          {5, 16, 64, IMGScreen16Matrix},
                          {6, 8, 63, IMGBayerMatrix}};
    const Source sources[] = {Source::Rgb, Source::Gray, Source::Palette};
    for (const Kind& k : kinds)
        for (Source source : sources)
            for (int firstBit = 0; firstBit < 8; ++firstBit) {
                int width = 45 + firstBit, height = 19;
                int imageX = 13 * firstBit + 1, imageY = 7 + 3 * firstBit;
                SCOPED_TRACE(::testing::Message() << "kind " << k.kind << " source "
                                                  << static_cast<int>(source) << " bit offset " << firstBit);
                Area area = ditherref::RandomArea(width, height, 100 + firstBit, source != Source::Rgb);
                int srcStride;
                std::vector<uint8_t> src = SourceBytes(area, source == Source::Rgb ? 3 : 1, &srcStride);
                // The state of kind 3 for 1 bit is made as kind 6.
                StatePtr state(IMGCreateDither(k.kind == 3 ? 6 : k.kind, nullptr, 0));
                ASSERT_NE(state, nullptr);
                Target t(width, height, 1, firstBit, 40 + firstBit);
                auto routine = source == Source::Rgb    ? IMGOrderedRGBToBitmap
                               : source == Source::Gray ? IMGOrderedGrayToBitmap
                                                        : IMGOrderedPaletteToBitmap;
                ASSERT_EQ(routine(nullptr, state.get(), nullptr, width, height, t.Data(), t.stride, nullptr,
                                  firstBit, src.data(), srcStride, palette.get(), imageX, imageY),
                          1);
                const uint8_t* cells = k.kind == 3 ? IMGBayerMatrix : k.cells;
                int n = k.kind == 3 ? 8 : k.n, m = k.kind == 3 ? 63 : k.m;
                EXPECT_TRUE(t.Holds([&](int row, int x) {
                    int cell = cells[ditherref::Mod(imageY + row, n) * n + ditherref::Mod(imageX + x, n)];
                    const Px& p = area[row][x];
                    int value, threshold;
                    if (source == Source::Gray) {
                        value = p[0];
                        threshold = 256 / m * cell;
                    } else {
                        int index = p[0];
                        Px colour = source == Source::Rgb ? p
                                                          : Px{palette->entries[index < 200 ? index : 0][0],
                                                               palette->entries[index < 200 ? index : 0][1],
                                                               palette->entries[index < 200 ? index : 0][2]};
                        value = ditherref::Sum(colour);
                        threshold = 2560 / m * cell;
                    }
                    return threshold < value ? 1 : 0;
                }));
            }
}

TEST(OrderedBits, MidGreyThroughTheEightByEightScreenSetsTheCellsBelowEight) {
    StatePtr state(IMGCreateDither(4, nullptr, 0));
    std::vector<uint8_t> grey(16 * 16, 128);
    Target t(16, 16, 1, 0, 1);
    ASSERT_EQ(IMGOrderedGrayToBitmap(nullptr, state.get(), nullptr, 16, 16, t.Data(), t.stride, nullptr, 0,
                                     grey.data(), 16, nullptr, 0, 0),
              1);
    EXPECT_TRUE(t.Holds([](int row, int x) { return IMGScreen8Matrix[(row % 8) * 8 + x % 8] < 8 ? 1 : 0; }));
}

TEST(OrderedBits, WithoutAMatrixStateNothingIsWritten) {
    StatePtr tables(IMGCreateDither(2, nullptr, 0));
    std::vector<uint8_t> grey(8, 200);
    Target t(8, 1, 1, 0, 2);
    EXPECT_EQ(IMGOrderedGrayToBitmap(nullptr, tables.get(), nullptr, 8, 1, t.Data(), t.stride, nullptr, 0,
                                     grey.data(), 8, nullptr, 0, 0),
              0);
    EXPECT_EQ(IMGOrderedGrayToBitmap(nullptr, nullptr, nullptr, 8, 1, t.Data(), t.stride, nullptr, 0,
                                     grey.data(), 8, nullptr, 0, 0),
              0);
    EXPECT_EQ(t.bytes, t.before);
}

// ---------------------------------------------------------------------------
// The 236 colours
// ---------------------------------------------------------------------------

// The Bayer row of image row y is (-y) mod 8: it counts down as the rows go
// up, from the pixel's own image row wherever the area starts.
TEST(Ordered236, CubeAndGreyRampCountTheBayerRowDownFromTheImageRow) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    StatePtr state(IMGCreateDither(3, uniform.get(), 1));
    std::vector<int> bayer = ditherref::Bayer();
    struct Place {
        int imageX, imageY;
    };
    for (Place at : {Place{0, 2}, Place{5, 0}, Place{250, 300}}) {
        SCOPED_TRACE(::testing::Message() << "at " << at.imageX << "," << at.imageY);
        int width = 29, height = 20;
        Area area = ditherref::RandomArea(width, height, 7 + at.imageY);
        int srcStride;
        std::vector<uint8_t> src = SourceBytes(area, 3, &srcStride);
        Target t(width, height, 8, 0, 9);
        ASSERT_EQ(IMGOrderedRGBTo236(nullptr, state.get(), nullptr, width, height, t.Data(), t.stride,
                                     uniform.get(), 0, src.data(), srcStride, nullptr, at.imageX, at.imageY),
                  1);
        auto level = [&](int v, int row, int x) {
            int b = bayer[ditherref::Mod(-(at.imageY + row), 8) * 8 + ditherref::Mod(at.imageX + x, 8)];
            int q = v / 51, f = v - 51 * q;
            return 63 * f > 51 * b && q < 5 ? q + 1 : q;
        };
        EXPECT_TRUE(t.Holds([&](int row, int x) {
            const Px& p = area[row][x];
            return 36 * level(p[2], row, x) + 6 * level(p[1], row, x) + level(p[0], row, x);
        }));
        Area greys = ditherref::RandomArea(width, height, 70 + at.imageY, true);
        std::vector<uint8_t> gsrc = SourceBytes(greys, 1, &srcStride);
        Target g(width, height, 8, 0, 10);
        ASSERT_EQ(
            IMGOrderedGrayTo236(nullptr, state.get(), nullptr, width, height, g.Data(), g.stride,
                                uniform.get(), 0, gsrc.data(), srcStride, nullptr, at.imageX, at.imageY),
            1);
        EXPECT_TRUE(g.Holds([&](int row, int x) {
            int index = 216 + greys[row][x][0] / 13;
            int b = bayer[ditherref::Mod(-(at.imageY + row), 8) * 8 + ditherref::Mod(at.imageX + x, 8)];
            return 216 + 19 * b / 63 > index ? index + 1 : index;
        }));
    }
}

TEST(Ordered236, TheCubeNeedsTheOrderedCubeState) {
    PalettePtr custom = RandomPalette(10, 2);
    StatePtr other(IMGCreateDither(3, custom.get(), 1));
    std::vector<uint8_t> rgb(3 * 4, 77);
    Target t(4, 1, 8, 0, 3);
    EXPECT_EQ(IMGOrderedRGBTo236(nullptr, other.get(), nullptr, 4, 1, t.Data(), t.stride, nullptr, 0,
                                 rgb.data(), 12, nullptr, 0, 0),
              0);
    EXPECT_EQ(t.bytes, t.before);
}

// ---------------------------------------------------------------------------
// The 16 IRGB colours
// ---------------------------------------------------------------------------

TEST(Ordered16, IrgbIndicesAsBytesAndNibblesAtBothOffsets) {
    std::vector<int> bayer = ditherref::Bayer();
    StatePtr state(IMGCreateDither(6, nullptr, 1));
    for (bool grey : {false, true})
        for (int nibbleOffset : {0, 4})
            for (int bits : {4, 8}) {
                if (bits == 8 && nibbleOffset) continue;
                SCOPED_TRACE(::testing::Message() << (grey ? "grey" : "rgb") << " into " << bits
                                                  << " bits at offset " << nibbleOffset);
                int width = 33, height = 17, imageX = 6 + nibbleOffset / 4, imageY = 3;
                Area area = ditherref::RandomArea(width, height, 50 + nibbleOffset + bits, grey);
                // Channels around the break points of the IRGB rule.
                area[0][0] = {255, 255, 255};
                area[0][1] = {0, 0, 0};
                area[0][2] = {130, 132, 250};
                area[1][0] = {128, 128, 128};
                if (grey)
                    for (int x = 0; x < 3; ++x) area[0][x][1] = area[0][x][2] = area[0][x][0];
                int srcStride;
                std::vector<uint8_t> src = SourceBytes(area, grey ? 1 : 3, &srcStride);
                Target t(width, height, bits, nibbleOffset, 60 + bits);
                IMGDitherRowsProc routine = bits == 4 ? (grey ? IMGOrdered16GrayToVGA : IMGOrdered16RGBToVGA)
                                                      : (grey ? IMGOrdered16GrayTo8 : IMGOrdered16RGBTo8);
                ASSERT_EQ(routine(nullptr, state.get(), nullptr, width, height, t.Data(), t.stride, nullptr,
                                  nibbleOffset, src.data(), srcStride, nullptr, imageX, imageY),
                          1);
                EXPECT_TRUE(t.Holds([&](int row, int x) {
                    int tv = bayer[ditherref::Mod(imageX + x, 8) * 8 + ditherref::Mod(-(imageY + row), 8)];
                    return ditherref::Irgb(area[row][x], tv);
                }));
            }
}

TEST(Ordered16, WhiteIsFifteenAndBlackZeroEverywhere) {
    std::vector<uint8_t> white(3 * 64, 255), black(3 * 64, 0);
    for (int imageY : {0, 5, 11}) {
        Target w(8, 8, 8, 0, 1), b(8, 8, 8, 0, 2);
        ASSERT_EQ(IMGOrdered16RGBTo8(nullptr, nullptr, nullptr, 8, 8, w.Data(), w.stride, nullptr, 0,
                                     white.data(), 24, nullptr, 3, imageY),
                  1);
        ASSERT_EQ(IMGOrdered16RGBTo8(nullptr, nullptr, nullptr, 8, 8, b.Data(), b.stride, nullptr, 0,
                                     black.data(), 24, nullptr, 3, imageY),
                  1);
        EXPECT_TRUE(w.Holds([](int, int) { return 15; }));
        EXPECT_TRUE(b.Holds([](int, int) { return 0; }));
    }
}

// ---------------------------------------------------------------------------
// Nearest entry or its nearest other
// ---------------------------------------------------------------------------

TEST(OrderedPalette, NearestOrItsOtherByTheBayerThresholdAtTheImagePosition) {
    std::vector<int> bayer = ditherref::Bayer();
    struct Case {
        const char* name;
        PalettePtr palette;
    };
    Case cases[] = {{"random 48", RandomPalette(48, 4)},
                    {"one entry", RandomPalette(1, 6)},
                    {"grey ramp", PalettePtr(IMGCreatePalette(IMG_PALETTE_KIND_GREY, 0))}};
    for (Case& c : cases)
        for (bool grey : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (grey ? ", grey" : ", rgb"));
            IMGPalette* palette = c.palette.get();
            StatePtr state(IMGCreateDither(3, palette, 1));
            ASSERT_NE(state, nullptr);
            int width = 23, height = 18;
            Area area = ditherref::RandomArea(width, height, 31, grey);
            int srcStride;
            std::vector<uint8_t> src = SourceBytes(area, grey ? 1 : 3, &srcStride);
            Target t(width, height, 8, 0, 12);
            IMGDitherRowsProc routine = grey ? IMGOrderedGrayToPalette : IMGOrderedRGBToPalette;
            ASSERT_EQ(routine(nullptr, state.get(), nullptr, width, height, t.Data(), t.stride, palette, 0,
                              src.data(), srcStride, nullptr, 77, 91),
                      1);
            ASSERT_NE(palette->inverse, nullptr);
            int bound = IMGPaletteMaxError(palette->inverse, palette->entries);
            uint8_t other[256];
            IMGBuildNearestOtherTable(other, palette);
            EXPECT_TRUE(t.Holds([&](int row, int x) {
                int k = ditherref::Nearest(palette->entries, palette->count, area[row][x]);
                int d = 63 * ditherref::SquaredDistance(area[row][x], palette->entries[k]);
                return bound * bayer[((91 + row) % 8) * 8 + (77 + x) % 8] < d ? other[k] : k;
            }));
        }
}

// ---------------------------------------------------------------------------
// Progress
// ---------------------------------------------------------------------------

struct Reports {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    size_t cancelAt = 1000;
    static int32_t Proc(uint32_t done, uint32_t total, void* data) {
        Reports* r = static_cast<Reports*>(data);
        r->calls.push_back({done, total});
        return r->calls.size() > r->cancelAt ? 0 : 1;
    }
};

TEST(OrderedProgress, RowsAreReportedAndACancelStopsTheRoutine) {
    PalettePtr uniform(IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0));
    PalettePtr custom = RandomPalette(9, 1);
    StatePtr bits(IMGCreateDither(6, nullptr, 0));
    StatePtr cube(IMGCreateDither(3, uniform.get(), 1));
    StatePtr other(IMGCreateDither(3, custom.get(), 1));
    struct Routine {
        const char* name;
        IMGDitherRowsProc proc;
        IMGDitherState* state;
        IMGPalette* palette;
        int bits;
    };
    const Routine routines[] = {
        {"rgb to bits", IMGOrderedRGBToBitmap, bits.get(), nullptr, 1},
        {"grey to bits", IMGOrderedGrayToBitmap, bits.get(), nullptr, 1},
        {"palette to bits", IMGOrderedPaletteToBitmap, bits.get(), nullptr, 1},
        {"rgb to 236", IMGOrderedRGBTo236, cube.get(), uniform.get(), 8},
        {"grey to 236", IMGOrderedGrayTo236, cube.get(), uniform.get(), 8},
        {"rgb to vga", IMGOrdered16RGBToVGA, bits.get(), nullptr, 4},
        {"grey to vga", IMGOrdered16GrayToVGA, bits.get(), nullptr, 4},
        {"rgb to 8", IMGOrdered16RGBTo8, bits.get(), nullptr, 8},
        {"grey to 8", IMGOrdered16GrayTo8, bits.get(), nullptr, 8},
        {"rgb to palette", IMGOrderedRGBToPalette, other.get(), custom.get(), 8},
        {"grey to palette", IMGOrderedGrayToPalette, other.get(), custom.get(), 8},
    };
    std::unique_ptr<IMGOpContext, int32_t (*)(IMGOpContext*)> owner(IMGCreateOpContext(),
                                                                    IMGDestroyOpContext);
    IMGOpContext* context = owner.get();
    ASSERT_NE(context, nullptr);
    const int width = 16, height = 45;
    std::vector<uint8_t> src(3 * width * height, 90);
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        Reports all;
        context->progress = Reports::Proc;
        context->progressData = &all;
        Target t(width, height, r.bits, 0, 4);
        ASSERT_EQ(r.proc(context, r.state, nullptr, width, height, t.Data(), t.stride, r.palette, 0,
                         src.data(), 3 * width, custom.get(), 0, 0),
                  1);
        // 45 rows in 20 reports after the first: every 2 rows, the first
        // after 5.
        ASSERT_EQ(all.calls.size(), 22u);
        EXPECT_EQ(all.calls[0], std::make_pair(0u, 45u));
        EXPECT_EQ(all.calls[1], std::make_pair(5u, 45u));
        EXPECT_EQ(all.calls[2], std::make_pair(7u, 45u));
        EXPECT_EQ(all.calls[21], std::make_pair(45u, 45u));
        Reports cancel;
        cancel.cancelAt = 1;
        context->progressData = &cancel;
        Target c(width, height, r.bits, 0, 4);
        EXPECT_EQ(r.proc(context, r.state, nullptr, width, height, c.Data(), c.stride, r.palette, 0,
                         src.data(), 3 * width, custom.get(), 0, 0),
                  0);
        ASSERT_EQ(cancel.calls.size(), 2u);
        // The five rows before the cancelling report are written, the rest
        // is as it was.
        size_t done = static_cast<size_t>(5 * c.stride);
        EXPECT_EQ(memcmp(c.bytes.data(), t.bytes.data(), done), 0);
        EXPECT_EQ(memcmp(c.bytes.data() + done, c.before.data() + done, c.bytes.size() - done), 0);
    }
}

}  // namespace
