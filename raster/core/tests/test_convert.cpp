// The pixel-type conversion driver: the class tables and the pair table's
// roads, every pair of pixel types converted through the storage harness
// against a per-pixel model (nearest palette entries by brute force, the
// colour library's own transforms for CMYK, LAB and Hexachrome), the
// converters by kind, clipping on the tile and the diffusion roads, the
// refusals, the caller's opacity and kind, and cancellation through
// progress.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour/clrrows.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::ContextPtr;
using imgtest::ImagePtr;
using imgtest::PalettePtr;
using imgtest::RandomPalette;
using imgtest::ReadPixels;
using imgtest::RowBytes;
using imgtest::Shape;
using imgtest::WritePixels;

// The class numbers of IMGTypeClass, in the order that the rows and columns of the tables below
// use. C_PAL14 covers palettes of 1 and of 4 bits; MASK8 has no number of its own because it
// shares C_GRAY8.
enum { C_RGB24, C_CMYK, C_GRAY8, C_BIT1, C_PAL8, C_LAB, C_PAL14, C_RGB48, C_HEX, C_GRAY16 };

ContextPtr Context(int32_t kind) {
    // A new context comes with kind 3, so tests that mean another kind have to set it here.
    ContextPtr c(IMGCreateOpContext());
    c->conversionKind = kind;
    return c;
}

// ---------------------------------------------------------------------------
// Pixels of packed rows as ReadPixels gives them, and the model.

struct Pixels {
    Shape shape;
    std::vector<uint8_t> bytes;
    // Borrowed: whoever made the palette has to keep it alive. Null for shapes without one.
    const IMGPalette* palette;

    // Gives 0 for 1- and 4-bit shapes, so At cannot address their pixels; those go through Small
    // and SetSmall.
    int32_t PixelBytes() const { return shape.bits / 8; }
    const uint8_t* At(int32_t x, int32_t y) const {
        return &bytes[y * RowBytes(shape) + static_cast<size_t>(x) * PixelBytes()];
    }
    uint8_t* At(int32_t x, int32_t y) {
        return &bytes[y * RowBytes(shape) + static_cast<size_t>(x) * PixelBytes()];
    }
    // Index or bit of a 1-, 4- or 8-bit pixel.
    int32_t Small(int32_t x, int32_t y) const {
        const uint8_t* row = &bytes[y * RowBytes(shape)];
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5. With
        // 4 bits the even x has the high nibble.
        if (shape.bits == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
        if (shape.bits == 4) return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
        return row[x];
    }
    // Writes one pixel and keeps its neighbours in the same byte, which the tests need because
    // they also check pixels outside the rectangle. With 4 bits v must be at most 15, or at an odd
    // x it would spill into the neighbour's nibble; with 1 bit any value but 0 sets the pixel.
    void SetSmall(int32_t x, int32_t y, int32_t v) {
        uint8_t* row = &bytes[y * RowBytes(shape)];
        if (shape.bits == 1) {
            uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
            row[x / 8] = static_cast<uint8_t>(v ? row[x / 8] | m : row[x / 8] & ~m);
        } else if (shape.bits == 4) {
            row[x / 2] =
                static_cast<uint8_t>(x % 2 ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | (v << 4));
        } else {
            row[x] = static_cast<uint8_t>(v);
        }
    }
};

// Weights 1, 6 and 3 for blue, green and red, with the division cutting off. Red 200, green 90,
// blue 40 gives (40 + 540 + 600) / 10 = 118. Equal channels come back unchanged, so grey sources
// survive the trip through the pivot.
int Grey(const uint8_t* bgr) { return (bgr[0] + 6 * bgr[1] + 3 * bgr[2]) / 10; }
// 16-bit channels are stored low byte first, which is why Pivot takes the odd bytes when it wants
// the high halves.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The entry of an index; indices at or past the count take entry 0.
const uint8_t* Entry(const IMGPalette* p, int32_t index) { return p->entries[index < p->count ? index : 0]; }

// The first entry of least squared distance.
int32_t Nearest(const IMGPalette* p, const uint8_t* bgr) {
    // The start distance is far above the largest possible one, 3 x 255 x 255 = 195075, so entry 0
    // is taken on the first round.
    int32_t best = 0, bestDistance = 1 << 30;
    for (int32_t i = 0; i < p->count; ++i) {
        int32_t d = 0;
        for (int c = 0; c < 3; ++c) d += (p->entries[i][c] - bgr[c]) * (p->entries[i][c] - bgr[c]);
        // The strict comparison keeps the lowest index when entries are equally far or equal.
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// The source pixel as 8-bit blue, green, red: the pivot of the model.
void Pivot(const Pixels& s, int32_t x, int32_t y, uint8_t bgr[3]) {
    // Stays null for palette and 1-bit sources, whose cases read through Small and, for palettes,
    // Entry. An 8-bit palette pixel is an index too, so its depth alone does not let it through.
    const uint8_t* p = s.shape.bits >= 8 && s.shape.type != IMG_TYPE_PALETTE ? s.At(x, y) : nullptr;
    switch (s.shape.type) {
        case IMG_TYPE_RGB24:
            memcpy(bgr, p, 3);
            break;
        case IMG_TYPE_CMYK32:
            // A transform run over one pixel, one column by one row. The model so uses the
            // library's own colour rules, and the test checks which transform runs on which pixel,
            // not the colour arithmetic.
            CLRTransformCMYKToRGB(nullptr, bgr, p, 1, 1);
            break;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            bgr[0] = bgr[1] = bgr[2] = p[0];
            break;
        case IMG_TYPE_BITMAP1:
            bgr[0] = bgr[1] = bgr[2] = s.Small(x, y) ? 255 : 0;
            break;
        case IMG_TYPE_PALETTE:
            memcpy(bgr, Entry(s.palette, s.Small(x, y)), 3);
            break;
        case IMG_TYPE_LAB24:
            CLRTransformLABToRGB(nullptr, bgr, p, 1, 1);
            break;
        case IMG_TYPE_RGB48:
            // Only the high byte of each 16-bit channel enters the pivot. Destinations that keep
            // 16 bits read the source words directly in Model instead.
            bgr[0] = p[1], bgr[1] = p[3], bgr[2] = p[5];
            break;
        case IMG_TYPE_GRAY16:
            bgr[0] = bgr[1] = bgr[2] = p[1];
            break;
        default:
            // FAIL returns from the function, which is why Pivot is void and hands its result back
            // through an array. Hexachrome sources end up here, so callers have to keep them away.
            FAIL() << "no pivot for type " << s.shape.type;
    }
}

// The destination pixel that the conversion of source pixel (sx, sy) gives
// at (x, y) of d, by kind 1; false when the model has no value (the
// Hexachrome transform cannot run).
bool Model(const Pixels& s, int32_t sx, int32_t sy, Pixels& d, int32_t x, int32_t y) {
    int32_t from = s.shape.type, to = d.shape.type;
    const uint8_t* sp = s.shape.bits >= 8 && from != IMG_TYPE_PALETTE ? s.At(sx, sy) : nullptr;
    // Equal types are a plain copy. Palette to palette is not, since the two palettes may differ:
    // the index has to be turned into a colour and searched again.
    if (from == to && from != IMG_TYPE_PALETTE) {
        if (from == IMG_TYPE_BITMAP1)
            d.SetSmall(x, y, s.Small(sx, sy));
        else
            memcpy(d.At(x, y), sp, d.PixelBytes());
        return true;
    }
    uint8_t bgr[3];
    Pivot(s, sx, sy, bgr);
    switch (to) {
        case IMG_TYPE_RGB24:
            memcpy(d.At(x, y), bgr, 3);
            break;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            *d.At(x, y) = static_cast<uint8_t>(Grey(bgr));
            break;
        // Two 16-bit types weigh the full words, so the low bytes count. The others widen the
        // 8-bit grey by 257, which takes 255 to 65535 and 128 to 32896.
        case IMG_TYPE_GRAY16:
            if (from == IMG_TYPE_RGB48)
                PutWord(d.At(x, y), (Word(sp) + 6 * Word(sp + 2) + 3 * Word(sp + 4)) / 10);
            else
                PutWord(d.At(x, y), Grey(bgr) * 257);
            break;
        case IMG_TYPE_RGB48:
            for (int c = 0; c < 3; ++c)
                PutWord(d.At(x, y) + 2 * c, from == IMG_TYPE_GRAY16 ? Word(sp) : bgr[c] * 257);
            break;
        // LAB24 to CMYK32, and CMYK32 to LAB24 below, have transforms of their own. Going through
        // the RGB pivot would round twice and could give other bytes.
        case IMG_TYPE_CMYK32:
            if (from == IMG_TYPE_LAB24)
                CLRTransformLABToCMYK(nullptr, d.At(x, y), sp, 1, 1);
            else
                CLRTransformRGBToCMYK(nullptr, d.At(x, y), bgr, 1, 1);
            break;
        case IMG_TYPE_LAB24:
            if (from == IMG_TYPE_CMYK32)
                CLRTransformCMYKToLAB(nullptr, d.At(x, y), sp, 1, 1);
            else
                CLRTransformRGBToLAB(nullptr, d.At(x, y), bgr, 1, 1);
            break;
        case IMG_TYPE_HEXACHROME48:
            // A transform that cannot run makes the model answer false;
            // EveryDestinationAgainstTheModel then expects the conversion to answer 0.
            return CLRTransformRGBToHexachrome(nullptr, d.At(x, y), bgr, 1, 1) != 0;
        // The two thresholds differ just below the middle: a weighted sum of 1277 passes 1275 and
        // gives 1, while its grey, 1277 / 10 = 127, stays below 128 and gives 0.
        case IMG_TYPE_BITMAP1:
            // Sources read in working RGB24 are thresholded on the weighted
            // sum, the others on the grey.
            if (from == IMG_TYPE_RGB48)
                d.SetSmall(x, y, bgr[0] + 6 * bgr[1] + 3 * bgr[2] >= 1275);
            else
                d.SetSmall(x, y, Grey(bgr) >= 128);
            break;
        case IMG_TYPE_PALETTE:
            d.SetSmall(x, y, Nearest(d.palette, bgr));
            break;
    }
    return true;
}

// The shapes of the sweep: every class (and MASK8), with palettes whose
// entry counts leave indices past the end in 8-bit images.
struct TypeCase {
    const char* name;
    int32_t type, bits;
    // The palette's entry count, 0 for types without a palette. It must not exceed what the depth
    // can index.
    int32_t paletteCount;
};
// The position in this list is the test parameter, so the range given to INSTANTIATE_TEST_SUITE_P
// has to match its length. The order is not that of the classes.
const TypeCase kSpecs[] = {
    {"RGB24", IMG_TYPE_RGB24, 24, 0},       {"CMYK32", IMG_TYPE_CMYK32, 32, 0},
    {"GRAY8", IMG_TYPE_GRAY8, 8, 0},        {"BITMAP1", IMG_TYPE_BITMAP1, 1, 0},
    {"PALETTE8", IMG_TYPE_PALETTE, 8, 200}, {"LAB24", IMG_TYPE_LAB24, 24, 0},
    {"PALETTE4", IMG_TYPE_PALETTE, 4, 16},  {"PALETTE1", IMG_TYPE_PALETTE, 1, 2},
    {"RGB48", IMG_TYPE_RGB48, 48, 0},       {"HEX48", IMG_TYPE_HEXACHROME48, 48, 0},
    {"GRAY16", IMG_TYPE_GRAY16, 16, 0},     {"MASK8", IMG_TYPE_MASK8, 8, 0},
};

// An image of the shape (palette images on the given palette) holding the
// pixels, or made solid with the colour when one is given.
ImagePtr MakeImage(const Shape& s, IMGPalette* palette, int32_t storage, const std::vector<uint8_t>* pixels,
                   const CLRColor* solid = nullptr) {
    // The palette is used for IMG_TYPE_PALETTE alone and ignored for other types, so callers may
    // pass one in any case. A failed creation gives a null pointer, which the caller has to check.
    ImagePtr image(
        s.type == IMG_TYPE_PALETTE
            ? IMGCreatePalettedImage(palette, s.width, s.height, s.bits, 1, 0, 0, storage, solid, nullptr)
            : IMGCreateImage(s.type, s.width, s.height, 0, 0, storage, solid, nullptr));
    if (image && pixels) {
        EXPECT_TRUE(WritePixels(image.get(), *pixels));
    }
    return image;
}

// A colour that fills a solid source of the type.
CLRColor SolidColour(const TypeCase& t) {
    // Index 9 does not exist in a 1-bit palette, so that case takes 1.
    if (t.type == IMG_TYPE_PALETTE) return imgtest::Index(t.bits == 1 ? 1 : 9);
    return imgtest::Rgb(200, 90, 40);
}

class ConvertPairs : public imgtest::EngineFixture, public ::testing::WithParamInterface<int> {};

// Every destination type from one source type: heap, cached and solid
// sources into heap, cached and shared destinations, a rectangle at odd
// corners on both sides that crosses tile edges; outside it the destination
// keeps its pixels.
TEST_P(ConvertPairs, EveryDestinationAgainstTheModel) {
    const TypeCase& from = kSpecs[GetParam()];
    for (const TypeCase& to : kSpecs) {
        SCOPED_TRACE(std::string(from.name) + " to " + to.name);
        // A bitmap on either side widens both images to 820 columns, as its rectangle has to cross
        // tile edges too.
        bool wide = from.type == IMG_TYPE_BITMAP1 || to.type == IMG_TYPE_BITMAP1;
        Shape ss = {from.type, from.bits, wide ? 820 : 300, wide ? 120 : 270};
        Shape ds = {to.type, to.bits, ss.width + 9, ss.height + 12};
        // The rectangle leaves a margin on all four sides of both images: source columns 7 to
        // width - 4 land on destination columns 3 and up. With 1 bit per pixel, 7 against 3 also
        // means that whole bytes cannot simply be copied.
        const int32_t sx = 7, sy = 5, x = 3, y = 9, w = ss.width - 10, h = ss.height - 8;
        PalettePtr sp = from.paletteCount ? RandomPalette(from.paletteCount, 5) : nullptr;
        PalettePtr dp = to.paletteCount ? RandomPalette(to.paletteCount, 6) : nullptr;
        // Random start pixels with another seed than the source, so that a pixel written outside
        // the rectangle, or missed inside it, is very likely to show.
        std::vector<uint8_t> start = imgtest::RandomPixels(ds, 2);
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(variant == 0 ? "heap source" : variant == 1 ? "cached source" : "solid source");
            std::vector<uint8_t> pixels = imgtest::RandomPixels(ss, 1);
            CLRColor colour = SolidColour(from);
            ImagePtr source;
            // The solid source's stored values depend on how creation converted the colour, so
            // they are read back instead of predicted. Hexachrome is left out here.
            if (variant == 2) {
                if (from.type == IMG_TYPE_HEXACHROME48) continue;
                source = MakeImage(ss, sp.get(), IMG_STORAGE_CACHE, nullptr, &colour);
                ASSERT_TRUE(source);
                pixels = ReadPixels(source.get());
            } else {
                source = MakeImage(ss, sp.get(), variant ? IMG_STORAGE_CACHE : IMG_STORAGE_HEAP, &pixels);
            }
            ASSERT_TRUE(source);
            Pixels s = {ss, pixels, sp.get()};
            Pixels want = {ds, start, dp.get()};
            // Hexachrome can be read only for a plain copy. For other pairs the loop below lets
            // Model decide, and it stops at the first pixel without a value. When a pair is not
            // served, only the result 0 is checked, not the pixels.
            bool served = from.type != IMG_TYPE_HEXACHROME48 || to.type == IMG_TYPE_HEXACHROME48;
            for (int32_t j = 0; j < h && served; ++j)
                for (int32_t i = 0; i < w && served; ++i)
                    served = Model(s, sx + i, sy + j, want, x + i, y + j);
            if (!served) want.bytes = start;
            // The harness's palettes are its own; the destinations here
            // hold the test's palette.
            ImagePtr heap = MakeImage(ds, dp.get(), IMG_STORAGE_HEAP, &start);
            ImagePtr cached = MakeImage(ds, dp.get(), IMG_STORAGE_CACHE, &start);
            ImagePtr sharedSource = MakeImage(ds, dp.get(), IMG_STORAGE_CACHE, &start);
            ImagePtr shared = MakeImage(ds, dp.get(), IMG_STORAGE_CACHE, nullptr);
            ASSERT_TRUE(heap && cached && sharedSource && shared);
            // The copy makes the cache tiles of the two images shared. Converting into one must
            // first give it tiles of its own; if it did not, the comparison with sharedSource
            // further down would find changed pixels.
            ASSERT_TRUE(IMGCopyImage(nullptr, shared.get(), sharedSource.get()));
            bool failed = false;
            for (IMGImage* dest : {heap.get(), cached.get(), shared.get()}) {
                // A new context for each destination, so that nothing one conversion leaves in it
                // can reach the next.
                ContextPtr context = Context(IMG_CONVERT_NEAREST);
                int32_t result = IMGConvertImage(context.get(), dest, x, y, source.get(), sx, sy, w, h);
                std::vector<uint8_t> got = ReadPixels(dest);
                size_t at = 0;
                while (served && at < got.size() && at < want.bytes.size() && got[at] == want.bytes[at]) ++at;
                if (result != (served ? 1 : 0) ||
                    (served && (got.size() != want.bytes.size() || at != got.size()))) {
                    // Reports only the first differing byte and its row instead of dumping both
                    // buffers. The failure ends the remaining sources for this destination type,
                    // but the other types still run.
                    ADD_FAILURE() << from.name << " to " << to.name << ", source " << variant
                                  << ", destination storage " << dest->storage << ": result " << result
                                  << ", first difference at byte " << at << " (row " << at / RowBytes(ds)
                                  << ") of " << got.size();
                    failed = true;
                    break;
                }
            }
            if (failed) break;
            EXPECT_EQ(start, ReadPixels(sharedSource.get())) << "the shared tiles' source changed";
        }
    }
}

// The end of the range is exclusive: 0 to 11 are the twelve entries of kSpecs. Their names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EverySource, ConvertPairs, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& spec) { return kSpecs[spec.param].name; });

// ---------------------------------------------------------------------------
// The tables.

TEST(ConvertTables, TypeClasses) {
    // The class depends on type and depth together: 8-bit palettes are class 4, 1- and 4-bit ones
    // class 6, and depths 2 and 16 have none. Types outside the classes give -1, among them
    // IMG_TYPE_PALETTE236, though its palette can serve an IMG_TYPE_PALETTE image.
    struct Case {
        int32_t type, bits, cls;
    } cases[] = {
        {IMG_TYPE_RGB24, 24, 0},
        {IMG_TYPE_CMYK32, 32, 1},
        {IMG_TYPE_GRAY8, 8, 2},
        {IMG_TYPE_MASK8, 8, 2},
        {IMG_TYPE_BITMAP1, 1, 3},
        {IMG_TYPE_PALETTE, 8, 4},
        {IMG_TYPE_LAB24, 24, 5},
        {IMG_TYPE_PALETTE, 1, 6},
        {IMG_TYPE_PALETTE, 4, 6},
        {IMG_TYPE_RGB48, 48, 7},
        {IMG_TYPE_HEXACHROME48, 48, 8},
        {IMG_TYPE_GRAY16, 16, 9},
        {IMG_TYPE_PALETTE, 2, -1},
        {IMG_TYPE_PALETTE, 16, -1},
        {0, 8, -1},
        {2, 24, -1},
        {IMG_TYPE_PALETTE236, 8, -1},
        {100, 8, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cls, IMGTypeClass(c.type, c.bits)) << c.type << "/" << c.bits;
}

// The plain compose pairs and the kind-2 whole-rectangle converters.
TEST(ConvertTables, DirectAndSpecialTables) {
    // One string for each source class, one character for each destination class. Row 3,
    // "1011010000", lets 1-bit sources go straight to RGB24, GRAY8, BITMAP1 and LAB24. Row 6 is
    // empty: small palettes have no direct pair.
    const char* direct[10] = {"1010000000", "0100000000", "1010000000", "1011010000", "0000010000",
                              "0000010000", "0000000000", "0000000100", "0000000010", "0000000001"};
    for (int s = 0; s < 10; ++s)
        for (int d = 0; d < 10; ++d)
            EXPECT_EQ(direct[s][d] - '0', IMGConvertDirectTable[s][d]) << s << "," << d;
    // Indexed by source class. LAB24, RGB48 and GRAY16 share the converter through grey; the null
    // places are the 1-bit, small-palette and Hexachrome sources, which have no whole-rectangle
    // diffusion.
    IMGConvertRectProc toBitmap[10] = {IMGDiffuseRGBToBitmap,
                                       IMGDiffuseCMYKToBitmap,
                                       IMGDiffuseGrayToBitmap,
                                       nullptr,
                                       IMGDiffusePaletteToBitmap,
                                       IMGDiffuseViaGrayToBitmap,
                                       nullptr,
                                       IMGDiffuseViaGrayToBitmap,
                                       nullptr,
                                       IMGDiffuseViaGrayToBitmap};
    // The same layout for 8-bit palettes. Here CMYK32 also shares the converter of LAB24, RGB48
    // and GRAY16, which goes through RGB instead of grey.
    IMGConvertRectProc toPalette[10] = {IMGDiffuseRGBToPalette,
                                        IMGDiffuseViaRGBToPalette,
                                        IMGDiffuseGrayToPalette,
                                        nullptr,
                                        IMGDiffusePaletteToPalette,
                                        IMGDiffuseViaRGBToPalette,
                                        nullptr,
                                        IMGDiffuseViaRGBToPalette,
                                        nullptr,
                                        IMGDiffuseViaRGBToPalette};
    for (int s = 0; s < 10; ++s) {
        for (int d = 0; d < 10; ++d) {
            // Only the 1-bit and 8-bit palette columns may be filled; in the eight other columns a
            // non-null entry is an error.
            IMGConvertRectProc want = d == C_BIT1 ? toBitmap[s] : d == C_PAL8 ? toPalette[s] : nullptr;
            EXPECT_EQ(want, IMGConvertSpecialTable[s][d]) << s << "," << d;
        }
    }
}

// The road of every pair of the ten classes. T: the tile converter, K: a
// converter by kind, B: dithering to 1 bit by kind, G and R: through a
// temporary GRAY8 or RGB24 image, I: through a temporary RGB24 image by
// IMGConvertImage, C: IMGCompose, X: refused.
TEST(ConvertTables, EveryPairTakesItsRoad) {
    // Read as source row, destination column. Row 1, "TCTGRTRTRT", sends CMYK32 to 1 bit through
    // GRAY8 and to a palette through RGB24. Only the diagonal place of the Hexachrome row is
    // served.
    const char* roads[10] = {
        "CTCBKTKTTT",  // RGB24
        "TCTGRTRTRT",  // CMYK32
        "CTCBKTKTRT",  // GRAY8
        "CTCCICICRC",  // BITMAP1
        "TTTKKCKTRT",  // PALETTE 8-bit
        "TTTGRCRTRT",  // LAB24
        "TTTKKRKTRT",  // PALETTE 1/4-bit
        "TTTCTTTCRT",  // RGB48
        "XXXXXXXXCX",  // HEXACHROME48
        "TTTCTTTTRC",  // GRAY16
    };
    // Position is the numeric value of the road, so 0 is the refused road and 1 the compose road.
    // Reordering the road constants means reordering this string.
    const char codes[] = "XCTKBGRI";
    // The tile converter belongs to the T road, and on the G and R roads it is the first step into
    // the temporary type: CMYK32 to 1 bit lists the converter to GRAY8. GRAY8 and 1-bit sources
    // bound for Hexachrome take the R road with a null entry here.
    IMGTileConvertProc tiles[10][10] = {
        {nullptr, IMGConvertRGB24TileToCMYK, nullptr, nullptr, nullptr, IMGConvertRGB24TileToLab, nullptr,
         IMGConvertRGB24TileToRGB48, IMGConvertRGB24TileToHexachrome, IMGConvertRGB24TileToGray16},
        {IMGConvertCMYKTileToRGB24, nullptr, IMGConvertCMYKTileToGray8, IMGConvertCMYKTileToGray8,
         IMGConvertCMYKTileToRGB24, IMGConvertCMYKTileToLab, IMGConvertCMYKTileToRGB24,
         IMGConvertCMYKTileToRGB48, IMGConvertCMYKTileToRGB24, IMGConvertCMYKTileToGray16},
        {nullptr, IMGConvertGray8TileToCMYK, nullptr, nullptr, nullptr, IMGConvertGray8TileToLab, nullptr,
         IMGConvertGray8TileToRGB48, nullptr, IMGConvertGray8TileToGray16},
        {nullptr, IMGConvertBitmapTileToCMYK, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {IMGConvertPaletteTileToRGB24, IMGConvertPaletteTileToCMYK, IMGConvertPaletteTileToGray8, nullptr,
         nullptr, nullptr, nullptr, IMGConvertPaletteTileToRGB48, IMGConvertPaletteTileToRGB24,
         IMGConvertPaletteTileToGray16},
        {IMGConvertLabTileToRGB24, IMGConvertLabTileToCMYK, IMGConvertLabTileToGray8,
         IMGConvertLabTileToGray8, IMGConvertLabTileToRGB24, nullptr, IMGConvertLabTileToRGB24,
         IMGConvertLabTileToRGB48, IMGConvertLabTileToRGB24, IMGConvertLabTileToGray16},
        {IMGConvertPaletteTileToRGB24, IMGConvertPaletteTileToCMYK, IMGConvertPaletteTileToGray8, nullptr,
         nullptr, IMGConvertPaletteTileToRGB24, nullptr, IMGConvertPaletteTileToRGB48,
         IMGConvertPaletteTileToRGB24, IMGConvertPaletteTileToGray16},
        {IMGConvertRGB48TileToRGB24, IMGConvertRGB48TileToCMYK, IMGConvertRGB48TileToGray8, nullptr,
         IMGConvertRGB48TileToPalette, IMGConvertRGB48TileToLab, IMGConvertRGB48TileToPalette, nullptr,
         IMGConvertRGB48TileToRGB24, IMGConvertRGB48TileToGray16},
        {},
        {IMGConvertGray16TileToRGB24, IMGConvertGray16TileToCMYK, IMGConvertGray16TileToGray8, nullptr,
         IMGConvertGray16TileToPalette, IMGConvertGray16TileToLab, IMGConvertGray16TileToPalette,
         IMGConvertGray16TileToRGB48, IMGConvertGray16TileToRGB24, nullptr},
    };
    for (int s = 0; s < 10; ++s) {
        for (int d = 0; d < 10; ++d) {
            SCOPED_TRACE("source class " + std::to_string(s) + ", destination class " + std::to_string(d));
            const IMGConvertPair* pair = IMGConvertPairOf(s, d);
            ASSERT_NE(nullptr, pair);
            EXPECT_EQ(roads[s][d], codes[pair->road]);
            EXPECT_EQ(tiles[s][d], pair->tile);
            // No compose cell with a side that compose cannot read or write:
            // 1- and 4-bit palettes, Hexachrome other than a plain copy.
            if (pair->road == IMG_ROAD_COMPOSE) {
                EXPECT_NE(C_PAL14, s);
                EXPECT_NE(C_PAL14, d);
                EXPECT_TRUE((s != C_HEX && d != C_HEX) || s == d);
            }
            if (pair->road == IMG_ROAD_KIND) {
                // For palette sources the converter depends on the destination, for RGB24 and
                // GRAY8 on the source alone. The kind itself is not in the table; the converter
                // reads it from the context.
                IMGKindConvertProc want =
                    s == C_PAL8 || s == C_PAL14
                        ? (d == C_BIT1 ? IMGConvertPaletteToBitmap : IMGConvertPaletteToPalette)
                    : s == C_RGB24 ? IMGConvertRGBToPalette
                                   : IMGConvertGrayToPalette;
                EXPECT_EQ(want, pair->kind);
            }
            if (pair->road == IMG_ROAD_BITMAP_BY_KIND) {
                EXPECT_EQ(s == C_RGB24 ? IMGDitherRGBToBitmap : IMGDitherGrayToBitmap, pair->diffuse);
                EXPECT_EQ(s == C_RGB24 ? IMGOrderedRGBToBitmap : IMGOrderedGrayToBitmap, pair->ordered);
            }
        }
    }
    // Classes outside 0 to 9 give null, so the -1 of IMGTypeClass can be passed on and tested
    // afterwards.
    EXPECT_EQ(nullptr, IMGConvertPairOf(-1, 0));
    EXPECT_EQ(nullptr, IMGConvertPairOf(0, 10));
}

TEST(ConvertTables, CheckConvertRect) {
    Shape ds = {IMG_TYPE_GRAY8, 8, 40, 30}, ss = {IMG_TYPE_RGB24, 24, 50, 20};
    ImagePtr d = MakeImage(ds, nullptr, IMG_STORAGE_HEAP, nullptr),
             s = MakeImage(ss, nullptr, IMG_STORAGE_HEAP, nullptr);
    // The destination is 40 x 30 and the source 50 x 20. The second case touches both far edges
    // exactly, 10 + 40 = 50 and 10 + 20 = 30, and is accepted. An empty rectangle passes this
    // check too, although IMGConvertImage answers 0 for an empty width. With INT32_MAX, corner
    // plus size would wrap in 32 bits and could look small enough.
    struct Case {
        int32_t x, y, sx, sy, w, h, ok;
    } cases[] = {
        {0, 0, 0, 0, 40, 20, 1},
        {0, 10, 10, 0, 40, 20, 1},
        {0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 40, 20, 0},
        {0, 11, 0, 0, 10, 20, 0},
        {0, 0, 11, 0, 40, 5, 0},
        {0, 0, 0, 1, 5, 20, 0},
        {-1, 0, 0, 0, 5, 5, 0},
        {0, -1, 0, 0, 5, 5, 0},
        {0, 0, -1, 0, 5, 5, 0},
        {0, 0, 0, -1, 5, 5, 0},
        {0, 0, 0, 0, -1, 5, 0},
        {0, 0, 0, 0, 5, -1, 0},
        {INT32_MAX, 0, 0, 0, 2, 1, 0},
        {0, 0, INT32_MAX - 1, 0, 5, 1, 0},
        {0, INT32_MAX, 0, 0, 1, INT32_MAX, 0},
        {2, 3, 4, 5, INT32_MAX, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, IMGCheckConvertRect(d.get(), c.x, c.y, s.get(), c.sx, c.sy, c.w, c.h))
            << c.x << "," << c.y << " " << c.sx << "," << c.sy << " " << c.w << "x" << c.h;
    EXPECT_EQ(0, IMGCheckConvertRect(nullptr, 0, 0, s.get(), 0, 0, 1, 1));
    EXPECT_EQ(0, IMGCheckConvertRect(d.get(), 0, 0, nullptr, 0, 0, 1, 1));
}

// ---------------------------------------------------------------------------
// Dithering models: ordered thresholds, Floyd-Steinberg to 1 bit.

const uint8_t kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// The cell of the kind's matrix at (row, column) and the matrix's size and
// maximum.
int32_t MatrixCell(int32_t kind, int32_t row, int32_t column, int32_t* size, int32_t* maximum) {
    // Only half of the screen is stored. The full matrix is 8 x 8 for this one and 16 x 16 for the
    // next, and its other half is the same cells shifted sideways.
    static const uint8_t screen8[4][4] = {{15, 4, 8, 13}, {10, 1, 2, 7}, {6, 3, 0, 11}, {12, 9, 5, 14}};
    static const uint8_t screen16[8][8] = {
        {63, 58, 50, 40, 41, 51, 59, 60}, {57, 33, 27, 18, 19, 28, 34, 52}, {49, 26, 13, 11, 12, 15, 29, 44},
        {39, 17, 4, 3, 2, 9, 20, 42},     {38, 16, 5, 0, 1, 10, 21, 43},    {48, 25, 8, 6, 7, 14, 30, 45},
        {56, 32, 24, 23, 22, 31, 35, 53}, {62, 55, 47, 37, 36, 46, 54, 61}};
    if (kind == IMG_CONVERT_SCREEN8) {
        *size = 8, *maximum = 16;
        // The second half of the rows repeats the first, moved by two columns: row 4, column 0 is
        // the cell of row 0, column 2, which is 8.
        if (row >= 4) column = (column + 2) % 8, row -= 4;
        return screen8[row][column % 4];
    }
    if (kind == IMG_CONVERT_SCREEN16) {
        *size = 16, *maximum = 64;
        // The same for the larger screen with a shift of four columns: row 8, column 0 is the cell
        // of row 0, column 4, which is 41.
        if (row >= 8) column = (column + 4) % 16, row -= 8;
        return screen16[row][column % 8];
    }
    *size = 8, *maximum = 63;
    return kBayer[row][column];
}

// Ordered threshold to 1 bit of the image pixel (x, y): the weighted sum of
// RGB24 and palette sources against (2560 / m) x cell, the grey byte
// against (256 / m) x cell.
bool OrderedBit(int32_t kind, bool grey, int32_t value, int32_t x, int32_t y) {
    int32_t n = 0, m = 0;
    // The first call is only for the matrix size, which has to be known before the coordinates can
    // be reduced to it. The cell it returns is dropped.
    MatrixCell(kind, 0, 0, &n, &m);
    int32_t cell = MatrixCell(kind, y % n, x % n, &n, &m);
    // The factor is an integer division, 2560 / 63 = 40 for Bayer. The highest threshold is then
    // 63 x 40 = 2520, below the white sum of 2550, so white sets every bit. The strict comparison
    // keeps black clear even at a cell of 0.
    return (grey ? 256 / m : 2560 / m) * cell < value;
}

// Floyd-Steinberg to 1 bit over a rectangle of values g (row-major from its
// bottom row), in the pull form: e of the previous row, 7/1/5/3.
std::vector<uint8_t> Diffuse(const std::vector<int32_t>& g, int32_t w, int32_t h) {
    std::vector<uint8_t> bits(g.size());
    // One spare place at both ends, and column x stored at x + 1, so that the first and last
    // columns read an error of 0 from outside the rectangle without a special case.
    std::vector<int32_t> above(w + 2, 0), current(w + 2, 0);
    for (int32_t r = 0; r < h; ++r) {
        int32_t left = 0;
        for (int32_t x = 0; x < w; ++x) {
            // The weights 7, 1, 5 and 3 add up to 16. The value is scaled by 16 before the single
            // division, so the errors are not rounded one by one; the division cuts toward zero,
            // also for negative sums.
            int32_t s = 16 * g[r * w + x] + 7 * left + above[x] + 5 * above[x + 1] + 3 * above[x + 2];
            int32_t v = s / 16;
            bool bit = v >= 128;
            // Example: 200 becomes a set bit with error 200 - 255 = -55. A following 100 in the
            // first row then has (1600 - 385) / 16 = 75, stays clear and passes 75 on.
            int32_t e = bit ? v - 255 : v;
            bits[r * w + x] = bit;
            current[x + 1] = e;
            left = e;
        }
        // What moves into current is an older row. That does no harm, since the places 1 to w are
        // rewritten before they are read again and the spare places stay 0.
        above.swap(current);
    }
    return bits;
}

// A source of random pixels and a destination of random pixels in two
// storages, and the conversion of one rectangle between them.
struct Pair {
    Shape ss, ds;
    PalettePtr sp, dp;
    // The model's copies of what the images held at the start; a test copies d, writes the
    // expected pixels into it and compares.
    Pixels s, d;
    ImagePtr source, dest;
    // The palettes are passed as plain pointers, so the caller has to keep them alive as long as
    // the pair. Equal shapes, palettes and seed give equal pairs, on which OpacityAndKindRestored
    // relies.
    Pair(const Shape& sourceShape, const Shape& destShape, IMGPalette* sourcePalette, IMGPalette* destPalette,
         int32_t sourceStorage = IMG_STORAGE_CACHE, int32_t destStorage = IMG_STORAGE_CACHE,
         uint32_t seed = 3)
        : ss(sourceShape), ds(destShape) {
        s = {ss, imgtest::RandomPixels(ss, seed), sourcePalette};
        // The next seed, so that source and destination differ even when their shapes are equal.
        d = {ds, imgtest::RandomPixels(ds, seed + 1), destPalette};
        source = MakeImage(ss, sourcePalette, sourceStorage, &s.bytes);
        dest = MakeImage(ds, destPalette, destStorage, &d.bytes);
    }
};

class ConvertKinds : public imgtest::EngineFixture {};

// RGB24, GRAY8 and 8-bit palette sources to 1 bit by ordered kinds: the
// matrix follows destination image coordinates across tile edges and from
// a bit offset, kind 3 as kind 6; kind 1 and kinds outside 2-6 threshold
// the grey.
TEST_F(ConvertKinds, OrderedAndThresholdToBitmap) {
    PalettePtr palette = RandomPalette(200, 9);
    struct Source {
        const char* name;
        Shape shape;
        IMGPalette* palette;
    } sources[] = {{"RGB24", {IMG_TYPE_RGB24, 24, 820, 170}, nullptr},
                   {"GRAY8", {IMG_TYPE_GRAY8, 8, 820, 170}, nullptr},
                   {"PALETTE8", {IMG_TYPE_PALETTE, 8, 820, 170}, palette.get()}};
    for (const Source& src : sources) {
        for (int32_t kind : {0, 1, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE(std::string(src.name) + " kind " + std::to_string(kind));
            Pair p(src.shape, {IMG_TYPE_BITMAP1, 1, 830, 180}, src.palette, nullptr);
            // The corner (5, 4) is a multiple of neither 8 nor 16. A matrix counted from the
            // rectangle's corner instead of the image's would therefore give other bits.
            const int32_t x = 5, y = 4, sx = 2, sy = 9, w = 800, h = 160;
            Pixels want = p.d;
            for (int32_t j = 0; j < h; ++j) {
                for (int32_t i = 0; i < w; ++i) {
                    uint8_t bgr[3];
                    Pivot(p.s, sx + i, sy + j, bgr);
                    bool grey = src.shape.type == IMG_TYPE_GRAY8;
                    // GRAY8 sources are compared as bytes up to 255, the others as undivided sums
                    // up to 2550; OrderedBit picks the matching factor from the same flag.
                    int32_t value = grey ? bgr[0] : bgr[0] + 6 * bgr[1] + 3 * bgr[2];
                    bool bit = kind >= 3 && kind <= 6
                                   ? OrderedBit(kind == 3 ? 6 : kind, grey, value, x + i, y + j)
                                   : Grey(bgr) >= 128;
                    want.SetSmall(x + i, y + j, bit);
                }
            }
            ContextPtr context = Context(kind);
            ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), x, y, p.source.get(), sx, sy, w, h));
            EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
        }
    }
}

// 1- and 4-bit palette sources to 1 bit take the grey threshold of their
// entries whatever the kind (IMGCompose would write nothing).
TEST_F(ConvertKinds, SmallPalettesToBitmapByTheirEntries) {
    for (int32_t bits : {1, 4}) {
        PalettePtr palette = RandomPalette(bits == 1 ? 2 : 16, 4);
        for (int32_t kind : {1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + " kind " + std::to_string(kind));
            Pair p({IMG_TYPE_PALETTE, bits, 300, 270}, {IMG_TYPE_BITMAP1, 1, 800, 300}, palette.get(),
                   nullptr);
            const int32_t x = 3, y = 2, sx = 1, sy = 7, w = 290, h = 260;
            Pixels want = p.d;
            // The expected bits do not depend on the kind, so all six kinds must give the same
            // image. The source widths and depths are those of the small palettes, whose pixels
            // are read by bit or nibble.
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < w; ++i)
                    want.SetSmall(x + i, y + j, Grey(Entry(palette.get(), p.s.Small(sx + i, sy + j))) >= 128);
            ContextPtr context = Context(kind);
            ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), x, y, p.source.get(), sx, sy, w, h));
            EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
        }
    }
}

// Kind 2 to 1 bit diffuses over the whole rectangle, across tile edges,
// after clipping: a rectangle that starts left of and below the destination
// moves the source corner with it; so does the tile road of kind 1.
TEST_F(ConvertKinds, DiffusionAndClippingToBitmap) {
    PalettePtr palette = RandomPalette(120, 8);
    struct Source {
        const char* name;
        Shape shape;
        IMGPalette* palette;
    } sources[] = {{"RGB24", {IMG_TYPE_RGB24, 24, 820, 160}, nullptr},
                   {"GRAY8", {IMG_TYPE_GRAY8, 8, 820, 160}, nullptr},
                   {"PALETTE8", {IMG_TYPE_PALETTE, 8, 820, 160}, palette.get()}};
    // All three rectangles leave the 800 x 150 destination: the first past the right and top, the
    // second past the left and bottom, the third past the right and top from a corner further in.
    struct Rect {
        int32_t x, y, sx, sy, w, h;
    } rects[] = {{4, 3, 2, 1, 800, 150}, {-3, -2, 10, 6, 790, 140}, {20, 10, 0, 0, 820, 160}};
    for (const Source& src : sources) {
        for (const Rect& r : rects) {
            for (int32_t kind : {IMG_CONVERT_DIFFUSE, IMG_CONVERT_NEAREST}) {
                SCOPED_TRACE(std::string(src.name) + " kind " + std::to_string(kind) + " at " +
                             std::to_string(r.x) + "," + std::to_string(r.y));
                Pair p(src.shape, {IMG_TYPE_BITMAP1, 1, 800, 150}, src.palette, nullptr);
                // The clipped rectangle and its source corner.
                int32_t x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
                int32_t x1 = r.x + r.w < 800 ? r.x + r.w : 800, y1 = r.y + r.h < 150 ? r.y + r.h : 150;
                // The source corner moves by as much as was cut off: x = -3 with source column 10
                // starts at 13 and keeps 787 columns, and y = -2 with source row 6 starts at 8 and
                // keeps 138 rows.
                int32_t w = x1 - x0, h = y1 - y0, sx = r.sx + x0 - r.x, sy = r.sy + y0 - r.y;
                std::vector<int32_t> grey(static_cast<size_t>(w) * h);
                for (int32_t j = 0; j < h; ++j) {
                    for (int32_t i = 0; i < w; ++i) {
                        uint8_t bgr[3];
                        Pivot(p.s, sx + i, sy + j, bgr);
                        grey[j * w + i] = Grey(bgr);
                    }
                }
                // The diffusion starts at the clipped corner with no error from the part cut off.
                // Running it over the unclipped rectangle first would give other bits.
                std::vector<uint8_t> bits = Diffuse(grey, w, h);
                Pixels want = p.d;
                for (int32_t j = 0; j < h; ++j)
                    for (int32_t i = 0; i < w; ++i)
                        want.SetSmall(x0 + i, y0 + j,
                                      kind == IMG_CONVERT_DIFFUSE ? bits[j * w + i] : grey[j * w + i] >= 128);
                ContextPtr context = Context(kind);
                ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), r.x, r.y, p.source.get(), r.sx,
                                             r.sy, r.w, r.h));
                EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
            }
        }
    }
}

// RGB24 and GRAY8 into palettes of their own with 1 or 4 bits: every kind
// that has no road for them takes the nearest colour; kind 6 into palettes
// of fewer than 16 entries too.
TEST_F(ConvertKinds, NearestColourWhereNoDitherFits) {
    // The cases sit next to the limits of the dithers: kind 6 with 15 entries, one short of the 16
    // that the IRGB dither needs, and kind 3 with palettes that are not built in. The two rows
    // with kind 1 ask for the nearest colour outright.
    struct Case {
        int32_t sourceType, bits, count, kind;
    } cases[] = {
        {IMG_TYPE_RGB24, 4, 12, 2}, {IMG_TYPE_RGB24, 4, 16, 3}, {IMG_TYPE_RGB24, 4, 16, 4},
        {IMG_TYPE_RGB24, 4, 16, 5}, {IMG_TYPE_RGB24, 4, 12, 6}, {IMG_TYPE_RGB24, 1, 2, 2},
        {IMG_TYPE_RGB24, 1, 2, 3},  {IMG_TYPE_RGB24, 1, 2, 6},  {IMG_TYPE_RGB24, 8, 8, 6},
        {IMG_TYPE_RGB24, 8, 15, 6}, {IMG_TYPE_RGB24, 8, 40, 4}, {IMG_TYPE_RGB24, 8, 40, 5},
        {IMG_TYPE_GRAY8, 4, 10, 2}, {IMG_TYPE_GRAY8, 4, 16, 3}, {IMG_TYPE_GRAY8, 4, 9, 6},
        {IMG_TYPE_GRAY8, 1, 2, 3},  {IMG_TYPE_GRAY8, 8, 8, 6},  {IMG_TYPE_GRAY8, 8, 40, 5},
        {IMG_TYPE_RGB24, 4, 16, 1}, {IMG_TYPE_GRAY8, 8, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.sourceType) + " into " + std::to_string(c.bits) +
                     " bits of " + std::to_string(c.count) + " entries, kind " + std::to_string(c.kind));
        PalettePtr palette = RandomPalette(c.count, 21);
        Shape ss = {c.sourceType, c.sourceType == IMG_TYPE_RGB24 ? 24 : 8, 300, 280};
        Pair p(ss, {IMG_TYPE_PALETTE, c.bits, 310, 290}, nullptr, palette.get());
        const int32_t x = 5, y = 3, sx = 2, sy = 6, w = 290, h = 270;
        Pixels want = p.d;
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = 0; i < w; ++i) {
                uint8_t bgr[3];
                Pivot(p.s, sx + i, sy + j, bgr);
                // Ties go to the lowest index, so a converter that searches in another order would
                // fail on equal entries.
                want.SetSmall(x + i, y + j, Nearest(palette.get(), bgr));
            }
        }
        ContextPtr context = Context(c.kind);
        ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), x, y, p.source.get(), sx, sy, w, h));
        EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
    }
}

// The IRGB index: channels to 0..64, the intensity, and
// the Bayer cell of matrix row x mod 8 and column (-y) mod 8.
int32_t Irgb(const uint8_t bgr[3], int32_t t) {
    int32_t q[3], m = 0;
    // Rounds 0 to 255 onto 0 to 64: 255 gives 257 / 4 = 64. The largest channel is gathered in the
    // same pass.
    for (int c = 0; c < 3; ++c) q[c] = (bgr[c] + 2) / 4, m = q[c] > m ? q[c] : m;
    int32_t v[3], intensity = 0;
    for (int c = 0; c < 3; ++c) {
        // Up to a largest channel of 32 the colour is doubled and has no intensity. Above that the
        // largest goes to 64 and the others are doubled, or raised by 64 - m where doubling would
        // pass the limit.
        if (m <= 32)
            v[c] = 2 * q[c];
        else
            v[c] = q[c] == m ? 64 : m + q[c] <= 64 ? 2 * q[c] : q[c] + 64 - m;
    }
    // Runs from 2 at a largest channel of 33 to 64 at full brightness.
    if (m > 32) intensity = 2 * m - 64;
    // Red is bit 0, green 1, blue 2 and intensity 3. Red 200, green 90, blue 40 gives levels 64,
    // 37, 20 and intensity 36; at a cell of 30 that is 1 + 2 + 8 = 11. Cells end at 63, so white
    // gives 15 everywhere and black 0.
    return (v[2] > t ? 1 : 0) | (v[1] > t ? 2 : 0) | (v[0] > t ? 4 : 0) | (intensity > t ? 8 : 0);
}

// Kind 6 into palettes of 16 entries or more, 4 and 8 bits, and kind 3 into
// the built-in VGA palette: the IRGB dither at the area's image position,
// the first index in the low nibble at an odd x.
TEST_F(ConvertKinds, IrgbDither) {
    PalettePtr sixteen = RandomPalette(16, 2), forty = RandomPalette(40, 3);
    // Made only to get at the built-in palette. The image has to outlive the cases, which use its
    // palette through a plain pointer.
    ImagePtr vgaImage(IMGCreateImage(IMG_TYPE_PALETTE16, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(vgaImage);
    IMGPalette* vga = vgaImage->palette;
    ASSERT_EQ(IMG_PALETTE_KIND_VGA, IMGGetPaletteKind(vga));
    struct Case {
        int32_t sourceType, bits;
        IMGPalette* palette;
        int32_t kind;
    } cases[] = {{IMG_TYPE_RGB24, 4, sixteen.get(), 6}, {IMG_TYPE_RGB24, 8, forty.get(), 6},
                 {IMG_TYPE_RGB24, 4, vga, 3},           {IMG_TYPE_GRAY8, 4, sixteen.get(), 6},
                 {IMG_TYPE_GRAY8, 8, sixteen.get(), 6}, {IMG_TYPE_GRAY8, 4, vga, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.sourceType) + " into " + std::to_string(c.bits) +
                     " bits, kind " + std::to_string(c.kind));
        Shape ss = {c.sourceType, c.sourceType == IMG_TYPE_RGB24 ? 24 : 8, 300, 120};
        Pair p(ss, {IMG_TYPE_PALETTE, c.bits, 310, 130}, nullptr, c.palette);
        const int32_t x = 3, y = 7, sx = 2, sy = 6, w = 290, h = 100;
        Pixels want = p.d;
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = 0; i < w; ++i) {
                uint8_t bgr[3];
                Pivot(p.s, sx + i, sy + j, bgr);
                // The image column picks the matrix row and the negated image row the matrix
                // column. The outer mod 8 turns the 8 of rows divisible by 8 into 0. The first
                // pixel, (3, 7), takes row 3, column 1, which is 28.
                int32_t t = kBayer[(x + i) % 8][(8 - (y + j) % 8) % 8];
                want.SetSmall(x + i, y + j, Irgb(bgr, t));
            }
        }
        ContextPtr context = Context(c.kind);
        ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), x, y, p.source.get(), sx, sy, w, h));
        EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
    }
}

// Kind 3 into the built-in 236 colours: the ordered cube for RGB24, the
// ordered grey ramp for GRAY8, at the area's image position.
TEST_F(ConvertKinds, OrderedCubeAndGreyRamp) {
    // As in IrgbDither, a 1 x 1 image supplies the built-in palette and has to stay alive while it
    // is used.
    ImagePtr uniformImage(
        IMGCreateImage(IMG_TYPE_PALETTE236, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(uniformImage);
    IMGPalette* uniform = uniformImage->palette;
    for (int32_t sourceType : {IMG_TYPE_RGB24, IMG_TYPE_GRAY8}) {
        SCOPED_TRACE("source " + std::to_string(sourceType));
        Shape ss = {sourceType, sourceType == IMG_TYPE_RGB24 ? 24 : 8, 300, 120};
        Pair p(ss, {IMG_TYPE_PALETTE, 8, 310, 130}, nullptr, uniform);
        const int32_t x = 3, y = 7, sx = 2, sy = 6, w = 290, h = 100;
        Pixels want = p.d;
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = 0; i < w; ++i) {
                uint8_t bgr[3];
                Pivot(p.s, sx + i, sy + j, bgr);
                // Row and column are the other way round than in IrgbDither: here the negated
                // image row picks the matrix row.
                int32_t r = (8 - (y + j) % 8) % 8, c = (x + i) % 8;
                int32_t index;
                if (sourceType == IMG_TYPE_GRAY8) {
                    // The ramp takes indices 216 to 235, twenty steps of 13: 255 / 13 = 19 is the
                    // last one.
                    index = 216 + bgr[0] / 13;
                    // The cell is scaled to 0 to 19 and raises the index by one at most. It cannot
                    // lead past 235, because the scaled cell does not exceed 19 itself.
                    if (216 + (19 * kBayer[r][c]) / 63 > index) ++index;
                } else {
                    int32_t level[3];
                    for (int k = 0; k < 3; ++k) {
                        int32_t q = bgr[k] / 51, f = bgr[k] - 51 * q;
                        // Compares the rest of the division by 51 with the cell scaled from 63 to
                        // 51, without dividing. For 200 the level is 3 with rest 47; 63 x 47 =
                        // 2961 passes cells up to 58 and makes it 4, while 59 to 63 leave it at 3.
                        level[k] = 63 * f > 51 * kBayer[r][c] && q < 5 ? q + 1 : q;
                    }
                    // Six levels for each channel fill the indices 0 to 215, right before the grey
                    // ramp.
                    index = 36 * level[2] + 6 * level[1] + level[0];
                }
                want.SetSmall(x + i, y + j, index);
            }
        }
        ContextPtr context = Context(IMG_CONVERT_ORDERED);
        ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), x, y, p.source.get(), sx, sy, w, h));
        EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
    }
}

// The bytes in which two conversions differ.
size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Buffers of unequal length count as wholly different, so an empty result from a failed
    // conversion cannot match a full one.
    if (a.size() != b.size()) return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Every ordered dither takes its matrix position from the pixel's image
// coordinates: an image converts to the same pixels whether either side is
// one heap tile or many cache tiles, and whether it goes whole or in
// rectangles cut at odd rows and columns.
TEST_F(ConvertKinds, OrderedDithersDoNotDependOnHowTheImageIsStored) {
    ImagePtr uniformImage(
        IMGCreateImage(IMG_TYPE_PALETTE236, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ImagePtr vgaImage(IMGCreateImage(IMG_TYPE_PALETTE16, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(uniformImage && vgaImage);
    IMGPalette* uniform = uniformImage->palette;
    IMGPalette* vga = vgaImage->palette;
    PalettePtr sixteen = RandomPalette(16, 5), forty = RandomPalette(40, 6), entries = RandomPalette(200, 7);
    const int32_t rgb = IMG_TYPE_RGB24, grey = IMG_TYPE_GRAY8, pal = IMG_TYPE_PALETTE, bit = IMG_TYPE_BITMAP1;
    struct Case {
        const char* name;
        int32_t sourceType, sourceBits;
        IMGPalette* sourcePalette;
        int32_t destType, destBits;
        IMGPalette* destPalette;
        int32_t kind;
    } cases[] = {
        {"RGB24 into the 236 colours, ordered cube", rgb, 24, nullptr, pal, 8, uniform, 3},
        {"GRAY8 into the 236 colours, grey ramp", grey, 8, nullptr, pal, 8, uniform, 3},
        {"RGB24 into VGA, IRGB", rgb, 24, nullptr, pal, 4, vga, 3},
        {"GRAY8 into VGA, IRGB", grey, 8, nullptr, pal, 4, vga, 3},
        {"RGB24 into 4 bits, kind 6", rgb, 24, nullptr, pal, 4, sixteen.get(), 6},
        {"RGB24 into 8 bits, kind 6", rgb, 24, nullptr, pal, 8, forty.get(), 6},
        {"GRAY8 into 8 bits, kind 6", grey, 8, nullptr, pal, 8, forty.get(), 6},
        {"RGB24 into a palette, nearest other", rgb, 24, nullptr, pal, 8, forty.get(), 3},
        {"GRAY8 into a palette, nearest other", grey, 8, nullptr, pal, 8, forty.get(), 3},
        {"RGB24 into 1 bit, Bayer", rgb, 24, nullptr, bit, 1, nullptr, 3},
        {"GRAY8 into 1 bit, 8x8 screen", grey, 8, nullptr, bit, 1, nullptr, 4},
        {"PALETTE into 1 bit, 16x16 screen", pal, 8, entries.get(), bit, 1, nullptr, 5},
        {"RGB24 into 1 bit, kind 6", rgb, 24, nullptr, bit, 1, nullptr, 6},
    };
    const int32_t width = 400, height = 330;
    // The inner cuts at 37, 211, 13 and 170 are not multiples of 8. A dither that restarted its
    // matrix at each rectangle's corner would give other pixels in the pieces.
    const int32_t cutsX[] = {0, 37, 211, width}, cutsY[] = {0, 13, 170, height};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape ss = {c.sourceType, c.sourceBits, width, height}, ds = {c.destType, c.destBits, width, height};
        const std::vector<uint8_t> pixels = imgtest::RandomPixels(ss, 21),
                                   start = imgtest::RandomPixels(ds, 22);
        // Source and start pixels are the same in each run, so the results can differ only through
        // storage or cutting. On failure it returns an empty vector, because the fatal gtest
        // macros cannot leave a lambda that returns a value.
        auto convert = [&](int32_t sourceStorage, int32_t destStorage, bool pieces) {
            ImagePtr source = MakeImage(ss, c.sourcePalette, sourceStorage, &pixels);
            ImagePtr dest = MakeImage(ds, c.destPalette, destStorage, &start);
            EXPECT_TRUE(source && dest);
            if (!source || !dest) return std::vector<uint8_t>();
            ContextPtr context = Context(c.kind);
            for (int32_t i = 0; i < (pieces ? 3 : 1); ++i)
                for (int32_t j = 0; j < (pieces ? 3 : 1); ++j) {
                    // The piece has the same corner in source and destination, so the pieces
                    // together cover the whole image without shifting it.
                    int32_t x = pieces ? cutsX[i] : 0, y = pieces ? cutsY[j] : 0;
                    int32_t w = pieces ? cutsX[i + 1] - x : width, h = pieces ? cutsY[j + 1] - y : height;
                    EXPECT_EQ(1, IMGConvertImage(context.get(), dest.get(), x, y, source.get(), x, y, w, h));
                }
            return ReadPixels(dest.get());
        };
        const std::vector<uint8_t> whole = convert(IMG_STORAGE_HEAP, IMG_STORAGE_HEAP, false);
        // Without this check two failed conversions, both empty, would compare as equal.
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(Differing(convert(IMG_STORAGE_CACHE, IMG_STORAGE_CACHE, false), whole), 0u)
            << "cache to cache";
        EXPECT_EQ(Differing(convert(IMG_STORAGE_HEAP, IMG_STORAGE_CACHE, false), whole), 0u)
            << "heap to cache";
        EXPECT_EQ(Differing(convert(IMG_STORAGE_CACHE, IMG_STORAGE_HEAP, false), whole), 0u)
            << "cache to heap";
        EXPECT_EQ(Differing(convert(IMG_STORAGE_HEAP, IMG_STORAGE_HEAP, true), whole), 0u) << "in pieces";
    }
}

// Palette sources whose indices reach past their entries: every such index
// converts as entry 0, into direct types, palettes and 1 bit, by kind 1 and
// by the default kind.
TEST_F(ConvertKinds, IndicesPastTheEntriesTakeEntryZero) {
    // Each count is below what the depth can index, so random pixels include indices past the end:
    // with 4 bits and 10 entries these are 10 to 15.
    struct Source {
        int32_t bits, count;
    } sources[] = {{1, 1}, {4, 10}, {4, 1}, {8, 50}};
    struct Dest {
        const char* name;
        int32_t type, bits, count;
    } dests[] = {{"RGB24", IMG_TYPE_RGB24, 24, 0},     {"GRAY8", IMG_TYPE_GRAY8, 8, 0},
                 {"GRAY16", IMG_TYPE_GRAY16, 16, 0},   {"RGB48", IMG_TYPE_RGB48, 48, 0},
                 {"CMYK32", IMG_TYPE_CMYK32, 32, 0},   {"BITMAP1", IMG_TYPE_BITMAP1, 1, 0},
                 {"PALETTE1", IMG_TYPE_PALETTE, 1, 2}, {"PALETTE4", IMG_TYPE_PALETTE, 4, 16},
                 {"PALETTE8", IMG_TYPE_PALETTE, 8, 30}};
    for (const Source& src : sources) {
        PalettePtr sp = RandomPalette(src.count, 31);
        for (const Dest& dst : dests) {
            PalettePtr dp = dst.count ? RandomPalette(dst.count, 32) : nullptr;
            for (int32_t kind : {IMG_CONVERT_NEAREST, IMG_CONVERT_ORDERED}) {
                // An 8-bit palette source goes to 1 bit by an ordered matrix under this kind,
                // while Model knows only the grey threshold. The smaller palettes keep the
                // threshold under either kind and stay in.
                if (kind == IMG_CONVERT_ORDERED && src.bits == 8 && dst.type == IMG_TYPE_BITMAP1) continue;
                SCOPED_TRACE(std::to_string(src.bits) + "-bit source of " + std::to_string(src.count) +
                             " entries to " + dst.name + ", kind " + std::to_string(kind));
                Pair p({IMG_TYPE_PALETTE, src.bits, 300, 200}, {dst.type, dst.bits, 300, 200}, sp.get(),
                       dp.get());
                const int32_t x = 1, y = 2, sx = 3, sy = 1, w = 290, h = 190;
                Pixels want = p.d;
                for (int32_t j = 0; j < h; ++j)
                    for (int32_t i = 0; i < w; ++i) Model(p.s, sx + i, sy + j, want, x + i, y + j);
                ContextPtr context = Context(kind);
                ASSERT_EQ(1,
                          IMGConvertImage(context.get(), p.dest.get(), x, y, p.source.get(), sx, sy, w, h));
                EXPECT_TRUE(ReadPixels(p.dest.get()) == want.bytes);
            }
        }
    }
}

// The built-in VGA palette by kinds 2 (diffusion per tile), 3 and 6: white
// is index 15 and black 0 everywhere, from an odd x on.
TEST_F(ConvertKinds, VgaWhiteAndBlack) {
    for (int32_t sourceType : {IMG_TYPE_RGB24, IMG_TYPE_GRAY8}) {
        for (int32_t kind : {IMG_CONVERT_DIFFUSE, IMG_CONVERT_ORDERED, IMG_CONVERT_ORDERED16}) {
            for (uint8_t v : {uint8_t(255), uint8_t(0)}) {
                SCOPED_TRACE("source " + std::to_string(sourceType) + " kind " + std::to_string(kind) +
                             " value " + std::to_string(v));
                CLRColor colour = imgtest::Rgb(v, v, v);
                ImagePtr source(
                    IMGCreateImage(sourceType, 400, 300, 0, 0, IMG_STORAGE_CACHE, &colour, nullptr));
                ImagePtr dest(
                    IMGCreateImage(IMG_TYPE_PALETTE16, 400, 300, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr));
                ASSERT_TRUE(source && dest);
                Shape ds = {IMG_TYPE_PALETTE, 4, 400, 300};
                // The destination starts with random indices, and the model holds the same ones,
                // so the untouched border is checked along with the filled area.
                Pixels want = {ds, imgtest::RandomPixels(ds, 4), dest->palette};
                ASSERT_TRUE(WritePixels(dest.get(), want.bytes));
                // A full channel level of 64 is above the largest cell, 63, and a level of 0 is
                // above none, so the matrix position has no influence. The odd corner x = 5 starts
                // in the low nibble of a byte.
                for (int32_t j = 0; j < 280; ++j)
                    for (int32_t i = 0; i < 390; ++i) want.SetSmall(5 + i, 7 + j, v ? 15 : 0);
                ContextPtr context = Context(kind);
                ASSERT_EQ(1, IMGConvertImage(context.get(), dest.get(), 5, 7, source.get(), 2, 3, 390, 280));
                EXPECT_TRUE(ReadPixels(dest.get()) == want.bytes);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The driver: refusals, the caller's opacity and kind, progress.

class ConvertDriver : public imgtest::EngineFixture {};

// Nothing written and 0: a source area outside the source on both roads,
// Hexachrome sources, types outside the classes, empty clips, missing
// images; IMGConvertTile refuses areas outside its tiles.
TEST_F(ConvertDriver, Refusals) {
    Shape rgb = {IMG_TYPE_RGB24, 24, 300, 200}, bit = {IMG_TYPE_BITMAP1, 1, 300, 200},
          cmyk = {IMG_TYPE_CMYK32, 32, 300, 200};
    // The clip case starts at x = -10 with source column 295: clipping moves the source corner to
    // 305, past the width of 300. For the huge width, 10 + INT32_MAX does not fit in 32 bits, and
    // the answer is 0 instead of a clip to 290 columns.
    struct Case {
        const char* name;
        Shape ss, ds;
        int32_t kind, x, y, sx, sy, w, h;
    } cases[] = {
        {"diffusion past the source's right", rgb, bit, 2, 0, 0, 100, 0, 250, 10},
        {"diffusion past the source's top", rgb, bit, 2, 0, 0, 0, 150, 10, 60},
        {"diffusion with the source corner below 0", rgb, bit, 2, 5, 5, -2, 0, 10, 10},
        {"tile walk past the source's right", rgb, cmyk, 1, 0, 0, 100, 0, 250, 10},
        {"tile walk with the clip moving the source corner past it", rgb, cmyk, 1, -10, 0, 295, 0, 20, 10},
        {"tile walk with the source corner below 0", rgb, cmyk, 1, 5, 5, 0, -1, 10, 10},
        {"clip empty: left of the destination", rgb, cmyk, 1, -20, 0, 0, 0, 20, 10},
        {"clip empty: above the destination", rgb, bit, 2, 0, 200, 0, 0, 20, 10},
        {"empty width", rgb, cmyk, 1, 0, 0, 0, 0, 0, 10},
        {"huge width", rgb, cmyk, 1, 10, 0, 0, 0, INT32_MAX, 10},
        {"Hexachrome source", {IMG_TYPE_HEXACHROME48, 48, 300, 200}, rgb, 1, 0, 0, 0, 0, 20, 10},
        {"Hexachrome source to a palette",
         {IMG_TYPE_HEXACHROME48, 48, 300, 200},
         {IMG_TYPE_PALETTE, 8, 300, 200},
         2,
         0,
         0,
         0,
         0,
         20,
         10},
    };
    PalettePtr palette = RandomPalette(30, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The palette is handed to every case but used only where the destination is a palette
        // image.
        Pair p(c.ss, c.ds, nullptr, palette.get());
        ContextPtr context = Context(c.kind);
        EXPECT_EQ(
            0, IMGConvertImage(context.get(), p.dest.get(), c.x, c.y, p.source.get(), c.sx, c.sy, c.w, c.h));
        EXPECT_TRUE(ReadPixels(p.dest.get()) == p.d.bytes);
        // A refusal must leave the context as it was too, even where it comes after the conversion
        // has begun to set it up.
        EXPECT_EQ(c.kind, context->conversionKind);
        EXPECT_EQ(255, context->opacity);
    }
    Pair p(rgb, cmyk, nullptr, nullptr);
    EXPECT_EQ(0, IMGConvertImage(nullptr, nullptr, 0, 0, p.source.get(), 0, 0, 1, 1));
    EXPECT_EQ(0, IMGConvertImage(nullptr, p.dest.get(), 0, 0, nullptr, 0, 0, 1, 1));
    // Tile pairs: the area must lie in both tiles and both images.
    IMGTile* dt = &p.dest->tileRows[0][0];
    IMGTile* st = &p.source->tileRows[0][0];
    // Cache tiles have memory only while locked, so both locks are needed before the accepted
    // call; the destination is locked for writing, the source for reading.
    ASSERT_EQ(1, IMGLockTileWrite(dt));
    ASSERT_EQ(1, IMGLockTileRead(st));
    ContextPtr context = Context(1);
    EXPECT_EQ(1, IMGConvertTile(context.get(), p.dest.get(), dt, 0, 0, p.source.get(), st, 0, 0, 100, 100));
    // This area and the next fit both 300 x 200 images, so it is the tile's own extent that
    // refuses them. Negative corners are refused on either side.
    EXPECT_EQ(0, IMGConvertTile(context.get(), p.dest.get(), dt, 0, 0, p.source.get(), st, 100, 0, 100, 100));
    EXPECT_EQ(0, IMGConvertTile(context.get(), p.dest.get(), dt, 0, 0, p.source.get(), st, 0, 0, 200, 10));
    EXPECT_EQ(0, IMGConvertTile(context.get(), p.dest.get(), dt, -1, 0, p.source.get(), st, 0, 0, 10, 10));
    EXPECT_EQ(0, IMGConvertTile(context.get(), p.dest.get(), dt, 0, 0, p.source.get(), st, 0, -1, 10, 10));
    EXPECT_EQ(0, IMGConvertTile(context.get(), nullptr, dt, 0, 0, p.source.get(), st, 0, 0, 10, 10));
    EXPECT_EQ(0,
              IMGConvertTile(context.get(), p.dest.get(), nullptr, 0, 0, p.source.get(), st, 0, 0, 10, 10));
    IMGUnlockTile(dt);
    IMGUnlockTile(st);
}

// A cache tile that is not locked has no memory: the converters by kind and
// the by-kind road to 1 bit refuse it (0, nothing written) whichever of the
// two tiles it is, as the tile converters do.
TEST_F(ConvertDriver, TilesWithoutMemoryAreRefusedOnTheKindRoads) {
    PalettePtr small = RandomPalette(16, 4), other = RandomPalette(30, 5);
    Shape rgb = {IMG_TYPE_RGB24, 24, 60, 40}, gray = {IMG_TYPE_GRAY8, 8, 60, 40},
          bit = {IMG_TYPE_BITMAP1, 1, 60, 40}, pal4 = {IMG_TYPE_PALETTE, 4, 60, 40},
          pal8 = {IMG_TYPE_PALETTE, 8, 60, 40};
    // One case for each converter family on the kind roads, with several kinds, since the check
    // for memory has to hold before the choice by kind.
    struct Case {
        const char* name;
        Shape ss, ds;
        IMGPalette *sp, *dp;
        int32_t kind;
    } cases[] = {
        {"RGB24 to a palette, nearest", rgb, pal8, nullptr, other.get(), 1},
        {"GRAY8 to a palette, ordered", gray, pal8, nullptr, other.get(), 3},
        {"palette to 1 bit, threshold", pal4, bit, small.get(), nullptr, 1},
        {"palette to 1 bit, diffusion", pal8, bit, other.get(), nullptr, 2},
        {"palette to palette", pal4, pal8, small.get(), other.get(), 1},
        {"RGB24 to 1 bit, ordered", rgb, bit, nullptr, nullptr, 6},
        {"GRAY8 to 1 bit, diffusion", gray, bit, nullptr, nullptr, 2},
    };
    for (const Case& c : cases) {
        for (bool lockSource : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lockSource ? ", destination unlocked" : ", source unlocked"));
            Pair p(c.ss, c.ds, c.sp, c.dp);
            IMGTile* dt = &p.dest->tileRows[0][0];
            IMGTile* st = &p.source->tileRows[0][0];
            // Exactly one of the two tiles is locked. The pair's default cache storage matters
            // here: heap tiles have memory without a lock, so the refusal would not occur.
            ASSERT_EQ(1, lockSource ? IMGLockTileRead(st) : IMGLockTileWrite(dt));
            ContextPtr context = Context(c.kind);
            EXPECT_EQ(
                0, IMGConvertTile(context.get(), p.dest.get(), dt, 0, 0, p.source.get(), st, 0, 0, 20, 10));
            // Releases the one lock taken above; the destination is read back as a whole only
            // after that.
            IMGUnlockTile(lockSource ? st : dt);
            EXPECT_TRUE(ReadPixels(p.dest.get()) == p.d.bytes);
        }
    }
}

// The caller's opacity and kind come back as they were, on every road; the
// conversion itself runs at full opacity. The palette converter sets the
// kind to 1 when it is called by itself.
TEST_F(ConvertDriver, OpacityAndKindRestored) {
    PalettePtr small = RandomPalette(16, 4), other = RandomPalette(16, 5);
    struct Case {
        const char* name;
        Shape ss, ds;
        IMGPalette *sp, *dp;
        int32_t kind;
    } cases[] = {
        {"compose road", {IMG_TYPE_RGB24, 24, 200, 180}, {IMG_TYPE_GRAY8, 8, 200, 180}, nullptr, nullptr, 3},
        {"tile road", {IMG_TYPE_RGB24, 24, 200, 180}, {IMG_TYPE_CMYK32, 32, 200, 180}, nullptr, nullptr, 2},
        {"palette to palette",
         {IMG_TYPE_PALETTE, 4, 200, 180},
         {IMG_TYPE_PALETTE, 4, 200, 180},
         small.get(),
         other.get(),
         3},
        {"diffusion road",
         {IMG_TYPE_GRAY8, 8, 200, 180},
         {IMG_TYPE_BITMAP1, 1, 200, 180},
         nullptr,
         nullptr,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pairs use the default seed and so start with the same pixels. Any difference at the
        // end can come only from the opacity of 100 set for the second.
        Pair full(c.ss, c.ds, c.sp, c.dp), part(c.ss, c.ds, c.sp, c.dp);
        ContextPtr plain = Context(c.kind);
        ASSERT_EQ(1, IMGConvertImage(plain.get(), full.dest.get(), 3, 2, full.source.get(), 1, 4, 190, 170));
        ContextPtr context = Context(c.kind);
        IMGSetOpacity(context.get(), 100);
        ASSERT_EQ(1,
                  IMGConvertImage(context.get(), part.dest.get(), 3, 2, part.source.get(), 1, 4, 190, 170));
        EXPECT_EQ(100, IMGGetOpacity(context.get()));
        EXPECT_EQ(c.kind, context->conversionKind);
        EXPECT_TRUE(ReadPixels(full.dest.get()) == ReadPixels(part.dest.get()));
    }
    // Heap storage, so that the tiles can be used below without locking them.
    Pair p({IMG_TYPE_PALETTE, 4, 200, 180}, {IMG_TYPE_PALETTE, 4, 200, 180}, small.get(), other.get(),
           IMG_STORAGE_HEAP, IMG_STORAGE_HEAP);
    IMGTile* dt = &p.dest->tileRows[0][0];
    IMGTile* st = &p.source->tileRows[0][0];
    ContextPtr context = Context(3);
    int32_t handled = 0;
    // Called directly, the converter takes the size first and then the corners in the two tiles.
    // It sets the kind to 1 and leaves it so; IMGConvertImage is what puts the caller's kind back.
    EXPECT_EQ(1, IMGConvertPaletteToPalette(context.get(), 10, 10, p.dest.get(), dt, 1, 1, p.source.get(), st,
                                            3, 3, &handled));
    EXPECT_EQ(1, handled);
    EXPECT_EQ(1, context->conversionKind);
}

// A source palette whose count says more than the 256 entries it has room
// for converts by those 256, to 1 bit and to another palette: the kind
// converters' index tables stay 256 long.
TEST_F(ConvertDriver, ASourcePaletteCountPastItsRoomTakesItsEntries) {
    PalettePtr entries = RandomPalette(256, 11), target = RandomPalette(40, 12);
    struct Case {
        const char* name;
        Shape ds;
        IMGPalette* dp;
        int32_t kind;
        IMGKindConvertProc convert;
    } cases[] = {
        {"to 1 bit", {IMG_TYPE_BITMAP1, 1, 70, 50}, nullptr, 1, IMGConvertPaletteToBitmap},
        {"to a palette", {IMG_TYPE_PALETTE, 8, 70, 50}, target.get(), 1, IMGConvertPaletteToPalette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> results[2];
        // The first pass, with the true count of 256, supplies the reference for the second, which
        // claims 300. Source indices are 8 bits wide and so stay below 256 in both.
        for (int16_t count : {256, 300}) {
            Pair p({IMG_TYPE_PALETTE, 8, 70, 50}, c.ds, entries.get(), c.dp, IMG_STORAGE_HEAP,
                   IMG_STORAGE_HEAP);
            // Set after the image was made, so creation still sees the true count.
            p.source->palette->count = count;
            ContextPtr context = Context(c.kind);
            int32_t handled = 0;
            EXPECT_EQ(1, c.convert(context.get(), 60, 40, p.dest.get(), &p.dest->tileRows[0][0], 2, 3,
                                   p.source.get(), &p.source->tileRows[0][0], 4, 5, &handled));
            EXPECT_EQ(1, handled);
            // Put back before the pair is destroyed, so that neither the cleanup nor the next pass
            // meets the false count.
            p.source->palette->count = 256;
            // The comparison serves as the index: 0 for 256 and 1 for 300.
            results[count == 300] = ReadPixels(p.dest.get());
        }
        EXPECT_TRUE(results[0] == results[1]);
    }
}

// Progress: every report lies in one range that never runs back, through
// the nested ranges of the tile walk and of two-step roads; a 0 answer at
// any report stops the conversion with 0 at once and leaves the caller's
// callback, opacity and kind in place.
TEST_F(ConvertDriver, ProgressAndCancel) {
    PalettePtr palette = RandomPalette(60, 7);
    struct Case {
        const char* name;
        Shape ss, ds;
        int32_t kind;
    } cases[] = {
        {"tile converter", {IMG_TYPE_RGB24, 24, 400, 330}, {IMG_TYPE_CMYK32, 32, 400, 330}, 1},
        {"through RGB24", {IMG_TYPE_CMYK32, 32, 400, 330}, {IMG_TYPE_PALETTE, 8, 400, 330}, 1},
        {"through GRAY8", {IMG_TYPE_LAB24, 24, 400, 330}, {IMG_TYPE_BITMAP1, 1, 400, 330}, 3},
        {"through an RGB24 image", {IMG_TYPE_BITMAP1, 1, 400, 330}, {IMG_TYPE_PALETTE, 8, 400, 330}, 3},
        {"by kind", {IMG_TYPE_GRAY8, 8, 400, 330}, {IMG_TYPE_PALETTE, 8, 400, 330}, 3},
        {"ordered to 1 bit", {IMG_TYPE_RGB24, 24, 400, 330}, {IMG_TYPE_BITMAP1, 1, 400, 330}, 6},
        {"whole-rectangle diffusion", {IMG_TYPE_RGB24, 24, 400, 330}, {IMG_TYPE_BITMAP1, 1, 400, 330}, 2},
    };
    struct Log {
        std::vector<std::pair<uint32_t, uint32_t>> reports;
        size_t cancelAt = 0;  // 1-based; 0 never
        // Static, so that its address fits a plain callback pointer; the log comes in through the
        // data argument.
        static int32_t Report(uint32_t done, uint32_t total, void* data) {
            Log* log = static_cast<Log*>(data);
            log->reports.push_back({done, total});
            // Gives 0 at the chosen report and 1 at the others. The report is added first, so the
            // size is at least 1 here and a cancelAt of 0 cannot match.
            return log->reports.size() != log->cancelAt;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log full;
        {
            Pair p(c.ss, c.ds, nullptr, palette.get());
            ContextPtr context = Context(c.kind);
            context->progress = &Log::Report;
            context->progressData = &full;
            ASSERT_EQ(1, IMGConvertImage(context.get(), p.dest.get(), 1, 2, p.source.get(), 3, 1, 390, 320));
        }
        // With at least three reports, n / 3 below is 1 or more. A smaller count would make it 0,
        // which means no cancelling, and the expected result of 0 would not come.
        ASSERT_GT(full.reports.size(), 2u);
        uint32_t total = full.reports[0].second, last = 0;
        for (const auto& r : full.reports) {
            // Nested steps must be scaled into the caller's range: a step that reported its own
            // total would fail here, and one that began again at 0 would fail the next check.
            EXPECT_EQ(total, r.second);
            EXPECT_LE(last, r.first);
            EXPECT_LE(r.first, r.second);
            last = r.first;
        }
        size_t n = full.reports.size();
        // The points include the last report, so a 0 answer counts even when the work is already
        // done.
        for (size_t at : {size_t(1), size_t(2), n / 3, n / 2, n - 1, n}) {
            SCOPED_TRACE("cancel at report " + std::to_string(at) + " of " + std::to_string(n));
            Pair p(c.ss, c.ds, nullptr, palette.get());
            Log log;
            log.cancelAt = at;
            ContextPtr context = Context(c.kind);
            context->progress = &Log::Report;
            context->progressData = &log;
            IMGSetOpacity(context.get(), 77);
            EXPECT_EQ(0, IMGConvertImage(context.get(), p.dest.get(), 1, 2, p.source.get(), 3, 1, 390, 320));
            // No report may follow the one that was answered with 0.
            EXPECT_EQ(at, log.reports.size());
            // The conversion may install callbacks of its own for the nested ranges, so the early
            // exit has to restore the caller's function and data as well as opacity and kind.
            EXPECT_EQ(&Log::Report, context->progress);
            EXPECT_EQ(&log, context->progressData);
            EXPECT_EQ(77, IMGGetOpacity(context.get()));
            EXPECT_EQ(c.kind, context->conversionKind);
        }
    }
}

}  // namespace
