// The conversion plan against the rules for its cells, every cell's
// converters against a per-pixel model of each pixel type (nearest palette
// entry by brute force, the colour formulas for CMYK and LAB), the
// converters' edge values and the inverting bit copier against a
// bit-by-bit copy.
#include <gtest/gtest.h>

#include <random>
#include <string.h>
#include <string>
#include <vector>

#include "colour/clrformula.h"
#include "raster/core/imgconvplan.h"
#include "raster/core/imgpalette.h"

namespace {

// Position in this table is the type index the plan table is addressed by, so kBits, the case
// numbers in the two model functions and literals such as s == 6 (HEXACHROME48) all depend on this
// order.
const int32_t kTypes[IMG_TYPE_INDEX_COUNT] = {IMG_TYPE_RGB24,        IMG_TYPE_GRAY8,   IMG_TYPE_CMYK32,
                                              IMG_TYPE_BITMAP1,      IMG_TYPE_PALETTE, IMG_TYPE_LAB24,
                                              IMG_TYPE_HEXACHROME48, IMG_TYPE_RGB48,   IMG_TYPE_GRAY16};
// Bits per pixel in the order of kTypes. CheckOutOfWorking turns them into row bytes with count *
// bits / 8, which is exact for the whole-byte types; BITMAP1 at index 3 gets its own rounding
// there.
const int kBits[IMG_TYPE_INDEX_COUNT] = {24, 8, 32, 1, 8, 24, 48, 48, 16};

// Pixel 0 is the top bit of the first byte. For i = 10 this reads byte 1 and shifts by 7 - 2 = 5.
bool Bit(const uint8_t* row, int i) { return (row[i / 8] >> (7 - i % 8)) & 1; }

// The generator comes in by reference, so successive calls carry on one sequence. With the fixed
// seeds in the tests a failing row comes back on the next run.
std::vector<uint8_t> Random(std::mt19937& random, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(random());
    return v;
}

// The weights add up to 10 and the division truncates, so the result stays within 0 to 255 and
// equal channels come back unchanged. Blue 30, green 60, red 90 gives (30 + 360 + 270) / 10 = 66.
int Grey(int b, int g, int r) { return (b + 6 * g + 3 * r) / 10; }

// The channels are int rather than bytes so that the differences in Nearest can go negative. The
// order is that of the bytes in an RGB24 row.
struct Bgr {
    int b, g, r;
};

// A palette of 20 odd colours, so that indices 20 to 255 are past its end.
struct PaletteFixture {
    // Owned by the fixture and destroyed with it, which is why the helpers take the fixture by
    // reference and not by value.
    IMGPalette* palette;
    // The seed is fixed, so separate fixtures hold the same 20 colours.
    PaletteFixture() : palette(IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 20)) {
        std::mt19937 random(11);
        for (int i = 0; i < 20; ++i)
            for (int c = 0; c < 3; ++c) palette->entries[i][c] = static_cast<uint8_t>(random());
    }
    ~PaletteFixture() { IMGDestroyPalette(palette); }
    // An index past the end takes entry 0, the rule the converters are held to: index 19 gives the
    // last entry, index 20 gives entry 0.
    Bgr Entry(int index) const {
        if (index >= palette->count) index = 0;
        return {palette->entries[index][0], palette->entries[index][1], palette->entries[index][2]};
    }
    // Squared distance over the three channels is at most 3 * 255 * 255 = 195075, so the starting
    // value of 1 << 30 loses to the first entry and no sum overflows.
    int Nearest(Bgr c) const {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < palette->count; ++i) {
            Bgr e = Entry(i);
            int d = (e.b - c.b) * (e.b - c.b) + (e.g - c.g) * (e.g - c.g) + (e.r - c.r) * (e.r - c.r);
            // The strict comparison keeps the lowest index when two entries are equally near, and
            // the converters must settle ties the same way.
            if (d < bestDistance) bestDistance = d, best = i;
        }
        return best;
    }
};

// Pixel i of a row of type index t as the working RGB24 colour.
Bgr ReadAsRgb(int t, const uint8_t* row, int i, int bitOffset, const PaletteFixture& pal) {
    const uint8_t* p;
    switch (t) {
        case 0:
            p = row + 3 * i;
            return {p[0], p[1], p[2]};
        case 1:
            return {row[i], row[i], row[i]};
        // The inks lie as cyan, magenta, yellow, black, while the result is blue first, so the ink
        // bytes are taken in reverse: blue comes from yellow in p[2], red from cyan in p[0].
        case 2: {
            p = row + 4 * i;
            // Ink and black add up and the sum is cut off at 255. Ink 100 with black 50 gives 105;
            // ink 200 with black 100 would pass 255 and gives 0.
            auto ink = [&](int v) { return v + p[3] > 255 ? 0 : 255 - (v + p[3]); };
            return {ink(p[2]), ink(p[1]), ink(p[0])};
        }
        // BITMAP1 is the one type whose pixels may start inside a byte, so bitOffset is used in
        // this case and nowhere else in the function.
        case 3: {
            int v = Bit(row, bitOffset + i) ? 255 : 0;
            return {v, v, v};
        }
        case 4:
            return pal.Entry(row[i]);
        // The expected colour comes from the colour library's own formula, so this case checks
        // that the converter agrees with that function and does not check the formula's numbers.
        case 5: {
            uint8_t bgr[3];
            CLRFormulaLABToRGB(row + 3 * i, bgr);
            return {bgr[0], bgr[1], bgr[2]};
        }
        // The 16-bit channels are stored low byte first and narrow to their high bytes, without
        // rounding: the bytes 0x34, 0x12 give 0x12.
        case 7:
            p = row + 6 * i;
            return {p[1], p[3], p[5]};
        case 8:
            return {row[2 * i + 1], row[2 * i + 1], row[2 * i + 1]};
    }
    // Index 6 has no reading model and would end up here. The failure is not fatal, so a colour is
    // still returned to let the caller carry on.
    ADD_FAILURE() << "no model reads type index " << t;
    return {0, 0, 0};
}

// GRAY8 and BITMAP1 give their value directly. Passing it through Grey would change nothing, as 10
// * v / 10 is v; the other types are weighted after the step through RGB24.
int ReadAsGrey(int t, const uint8_t* row, int i, int bitOffset, const PaletteFixture& pal) {
    Bgr c = ReadAsRgb(t, row, i, bitOffset, pal);
    return t == 1 ? row[i] : t == 3 ? c.b : Grey(c.b, c.g, c.r);
}

// The bytes (or for BITMAP1 the bit as 0/1) that writing working colour c
// into type index t gives.
std::vector<int> WriteFromRgb(int t, Bgr c, const PaletteFixture& pal) {
    int grey = Grey(c.b, c.g, c.r);
    switch (t) {
        case 1:
            return {grey};
        // Black takes the part the three complements share and the inks keep the rest. Blue 30,
        // green 60, red 90 has complements 165, 195, 225 in ink order, so k = 165 and the bytes
        // are 0, 30, 60, 165.
        case 2: {
            int cy = 255 - c.r, m = 255 - c.g, y = 255 - c.b;
            int k = std::min(cy, std::min(m, y));
            return {cy - k, m - k, y - k, k};
        }
        // The weighted sum is compared with 1275, which is 10 * 127.5, before any division.
        // Dividing first would lose the tenths: a sum of 1279 would become 127.
        case 3:
            return {c.b + 6 * c.g + 3 * c.r >= 1275 ? 1 : 0};
        case 4:
            return {pal.Nearest(c)};
        case 5: {
            uint8_t bgr[3] = {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r)}, lab[3];
            CLRFormulaRGBToLAB(bgr, lab);
            return {lab[0], lab[1], lab[2]};
        }
        // Writing the byte into both halves multiplies it by 257, so 0 stays 0 and 255 becomes
        // 65535, the full 16-bit range.
        case 7:
            return {c.b, c.b, c.g, c.g, c.r, c.r};
        case 8:
            return {grey, grey};
    }
    ADD_FAILURE() << "no model writes type index " << t;
    return {};
}

std::string Name(int s, int d) { return "cell " + std::to_string(s) + "," + std::to_string(d); }

// The branches run from special cells to general ones and their order matters: the two identity
// cells must be taken out before the grey and RGB24 destination rules, which would otherwise claim
// them.
TEST(ConvertPlan, CellsFollowTheWorkingTypeRules) {
    for (int s = 0; s < IMG_TYPE_INDEX_COUNT; ++s) {
        for (int d = 0; d < IMG_TYPE_INDEX_COUNT; ++d) {
            SCOPED_TRACE(Name(s, d));
            const IMGConvertPlan& cell = IMGConvertPlanTable[s][d];
            // Addresses are compared, so the lookup by type has to return the table's own cell and
            // not an equal copy.
            EXPECT_EQ(&cell, IMGConvertPlanFor(kTypes[s], kTypes[d]));
            bool toGreyRoad = s <= 4;  // RGB24, GRAY8, CMYK32, BITMAP1, PALETTE
            // RGB24 to RGB24 and GRAY8 to GRAY8 need no working row at all, which a cell shows by
            // three null converters and zero bit counts.
            if ((s == 0 && d == 0) || (s == 1 && d == 1)) {
                EXPECT_EQ(cell.sourceToWorking.convert, nullptr);
                EXPECT_EQ(cell.destToWorking.convert, nullptr);
                EXPECT_EQ(cell.workingToDest.convert, nullptr);
                EXPECT_EQ(cell.destBits, 0);
                EXPECT_EQ(cell.workingBits, 0);
                EXPECT_EQ(cell.workingType, kTypes[s]);
            } else if (d == 1 && toGreyRoad) {
                // The working type is the destination's own type here, so one converter from the
                // source does the whole job and nothing is needed on the destination side.
                EXPECT_EQ(cell.workingType, IMG_TYPE_GRAY8);
                EXPECT_EQ(cell.workingBits, 8);
                EXPECT_EQ(cell.destBits, 8);
                EXPECT_NE(cell.sourceToWorking.convert, nullptr);
                EXPECT_EQ(cell.destToWorking.convert, nullptr);
                EXPECT_EQ(cell.workingToDest.convert, nullptr);
            } else if (d == 0) {
                EXPECT_EQ(cell.workingType, IMG_TYPE_RGB24);
                EXPECT_EQ(cell.workingBits, 24);
                EXPECT_EQ(cell.destToWorking.convert, nullptr);
                EXPECT_EQ(cell.workingToDest.convert, nullptr);
                // A no-operation converter is something other than a null one: a Hexachrome source
                // has a converter in its cell, but one that reads nothing.
                EXPECT_EQ(IMGIsNoOperation(cell.sourceToWorking), s == 6);
            } else if (s == 1 && d == 2) {
                // Grey to CMYK32 skips RGB24. The converter writes the destination's type
                // directly, which makes CMYK32 the working type in this cell alone.
                EXPECT_EQ(cell.workingType, IMG_TYPE_CMYK32);
                EXPECT_EQ(cell.workingBits, 32);
                EXPECT_EQ(cell.sourceToWorking.convert, &IMGRowGray8ToCMYK);
                EXPECT_EQ(cell.destToWorking.convert, nullptr);
                EXPECT_EQ(cell.workingToDest.convert, nullptr);
            } else if (d == 3 && toGreyRoad) {
                EXPECT_EQ(cell.workingType, IMG_TYPE_GRAY8);
                EXPECT_EQ(cell.workingBits, 8);
                EXPECT_EQ(cell.destBits, 1);
                EXPECT_EQ(cell.destToWorking.convert, &IMGRowBitmapToGray8);
                EXPECT_EQ(cell.workingToDest.convert, &IMGRowGray8ToBitmap);
                // A GRAY8 source is already in the working type, so it needs no converter; the
                // other sources that reach this branch must have one.
                EXPECT_EQ(cell.sourceToWorking.convert == nullptr, s == 1);
            } else {
                EXPECT_EQ(cell.workingType, IMG_TYPE_RGB24);
                EXPECT_EQ(cell.workingBits, 24);
                EXPECT_EQ(cell.destBits, kBits[d]);
                EXPECT_EQ(cell.sourceToWorking.convert == nullptr, s == 0);
                // Read with the line above it, this also fixes that a null converter does not
                // count as a no-operation: for s = 0 the first wants null and this one wants
                // false.
                EXPECT_EQ(IMGIsNoOperation(cell.sourceToWorking), s == 6);
                EXPECT_NE(cell.workingToDest.convert, nullptr);
                EXPECT_FALSE(IMGIsNoOperation(cell.workingToDest));
                EXPECT_EQ(cell.destToWorking.convert == nullptr, d == 0);
                // A Hexachrome destination can be written but not read back, so its converter to
                // the working type is the no-operation while the one above it must be real.
                EXPECT_EQ(IMGIsNoOperation(cell.destToWorking), d == 6);
            }
        }
    }
}

TEST(ConvertPlan, TypeIndexCoversTheTypesAndRefusesOthers) {
    for (int t = 0; t < IMG_TYPE_INDEX_COUNT; ++t) EXPECT_EQ(IMGTypeIndexOfType(kTypes[t]), t);
    // MASK8 shares index 1 with GRAY8, so a type maps to one index but an index does not always
    // name one type.
    EXPECT_EQ(IMGTypeIndexOfType(IMG_TYPE_MASK8), 1);
    for (int other : {0, 2, 4, 7, 8, 9, 15, 98, 100, -1}) EXPECT_EQ(IMGTypeIndexOfType(other), -1) << other;
    EXPECT_EQ(IMGTypeIndex(nullptr), -1);
    // One unknown type on either side is enough for a null plan; 2 and 7 are both among the values
    // refused above.
    EXPECT_EQ(IMGConvertPlanFor(IMG_TYPE_RGB24, 2), nullptr);
    EXPECT_EQ(IMGConvertPlanFor(7, IMG_TYPE_RGB24), nullptr);
}

// Runs one converter of a cell on a random row of the type it reads and
// checks every pixel of the working row against the model; the bytes past
// the row stay as they were.
void CheckIntoWorking(const IMGRowConverter& converter, int readType, int workingType, int count,
                      int bitOffset, std::mt19937& random, const PaletteFixture& pal) {
    // Six bytes a pixel cover the widest types, the 48-bit ones, and the two spare bytes leave
    // room for a row of bits that starts at offset 3.
    std::vector<uint8_t> src = Random(random, size_t(count) * 6 + 2);
    const int workBytes = workingType == IMG_TYPE_CMYK32 ? 4 : workingType == IMG_TYPE_GRAY8 ? 1 : 3;
    // Three bytes a pixel rounded to 4 for the CMYK-to-grey converter.
    const size_t room = (size_t(count) * std::max(workBytes, 3) + 3) / 4 * 4;
    const size_t guard = 8;
    std::vector<uint8_t> dst = Random(random, room + guard);
    std::vector<uint8_t> tail(dst.begin() + room, dst.end());
    // The first two fields describe the row being read and the last two the row being written.
    // Only the reading half is filled here, even when the converter under test reads the
    // destination's type.
    IMGRowConvertContext context = {bitOffset, pal.palette, 0, nullptr};
    ASSERT_TRUE(IMGRunRowConverter(converter, &context, count, dst.data(), src.data()));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i));
        if (workingType == IMG_TYPE_GRAY8) {
            EXPECT_EQ(dst[i], ReadAsGrey(readType, src.data(), i, bitOffset, pal));
        } else if (workingType == IMG_TYPE_CMYK32) {
            Bgr c = ReadAsRgb(readType, src.data(), i, bitOffset, pal);
            // The CMYK expectation goes through RGB24 and back out. For a grey v the three
            // complements are equal, so it comes to 0, 0, 0, 255 - v.
            std::vector<int> expect = WriteFromRgb(2, c, pal);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(dst[4 * i + k], expect[k]);
        } else {
            Bgr c = ReadAsRgb(readType, src.data(), i, bitOffset, pal);
            EXPECT_EQ(dst[3 * i], c.b);
            EXPECT_EQ(dst[3 * i + 1], c.g);
            EXPECT_EQ(dst[3 * i + 2], c.r);
        }
    }
    // Only bytes from room onwards must survive. With 7 grey pixels room is (21 + 3) / 4 * 4 = 24,
    // so the converter may use bytes 7 to 23 as it likes.
    EXPECT_EQ(std::vector<uint8_t>(dst.begin() + room, dst.end()), tail);
}

// Runs the working-to-destination converter on a random working row into a
// destination row with guard bytes (and, for 1-bit rows, bits around the
// run) and checks each pixel against the model.
void CheckOutOfWorking(const IMGRowConverter& converter, int destType, int workingType, int count,
                       int bitOffset, std::mt19937& random, const PaletteFixture& pal) {
    const int workBytes = workingType == IMG_TYPE_GRAY8 ? 1 : 3;
    std::vector<uint8_t> src = Random(random, size_t(count) * workBytes);
    const size_t bytes =
        destType == 3 ? size_t(bitOffset + count + 7) / 8 : size_t(count) * kBits[destType] / 8;
    const size_t guard = 8;
    // The row starts as random bytes and a copy is kept, so a stray write next to the run shows up
    // as a difference from before.
    std::vector<uint8_t> before = Random(random, bytes + guard), dst = before;
    IMGRowConvertContext context = {0, nullptr, bitOffset, pal.palette};
    ASSERT_TRUE(IMGRunRowConverter(converter, &context, count, dst.data(), src.data()));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i));
        Bgr c = workingType == IMG_TYPE_GRAY8 ? Bgr{src[i], src[i], src[i]}
                                              : Bgr{src[3 * i], src[3 * i + 1], src[3 * i + 2]};
        if (destType == 3) {
            // The two thresholds agree on greys: 128 gives the sum 1280, which reaches 1275, and
            // 127 gives 1270, which does not.
            int expect = workingType == IMG_TYPE_GRAY8 ? (src[i] >= 128) : WriteFromRgb(3, c, pal)[0];
            EXPECT_EQ(Bit(dst.data(), bitOffset + i), expect != 0);
        } else {
            std::vector<int> expect = WriteFromRgb(destType, c, pal);
            for (size_t k = 0; k < expect.size(); ++k) EXPECT_EQ(dst[i * expect.size() + k], expect[k]);
        }
    }
    if (destType == 3) {
        for (int i = 0; i < bitOffset; ++i) EXPECT_EQ(Bit(dst.data(), i), Bit(before.data(), i));
        // The check runs on through the guard bytes. With offset 3 and 7 pixels the run ends at
        // bit 9, and bits 10 to 79 of the 10-byte buffer must be as before.
        for (size_t i = size_t(bitOffset + count); i < 8 * dst.size(); ++i)
            EXPECT_EQ(Bit(dst.data(), int(i)), Bit(before.data(), int(i))) << "bit " << i;
    } else {
        EXPECT_EQ(std::vector<uint8_t>(dst.begin() + bytes, dst.end()),
                  std::vector<uint8_t>(before.begin() + bytes, before.end()));
    }
}

TEST(ConvertPlan, EveryCellConvertsAsTheModelOfItsTypes) {
    PaletteFixture pal;
    std::mt19937 random(3);
    for (int s = 0; s < IMG_TYPE_INDEX_COUNT; ++s) {
        for (int d = 0; d < IMG_TYPE_INDEX_COUNT; ++d) {
            SCOPED_TRACE(Name(s, d));
            const IMGConvertPlan& cell = IMGConvertPlanTable[s][d];
            // With the offsets 0 and 3 these lengths cover runs inside one byte, a run of 7 that
            // spills from bit 3 into the next byte, and 3 + 37 = 40 bits, which end exactly on a
            // byte edge.
            for (int count : {1, 7, 37}) {
                for (int offset : {0, 3}) {
                    // No-operation converters are left out because running one returns 0, which
                    // the check inside CheckIntoWorking would take for a failure.
                    if (cell.sourceToWorking.convert && !IMGIsNoOperation(cell.sourceToWorking))
                        CheckIntoWorking(cell.sourceToWorking, s, cell.workingType, count, offset, random,
                                         pal);
                    // The destination-to-working converter reads the
                    // destination's type through the source fields.
                    if (cell.destToWorking.convert && !IMGIsNoOperation(cell.destToWorking))
                        CheckIntoWorking(cell.destToWorking, d, cell.workingType, count, offset, random, pal);
                    // Hexachrome separations wait for the engine's transform.
                    if (cell.workingToDest.convert && d != 6)
                        CheckOutOfWorking(cell.workingToDest, d, cell.workingType, count, offset, random,
                                          pal);
                }
            }
        }
    }
}

TEST(ConvertPlan, HexachromeIsNotReadAndIsWrittenByTheLibrarysFormulaWithoutTheEngine) {
    EXPECT_TRUE(IMGIsNoOperation(IMGConvertPlanTable[6][0].sourceToWorking));
    uint8_t working[6] = {1, 2, 3, 4, 5, 6};
    IMGRowConvertContext context = {};
    EXPECT_EQ(IMGRunRowConverter(IMGConvertPlanTable[6][0].sourceToWorking, &context, 2, working, working),
              0);
    // No engine: cyan, magenta, yellow and black of the RGB-to-CMYK formula in
    // bytes 3, 2, 0 and 5, the two further inks 0.
    uint8_t hexa[13];
    memset(hexa, 9, sizeof hexa);
    IMGRowRGB24ToHexachrome(&context, 2, hexa, working);
    // The first pixel has blue 1, green 2, red 3, so the complements are 254, 253, 252 and black
    // is 252. That leaves yellow 2, magenta 1 and cyan 0. The closing 9 is the fill byte behind
    // the two pixels, which must survive.
    const uint8_t expected[13] = {2, 0, 1, 0, 0, 252, 2, 0, 1, 0, 0, 249, 9};
    EXPECT_EQ(std::vector<uint8_t>(hexa, hexa + 13), std::vector<uint8_t>(expected, expected + 13));
}

TEST(RowConverters, EdgeValues) {
    IMGRowConvertContext context = {};
    // The first two rows differ by one in blue and lie on either side of the threshold: 128 + 762
    // + 384 = 1274 stays clear, 1275 sets the bit.
    struct BitCase {
        uint8_t b, g, r;
        bool set;
    } rgbCases[] = {{128, 127, 128, false}, {129, 127, 128, true}, {0, 0, 0, false}, {255, 255, 255, true}};
    for (const BitCase& c : rgbCases) {
        // The byte starts with the opposite of the expected bit, so a converter that writes
        // nothing cannot pass.
        uint8_t px[3] = {c.b, c.g, c.r}, bit = c.set ? 0 : 0xFF;
        IMGRowRGB24ToBitmap(&context, 1, &bit, px);
        EXPECT_EQ((bit >> 7) & 1, c.set ? 1 : 0) << int(c.b) << "," << int(c.g) << "," << int(c.r);
    }
    uint8_t greys[2] = {127, 128}, bits = 0x55;
    IMGRowGray8ToBitmap(&context, 2, &bits, greys);
    EXPECT_EQ(bits, (0x55 & 0x3F) | 0x40);

    uint8_t px[3] = {30, 60, 90}, g16[2];
    IMGRowRGB24ToGray16(&context, 1, g16, px);
    // The grey of this pixel is 66, and the low byte is stored first, so both bytes must be 66 for
    // the value 66 * 257 = 16962.
    EXPECT_EQ(g16[0] | g16[1] << 8, 66 * 257);

    uint8_t rgb48[6];
    IMGRowRGB24ToRGB48(&context, 1, rgb48, px);
    EXPECT_EQ(rgb48[0] | rgb48[1] << 8, 30 * 257);
    EXPECT_EQ(rgb48[4] | rgb48[5] << 8, 90 * 257);
}

TEST(RowConverters, PaletteIndicesPastTheEntriesTakeEntryZero) {
    PaletteFixture pal;
    IMGRowConvertContext context = {0, pal.palette, 0, nullptr};
    // 19 is the last entry the palette has and 20 the first index past it, so the pair pins the
    // limit; 255 is the largest a byte can hold.
    uint8_t indices[4] = {19, 20, 200, 255}, rgb[12], grey[4];
    IMGRowPaletteToRGB24(&context, 4, rgb, indices);
    IMGRowPaletteToGray8(&context, 4, grey, indices);
    const uint8_t* e0 = pal.palette->entries[0];
    const uint8_t* e19 = pal.palette->entries[19];
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), std::vector<uint8_t>(e19, e19 + 3));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(std::vector<uint8_t>(rgb + 3 * i, rgb + 3 * i + 3), std::vector<uint8_t>(e0, e0 + 3));
        EXPECT_EQ(grey[i], Grey(e0[0], e0[1], e0[2]));
    }
}

TEST(RowConverters, TheBuiltInPaletteTakesItsOwnRule) {
    IMGPalette* uniform = IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0);
    ASSERT_NE(uniform, nullptr);
    IMGRowConvertContext context = {0, nullptr, 0, uniform};
    std::mt19937 random(9);
    std::vector<uint8_t> rgb = Random(random, 3 * 50), idx(50);
    IMGRowRGB24ToPalette(&context, 50, idx.data(), rgb.data());
    // The expected index comes from IMGUniformPaletteIndex and not from the nearest-entry search
    // that serves custom palettes. It is given red first, so the row's bytes are passed in
    // reverse.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(idx[i], IMGUniformPaletteIndex(rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]));
    IMGDestroyPalette(uniform);
}

TEST(RowConverters, CmykToGreyNeedsOnlyOneByteAPixelAndGreyToCmykFour) {
    // Exactly the room of the destination's own type (the RGB24 step goes
    // through scratch rows of the converters' own); the sanitizer catches a
    // byte more. 600 pixels pass one scratch chunk.
    std::mt19937 random(4);
    for (int count : {1, 2, 3, 5, 64, 600}) {
        std::vector<uint8_t> cmyk = Random(random, 4 * size_t(count));
        std::vector<uint8_t> grey(static_cast<size_t>(count));
        IMGRowConvertContext context = {};
        IMGRowCMYKToGray8(&context, count, grey.data(), cmyk.data());
        // The model's signature asks for a palette, but type index 2 never looks at it.
        PaletteFixture unused;
        for (int i = 0; i < count; ++i) EXPECT_EQ(grey[i], ReadAsGrey(2, cmyk.data(), i, 0, unused));
        std::vector<uint8_t> greys = Random(random, size_t(count)), out(4 * size_t(count));
        IMGRowGray8ToCMYK(&context, count, out.data(), greys.data());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[4 * i], 0);
            EXPECT_EQ(out[4 * i + 2], 0);
            EXPECT_EQ(out[4 * i + 3], 255 - greys[i]);
        }
    }
}

TEST(CopyBitsInverted, MatchesAnInvertingBitByBitCopy) {
    std::mt19937 random(6);
    for (int count : {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 64, 65, 100, 1000}) {
        for (int so = 0; so < 8; ++so) {
            for (int d = 0; d < 8; ++d) {
                // The spare byte keeps both buffers from being empty at count 0. The destination
                // has two spare bytes, which must come through unchanged.
                std::vector<uint8_t> src = Random(random, size_t(so + count + 7) / 8 + 1);
                std::vector<uint8_t> dst = Random(random, size_t(d + count + 7) / 8 + 2), expect = dst;
                for (int i = 0; i < count; ++i) {
                    int at = d + i;
                    uint8_t m = uint8_t(0x80 >> (at % 8));
                    // Inverted copy: a set source bit clears the destination bit and a clear one
                    // sets it. Bits outside the run keep the random value that expect was copied
                    // from.
                    if (Bit(src.data(), so + i))
                        expect[at / 8] &= uint8_t(~m);
                    else
                        expect[at / 8] |= m;
                }
                IMGCopyBitsInverted(dst.data(), d, src.data(), so, count);
                // The loops make 14 * 8 * 8 = 896 combinations, so the test stops at the first
                // mismatch and does not list them all.
                ASSERT_EQ(dst, expect) << "count " << count << " from " << so << " to " << d;
            }
        }
    }
}

}  // namespace
