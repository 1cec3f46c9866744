/*
 * Converts the pixels of one locked source tile area into a destination tile area, for palette,
 * RGB, grey and 16-bit types. Each converter first has IMGTileAreaPairOf turn tile coordinates
 * into data pointers, strides and bit offsets, returns 0 if that fails, and then hands the area to
 * row routines. Palette sources go through small tables of function pointers chosen by depth, and
 * 16-bit sources bound for a palette are first narrowed into scratch rows. The simpler conversions
 * share a one-step prologue and supply just their row body. IMGConvertTile reaches many of these
 * converters through its pair table and takes a nonzero result as success.
 */
#include <string.h>

#include "raster/core/imgconvtile.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgprogress.h"

// The tile converters that need neither the colour library nor dithering.
// Each gets one locked tile pair and an area given relative to each tile's
// left and bottom edges; rows run upward from the area's bottom row.
namespace {

// Both sides hold a data pointer at the area's first row and a stride in bytes. The bitOffset
// matters for pixels smaller than a byte, where the area may begin inside a byte.
typedef IMGTileAreaPair Pair;

// The entry of an index, entry 0 for an index at or past the count.
inline const uint8_t* EntryOf(const IMGPalette* palette, int32_t index) {
    // With a count of 16, index 20 gives entry 0, so a stray pixel value still reads a stored
    // colour. The index must not be negative, as a negative one passes the test and would read
    // before the entries.
    return palette->entries[index < palette->count ? index : 0];
}

// The colours of indices 0 and 1 of a 1-bit source, six bytes.
void TwoColours(const IMGPalette* palette, uint8_t colours[6]) {
    // Three bytes of each entry are taken, index 0 first. A palette with a single entry yields the
    // same colour twice, because index 1 then falls back to entry 0.
    memcpy(colours, EntryOf(palette, 0), 3);
    memcpy(colours + 3, EntryOf(palette, 1), 3);
}

// The grey of every index of a palette (entry 0 for indices past the count).
void GreyTable(const IMGPalette* palette, uint8_t greys[256]) {
    // The table is filled for all 256 values, so a source byte can index it without a range check.
    // With 16 entries, greys[16] to greys[255] all equal greys[0].
    for (int32_t i = 0; i < 256; ++i) greys[i] = IMGGreyOfBgr(EntryOf(palette, i));
}

// Calls pixel(destination row, source row, i) for every pixel of the area.
template <class Pixel>
void EachPixel(const Pair& p, int32_t width, int32_t height, Pixel pixel) {
    // The lambda gets row starts and a pixel index, not pixel pointers, because source and
    // destination pixels differ in size and each lambda scales i for itself. The row offset is
    // computed as ptrdiff_t so that it is not limited to a 32-bit product where pointers are
    // wider.
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* d = p.dst.data + static_cast<ptrdiff_t>(r) * p.dst.stride;
        const uint8_t* s = p.src.data + static_cast<ptrdiff_t>(r) * p.src.stride;
        for (int32_t i = 0; i < width; ++i) pixel(d, s, i);
    }
}

// Samples are stored low byte first: bytes 0x34, 0x12 read as 0x1234. Going byte by byte needs no
// alignment and gives the same value on any byte order.
inline uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
// Bits above the low 16 are dropped, so the caller must keep v below 65536 or the stored sample
// wraps.
inline void PutWord(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Rows of a scratch area of `rowBytes` rounded up to a multiple of 4.
inline int32_t ScratchStride(int64_t rowBytes) { return static_cast<int32_t>((rowBytes + 3) & ~int64_t(3)); }

}  // namespace

// ---------------------------------------------------------------------------
// Palette images to direct colour
// ---------------------------------------------------------------------------

namespace {

// The rows of a palette source by its depth into one destination type: 1-bit
// sources through the two entries' colours, 4- and 8-bit through the palette.
struct PaletteToColour {
    // This routine takes six colour bytes in place of a palette, which is why the 1-bit case
    // cannot share the pointer type of the other two depths.
    int32_t (*bits1)(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                     int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                     const uint8_t colours[6]);
    IMGPaletteRowsProc bits4, bits8;
};
constexpr PaletteToColour kPaletteToRGB24 = {IMGExpandBitsTo24, IMGPalette4RowsToRGB24,
                                             IMGPalette8RowsToRGB24};
constexpr PaletteToColour kPaletteToRGB48 = {IMGExpandBitsTo48, IMGPalette4RowsToRGB48,
                                             IMGPalette8RowsToRGB48};

// Runs the row routine for the source's depth and returns that routine's result. It returns 0
// without touching the destination when there is no area pair, no palette, or a depth other than
// 1, 4 or 8.
int32_t ConvertPaletteTile(const PaletteToColour& rows, IMGOpContext* context, IMGImage* destination,
                           IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                           IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    const IMGPalette* palette = source->palette;
    if (!palette) return 0;
    switch (source->bitsPerPixel) {
        case 1: {
            // The two colours are resolved up front, so the fallback for a short palette is
            // settled here and not for each pixel.
            uint8_t colours[6];
            TwoColours(palette, colours);
            return rows.bits1(context, p.dst.data, p.dst.stride, p.src.data, p.src.bitOffset, p.src.stride,
                              width, height, colours);
        }
        case 4:
            return rows.bits4(context, p.dst.data, p.dst.stride, p.src.data, p.src.bitOffset, p.src.stride,
                              width, height, palette);
        case 8:
            // An 8-bit pixel begins on a byte boundary, so the bit offset is given as 0; the 1-
            // and 4-bit cases must pass the real one.
            return rows.bits8(context, p.dst.data, p.dst.stride, p.src.data, 0, p.src.stride, width, height,
                              palette);
    }
    return 0;
}

// The same into a grey type through the grey of every entry: the map rows of
// 1-, 4- and 8-bit sources.
struct PaletteToGrey {
    // All three depths share one signature here, since each takes a table of greys and not colours
    // or a palette.
    IMGMapRowsProc bits1, bits4, bits8;
};
constexpr PaletteToGrey kPaletteToGray8 = {IMGExpandBitsTo8, IMGMapNibblesToBytes, IMGMapBytesToBytes};
// The 16-bit destinations get the same table of 8-bit greys, so turning a grey into a word is left
// to these row routines.
constexpr PaletteToGrey kPaletteToGray16 = {IMGExpandBitsTo16, IMGMapNibblesToWords, IMGMapBytesToWords};

// This overload is picked by the type of its first argument. It turns the palette into greys once
// and then maps indices through that table, so the grey formula runs 256 times whatever the size
// of the area.
int32_t ConvertPaletteTile(const PaletteToGrey& maps, IMGOpContext* context, IMGImage* destination,
                           IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                           IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    if (!source->palette) return 0;
    uint8_t greys[256];
    GreyTable(source->palette, greys);
    // A 1-bit source can only reach greys[0] and greys[1] and a 4-bit one the first 16, so one
    // full table serves every depth. Any other depth selects nullptr and ends in a return of 0.
    IMGMapRowsProc rows = source->bitsPerPixel == 1   ? maps.bits1
                          : source->bitsPerPixel == 4 ? maps.bits4
                          : source->bitsPerPixel == 8 ? maps.bits8
                                                      : nullptr;
    if (!rows) return 0;
    return rows(context, p.dst.data, 0, p.dst.stride, p.src.data, p.src.bitOffset, p.src.stride, width,
                height, greys);
}

}  // namespace

// The type of `roads` decides which ConvertPaletteTile overload is called: PaletteToColour or
// PaletteToGrey. A new destination type needs just a constant of one of these types and one more
// use of the macro.
#define IMG_PALETTE_TILE_CONVERTER(Name, roads)                                                           \
    int32_t Name(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,       \
                 int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, \
                 int32_t height) {                                                                        \
        return ConvertPaletteTile(roads, context, destination, destinationTile, x, y, source, sourceTile, \
                                  sx, sy, width, height);                                                 \
    }
// The RGB24 converter also serves as the first step of the two-step roads from palette sources,
// where its destination is a temporary image.
IMG_PALETTE_TILE_CONVERTER(IMGConvertPaletteTileToRGB24, kPaletteToRGB24)
IMG_PALETTE_TILE_CONVERTER(IMGConvertPaletteTileToRGB48, kPaletteToRGB48)
IMG_PALETTE_TILE_CONVERTER(IMGConvertPaletteTileToGray8, kPaletteToGray8)
IMG_PALETTE_TILE_CONVERTER(IMGConvertPaletteTileToGray16, kPaletteToGray16)
#undef IMG_PALETTE_TILE_CONVERTER

// ---------------------------------------------------------------------------
// Nearest colour into palette images
// ---------------------------------------------------------------------------

namespace {

// A 16-bit source into a palette: its rows narrowed to 8 bits (pixelBytes a
// pixel) in scratch rows, then the 8-bit rows' nearest colours.
template <class Narrow, class ToPalette>
int32_t NarrowedToPalette(IMGOpContext* context, IMGImage* destination, const Pair& p, int32_t width,
                          int32_t height, int32_t pixelBytes, Narrow narrow, ToPalette toPalette) {
    // Checked before the allocation, because the nearest-colour step cannot work without the
    // destination's palette.
    if (!destination->palette) return 0;
    // The product is formed in 64 bits before rounding. Five pixels of 3 bytes make 15 bytes and a
    // stride of 16; five of 1 byte make a stride of 8.
    int32_t stride = ScratchStride(pixelBytes * static_cast<int64_t>(width));
    // The scratch holds the whole area at once, not one row, so memory grows with width times
    // height. A failed allocation returns 0 before the destination is written.
    uint8_t* scratch = static_cast<uint8_t*>(IMGMemAlloc(static_cast<size_t>(stride) * height));
    if (!scratch) return 0;
    // Narrowing must finish first, since the palette routine reads its source from the scratch
    // rows alone.
    narrow(scratch, stride, p.src.data, p.src.stride, width, height);
    // The destination may have 1, 4 or 8 bits a pixel, so its bit offset and depth go along with
    // the palette.
    int32_t result = toPalette(context, p.dst.data, p.dst.bitOffset, p.dst.stride, scratch, stride, width,
                               height, destination->palette, destination->bitsPerPixel);
    // The result is kept in a variable so that the scratch is released whether the palette step
    // succeeded or failed.
    IMGMemFree(scratch);
    return result;
}

}  // namespace

int32_t IMGConvertRGBTileToPalette(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile,
                                   int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx,
                                   int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    // Only the destination needs a bit offset, as its pixels may be smaller than a byte while RGB
    // pixels fill whole bytes.
    return IMGRGBRowsToPalette(context, p.dst.data, p.dst.bitOffset, p.dst.stride, p.src.data, p.src.stride,
                               width, height, destination->palette, destination->bitsPerPixel);
}

int32_t IMGConvertRGB48TileToPalette(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile,
                                     int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx,
                                     int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    // Six source bytes a pixel become 3 in the scratch, the layout that IMGRGBRowsToPalette also
    // reads for 24-bit sources. Colours that differ just in what narrowing drops therefore get the
    // same palette index.
    return NarrowedToPalette(context, destination, p, width, height, 3, IMGNarrowRGB48To24,
                             IMGRGBRowsToPalette);
}

int32_t IMGConvertGrayTileToPalette(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile,
                                    int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx,
                                    int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    return IMGGrayRowsToPalette(context, p.dst.data, p.dst.bitOffset, p.dst.stride, p.src.data, p.src.stride,
                                width, height, destination->palette, destination->bitsPerPixel);
}

int32_t IMGConvertGray16TileToPalette(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile,
                                      int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx,
                                      int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    // The scratch holds one byte a pixel, so grey sources of both depths end in the same
    // nearest-grey routine.
    return NarrowedToPalette(context, destination, p, width, height, 1, IMGNarrowSamples16To8,
                             IMGGrayRowsToPalette);
}

// ---------------------------------------------------------------------------
// Widening, narrowing and grey between 8-bit and 16-bit types
// ---------------------------------------------------------------------------

namespace {

// The prologue of the converters below: the area pair of the locked tiles,
// then rows(pair, width, height) over it in one progress step.
template <class Rows>
int32_t ConvertInOneStep(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,
                         int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,
                         int32_t width, int32_t height, Rows rows) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    // The lambda refers to p, width, height and rows by reference, so it must run before this
    // function returns. The context is not handed to the rows, which therefore cannot report
    // progress part way through an area.
    return IMGConvertInOneStep(context, width, height, [&] { rows(p, width, height); });
}

}  // namespace

// A tile converter of that prologue under its given name; the rest of the
// arguments is the rows' body, over p, width and height.
#define IMG_ONE_STEP_TILE_CONVERTER(Name, ...)                                                           \
    int32_t Name(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,      \
                 int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,               \
                 int32_t areaWidth, int32_t areaHeight) {                                                \
        return ConvertInOneStep(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, \
                                areaWidth, areaHeight,                                                   \
                                [](const Pair& p, int32_t width, int32_t height) { __VA_ARGS__; });      \
    }

// The body becomes a lambda without captures: naming the context or an image in it would not
// compile. A conversion that needs them, or whose rows return a result of their own, has to be
// written out as a full function.
IMG_ONE_STEP_TILE_CONVERTER(IMGConvertRGB24TileToRGB48,
                            IMGWidenRGB24To48(p.dst.data, p.dst.stride, p.src.data, p.src.stride, width,
                                              height))

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertRGB48TileToRGB24,
                            IMGNarrowRGB48To24(p.dst.data, p.dst.stride, p.src.data, p.src.stride, width,
                                               height))

int32_t IMGConvertRGB24TileToGray16(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile,
                                    int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx,
                                    int32_t sy, int32_t width, int32_t height) {
    Pair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    // Written out without the one-step macro because this row routine takes the context and its
    // return value is the converter's result.
    return IMGRGB24RowsToGray16(context, p.dst.data, p.dst.stride, p.src.data, p.src.stride, width, height);
}

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertGray16TileToRGB24,
                            IMGRowsThrough(IMGRowGray16ToRGB24, p.dst.data, p.dst.stride, p.src.data,
                                           p.src.stride, width, height))

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertGray8TileToGray16,
                            IMGWidenSamples8To16(p.dst.data, p.dst.stride, p.src.data, p.src.stride, width,
                                                 height))

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertGray16TileToGray8,
                            IMGNarrowSamples16To8(p.dst.data, p.dst.stride, p.src.data, p.src.stride, width,
                                                  height))

// (word 0 + 6 word 1 + 3 word 2) / 10 stays below 65536.
IMG_ONE_STEP_TILE_CONVERTER(IMGConvertRGB48TileToGray16,
                            EachPixel(p, width, height, [](uint8_t* d, const uint8_t* s, int32_t i) {
                                // A pixel is three 2-byte samples, so pixel 2 starts at byte 12.
                                const uint8_t* w = s + 6 * i;
                                // The weights add up to 10, so equal samples keep their value:
                                // three words of 65535 sum to 655350 and give 65535 again. Words
                                // 100, 200 and 50 give (100 + 1200 + 150) / 10 = 145. The bound
                                // matters because PutWord keeps just 16 bits.
                                PutWord(d + 2 * i, (Word(w) + 6u * Word(w + 2) + 3u * Word(w + 4)) / 10);
                            }))

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertGray16TileToRGB48,
                            EachPixel(p, width, height, [](uint8_t* d, const uint8_t* s, int32_t i) {
                                // The two bytes are copied as they lie, so the sample's byte order
                                // is kept without decoding it. Pixel 1 takes source bytes 2 and 3
                                // and writes them at bytes 6, 8 and 10.
                                for (int32_t c = 0; c < 3; ++c) memcpy(d + 6 * i + 2 * c, s + 2 * i, 2);
                            }))

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertRGB48TileToGray8,
                            EachPixel(p, width, height, [](uint8_t* d, const uint8_t* s, int32_t i) {
                                // Samples are stored low byte first, so the high bytes sit at odd
                                // offsets: 7, 9 and 11 for pixel 1. The low bytes are dropped
                                // without rounding, and 0x12FF counts as 0x12.
                                const uint8_t high[3] = {s[6 * i + 1], s[6 * i + 3], s[6 * i + 5]};
                                d[i] = IMGGreyOfBgr(high);
                            }))

IMG_ONE_STEP_TILE_CONVERTER(IMGConvertGray8TileToRGB48,
                            EachPixel(p, width, height, [](uint8_t* d, const uint8_t* s, int32_t i) {
                                // Filling both bytes of each word with the grey multiplies it by
                                // 257, which maps the full range exactly: 0 stays 0, 0x80 becomes
                                // 0x8080 and 255 becomes 65535. A plain shift by 8 would stop at
                                // 65280.
                                memset(d + 6 * i, s[i], 6);
                            }))

#undef IMG_ONE_STEP_TILE_CONVERTER
