// Error diffusion: the error rows, the whole-rectangle diffusers whose
// errors run across tile edges, and the per-tile diffusers whose errors
// start afresh in every tile. Floyd-Steinberg in its pull form: a pixel
// gathers 7/16 of the error on its left and 1/16, 5/16 and 3/16 of the
// errors of the three pixels below it, whose values the row overwrites as
// it goes. No Windows header.
#include <stdlib.h>
#include <string.h>

#include "colour/clrrows.h"
#include "raster/core/imgditherrows.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgprogress.h"

namespace {

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// One error row of width + 2 values (value p + 1 for pixel p, the two ends
// staying 0) and the error carried along the row.
struct ErrorRow {
    int16_t* e;
    int32_t left;
};

// The pull sum of pixel x, walking in direction dir, divided by 16
// (truncated toward zero); the error of the pixel behind is stored once its
// old value has been read.
inline int32_t Pull(ErrorRow& r, int32_t x, int32_t dir, int32_t v) {
    int16_t* e = r.e + x + 1;
    int32_t s = 16 * v + 7 * r.left + e[-dir] + 5 * e[0] + 3 * e[dir];
    e[-dir] = static_cast<int16_t>(r.left);
    return s / 16;
}

// Floyd-Steinberg to 1 bit on the grey g of pixel x (left to right).
inline uint32_t BitStep(ErrorRow& r, int32_t x, int32_t g) {
    int32_t v = Pull(r, x, 1, g);
    uint32_t bit = v >= 128;
    r.left = bit ? v - 255 : v;
    return bit;
}

// Serpentine diffusion to a palette: one pixel of (v0, v1, v2), bytes blue,
// green, red; gives the index.
struct Serpentine {
    ErrorRow ch[3];
    IMGPalette* palette;
    void Begin() { ch[0].left = ch[1].left = ch[2].left = 0; }
    uint8_t Step(int32_t x, int32_t dir, int32_t v0, int32_t v1, int32_t v2) {
        int32_t d0 = Clamp255(Pull(ch[0], x, dir, v0));
        int32_t d1 = Clamp255(Pull(ch[1], x, dir, v1));
        int32_t d2 = Clamp255(Pull(ch[2], x, dir, v2));
        uint8_t k = IMGNearestPaletteIndex(palette->inverse, d2, d1, d0, palette->entries);
        const uint8_t* entry = palette->entries[k];
        ch[0].left = d0 - entry[0];
        ch[1].left = d1 - entry[1];
        ch[2].left = d2 - entry[2];
        return k;
    }
    // The last pixel's errors, after a row that ended at pixel x.
    void End(int32_t x) {
        for (auto& c : ch) c.e[x + 1] = static_cast<int16_t>(c.left);
    }
};

void SerpentineRows(int16_t* errorRows, int32_t width, IMGPalette* palette, Serpentine* s) {
    s->palette = palette;
    for (int k = 0; k < 3; ++k) {
        s->ch[k].e = errorRows + k * (width + 2);
        s->ch[k].left = 0;
    }
}

int32_t HasInverse(IMGPalette* palette) {
    return palette && (palette->inverse || IMGBuildInverseLookup(palette, 1));
}

// A pixel of an area as three channel bytes.
inline void RgbAt(const uint8_t* row, int32_t c, int32_t* v) {
    const uint8_t* p = row + 3 * c;
    v[0] = p[0], v[1] = p[1], v[2] = p[2];
}
inline void GrayAt(const uint8_t* row, int32_t c, int32_t* v) { v[0] = v[1] = v[2] = row[c]; }

template <class Pixel>
int32_t SerpentineArea(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height, uint8_t* dst,
                       int32_t dstStride, IMGPalette* palette, const uint8_t* src, int32_t srcStride,
                       Pixel pixel) {
    if (!errorRows || !palette || !palette->inverse || width < 0 || height < 0) return 0;
    Serpentine s;
    SerpentineRows(errorRows, width, palette, &s);
    memset(errorRows, 0, sizeof(int16_t) * 3 * (static_cast<size_t>(width) + 2));
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height && width > 0; ++row) {
        int32_t dir = row & 1 ? -1 : 1;
        int32_t x = dir > 0 ? 0 : width - 1;
        s.Begin();
        for (int32_t n = 0; n < width; ++n, x += dir) {
            int32_t v[3];
            pixel(src, x, v);
            dst[x] = s.Step(x, dir, v[0], v[1], v[2]);
        }
        s.End(x - dir);
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

// Floyd-Steinberg to 1 bit over one area; grey(src row, column) gives the
// grey. The error row starts zeroed.
template <class Grey>
int32_t BitsArea(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height, uint8_t* dst,
                 int32_t dstStride, int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, Grey grey) {
    if (!errorRows || width < 0 || height < 0) return 0;
    ErrorRow r = {errorRows, 0};
    memset(errorRows, 0, sizeof(int16_t) * (static_cast<size_t>(width) + 2));
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        r.left = 0;
        IMGWriteBitRow(dst, dstBitOffset & 7, width,
                       [&](int32_t x) -> uint32_t { return BitStep(r, x, grey(src, x)); });
        r.e[width] = static_cast<int16_t>(r.left);
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

// The index of the 236 colours for three diffused values through the cube
// level tables; three equal values take the nearest grey.
inline uint8_t CubeIndex(const uint8_t* tables, int32_t d0, int32_t d1, int32_t d2) {
    if (d0 == d1 && d1 == d2) return tables[768 + d0];
    return static_cast<uint8_t>(tables[d2] + tables[256 + d1] + tables[512 + d0]);
}

const uint8_t* CubeTables(IMGDitherState* state, const IMGPalette* palette, uint8_t* local) {
    if (state && state->dataBytes == IMG_CUBE_LEVEL_TABLE_BYTES && state->data)
        return static_cast<const uint8_t*>(state->data);
    IMGBuildCubeLevelTables(local, palette);
    return local;
}

// Cube diffusion of one area: channels channels (3, or 1 for grey),
// Floyd-Steinberg rows left to right, the left errors of a row starting as
// the first pixel's own quantisation errors, the first row run once to
// prime the error rows before it is run writing.
template <class Pixel>
int32_t CubeArea(IMGOpContext* context, IMGDitherState* state, int16_t* errorRows, int32_t width,
                 int32_t height, uint8_t* dst, int32_t dstStride, const IMGPalette* palette,
                 const uint8_t* src, int32_t srcStride, int32_t channels, Pixel pixel) {
    if (!errorRows || !palette || width < 0 || height < 0) return 0;
    uint8_t local[IMG_CUBE_LEVEL_TABLE_BYTES];
    const uint8_t* tables = CubeTables(state, palette, local);
    ErrorRow ch[3];
    for (int k = 0; k < 3; ++k) ch[k] = {errorRows + k * (width + 2), 0};
    memset(errorRows, 0, sizeof(int16_t) * 3 * (static_cast<size_t>(width) + 2));
    auto index = [&](const int32_t* d) -> uint8_t {
        return channels == 1 ? tables[768 + d[0]] : CubeIndex(tables, d[0], d[1], d[2]);
    };
    // For one channel the error is the value minus byte 2 of the entry.
    auto errors = [&](const int32_t* d, uint8_t k) {
        const uint8_t* entry = palette->entries[k];
        if (channels == 1) {
            ch[0].left = d[0] - entry[2];
        } else {
            for (int c = 0; c < 3; ++c) ch[c].left = d[c] - entry[c];
        }
    };
    auto runRow = [&](const uint8_t* line, uint8_t* out) {
        if (width == 0) return;
        int32_t v[3];
        pixel(line, 0, v);
        errors(v, index(v));
        for (int32_t x = 0; x < width; ++x) {
            pixel(line, x, v);
            int32_t d[3];
            for (int c = 0; c < channels; ++c) d[c] = Clamp255(Pull(ch[c], x, 1, v[c]));
            uint8_t k = index(d);
            if (out) out[x] = k;
            errors(d, k);
        }
        // The row's start error went into the slot left of pixel 0, which
        // stays 0.
        for (int c = 0; c < channels; ++c) {
            ch[c].e[width] = static_cast<int16_t>(ch[c].left);
            ch[c].e[0] = 0;
        }
    };
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    if (ok && height > 0) runRow(src, nullptr);
    for (int32_t row = 0; ok && row < height; ++row) {
        runRow(src, dst);
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

// The VGA rule on clamped values: bits 1, 2, 4 for bytes 2, 1, 0 above the
// threshold, 85, or 170 with the intensity bit when a value passes 170.
inline uint32_t VgaRule(int32_t d0, int32_t d1, int32_t d2) {
    int32_t threshold = 85;
    uint32_t index = 0;
    if (d0 > 170 || d1 > 170 || d2 > 170) threshold = 170, index = 8;
    if (d2 > threshold) index |= 1;
    if (d1 > threshold) index |= 2;
    if (d0 > threshold) index |= 4;
    return index;
}

template <class Pixel>
int32_t VgaArea(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height, uint8_t* dst,
                int32_t dstStride, int32_t dstBitOffset, const IMGPalette* palette, const uint8_t* src,
                int32_t srcStride, Pixel pixel) {
    if (!errorRows || !palette || width < 0 || height < 0) return 0;
    ErrorRow ch[3];
    for (int k = 0; k < 3; ++k) ch[k] = {errorRows + k * (width + 2), 0};
    memset(errorRows, 0, sizeof(int16_t) * 3 * (static_cast<size_t>(width) + 2));
    int32_t count = palette->count;
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        for (auto& c : ch) c.left = 0;
        IMGWriteNibbleRow(dst, dstBitOffset & 4, width, [&](int32_t x) -> uint32_t {
            int32_t v[3], s[3];
            pixel(src, x, v);
            for (int c = 0; c < 3; ++c) s[c] = Pull(ch[c], x, 1, v[c]);
            uint32_t k = VgaRule(Clamp255(s[0]), Clamp255(s[1]), Clamp255(s[2]));
            const uint8_t* entry = palette->entries[static_cast<int32_t>(k) < count ? k : 0];
            for (int c = 0; c < 3; ++c) ch[c].left = s[c] - entry[c];
            return k;
        });
        for (auto& c : ch) c.e[width] = static_cast<int16_t>(c.left);
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

// ---------------------------------------------------------------------------
// The whole-rectangle walk
// ---------------------------------------------------------------------------

// The tile of an image that holds a pixel, kept locked while the walk stays
// in it; moving out unlocks it and locks the neighbour.
struct TileCursor {
    IMGImage* image;
    IMGLockTileProc lock;
    IMGTile* tile;
    int32_t failed;

    IMGTile* At(int32_t ix, int32_t iy) {
        if (tile && ix >= tile->rect.left && ix <= tile->rect.right && iy >= tile->rect.bottom &&
            iy <= tile->rect.top)
            return tile;
        if (!Release()) return nullptr;
        IMGTile* t = IMGTileAt(image, ix, iy);
        if (!t) return nullptr;
        if (!lock(t)) {
            failed = 1;
            return nullptr;
        }
        tile = t;
        return t;
    }
    int32_t Release() {
        if (!tile) return 1;
        IMGTile* t = tile;
        tile = nullptr;
        if (IMGUnlockTile(t)) return 1;
        failed = 1;
        return 0;
    }
};

// The runs of one rectangle row (destination row y from x, source row sy
// from sx, width pixels) in the walking direction dir, each inside one
// source and one destination tile: run(source address, destination
// address, destination bit offset, first pixel of the run, pixel count).
// For dir -1 the addresses are those of the run's rightmost pixel. 0 when
// a tile cannot be had.
template <class Run>
int32_t WalkRow(TileCursor& s, TileCursor& d, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
                int32_t dir, Run run) {
    int32_t i = dir > 0 ? 0 : width - 1;
    for (int32_t left = width; left > 0;) {
        IMGTile* st = s.At(sx + i, sy);
        if (!st) return 0;
        IMGTile* dt = d.At(x + i, y);
        if (!dt) return 0;
        int32_t sRoom = dir > 0 ? st->rect.right - (sx + i) + 1 : sx + i - st->rect.left + 1;
        int32_t dRoom = dir > 0 ? dt->rect.right - (x + i) + 1 : x + i - dt->rect.left + 1;
        int32_t n = left < sRoom ? left : sRoom;
        if (dRoom < n) n = dRoom;
        const uint8_t* sp = IMGTilePixelAddress(s.image, st, sx + i - st->rect.left, sy - st->rect.bottom);
        uint8_t* dp = IMGTilePixelAddress(d.image, dt, x + i - dt->rect.left, y - dt->rect.bottom);
        if (!sp || !dp) return 0;
        int32_t bitOffset = static_cast<int32_t>((static_cast<int64_t>(x + i) * d.image->bitsPerPixel) & 7);
        run(sp, dp, bitOffset, i, n);
        i += dir * n;
        left -= n;
    }
    return 1;
}

// The checks common to every whole-rectangle converter: both images with
// tiles of the expected kinds, both areas inside their images.
int32_t RectUsable(IMGImage* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                   IMGImage* source, int32_t sx, int32_t sy) {
    if (!destination || !source || !destination->tileRows || !source->tileRows) return 0;
    if (!IMGCheckConvertRect(destination, x, y, source, sx, sy, width, height)) return 0;
    return 1;
}

int32_t IsBitmap(const IMGImage* image) {
    return image->type == IMG_TYPE_BITMAP1 && image->bitsPerPixel == 1;
}
int32_t IsPalette8(const IMGImage* image) {
    return image->type == IMG_TYPE_PALETTE && image->bitsPerPixel == 8;
}
int32_t IsGray8(const IMGImage* image) {
    return (image->type == IMG_TYPE_GRAY8 || image->type == IMG_TYPE_MASK8) && image->bitsPerPixel == 8;
}

// Walks the rectangle row by row from its bottom row upward. rowRun(source
// cursor, destination cursor, row number) converts one row; 0 ends the walk.
template <class RowRun>
int32_t WalkRect(IMGOpContext* context, IMGImage* destination, IMGImage* source, int32_t height,
                 RowRun rowRun) {
    TileCursor s = {source, IMGLockTileRead, nullptr, 0};
    TileCursor d = {destination, IMGLockTileWrite, nullptr, 0};
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        ok = rowRun(s, d, row);
        if (ok) ok = IMGRowProgressAdvance(&progress, 1);
    }
    int32_t released = s.Release();
    released &= d.Release();
    return ok && released;
}

// Floyd-Steinberg of a whole rectangle to 1 bit; grey(source address, i)
// gives the grey of pixel i of a run. prepare(source address, count) runs
// first on every source run (the CMYK scratch row), 0 when it fails.
template <class Grey, class Prepare>
int32_t DiffuseRectToBits(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y, int32_t width,
                          int32_t height, IMGImage* source, int32_t sx, int32_t sy, Prepare prepare,
                          Grey grey) {
    int16_t* rows = IMGAllocErrorRows(width);
    if (!rows) return 0;
    ErrorRow r = {rows, 0};
    int32_t ok =
        WalkRect(context, destination, source, height, [&](TileCursor& s, TileCursor& d, int32_t row) {
            r.left = 0;
            int32_t prepared = 1;
            int32_t walked = WalkRow(
                s, d, x, y + row, sx, sy + row, width, 1,
                [&](const uint8_t* sp, uint8_t* dp, int32_t bitOffset, int32_t first, int32_t n) {
                    if (!prepared) return;
                    const uint8_t* p = prepare(sp, n);
                    if (!p) {
                        prepared = 0;
                        return;
                    }
                    IMGWriteBitRow(dp, bitOffset, n,
                                   [&](int32_t i) -> uint32_t { return BitStep(r, first + i, grey(p, i)); });
                });
            r.e[width] = static_cast<int16_t>(r.left);
            return walked && prepared;
        });
    free(rows);
    return ok;
}

inline const uint8_t* AsIs(const uint8_t* p, int32_t) { return p; }

// Serpentine diffusion of a whole rectangle to an 8-bit palette; pixel(run
// address, i, channels) reads pixel i of a run (i negative walking left).
template <class Pixel>
int32_t DiffuseRectToPalette(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                             int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy,
                             Pixel pixel) {
    IMGPalette* palette = destination->palette;
    if (!HasInverse(palette)) return 0;
    int16_t* rows = IMGAllocErrorRows(width);
    if (!rows) return 0;
    Serpentine sp;
    SerpentineRows(rows, width, palette, &sp);
    int32_t ok =
        WalkRect(context, destination, source, height, [&](TileCursor& s, TileCursor& d, int32_t row) {
            int32_t dir = row & 1 ? -1 : 1;
            sp.Begin();
            int32_t walked =
                WalkRow(s, d, x, y + row, sx, sy + row, width, dir,
                        [&](const uint8_t* src, uint8_t* dst, int32_t, int32_t first, int32_t n) {
                            for (int32_t k = 0; k < n; ++k) {
                                int32_t v[3];
                                pixel(src, dir * k, v);
                                dst[dir * k] = sp.Step(first + dir * k, dir, v[0], v[1], v[2]);
                            }
                        });
            sp.End(dir > 0 ? width - 1 : 0);
            return walked;
        });
    free(rows);
    return ok;
}

// The source entries' colours, indices at or past the count taking entry 0.
void EntryColours(const IMGPalette* palette, uint8_t colours[256][3]) {
    int32_t count = palette ? palette->count : 0;
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* e = count > 0 ? palette->entries[i < count ? i : 0] : nullptr;
        colours[i][0] = e ? e[0] : 0;
        colours[i][1] = e ? e[1] : 0;
        colours[i][2] = e ? e[2] : 0;
    }
}

// A temporary image of the rectangle's size in the given type, filled from
// the source by IMGConvertImage; null when it cannot be made or filled.
IMGImage* ConvertedCopy(IMGOpContext* context, int32_t type, IMGImage* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height) {
    IMGImage* temporary = IMGCreateImage(type, width, height, 0, 0, IMG_STORAGE_CACHE, nullptr, nullptr);
    if (!temporary) return nullptr;
    if (!IMGConvertImage(context, temporary, 0, 0, source, sx, sy, width, height)) {
        IMGDestroyImage(temporary);
        return nullptr;
    }
    return temporary;
}

}  // namespace

int16_t* IMGAllocErrorRows(int32_t width) {
    if (width < 0) return nullptr;
    return static_cast<int16_t*>(calloc(static_cast<size_t>(width) + 4, 6));
}

// ---------------------------------------------------------------------------
// Whole rectangles
// ---------------------------------------------------------------------------

int32_t IMGDiffuseRGBToBitmap(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                              int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsBitmap(destination) ||
        source->type != IMG_TYPE_RGB24)
        return 0;
    return DiffuseRectToBits(context, destination, x, y, width, height, source, sx, sy, AsIs,
                             [](const uint8_t* p, int32_t i) { return IMGGreySum(p + 3 * i) / 10; });
}

int32_t IMGDiffuseCMYKToBitmap(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                               int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsBitmap(destination) ||
        source->type != IMG_TYPE_CMYK32)
        return 0;
    uint8_t* scratch = static_cast<uint8_t*>(malloc(3 * static_cast<size_t>(source->tileWidth)));
    if (!scratch) return 0;
    int32_t ok = DiffuseRectToBits(
        context, destination, x, y, width, height, source, sx, sy,
        [scratch](const uint8_t* p, int32_t n) -> const uint8_t* {
            return CLRTransformCMYKToRGBEx(nullptr, scratch, 3 * n, p, 4 * n, n, 1) ? scratch : nullptr;
        },
        [](const uint8_t* p, int32_t i) { return IMGGreySum(p + 3 * i) / 10; });
    free(scratch);
    return ok;
}

int32_t IMGDiffusePaletteToBitmap(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                                  int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsBitmap(destination) ||
        !IsPalette8(source))
        return 0;
    int32_t greys[256];
    IMGPaletteGreySums(source->palette, greys);
    for (auto& g : greys) g /= 10;
    return DiffuseRectToBits(context, destination, x, y, width, height, source, sx, sy, AsIs,
                             [&greys](const uint8_t* p, int32_t i) { return greys[p[i]]; });
}

int32_t IMGDiffuseGrayToBitmap(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                               int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsBitmap(destination) ||
        !IsGray8(source))
        return 0;
    return DiffuseRectToBits(context, destination, x, y, width, height, source, sx, sy, AsIs,
                             [](const uint8_t* p, int32_t i) -> int32_t { return p[i]; });
}

int32_t IMGDiffuseViaGrayToBitmap(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                                  int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsBitmap(destination)) return 0;
    IMGImage* grey = ConvertedCopy(context, IMG_TYPE_GRAY8, source, sx, sy, width, height);
    if (!grey) return 0;
    int32_t ok = IMGDiffuseGrayToBitmap(context, destination, x, y, width, height, grey, 0, 0);
    IMGDestroyImage(grey);
    return ok;
}

int32_t IMGDiffuseRGBToPalette(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                               int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsPalette8(destination) ||
        source->type != IMG_TYPE_RGB24)
        return 0;
    return DiffuseRectToPalette(context, destination, x, y, width, height, source, sx, sy,
                                [](const uint8_t* p, int32_t i, int32_t* v) { RgbAt(p, i, v); });
}

int32_t IMGDiffusePaletteToPalette(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                                   int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsPalette8(destination) ||
        !IsPalette8(source))
        return 0;
    uint8_t colours[256][3];
    EntryColours(source->palette, colours);
    return DiffuseRectToPalette(context, destination, x, y, width, height, source, sx, sy,
                                [&colours](const uint8_t* p, int32_t i, int32_t* v) {
                                    const uint8_t* c = colours[p[i]];
                                    v[0] = c[0], v[1] = c[1], v[2] = c[2];
                                });
}

int32_t IMGDiffuseGrayToPalette(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                                int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsPalette8(destination) ||
        !IsGray8(source))
        return 0;
    return DiffuseRectToPalette(context, destination, x, y, width, height, source, sx, sy,
                                [](const uint8_t* p, int32_t i, int32_t* v) { GrayAt(p, i, v); });
}

int32_t IMGDiffuseViaRGBToPalette(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                                  int32_t width, int32_t height, IMGImage* source, int32_t sx, int32_t sy) {
    if (!RectUsable(destination, x, y, width, height, source, sx, sy) || !IsPalette8(destination)) return 0;
    IMGImage* rgb = ConvertedCopy(context, IMG_TYPE_RGB24, source, sx, sy, width, height);
    if (!rgb) return 0;
    int32_t ok = IMGDiffuseRGBToPalette(context, destination, x, y, width, height, rgb, 0, 0);
    IMGDestroyImage(rgb);
    return ok;
}

// ---------------------------------------------------------------------------
// Per tile
// ---------------------------------------------------------------------------

int32_t IMGSerpentineRGBToPalette(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height,
                                  uint8_t* dst, int32_t dstStride, IMGPalette* palette, const uint8_t* src,
                                  int32_t srcStride) {
    return SerpentineArea(context, errorRows, width, height, dst, dstStride, palette, src, srcStride, RgbAt);
}

int32_t IMGSerpentineGrayToPalette(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height,
                                   uint8_t* dst, int32_t dstStride, IMGPalette* palette, const uint8_t* src,
                                   int32_t srcStride) {
    return SerpentineArea(context, errorRows, width, height, dst, dstStride, palette, src, srcStride, GrayAt);
}

int32_t IMGDitherRGBToBitmap(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                             int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*,
                             int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                             int32_t, int32_t) {
    return BitsArea(context, errorRows, width, height, dst, dstStride, dstBitOffset, src, srcStride,
                    [](const uint8_t* row, int32_t x) { return IMGGreySum(row + 3 * x) / 10; });
}

int32_t IMGDitherGrayToBitmap(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                              int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*,
                              int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                              int32_t, int32_t) {
    return BitsArea(context, errorRows, width, height, dst, dstStride, dstBitOffset, src, srcStride,
                    [](const uint8_t* row, int32_t x) -> int32_t { return row[x]; });
}

int32_t IMGDitherPaletteToBitmap(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                                 int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*,
                                 int32_t dstBitOffset, const uint8_t* src, int32_t srcStride,
                                 const IMGPalette* srcPalette, int32_t, int32_t) {
    int32_t greys[256];
    IMGPaletteGreySums(srcPalette, greys);
    for (auto& g : greys) g /= 10;
    return BitsArea(context, errorRows, width, height, dst, dstStride, dstBitOffset, src, srcStride,
                    [&greys](const uint8_t* row, int32_t x) { return greys[row[x]]; });
}

int32_t IMGDitherRGBTo236(IMGOpContext* context, IMGDitherState* state, int16_t* errorRows, int32_t width,
                          int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette, int32_t,
                          const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t, int32_t) {
    return CubeArea(context, state, errorRows, width, height, dst, dstStride, dstPalette, src, srcStride, 3,
                    RgbAt);
}

int32_t IMGDitherGrayTo236(IMGOpContext* context, IMGDitherState* state, int16_t* errorRows, int32_t width,
                           int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette, int32_t,
                           const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t, int32_t) {
    return CubeArea(context, state, errorRows, width, height, dst, dstStride, dstPalette, src, srcStride, 1,
                    GrayAt);
}

int32_t IMGDitherRGBToVGA(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                          int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,
                          int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                          int32_t, int32_t) {
    return VgaArea(context, errorRows, width, height, dst, dstStride, dstBitOffset, dstPalette, src,
                   srcStride, RgbAt);
}

int32_t IMGDitherGrayToVGA(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                           int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,
                           int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                           int32_t, int32_t) {
    return VgaArea(context, errorRows, width, height, dst, dstStride, dstBitOffset, dstPalette, src,
                   srcStride, GrayAt);
}

int32_t IMGDitherRGBToPalette(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                              int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,
                              int32_t, const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t,
                              int32_t) {
    if (!HasInverse(dstPalette)) return 0;
    return IMGSerpentineRGBToPalette(context, errorRows, width, height, dst, dstStride, dstPalette, src,
                                     srcStride);
}

int32_t IMGDitherGrayToPalette(IMGOpContext* context, IMGDitherState*, int16_t* errorRows, int32_t width,
                               int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,
                               int32_t, const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t,
                               int32_t) {
    if (!HasInverse(dstPalette)) return 0;
    return IMGSerpentineGrayToPalette(context, errorRows, width, height, dst, dstStride, dstPalette, src,
                                      srcStride);
}
