// Bit alignment and copying against a bit-by-bit model (every offset, short
// and chunk-crossing counts, guard bytes), the constant bit tables against a
// plain count, a colour record's pixel bytes both ways and the row
// functions between indices, bits, grey and RGB.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "colour/clrconvert.h"
#include "raster/core/imgbits.h"
#include "raster/core/imgkernel.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"

namespace {

// Bit 0 is the top bit of the first byte, so i = 9 is the bit of value 0x40 in the second. The
// tests below count offsets in this order.
bool Bit(const uint8_t* row, int i) { return (row[i / 8] >> (7 - i % 8)) & 1; }

// The generator is taken by reference, so successive calls carry on its sequence and give
// different bytes, while a fixed seed repeats the same data in every run.
std::vector<uint8_t> Random(std::mt19937& random, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(random());
    return v;
}

// Both offsets go up to 15, so a run may also start in the second byte of either buffer. The
// expected result is built one bit at a time and compared over the whole destination.
TEST(CopyBits, MatchesABitByBitCopyAtEveryOffset) {
    std::mt19937 random(5);
    std::vector<int> counts;
    for (int n = 0; n <= 40; ++n) counts.push_back(n);
    for (int n : {63, 64, 65, 4095, 4096, 4097, 4105, 9000, 20000}) counts.push_back(n);
    for (int count : counts) {
        // Up to a count of 65 all 256 pairs of offsets are tried. The longer counts take 0, 5, 10,
        // 15 against 0, 3, 6, 9, 12, 15, which is 24 pairs, to keep the test short.
        for (int so = 0; so < 16; so += (count > 100 ? 5 : 1)) {
            for (int d = 0; d < 16; d += (count > 100 ? 3 : 1)) {
                // The source holds exactly the bytes of its run: reading one
                // more is an overflow.
                std::vector<uint8_t> src = Random(random, static_cast<size_t>((so + count + 7) / 8));
                const int guard = 4;
                std::vector<uint8_t> dst =
                    Random(random, static_cast<size_t>((d + count + 7) / 8 + 2 * guard));
                // Starting from a copy of the destination means that the guard bytes, the bits
                // before the run and those after it in its last byte must all come through
                // unchanged.
                std::vector<uint8_t> expect = dst;
                for (int i = 0; i < count; ++i) {
                    // Bit numbers count from the start of the buffer, guard included. With d = 3
                    // the first bit is 32 + 3 = 35, which is byte 4 with mask 0x10.
                    int at = 8 * guard + d + i;
                    uint8_t mask = static_cast<uint8_t>(0x80 >> (at % 8));
                    expect[at / 8] = static_cast<uint8_t>(Bit(src.data(), so + i) ? expect[at / 8] | mask
                                                                                  : expect[at / 8] & ~mask);
                }
                // The source is empty just when count and source offset are both 0, and the call
                // then gets a null pointer, which it must accept.
                IMGCopyBits(dst.data() + guard, d, src.empty() ? nullptr : src.data(), so, count);
                ASSERT_EQ(expect, dst) << "count " << count << " source offset " << so << " offset " << d;
            }
        }
    }
}

// The source has no byte beyond its run and the destination no byte beyond the count rounded up,
// so a memory checker would notice an access past either. Counts start at 1 here; an empty run is
// not tried.
TEST(AlignBits, ShiftsTheRunToByteZeroReadingOnlyItsBytes) {
    std::mt19937 random(8);
    for (int count = 1; count <= 70; ++count) {
        for (int o = 0; o < 8; ++o) {
            std::vector<uint8_t> src = Random(random, static_cast<size_t>((o + count + 7) / 8));
            std::vector<uint8_t> dst((count + 7) / 8, 0xEE);
            IMGAlignBits(dst.data(), src.data(), o, count);
            // The bits after the run in the last destination byte are not compared, so nothing is
            // promised about them.
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(Bit(src.data(), o + i), Bit(dst.data(), i)) << count << " " << o;
        }
    }
    // A run of eight bits lying across two bytes: the low half of 0x0F and the high half of 0xF0
    // join into 0xFF.
    const uint8_t src[2] = {0x0F, 0xF0};
    uint8_t dst[1];
    IMGAlignBits(dst, src, 4, 8);
    EXPECT_EQ(0xFF, dst[0]);
}

TEST(BitTables, CountAndFindBits) {
    const IMGBitTables* t = IMGBuildBitTables();
    // The call returns the address of the shared table, not a new one, so there is nothing to
    // free.
    EXPECT_EQ(&IMGTheBitTables, t);
    for (int v = 0; v < 256; ++v) {
        uint8_t byte = static_cast<uint8_t>(v);
        // 8 stands for no such bit: firstSet of 0 and firstClear of 255 are both 8. It also serves
        // below to tell whether the first bit has been found yet.
        int n = 0, set = 8, clear = 8;
        for (int i = 0; i < 8; ++i) {
            n += Bit(&byte, i);
            if (Bit(&byte, i) && set == 8) set = i;
            if (!Bit(&byte, i) && clear == 8) clear = i;
        }
        ASSERT_EQ(n, t->count[v]);
        ASSERT_EQ(set, t->firstSet[v]);
        ASSERT_EQ(clear, t->firstClear[v]);
        // The length of the stretch of equal bits from position i, ending at the byte's edge. For
        // 0x10, bits 0001 0000, it is 3 from position 0, 1 from position 3 and 4 from position 4.
        for (int i = 0; i < 8; ++i) {
            int len = 1;
            while (i + len < 8 && Bit(&byte, i + len) == Bit(&byte, i)) ++len;
            ASSERT_EQ(len, t->runFrom[i][v]) << v << " from " << i;
        }
    }
}

// Checks which colour model goes with an image type, how a colour is brought into that model, and
// that pixel bytes survive the way into a colour record and back.
TEST(PixelColor, ModelsOfTypesAndPixelsBack) {
    struct Case {
        int type, model;
    };
    const Case cases[] = {{IMG_TYPE_RGB24, CLR_MODEL_RGB255},
                          {IMG_TYPE_PALETTE, CLR_MODEL_RGB255},
                          {IMG_TYPE_CMYK32, CLR_MODEL_CMYK255},
                          {IMG_TYPE_GRAY8, CLR_MODEL_GRAY255},
                          {IMG_TYPE_MASK8, CLR_MODEL_GRAY255},
                          {IMG_TYPE_BITMAP1, CLR_MODEL_BW},
                          {IMG_TYPE_LAB24, CLR_MODEL_LAB255},
                          {IMG_TYPE_RGB48, CLR_MODEL_RGB48},
                          {IMG_TYPE_GRAY16, CLR_MODEL_GRAY16},
                          {IMG_TYPE_HEXACHROME48, CLR_MODEL_NONE},
                          {2, CLR_MODEL_NONE}};
    for (const Case& t : cases) EXPECT_EQ(t.model, IMGColorModelOfType(t.type)) << t.type;

    CLRColor rgb = {}, out = {};
    CLRSetConvertedHeader(&rgb, CLR_MODEL_RGB255);
    rgb.value.bytes[0] = 10, rgb.value.bytes[1] = 20, rgb.value.bytes[2] = 30;
    rgb.kind = CLR_KIND_TRU;
    IMGColorForType(&out, IMG_TYPE_RGB24, &rgb);
    // The whole record is compared, so the kind set above has to be carried over along with the
    // model and the values.
    EXPECT_EQ(0, memcmp(&rgb, &out, sizeof rgb)) << "already in the model: copied";
    IMGColorForType(&out, IMG_TYPE_GRAY8, &rgb);
    CLRColor grey;
    CLRConvertColor(&grey, CLR_MODEL_GRAY255, &rgb);
    EXPECT_EQ(0, memcmp(&grey, &out, sizeof grey)) << "else converted";
    // An image type without a colour model must leave the output as it was, so the record is kept
    // here for comparison.
    CLRColor untouched = out;
    IMGColorForType(&out, IMG_TYPE_HEXACHROME48, &rgb);
    EXPECT_EQ(0, memcmp(&untouched, &out, sizeof out));

    // Pixel bytes and back for every model with pixels both ways.
    std::mt19937 random(2);
    for (int model : {CLR_MODEL_CMYK255, CLR_MODEL_RGB255, CLR_MODEL_LAB255, CLR_MODEL_GRAY255,
                      CLR_MODEL_RGB48, CLR_MODEL_GRAY16}) {
        // Six bytes hold the widest pixel used here, RGB48; narrower models leave the rest unused.
        uint8_t pixel[6], again[6] = {};
        for (auto& b : pixel) b = static_cast<uint8_t>(random());
        CLRColor c = {};
        // The model is set before the call because IMGPixelToColor takes from the record how the
        // bytes are to be read.
        c.model = static_cast<uint16_t>(model);
        ASSERT_EQ(1, IMGPixelToColor(&c, pixel)) << model;
        ASSERT_EQ(1, IMGColorToPixel(again, &c));
        int size = model == CLR_MODEL_CMYK255   ? 4
                   : model == CLR_MODEL_RGB48   ? 6
                   : model == CLR_MODEL_GRAY16  ? 2
                   : model == CLR_MODEL_GRAY255 ? 1
                                                : 3;
        // Just the bytes that belong to a pixel of the model are compared; those after them in the
        // random input have no counterpart in the result.
        EXPECT_EQ(0, memcmp(pixel, again, size)) << model;
    }
    CLRColor bw = {};
    bw.model = CLR_MODEL_BW;
    CLRSetBW(&bw, 1);
    uint8_t b = 0;
    EXPECT_EQ(1, IMGColorToPixel(&b, &bw));
    // A set black and white value fills the whole byte, not a single bit.
    EXPECT_EQ(0xFF, b);
    EXPECT_EQ(0, IMGPixelToColor(&bw, &b)) << "black and white has no way back";
    bw.model = CLR_MODEL_HSB;
    EXPECT_EQ(0, IMGColorToPixel(&b, &bw));
}

// A fresh set of four palettes for every test, since the framework makes a new fixture object each
// time. Tests may therefore change a palette, or look at its inverse table, without affecting one
// another.
struct Palettes : ::testing::Test {
    IMGPalette* uniform = IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0);
    IMGPalette* bw = IMGCreatePalette(IMG_PALETTE_KIND_BW, 0);
    IMGPalette* vga = IMGCreatePalette(IMG_PALETTE_KIND_VGA, 0);
    IMGPalette* three = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 3);
    void SetUp() override {
        // Entry 0 grey sum 1,279 (below the bit threshold), 1 exactly 1,280,
        // 2 a red.
        const uint8_t e[3][3] = {{133, 127, 128}, {134, 127, 128}, {0, 0, 250}};
        memcpy(three->entries, e, sizeof e);
        // The expected sums fit the first byte + 6 * the second + 3 * the third: 133 + 762 + 384 =
        // 1279. One more in the first byte gives 1280, so the two entries lie on either side of
        // the threshold.
        ASSERT_EQ(1279, IMGGreySum(three->entries[0]));
        ASSERT_EQ(1280, IMGGreySum(three->entries[1]));
    }
    void TearDown() override {
        for (IMGPalette* p : {uniform, bw, vga, three}) IMGDestroyPalette(p);
    }
};

TEST_F(Palettes, IndicesToColoursAndGrey) {
    const uint8_t indices[4] = {2, 0, 7, 1};  // 7 is past the count: entry 0
    uint8_t rgb[12], rgb48[24], grey[4];
    // Index 2 gives the red, 0 and 7 both give entry 0, and 1 gives entry 1. The later checks
    // reuse slices of the expected bytes: offset 0 is entry 2, offset 3 entry 0 and offset 9 entry
    // 1.
    IMGPalette8ToRgb24Row(rgb, indices, three, 4);
    const uint8_t expect[12] = {0, 0, 250, 133, 127, 128, 133, 127, 128, 134, 127, 128};
    EXPECT_EQ(0, memcmp(expect, rgb, 12));
    IMGPalette8ToRgb48Row(rgb48, indices, three, 4);
    // An 8-bit sample is repeated in both bytes of the 16-bit one, so 250 becomes 0xFAFA and the
    // byte order makes no difference.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(expect[i], rgb48[2 * i]) << i;
    for (int i = 0; i < 12; ++i) ASSERT_EQ(expect[i], rgb48[2 * i + 1]) << "both halves";
    IMGPalette8ToGrayRow(grey, indices, three, 4);
    // The grey is a tenth of the grey sum, rounded down: 750 gives 75, 1279 gives 127 and 1280
    // gives 128.
    const uint8_t greys[4] = {75, 127, 127, 128};
    EXPECT_EQ(0, memcmp(greys, grey, 4));

    const uint8_t nibbles[2] = {0x21, 0x0F};  // 2, 1, 0, 15
    uint8_t four[9], four48[18];
    IMGPalette4ToRgb24Row(four, nibbles, 0, three, 3);
    EXPECT_EQ(0, memcmp(expect, four, 3)) << "high nibble first";
    EXPECT_EQ(0, memcmp(expect + 9, four + 3, 3));
    // Starting at the second nibble, the three pixels are 1, 0 and 15, so the run crosses into the
    // second byte and ends on an index past the count.
    IMGPalette4ToRgb24Row(four, nibbles, 1, three, 3);
    EXPECT_EQ(0, memcmp(expect + 9, four, 3)) << "offset 1: the low nibble first";
    EXPECT_EQ(0, memcmp(expect + 3, four + 6, 3)) << "15 past the count";
    IMGPalette4ToRgb48Row(four48, nibbles, 0, three, 3);
    // The first pixel is entry 2, whose third sample is 250; in the 48-bit row that sample takes
    // up bytes 4 and 5.
    EXPECT_EQ(250, four48[4]);
    EXPECT_EQ(250, four48[5]);
}

TEST_F(Palettes, RowsToBitsAtTheirThresholds) {
    const uint8_t indices[3] = {0, 1, 2};
    uint8_t bits[2] = {0xFF, 0x00};
    // The run starts at bit 6 and crosses into the second byte. Bits 0 to 5 are set beforehand and
    // must stay so, which leaves 1111 1101 in the first byte.
    IMGPaletteRowToBits(bits, 6, indices, three, 3);  // bits 6, 7 and 8
    EXPECT_EQ(0xFD, bits[0]) << "entry 0 clear, entry 1 set";
    EXPECT_EQ(0x00, bits[1]) << "the red's sum 750";

    // Grey sums 1,274, 1,275.
    const uint8_t rgb[6] = {143, 125, 127, 144, 125, 127};
    // RGB rows turn at 1275, half of the largest sum 2550, while palette rows turn at 1280. The
    // two limits differ, so a sum of 1277 is set in one and clear in the other.
    ASSERT_EQ(1274, IMGGreySum(rgb));
    uint8_t out = 0x81;
    IMGRgbRowToBits(&out, 3, rgb, 2);
    // 0x81 is 1000 0001. Bit 4 adds 0x08, while the bits at both ends lie outside the run and stay
    // set.
    EXPECT_EQ(0x89, out) << "bit 3 clear, bit 4 set, the rest kept";

    const uint8_t bytes[4] = {127, 128, 0, 255};
    uint8_t packed = 0xF0;
    IMGBytesToBits(&packed, 2, bytes, 4);
    EXPECT_EQ(0xD4, packed);  // 11 0101 00
    uint8_t back[4];
    // The way back is not exact: 127 and 128 went in, but a bit can only return as 0 or 255.
    IMGBitsToBytes(back, &packed, 2, 4);
    const uint8_t expect[4] = {0, 255, 0, 255};
    EXPECT_EQ(0, memcmp(expect, back, 4));
    uint8_t colours[12];
    IMGBitsToRgbRow(colours, &packed, 2, 4);
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    EXPECT_EQ(0, memcmp(black, colours, 3));
    EXPECT_EQ(0, memcmp(white, colours + 3, 3));
    uint8_t palette8[4];
    IMGBitsToPalette8Row(palette8, &packed, 2, uniform, 4);
    EXPECT_EQ(0, palette8[0]);
    // A set bit becomes the index the palette gives for white, not a fixed number, so the result
    // depends on the palette passed in.
    EXPECT_EQ(IMGPaletteIndexOf(uniform, 255, 255, 255), palette8[1]);
}

TEST_F(Palettes, ColoursToIndices) {
    const uint8_t grey[2] = {200, 0};
    uint8_t index[2];
    IMGGrayRowToPalette8(index, grey, uniform, 2);
    // 200 * 5 = 1000, and 1033 / 67 rounds down to 15, which gives 216 + 15 = 231. Black goes to
    // index 0 instead of 216.
    EXPECT_EQ(231, index[0]) << "216 + (1000 + 33) / 67";
    EXPECT_EQ(0, index[1]);
    IMGGrayRowToPalette8(index, grey, bw, 2);
    EXPECT_EQ(1, index[0]);
    EXPECT_EQ(0, index[1]);

    std::mt19937 random(4);
    std::vector<uint8_t> rgb = Random(random, 3 * 200);
    std::vector<uint8_t> got(200);
    IMGRgbRowToPalette8(got.data(), rgb.data(), uniform, 200);
    // The pixel bytes are handed over in reverse because they lie blue first, while the function
    // takes red first.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(IMGUniformPaletteIndex(rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]), got[i]);
    EXPECT_EQ(nullptr, uniform->inverse) << "the uniform palette needs no lookup";
    IMGRgbRowToPalette8(got.data(), rgb.data(), vga, 200);
    for (int i = 0; i < 200; ++i) {
        // The start value is far above the largest possible distance, 3 * 255 * 255 = 195075. The
        // strict comparison below keeps the lowest index when two entries are equally near.
        int best = 0, bestDistance = 1 << 30;
        for (int n = 0; n < 16; ++n) {
            const uint8_t* e = vga->entries[n];
            int d = 0;
            for (int c = 0; c < 3; ++c) d += (e[c] - rgb[3 * i + c]) * (e[c] - rgb[3 * i + c]);
            if (d < bestDistance) best = n, bestDistance = d;
        }
        ASSERT_EQ(best, got[i]) << "a VGA palette as any other: the nearest entry";
    }
}

TEST_F(Palettes, NibbleMapsAndRows) {
    uint8_t maps[2][16];
    // maps[0] holds the new index as a low nibble and maps[1] the same index moved to the high
    // one, as the 9 and 0x90 below show. A row can then be put together without shifting.
    IMGBuildNibbleMaps(maps, three, vga);
    // The entry is stored as 133, 127, 128 with blue first, so its bytes appear in reverse as
    // arguments.
    EXPECT_EQ(IMGVgaIndex(128, 127, 133), maps[0][0]);
    EXPECT_EQ(IMGVgaIndex(250, 0, 0), maps[0][2]);
    EXPECT_EQ(9, maps[0][2]);
    EXPECT_EQ(0x90, maps[1][2]);
    EXPECT_EQ(0, maps[0][5]) << "past the source's entries";
    IMGBuildNibbleMaps(maps, vga, vga);
    for (int n = 0; n < 16; ++n) ASSERT_EQ(n, maps[0][n]) << "each VGA colour is its own index";
    IMGBuildNibbleMaps(maps, vga, bw);
    // Index 15 of the VGA palette maps to 1, the entry that light greys also get in the black and
    // white palette.
    EXPECT_EQ(1, maps[0][15]);

    // Reverse the 16 indices: 0 <-> 15, ...
    for (int n = 0; n < 16; ++n)
        maps[0][n] = static_cast<uint8_t>(15 - n), maps[1][n] = static_cast<uint8_t>((15 - n) << 4);
    const uint8_t src[2] = {0x12, 0x34};
    uint8_t dst[3] = {0xAB, 0xCD, 0xEF};
    // The run starts at the low nibble of the first byte, so 0xA before it has to be kept. 13 is
    // written there from maps[0], then 12 from maps[1] and 11 from maps[0] fill the second byte as
    // 0xCB.
    IMGMapNibbleRow(dst, 1, src, 1, maps, 3);  // 2, 3, 4 -> 13, 12, 11 at nibbles 1, 2, 3
    EXPECT_EQ(0xAD, dst[0]);
    EXPECT_EQ(0xCB, dst[1]);
    EXPECT_EQ(0xEF, dst[2]) << "untouched";
}

}  // namespace
