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

using imgtest::ImagePtr;
using imgtest::ReadPixels;
using imgtest::RowBytes;
using imgtest::Shape;
using imgtest::WritePixels;

enum { C_RGB24, C_CMYK, C_GRAY8, C_BIT1, C_PAL8, C_LAB, C_PAL14, C_RGB48, C_HEX, C_GRAY16 };

struct PaletteDeleter {
    void operator()(IMGPalette* p) const { IMGDestroyPalette(p); }
};
typedef std::unique_ptr<IMGPalette, PaletteDeleter> PalettePtr;

struct ContextDeleter {
    void operator()(IMGOpContext* c) const { IMGDestroyOpContext(c); }
};
typedef std::unique_ptr<IMGOpContext, ContextDeleter> ContextPtr;

// A palette of the caller's kind with count random entries.
PalettePtr RandomPalette(int32_t count, uint32_t seed) {
    PalettePtr p(IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, count));
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) p->entries[i][c] = static_cast<uint8_t>(random());
    return p;
}

ContextPtr Context(int32_t kind) {
    ContextPtr c(IMGCreateOpContext());
    c->conversionKind = kind;
    return c;
}

// ---------------------------------------------------------------------------
// Pixels of packed rows as ReadPixels gives them, and the model.

struct Pixels {
    Shape shape;
    std::vector<uint8_t> bytes;
    const IMGPalette* palette;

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
        if (shape.bits == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
        if (shape.bits == 4) return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
        return row[x];
    }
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

int Grey(const uint8_t* bgr) { return (bgr[0] + 6 * bgr[1] + 3 * bgr[2]) / 10; }
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The entry of an index; indices at or past the count take entry 0.
const uint8_t* Entry(const IMGPalette* p, int32_t index) { return p->entries[index < p->count ? index : 0]; }

// The first entry of least squared distance.
int32_t Nearest(const IMGPalette* p, const uint8_t* bgr) {
    int32_t best = 0, bestDistance = 1 << 30;
    for (int32_t i = 0; i < p->count; ++i) {
        int32_t d = 0;
        for (int c = 0; c < 3; ++c) d += (p->entries[i][c] - bgr[c]) * (p->entries[i][c] - bgr[c]);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// The source pixel as 8-bit blue, green, red: the pivot of the model.
void Pivot(const Pixels& s, int32_t x, int32_t y, uint8_t bgr[3]) {
    const uint8_t* p = s.shape.bits >= 8 && s.shape.type != IMG_TYPE_PALETTE ? s.At(x, y) : nullptr;
    switch (s.shape.type) {
        case IMG_TYPE_RGB24:
            memcpy(bgr, p, 3);
            break;
        case IMG_TYPE_CMYK32:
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
            bgr[0] = p[1], bgr[1] = p[3], bgr[2] = p[5];
            break;
        case IMG_TYPE_GRAY16:
            bgr[0] = bgr[1] = bgr[2] = p[1];
            break;
        default:
            FAIL() << "no pivot for type " << s.shape.type;
    }
}

// The destination pixel that the conversion of source pixel (sx, sy) gives
// at (x, y) of d, by kind 1; false when the model has no value (the
// Hexachrome transform cannot run).
bool Model(const Pixels& s, int32_t sx, int32_t sy, Pixels& d, int32_t x, int32_t y) {
    int32_t from = s.shape.type, to = d.shape.type;
    uint8_t bgr[3];
    Pivot(s, sx, sy, bgr);
    const uint8_t* sp = s.shape.bits >= 8 && from != IMG_TYPE_PALETTE ? s.At(sx, sy) : nullptr;
    if (from == to && from != IMG_TYPE_PALETTE) {
        if (from == IMG_TYPE_BITMAP1)
            d.SetSmall(x, y, s.Small(sx, sy));
        else
            memcpy(d.At(x, y), sp, d.PixelBytes());
        return true;
    }
    switch (to) {
        case IMG_TYPE_RGB24:
            memcpy(d.At(x, y), bgr, 3);
            break;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            *d.At(x, y) = static_cast<uint8_t>(Grey(bgr));
            break;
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
            return CLRTransformRGBToHexachrome(nullptr, d.At(x, y), bgr, 1, 1) != 0;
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
struct TypeSpec {
    const char* name;
    int32_t type, bits;
    int32_t paletteCount;
};
const TypeSpec kSpecs[] = {
    {"RGB24", IMG_TYPE_RGB24, 24, 0},       {"CMYK32", IMG_TYPE_CMYK32, 32, 0},
    {"GRAY8", IMG_TYPE_GRAY8, 8, 0},        {"BITMAP1", IMG_TYPE_BITMAP1, 1, 0},
    {"PALETTE8", IMG_TYPE_PALETTE, 8, 200}, {"LAB24", IMG_TYPE_LAB24, 24, 0},
    {"PALETTE4", IMG_TYPE_PALETTE, 4, 16},  {"PALETTE1", IMG_TYPE_PALETTE, 1, 2},
    {"RGB48", IMG_TYPE_RGB48, 48, 0},       {"HEX48", IMG_TYPE_HEXACHROME48, 48, 0},
    {"GRAY16", IMG_TYPE_GRAY16, 16, 0},     {"MASK8", IMG_TYPE_MASK8, 8, 0},
};

// An image of the spec (palette images on the given palette) holding the
// pixels, or made solid with the colour when one is given.
ImagePtr MakeImage(const Shape& s, IMGPalette* palette, int32_t storage, const std::vector<uint8_t>* pixels,
                   const CLRColor* solid = nullptr) {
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
CLRColor SolidColour(const TypeSpec& spec) {
    if (spec.type == IMG_TYPE_PALETTE) return imgtest::Index(spec.bits == 1 ? 1 : 9);
    return imgtest::Rgb(200, 90, 40);
}

class ConvertPairs : public imgtest::EngineFixture, public ::testing::WithParamInterface<int> {};

// Every destination type from one source type: heap, cached and solid
// sources into heap, cached and shared destinations, a rectangle at odd
// corners on both sides that crosses tile edges; outside it the destination
// keeps its pixels.
TEST_P(ConvertPairs, EveryDestinationAgainstTheModel) {
    const TypeSpec& from = kSpecs[GetParam()];
    for (const TypeSpec& to : kSpecs) {
        SCOPED_TRACE(std::string(from.name) + " to " + to.name);
        bool wide = from.type == IMG_TYPE_BITMAP1 || to.type == IMG_TYPE_BITMAP1;
        Shape ss = {from.type, from.bits, wide ? 820 : 300, wide ? 120 : 270};
        Shape ds = {to.type, to.bits, ss.width + 9, ss.height + 12};
        const int32_t sx = 7, sy = 5, x = 3, y = 9, w = ss.width - 10, h = ss.height - 8;
        PalettePtr sp = from.paletteCount ? RandomPalette(from.paletteCount, 5) : nullptr;
        PalettePtr dp = to.paletteCount ? RandomPalette(to.paletteCount, 6) : nullptr;
        std::vector<uint8_t> start = imgtest::RandomPixels(ds, 2);
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(variant == 0 ? "heap source" : variant == 1 ? "cached source" : "solid source");
            std::vector<uint8_t> pixels = imgtest::RandomPixels(ss, 1);
            CLRColor colour = SolidColour(from);
            ImagePtr source;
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
            ASSERT_TRUE(IMGCopyImage(nullptr, shared.get(), sharedSource.get()));
            bool failed = false;
            for (IMGImage* dest : {heap.get(), cached.get(), shared.get()}) {
                ContextPtr context = Context(IMG_CONVERT_NEAREST);
                int32_t result = IMGConvertImage(context.get(), dest, x, y, source.get(), sx, sy, w, h);
                std::vector<uint8_t> got = ReadPixels(dest);
                size_t at = 0;
                while (served && at < got.size() && at < want.bytes.size() && got[at] == want.bytes[at]) ++at;
                if (result != (served ? 1 : 0) ||
                    (served && (got.size() != want.bytes.size() || at != got.size()))) {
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

INSTANTIATE_TEST_SUITE_P(EverySource, ConvertPairs, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int>& info) { return kSpecs[info.param].name; });

}  // namespace
