// The colour-managed tile converters and the plan's colour row converters
// against a per-pixel model of each pixel type: without the colour-profile
// engine the model converts by the colour formulas; with the engine (the
// engine core behind the colour tests' transform host) it converts each
// pixel by the colour library's own row transforms, one pixel at a time.
// Areas sit inside heap images and at the top-right edges of cache tiles,
// 1-bit sources at bit offsets 1 to 7 and 4-bit ones at odd columns.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "colour/clrformula.h"
#include "colour/clrrows.h"
#include "colour/clrxform.h"
#include "colour/tests/corehost.h"
#include "colour/tests/fakesystem.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/tests/imageharness.h"

// The program's road (a colour context on the colour library's Windows host,
// with the test kit's box watcher) is a program of its own, so that the
// engine's test programs link only the engine and the portable colour
// library.
#ifdef RASTER_PROGRAM_ROAD
#include "colour/win/clrcontext.h"
#include "colour/clrengine.h"
#include "colour/tests/colourtree.h"
#endif

namespace {

using imgtest::ImagePtr;

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------

// Per-pixel colour steps: blue-green-red, CMYK and LAB255 bytes.
struct ColourOps {
    std::function<void(const uint8_t* bgr, uint8_t* cmyk)> rgbToCmyk;
    std::function<void(const uint8_t* cmyk, uint8_t* bgr)> cmykToRgb;
    std::function<void(const uint8_t* bgr, uint8_t* lab)> rgbToLab;
    std::function<void(const uint8_t* lab, uint8_t* bgr)> labToRgb;
    std::function<void(const uint8_t* cmyk, uint8_t* lab)> cmykToLab;
    std::function<void(const uint8_t* lab, uint8_t* cmyk)> labToCmyk;
    std::function<void(const uint8_t* bgr, uint8_t* hex)> rgbToHex;
};

void FormulaRgbToCmyk(const uint8_t* bgr, uint8_t* cmyk) {
    int c = 255 - bgr[2], m = 255 - bgr[1], y = 255 - bgr[0];
    int k = std::min(c, std::min(m, y));
    cmyk[0] = uint8_t(c - k), cmyk[1] = uint8_t(m - k), cmyk[2] = uint8_t(y - k), cmyk[3] = uint8_t(k);
}
void FormulaCmykToRgb(const uint8_t* cmyk, uint8_t* bgr) {
    auto one = [&](int ink) { return uint8_t(ink + cmyk[3] > 255 ? 0 : 255 - (ink + cmyk[3])); };
    bgr[2] = one(cmyk[0]), bgr[1] = one(cmyk[1]), bgr[0] = one(cmyk[2]);
}

// The formulas the library falls back to (the LAB ones are the colour
// library's, whose own tests hold them to the written formula).
ColourOps FormulaOps() {
    ColourOps o;
    o.rgbToCmyk = FormulaRgbToCmyk;
    o.cmykToRgb = FormulaCmykToRgb;
    o.rgbToLab = CLRFormulaRGBToLAB;
    o.labToRgb = CLRFormulaLABToRGB;
    o.cmykToLab = [](const uint8_t* cmyk, uint8_t* lab) {
        uint8_t bgr[3];
        FormulaCmykToRgb(cmyk, bgr);
        CLRFormulaRGBToLAB(bgr, lab);
    };
    o.labToCmyk = [](const uint8_t* lab, uint8_t* cmyk) {
        uint8_t bgr[3];
        CLRFormulaLABToRGB(lab, bgr);
        FormulaRgbToCmyk(bgr, cmyk);
    };
    // Cyan, magenta, yellow, black in bytes 3, 2, 0, 5; the two further inks 0.
    o.rgbToHex = [](const uint8_t* bgr, uint8_t* hex) {
        uint8_t cmyk[4];
        FormulaRgbToCmyk(bgr, cmyk);
        hex[3] = cmyk[0], hex[2] = cmyk[1], hex[0] = cmyk[2], hex[5] = cmyk[3], hex[1] = hex[4] = 0;
    };
    return o;
}

// The library's row transforms, one pixel a call.
ColourOps LibraryOps() {
    ColourOps o;
    auto one = [](int (*f)(const CLRModeTable*, uint8_t*, const uint8_t*, int, int), int outBytes) {
        return [f, outBytes](const uint8_t* in, uint8_t* out) {
            uint8_t src[8] = {}, dst[8] = {};
            memcpy(src, in, 4);
            EXPECT_NE(f(nullptr, dst, src, 1, 1), 0);
            memcpy(out, dst, static_cast<size_t>(outBytes));
        };
    };
    o.rgbToCmyk = one(CLRTransformRGBToCMYK, 4);
    o.cmykToRgb = one(CLRTransformCMYKToRGB, 3);
    o.rgbToLab = one(CLRTransformRGBToLAB, 3);
    o.labToRgb = one(CLRTransformLABToRGB, 3);
    o.cmykToLab = one(CLRTransformCMYKToLAB, 3);
    o.labToCmyk = one(CLRTransformLABToCMYK, 4);
    o.rgbToHex = [](const uint8_t* in, uint8_t* out) {
        uint8_t src[4] = {in[0], in[1], in[2], 0}, dst[8] = {};
        // With or without the Hexachrome transform the library writes the pixel
        // (by formula without it).
        CLRTransformRGBToHexachrome(nullptr, dst, src, 1, 1);
        memcpy(out, dst, 6);
    };
    return o;
}

int Bytes(int type) {
    switch (type) {
        case IMG_TYPE_CMYK32:
            return 4;
        case IMG_TYPE_GRAY8:
            return 1;
        case IMG_TYPE_GRAY16:
            return 2;
        case IMG_TYPE_RGB48:
        case IMG_TYPE_HEXACHROME48:
            return 6;
        default:
            return 3;
    }
}

enum Space { RGB, CMYK, LAB };
struct Colour {
    Space space;
    uint8_t v[4];
};

uint8_t Grey(const uint8_t* bgr) { return uint8_t((bgr[0] + 6 * bgr[1] + 3 * bgr[2]) / 10); }

// Pixel x of a packed row of the image's type as the converters' pivot sees it.
Colour ReadPixel(const IMGImage* image, const uint8_t* row, int x) {
    Colour c = {RGB, {0, 0, 0, 0}};
    auto rgb = [&](uint8_t b, uint8_t g, uint8_t r) { c.v[0] = b, c.v[1] = g, c.v[2] = r; };
    const int bits = image->bitsPerPixel;
    switch (image->type) {
        case IMG_TYPE_RGB24:
            rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
            break;
        case IMG_TYPE_GRAY8:
            rgb(row[x], row[x], row[x]);
            break;
        case IMG_TYPE_GRAY16:
            rgb(row[2 * x + 1], row[2 * x + 1], row[2 * x + 1]);
            break;
        case IMG_TYPE_RGB48:
            rgb(row[6 * x + 1], row[6 * x + 3], row[6 * x + 5]);
            break;
        case IMG_TYPE_BITMAP1: {
            uint8_t v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            rgb(v, v, v);
            break;
        }
        case IMG_TYPE_PALETTE: {
            int index = bits == 8   ? row[x]
                        : bits == 4 ? (x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4)
                                    : (row[x / 8] >> (7 - x % 8)) & 1;
            if (index >= image->palette->count) index = 0;
            const uint8_t* e = image->palette->entries[index];
            rgb(e[0], e[1], e[2]);
            break;
        }
        case IMG_TYPE_CMYK32:
            c.space = CMYK;
            memcpy(c.v, row + 4 * x, 4);
            break;
        case IMG_TYPE_LAB24:
            c.space = LAB;
            memcpy(c.v, row + 3 * x, 3);
            break;
    }
    return c;
}

// The destination pixel of the type from the colour.
void WritePixel(const ColourOps& ops, int type, const Colour& c, uint8_t* out) {
    uint8_t bgr[3];
    if (type == IMG_TYPE_CMYK32) {
        if (c.space == RGB) ops.rgbToCmyk(c.v, out);
        if (c.space == LAB) ops.labToCmyk(c.v, out);
        return;
    }
    if (type == IMG_TYPE_LAB24) {
        if (c.space == RGB) ops.rgbToLab(c.v, out);
        if (c.space == CMYK) ops.cmykToLab(c.v, out);
        return;
    }
    if (c.space == CMYK)
        ops.cmykToRgb(c.v, bgr);
    else if (c.space == LAB)
        ops.labToRgb(c.v, bgr);
    else
        memcpy(bgr, c.v, 3);
    switch (type) {
        case IMG_TYPE_RGB24:
            memcpy(out, bgr, 3);
            break;
        case IMG_TYPE_GRAY8:
            out[0] = Grey(bgr);
            break;
        case IMG_TYPE_GRAY16:
            out[0] = out[1] = Grey(bgr);
            break;
        case IMG_TYPE_RGB48:
            for (int k = 0; k < 3; ++k) out[2 * k] = out[2 * k + 1] = bgr[k];
            break;
        case IMG_TYPE_HEXACHROME48:
            ops.rgbToHex(bgr, out);
            break;
    }
}

// ---------------------------------------------------------------------------
// Images and the cases
// ---------------------------------------------------------------------------

struct Case {
    const char* name;
    IMGTileConvertProc convert;
    int sourceType, sourceBits, destType;
};

const Case kCases[] = {
    {"RGB24 to CMYK", IMGConvertRGB24TileToCMYK, IMG_TYPE_RGB24, 24, IMG_TYPE_CMYK32},
    {"GRAY8 to CMYK", IMGConvertGray8TileToCMYK, IMG_TYPE_GRAY8, 8, IMG_TYPE_CMYK32},
    {"GRAY16 to CMYK", IMGConvertGray16TileToCMYK, IMG_TYPE_GRAY16, 16, IMG_TYPE_CMYK32},
    {"RGB48 to CMYK", IMGConvertRGB48TileToCMYK, IMG_TYPE_RGB48, 48, IMG_TYPE_CMYK32},
    {"BITMAP1 to CMYK", IMGConvertBitmapTileToCMYK, IMG_TYPE_BITMAP1, 1, IMG_TYPE_CMYK32},
    {"PALETTE 1 to CMYK", IMGConvertPaletteTileToCMYK, IMG_TYPE_PALETTE, 1, IMG_TYPE_CMYK32},
    {"PALETTE 4 to CMYK", IMGConvertPaletteTileToCMYK, IMG_TYPE_PALETTE, 4, IMG_TYPE_CMYK32},
    {"PALETTE 8 to CMYK", IMGConvertPaletteTileToCMYK, IMG_TYPE_PALETTE, 8, IMG_TYPE_CMYK32},
    {"CMYK to RGB24", IMGConvertCMYKTileToRGB24, IMG_TYPE_CMYK32, 32, IMG_TYPE_RGB24},
    {"CMYK to GRAY8", IMGConvertCMYKTileToGray8, IMG_TYPE_CMYK32, 32, IMG_TYPE_GRAY8},
    {"CMYK to RGB48", IMGConvertCMYKTileToRGB48, IMG_TYPE_CMYK32, 32, IMG_TYPE_RGB48},
    {"CMYK to GRAY16", IMGConvertCMYKTileToGray16, IMG_TYPE_CMYK32, 32, IMG_TYPE_GRAY16},
    {"CMYK to LAB", IMGConvertCMYKTileToLab, IMG_TYPE_CMYK32, 32, IMG_TYPE_LAB24},
    {"LAB to RGB24", IMGConvertLabTileToRGB24, IMG_TYPE_LAB24, 24, IMG_TYPE_RGB24},
    {"LAB to GRAY8", IMGConvertLabTileToGray8, IMG_TYPE_LAB24, 24, IMG_TYPE_GRAY8},
    {"LAB to CMYK", IMGConvertLabTileToCMYK, IMG_TYPE_LAB24, 24, IMG_TYPE_CMYK32},
    {"LAB to RGB48", IMGConvertLabTileToRGB48, IMG_TYPE_LAB24, 24, IMG_TYPE_RGB48},
    {"LAB to GRAY16", IMGConvertLabTileToGray16, IMG_TYPE_LAB24, 24, IMG_TYPE_GRAY16},
    {"RGB24 to LAB", IMGConvertRGB24TileToLab, IMG_TYPE_RGB24, 24, IMG_TYPE_LAB24},
    {"GRAY8 to LAB", IMGConvertGray8TileToLab, IMG_TYPE_GRAY8, 8, IMG_TYPE_LAB24},
    {"GRAY16 to LAB", IMGConvertGray16TileToLab, IMG_TYPE_GRAY16, 16, IMG_TYPE_LAB24},
    {"RGB48 to LAB", IMGConvertRGB48TileToLab, IMG_TYPE_RGB48, 48, IMG_TYPE_LAB24},
    {"RGB24 to HEXACHROME", IMGConvertRGB24TileToHexachrome, IMG_TYPE_RGB24, 24, IMG_TYPE_HEXACHROME48},
};

// Palettes of random colours with fewer entries than their indices reach
// (2 entries of 1 bit, 11 of 4, 200 of 8), so that indices past the count
// show entry 0.
struct Palettes {
    IMGPalette* of[9] = {};
    Palettes() {
        std::mt19937 random(77);
        for (int bits : {1, 4, 8}) {
            const int count = bits == 1 ? 2 : bits == 4 ? 11 : 200;
            IMGPalette* p = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, count);
            for (int i = 0; p && i < count; ++i)
                for (int k = 0; k < 3; ++k) p->entries[i][k] = uint8_t(random());
            of[bits] = p;
        }
    }
    ~Palettes() {
        for (IMGPalette* p : of)
            if (p) IMGDestroyPalette(p);
    }
};

IMGImage* NewImage(int type, int bits, int width, int height, int storage, IMGPalette* palette) {
    if (type == IMG_TYPE_PALETTE)
        return IMGCreatePalettedImage(palette, width, height, bits, 1, 0, 0, storage, nullptr, nullptr);
    return IMGCreateImage(type, width, height, 0, 0, storage, nullptr, nullptr);
}

struct Area {
    int x, y, sx, sy, width, height;  // image coordinates of both corners
};

// The outcome of one converter call on a tile pair.
struct TileRun {
    int32_t result;
    std::vector<uint8_t> before, after, source;  // packed image rows
};

// Fills both images with random pixels and converts the area, whose two
// corners lie in one tile of each image.
TileRun Convert(const Case& c, IMGImage* dst, IMGImage* src, const Area& a, uint32_t seed,
                IMGOpContext* context = nullptr) {
    TileRun run;
    imgtest::Shape ss = {src->type, src->bitsPerPixel, src->width, src->height};
    imgtest::Shape ds = {dst->type, dst->bitsPerPixel, dst->width, dst->height};
    EXPECT_TRUE(imgtest::WritePixels(src, imgtest::RandomPixels(ss, seed)));
    EXPECT_TRUE(imgtest::WritePixels(dst, imgtest::RandomPixels(ds, seed + 1)));
    run.before = imgtest::ReadPixels(dst);
    run.source = imgtest::ReadPixels(src);
    IMGTile* dt = IMGTileAt(dst, a.x, a.y);
    IMGTile* st = IMGTileAt(src, a.sx, a.sy);
    EXPECT_TRUE(dt && st);
    if (!dt || !st) return run;
    EXPECT_TRUE(IMGLockTileWrite(dt));
    EXPECT_TRUE(IMGLockTileRead(st));
    run.result = c.convert(context, dst, dt, a.x - dt->rect.left, a.y - dt->rect.bottom, src, st,
                           a.sx - st->rect.left, a.sy - st->rect.bottom, a.width, a.height);
    IMGUnlockTile(st);
    IMGUnlockTile(dt);
    run.after = imgtest::ReadPixels(dst);
    return run;
}

// The destination as the model has it: the area's first rows converted
// (all of them unless rowsWritten says fewer), everything else as before.
std::vector<uint8_t> Expected(const ColourOps& ops, const TileRun& run, const IMGImage* dst,
                              const IMGImage* src, const Area& a, int rowsWritten) {
    std::vector<uint8_t> out = run.before;
    const size_t dRow = imgtest::RowBytes({dst->type, dst->bitsPerPixel, dst->width, dst->height});
    const size_t sRow = imgtest::RowBytes({src->type, src->bitsPerPixel, src->width, src->height});
    const int bytes = Bytes(dst->type);
    for (int r = 0; r < rowsWritten; ++r)
        for (int i = 0; i < a.width; ++i) {
            Colour c = ReadPixel(src, &run.source[(a.sy + r) * sRow], a.sx + i);
            WritePixel(ops, dst->type, c, &out[(a.y + r) * dRow + size_t(a.x + i) * bytes]);
        }
    return out;
}

// The first differing pixel, for the message.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                            const IMGImage* dst) {
    const size_t dRow = imgtest::RowBytes({dst->type, dst->bitsPerPixel, dst->width, dst->height});
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i])
            return "first difference at row " + std::to_string(i / dRow) + " byte " +
                   std::to_string(i % dRow) + ": " + std::to_string(got[i]) + " for " +
                   std::to_string(want[i]);
    return got.size() == want.size() ? "" : "sizes differ";
}

// The areas of a case: inside a heap image (source corners at every bit
// offset 1 to 7 for 1-bit sources, odd columns for 4-bit ones), and in a
// cache image up to the top-right edges of a destination tile.
struct Layout {
    int storage;
    int width, height;
    Area area;
};

std::vector<Layout> LayoutsOf(const Case& c, IMGImage* (*make)(const Case&, int, int, int, IMGPalette*),
                              IMGPalette* palette) {
    std::vector<Layout> out;
    std::vector<int> starts;
    if (c.sourceBits == 1)
        starts = {1, 2, 3, 4, 5, 6, 7};
    else if (c.sourceBits == 4)
        starts = {1, 5};
    else
        starts = {4};
    for (int sx : starts) out.push_back({IMG_STORAGE_HEAP, 45, 23, {3, 2, sx, 1, 37, 19}});
    // Cache images of several tiles: the area runs to the right and top
    // edges of the destination tile that holds (150, 140).
    ImagePtr dst(make(c, 1, 300, 270, palette)), src(make(c, 0, 300, 270, palette));
    if (!dst || !src) return out;
    IMGTile* dt = IMGTileAt(dst.get(), 150, 140);
    IMGTile* st = IMGTileAt(src.get(), 150, 140);
    if (!dt || !st) return out;
    Area a;
    a.x = std::max(dt->rect.right - 20, dt->rect.left);
    a.y = std::max(dt->rect.top - 10, dt->rect.bottom);
    a.sx = std::max(st->rect.right - 24, st->rect.left) + (c.sourceBits == 1 ? 3 : c.sourceBits == 4 ? 1 : 0);
    a.sy = std::max(st->rect.top - 12, st->rect.bottom);
    a.width = std::min(dt->rect.right - a.x + 1, st->rect.right - a.sx + 1);
    a.height = std::min(dt->rect.top - a.y + 1, st->rect.top - a.sy + 1);
    out.push_back({IMG_STORAGE_CACHE, 300, 270, a});
    return out;
}

// which: 0 the source, 1 the destination.
IMGImage* MakeFor(const Case& c, int which, int width, int height, IMGPalette* palette, int storage) {
    if (which == 0) return NewImage(c.sourceType, c.sourceBits, width, height, storage, palette);
    return NewImage(c.destType, 0, width, height, storage, nullptr);
}
IMGImage* MakeCached(const Case& c, int which, int width, int height, IMGPalette* palette) {
    return MakeFor(c, which, width, height, palette, IMG_STORAGE_CACHE);
}

class ColourTiles : public imgtest::EngineFixture {
protected:
    // Every case in every layout against the model; expectResult and
    // rowsWritten for the Hexachrome case, whose result the engine decides.
    void CheckAll(const ColourOps& ops, int hexachromeResult) {
        for (const Case& c : kCases) {
            IMGPalette* palette = palettes_.of[c.sourceType == IMG_TYPE_PALETTE ? c.sourceBits : 0];
            for (const Layout& l : LayoutsOf(c, MakeCached, palette)) {
                const Area& a = l.area;
                SCOPED_TRACE(std::string(c.name) + (l.storage == IMG_STORAGE_HEAP ? " heap" : " cache") +
                             " area " + std::to_string(a.x) + "," + std::to_string(a.y) + " from " +
                             std::to_string(a.sx) + "," + std::to_string(a.sy) + " size " +
                             std::to_string(a.width) + "x" + std::to_string(a.height));
                ImagePtr dst(MakeFor(c, 1, l.width, l.height, palette, l.storage));
                ImagePtr src(MakeFor(c, 0, l.width, l.height, palette, l.storage));
                ASSERT_TRUE(dst && src);
                ASSERT_EQ(dst->storage, l.storage);
                TileRun run = Convert(c, dst.get(), src.get(), a, uint32_t(a.sx * 31 + l.storage));
                const bool hex = c.destType == IMG_TYPE_HEXACHROME48;
                const int want = hex ? hexachromeResult : 1;
                EXPECT_EQ(run.result, want);
                // A failing Hexachrome tile stops after its first row.
                const int rows = hex && !want ? 1 : a.height;
                std::vector<uint8_t> expected = Expected(ops, run, dst.get(), src.get(), a, rows);
                EXPECT_TRUE(run.after == expected) << FirstDifference(run.after, expected, dst.get());
            }
        }
    }
    Palettes palettes_;
};

// ---------------------------------------------------------------------------
// Without the engine: the formulas
// ---------------------------------------------------------------------------

TEST_F(ColourTiles, WithoutTheEngineEveryConverterGivesTheFormulasPixelByPixel) { CheckAll(FormulaOps(), 0); }

TEST_F(ColourTiles, ABitmapGivesExactlyTheInksOfBlackAndWhite) {
    const Case& c = kCases[4];
    ASSERT_EQ(c.convert, &IMGConvertBitmapTileToCMYK);
    ImagePtr dst(MakeFor(c, 1, 64, 8, nullptr, IMG_STORAGE_HEAP));
    ImagePtr src(MakeFor(c, 0, 64, 8, nullptr, IMG_STORAGE_HEAP));
    ASSERT_TRUE(dst && src);
    TileRun run = Convert(c, dst.get(), src.get(), {0, 0, 0, 0, 64, 8}, 5);
    ASSERT_EQ(run.result, 1);
    std::set<std::vector<uint8_t>> seen;
    for (size_t i = 0; i < run.after.size(); i += 4)
        seen.insert(std::vector<uint8_t>(run.after.begin() + i, run.after.begin() + i + 4));
    const std::set<std::vector<uint8_t>> inks = {{0, 0, 0, 255}, {0, 0, 0, 0}};
    EXPECT_EQ(seen, inks);
}

// The same CMYK for GRAY8 g as for RGB24 (g, g, g), and for GRAY16 of high
// byte g, over all 256 greys.
TEST_F(ColourTiles, AGreyConvertsAsTheRGBOfThreeEqualChannels) {
    for (int pass = 0; pass < 2; ++pass) {
        const IMGTileConvertProc fromGrey = pass ? IMGConvertGray8TileToLab : IMGConvertGray8TileToCMYK;
        const IMGTileConvertProc fromGrey16 = pass ? IMGConvertGray16TileToLab : IMGConvertGray16TileToCMYK;
        const IMGTileConvertProc fromRgb = pass ? IMGConvertRGB24TileToLab : IMGConvertRGB24TileToCMYK;
        const int destType = pass ? IMG_TYPE_LAB24 : IMG_TYPE_CMYK32;
        ImagePtr grey(IMGCreateImage(IMG_TYPE_GRAY8, 256, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ImagePtr grey16(IMGCreateImage(IMG_TYPE_GRAY16, 256, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ImagePtr rgb(IMGCreateImage(IMG_TYPE_RGB24, 256, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ImagePtr a(IMGCreateImage(destType, 256, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ImagePtr b(IMGCreateImage(destType, 256, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ImagePtr d(IMGCreateImage(destType, 256, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
        ASSERT_TRUE(grey && grey16 && rgb && a && b && d);
        std::vector<uint8_t> g(256), g16(512), c(768);
        for (int i = 0; i < 256; ++i)
            g[i] = uint8_t(i), g16[2 * i] = uint8_t(255 - i), g16[2 * i + 1] = uint8_t(i);
        for (int i = 0; i < 768; ++i) c[i] = uint8_t(i / 3);
        ASSERT_TRUE(imgtest::WritePixels(grey.get(), g) && imgtest::WritePixels(grey16.get(), g16) &&
                    imgtest::WritePixels(rgb.get(), c));
        auto run = [](IMGTileConvertProc f, IMGImage* to, IMGImage* from) {
            return f(nullptr, to, to->tileRows[0], 0, 0, from, from->tileRows[0], 0, 0, 256, 1);
        };
        ASSERT_EQ(run(fromGrey, a.get(), grey.get()), 1);
        ASSERT_EQ(run(fromGrey16, d.get(), grey16.get()), 1);
        ASSERT_EQ(run(fromRgb, b.get(), rgb.get()), 1);
        EXPECT_EQ(imgtest::ReadPixels(a.get()), imgtest::ReadPixels(b.get())) << pass;
        EXPECT_EQ(imgtest::ReadPixels(d.get()), imgtest::ReadPixels(b.get())) << pass;
        if (!pass) {
            std::vector<uint8_t> inks = imgtest::ReadPixels(a.get());
            EXPECT_EQ(std::vector<uint8_t>(inks.begin() + 4 * 128, inks.begin() + 4 * 129),
                      (std::vector<uint8_t>{0, 0, 0, 127}));
        }
    }
}

// ---------------------------------------------------------------------------
// Progress and cancellation
// ---------------------------------------------------------------------------

struct Reports {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    size_t cancelAt = SIZE_MAX;  // the report (0-based) answered with 0
    static int32_t Proc(uint32_t done, uint32_t total, void* data) {
        Reports* r = static_cast<Reports*>(data);
        r->seen.push_back({done, total});
        return r->seen.size() - 1 == r->cancelAt ? 0 : 1;
    }
};

struct ContextPtr {
    IMGOpContext* c = IMGCreateOpContext();
    ~ContextPtr() { IMGDestroyOpContext(c); }
};

// Each converter but the paletted one counts the tile as one step: (0, 1)
// before and (1, 1) after. A cancel before the work writes nothing; a cancel
// of the last report still fails the tile.
TEST_F(ColourTiles, EveryTileIsOneProgressStepAndACancelFailsIt) {
    for (const Case& c : kCases) {
        if (c.sourceType == IMG_TYPE_PALETTE || c.destType == IMG_TYPE_HEXACHROME48) continue;
        SCOPED_TRACE(c.name);
        for (size_t cancelAt : {SIZE_MAX, size_t(0), size_t(1)}) {
            ImagePtr dst(MakeFor(c, 1, 20, 6, nullptr, IMG_STORAGE_HEAP));
            ImagePtr src(MakeFor(c, 0, 20, 6, nullptr, IMG_STORAGE_HEAP));
            ASSERT_TRUE(dst && src);
            ContextPtr context;
            Reports reports;
            reports.cancelAt = cancelAt;
            context.c->progress = Reports::Proc;
            context.c->progressData = &reports;
            const Area a = {1, 1, 2, 0, 15, 5};
            TileRun run = Convert(c, dst.get(), src.get(), a, 9, context.c);
            const std::vector<std::pair<uint32_t, uint32_t>> both = {{0, 1}, {1, 1}};
            const std::vector<std::pair<uint32_t, uint32_t>> first = {{0, 1}};
            EXPECT_EQ(reports.seen, cancelAt == 0 ? first : both);
            EXPECT_EQ(run.result, cancelAt == SIZE_MAX ? 1 : 0);
            if (cancelAt == 0) {
                EXPECT_TRUE(run.after == run.before) << "written before the first report";
            } else {
                std::vector<uint8_t> expected =
                    Expected(FormulaOps(), run, dst.get(), src.get(), a, a.height);
                EXPECT_TRUE(run.after == expected) << FirstDifference(run.after, expected, dst.get());
            }
        }
    }
}

// The paletted converter reports rows: a cancel after some rows keeps them
// and leaves the rest.
TEST_F(ColourTiles, ThePalettedConverterReportsRowsAndStopsWhereCancelled) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const Case& c = kCases[bits == 1 ? 5 : bits == 4 ? 6 : 7];
        IMGPalette* palette = palettes_.of[bits];
        ImagePtr dst(MakeFor(c, 1, 40, 60, palette, IMG_STORAGE_HEAP));
        ImagePtr src(MakeFor(c, 0, 40, 60, palette, IMG_STORAGE_HEAP));
        ASSERT_TRUE(dst && src);
        const Area a = {2, 3, 3, 1, 30, 50};
        for (size_t cancelAt : {SIZE_MAX, size_t(4)}) {
            ContextPtr context;
            Reports reports;
            reports.cancelAt = cancelAt;
            context.c->progress = Reports::Proc;
            context.c->progressData = &reports;
            TileRun run = Convert(c, dst.get(), src.get(), a, 11, context.c);
            ASSERT_FALSE(reports.seen.empty());
            EXPECT_EQ(reports.seen.front(), std::make_pair(0u, 50u));
            if (cancelAt == SIZE_MAX) {
                EXPECT_EQ(run.result, 1);
                EXPECT_EQ(reports.seen.back(), std::make_pair(50u, 50u));
                // A plain callback: 20 steps of 2 rows, the first after 10.
                EXPECT_EQ(reports.seen.size(), 22u);
                std::vector<uint8_t> expected =
                    Expected(FormulaOps(), run, dst.get(), src.get(), a, a.height);
                EXPECT_TRUE(run.after == expected) << FirstDifference(run.after, expected, dst.get());
            } else {
                EXPECT_EQ(run.result, 0);
                ASSERT_EQ(reports.seen.size(), 5u);
                const int rows = int(reports.seen.back().first);
                EXPECT_GT(rows, 0);
                EXPECT_LT(rows, a.height);
                std::vector<uint8_t> expected = Expected(FormulaOps(), run, dst.get(), src.get(), a, rows);
                EXPECT_TRUE(run.after == expected) << FirstDifference(run.after, expected, dst.get());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// With the engine: the library's own row transforms
// ---------------------------------------------------------------------------

// A precomputed Hexachrome transform of six output channels (a grid of two
// points a channel), laid out as the engine gives them.
std::vector<uint8_t> HexachromePT() {
    std::vector<uint8_t> pt = {'S', 'P', 'P', 'T', 1, 0, 2, 0, 'R', 'G', 'B', ' ',
                               '6', 'C', 'L', 'R', 3, 0, 6, 0, 8,   0,   0,   0};
    for (int e = 0; e < 8; ++e)
        for (int c = 0; c < 6; ++c) pt.push_back(static_cast<uint8_t>(10 * (c + 1) + e));
    return pt;
}

class ColourTilesEngine : public ColourTiles {
protected:
    void SetUp() override {
        ColourTiles::SetUp();
        host_.PutStandardProfiles();
        files_.Put("C:\\colour\\CRGB2HxN.PT", HexachromePT());
        table_ = CLRCreateModeTable();  // the library's state, with the engine behind it
        CLRSelectHexachromeTable(0);
    }
    void TearDown() override {
        CLRFreeModeTable(table_);
        ColourTiles::TearDown();
    }
    CoreHost host_;
    FakeSystem files_;
    CLRModeTable* table_ = nullptr;
};

TEST_F(ColourTilesEngine, EveryConverterGivesTheLibrarysOwnRowTransforms) {
    ASSERT_TRUE(CLREngineAvailable());
    // The engine answers differently from the formula (else the comparison
    // would not tell them apart).
    uint8_t bgr[4] = {40, 160, 220, 0}, engine[4], formula[4];
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, engine, bgr, 1, 1), 0);
    FormulaRgbToCmyk(bgr, formula);
    ASSERT_NE(memcmp(engine, formula, 4), 0);
    const int before = host_.evaluations;
    CheckAll(LibraryOps(), 1);
    EXPECT_GT(host_.evaluations, before);
}

TEST_F(ColourTilesEngine, ABitmapGivesTheEnginesInksOfBlackAndWhite) {
    const Case& c = kCases[4];
    ImagePtr dst(MakeFor(c, 1, 64, 8, nullptr, IMG_STORAGE_HEAP));
    ImagePtr src(MakeFor(c, 0, 64, 8, nullptr, IMG_STORAGE_HEAP));
    ASSERT_TRUE(dst && src);
    TileRun run = Convert(c, dst.get(), src.get(), {0, 0, 0, 0, 64, 8}, 5);
    ASSERT_EQ(run.result, 1);
    std::set<std::vector<uint8_t>> seen;
    for (size_t i = 0; i < run.after.size(); i += 4)
        seen.insert(std::vector<uint8_t>(run.after.begin() + i, run.after.begin() + i + 4));
    const uint8_t blackWhite[8] = {0, 0, 0, 255, 255, 255, 0, 0};
    uint8_t inks[8];
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, inks, blackWhite, 2, 1), 0);
    const std::set<std::vector<uint8_t>> want = {{inks, inks + 4}, {inks + 4, inks + 8}};
    EXPECT_EQ(seen, want);
    EXPECT_NE(want.count({0, 0, 0, 255}), 1u);  // the engine's black is not the formula's
}

// The engine runs but has no Hexachrome transform: the first row is filled
// by formula and the tile fails there.
TEST_F(ColourTilesEngine, HexachromeFailsAfterItsFirstRowWithoutTheTransform) {
    files_.files.clear();
    CLRSelectHexachromeTable(1);  // drops the loaded transform; "CRGB2HxH.PT" is not there
    const Case& c = kCases[22];
    ASSERT_EQ(c.destType, IMG_TYPE_HEXACHROME48);
    ImagePtr dst(MakeFor(c, 1, 45, 23, nullptr, IMG_STORAGE_HEAP));
    ImagePtr src(MakeFor(c, 0, 45, 23, nullptr, IMG_STORAGE_HEAP));
    ASSERT_TRUE(dst && src);
    const Area a = {3, 2, 4, 1, 37, 19};
    TileRun run = Convert(c, dst.get(), src.get(), a, 3);
    EXPECT_EQ(run.result, 0);
    std::vector<uint8_t> expected = Expected(FormulaOps(), run, dst.get(), src.get(), a, 1);
    EXPECT_TRUE(run.after == expected) << FirstDifference(run.after, expected, dst.get());
    CLRSelectHexachromeTable(0);
}

// An engine that evaluates from the last pixel back to the first, one pixel
// at a time: it works when input and output are the same pixels, but not
// when an output pixel overlaps a later input pixel. Installed over the
// engine core's host for the fixture's life.
const CLRXformHost* g_forwardHost = nullptr;
int EvaluateBackwards(SpXform xform, const SpBuffer* in, const SpBuffer* out) {
    for (int y = int(in->rows) - 1; y >= 0; --y)
        for (int x = int(in->width) - 1; x >= 0; --x) {
            SpBuffer a = *in, b = *out;
            a.width = b.width = a.rows = b.rows = 1;
            for (uint32_t c = 0; c < a.channels; ++c) a.channel[c] += y * in->rowStride + x * in->pixelStride;
            for (uint32_t c = 0; c < b.channels; ++c)
                b.channel[c] += y * out->rowStride + x * out->pixelStride;
            if (int r = g_forwardHost->evaluate(xform, &a, &b)) return r;
        }
    return 0;
}

class ColourTilesBackwardEngine : public ColourTilesEngine {
protected:
    void SetUp() override {
        ColourTilesEngine::SetUp();
        g_forwardHost = CLRGetXformHost();
        backwards_ = *g_forwardHost;
        backwards_.evaluate = EvaluateBackwards;
        CLRSetXformHost(&backwards_);
    }
    void TearDown() override {
        CLRSetXformHost(g_forwardHost);
        ColourTilesEngine::TearDown();
    }
    CLRXformHost backwards_;
};

// The converters hand the engine no rows that overlap their own output.
TEST_F(ColourTilesBackwardEngine, NoConverterLetsTheEngineWorkInPlace) { CheckAll(LibraryOps(), 1); }

// ---------------------------------------------------------------------------
// The plan's colour row converters
// ---------------------------------------------------------------------------

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(random());
    return v;
}

// Each converter's row against the model pixel by pixel, its destination
// exactly the size of its own type (the sanitizers catch a byte more), over
// counts that pass the converters' scratch chunks.
void CheckRowConverters(const ColourOps& ops, bool hexachrome) {
    struct RowCase {
        const char* name;
        IMGRowConvertProc convert;
        int readType, writeType;
    } cases[] = {
        {"RGB24 to CMYK", IMGRowRGB24ToCMYK, IMG_TYPE_RGB24, IMG_TYPE_CMYK32},
        {"RGB24 to LAB", IMGRowRGB24ToLab, IMG_TYPE_RGB24, IMG_TYPE_LAB24},
        {"GRAY8 to CMYK", IMGRowGray8ToCMYK, IMG_TYPE_GRAY8, IMG_TYPE_CMYK32},
        {"CMYK to RGB24", IMGRowCMYKToRGB24, IMG_TYPE_CMYK32, IMG_TYPE_RGB24},
        {"CMYK to GRAY8", IMGRowCMYKToGray8, IMG_TYPE_CMYK32, IMG_TYPE_GRAY8},
        {"LAB to RGB24", IMGRowLabToRGB24, IMG_TYPE_LAB24, IMG_TYPE_RGB24},
        {"RGB24 to HEXACHROME", IMGRowRGB24ToHexachrome, IMG_TYPE_RGB24, IMG_TYPE_HEXACHROME48},
    };
    for (const RowCase& c : cases) {
        for (int count : {1, 3, 37, 511, 512, 513, 1500}) {
            SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(count));
            const std::vector<uint8_t> src = RandomBytes(size_t(count) * Bytes(c.readType), uint32_t(count));
            std::vector<uint8_t> dst(size_t(count) * Bytes(c.writeType), 0xA5);
            IMGRowConvertContext context = {};
            c.convert(&context, count, dst.data(), src.data());
            IMGImage reader = {};
            reader.type = c.readType;
            reader.bitsPerPixel = 8 * Bytes(c.readType);
            std::vector<uint8_t> want(dst.size());
            for (int i = 0; i < count; ++i) {
                Colour colour = ReadPixel(&reader, src.data(), i);
                WritePixel(hexachrome || c.writeType != IMG_TYPE_HEXACHROME48 ? ops : FormulaOps(),
                           c.writeType, colour, &want[size_t(i) * Bytes(c.writeType)]);
            }
            ASSERT_TRUE(dst == want) << "first difference at byte "
                                     << std::mismatch(dst.begin(), dst.end(), want.begin()).first -
                                            dst.begin();
        }
    }
}

TEST_F(ColourTiles, TheRowConvertersGiveTheFormulasWithoutTheEngine) {
    CheckRowConverters(FormulaOps(), false);
}

TEST_F(ColourTilesEngine, TheRowConvertersGiveTheLibrarysOwnRowTransforms) {
    const int before = host_.evaluations;
    CheckRowConverters(LibraryOps(), true);
    EXPECT_GT(host_.evaluations, before);
}

TEST_F(ColourTilesBackwardEngine, NoRowConverterLetsTheEngineWorkInPlace) {
    CheckRowConverters(LibraryOps(), true);
}

#ifdef RASTER_PROGRAM_ROAD

// That program runs only the program's road; the other tests of this file are
// the engine's program's.
const bool kRoadOnly = (GTEST_FLAG_SET(filter, "ColourTilesProgramEngine.*"), true);

// The program's road: a colour context opened on a suite configuration with
// a system colour profile, the colour-profile engine "Sprof32.dll" of the
// programs directory behind it. There is no Hexachrome ".PT" in the tree, so
// that converter fails after its first row.
class ColourTilesProgramEngine : public ColourTiles {
protected:
    void SetUp() override {
        ColourTiles::SetUp();
        tree_.MakeBooks();
        tree_.MakeStandardProfiles();
        tree_.CopyFixture("sRGB2014.icc", "ThMon.CC");
        context_ = CLROpenColorContext(tree_.cfg.path("").c_str(), nullptr, 5);
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override {
        if (context_) CLRCloseColorContext(context_);
        EXPECT_TRUE(boxes_.Boxes().empty());
        ColourTiles::TearDown();
    }
    ColourTree tree_;
    testkit::MsgBoxWatcher boxes_{GetCurrentProcessId()};
    CLRColorContext* context_ = nullptr;
};

TEST_F(ColourTilesProgramEngine, EveryConverterGivesTheLibrarysOwnRowTransforms) {
    uint8_t bgr[4] = {40, 160, 220, 0}, engine[4], formula[4];
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, engine, bgr, 1, 1), 0);
    ASSERT_NE(CLREngineHandle(), nullptr);
    FormulaRgbToCmyk(bgr, formula);
    ASSERT_NE(memcmp(engine, formula, 4), 0) << "the engine converts";
    CheckAll(LibraryOps(), 0);
    CheckRowConverters(LibraryOps(), false);
}

#endif

}  // namespace
