// The palette record of paletted images, its kinds and the colour-to-index
// searches: the inverse colour lookup (a tree of colour boxes that gives each
// of the 32 x 32 x 32 colour cells the short list of entries that can be
// nearest to one of its colours), the closed-form index of the built-in 236
// colours, the VGA rule and the nearest grey. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/clrcolor.h"

enum IMGPaletteKind {
    IMG_PALETTE_KIND_BW = 1,       // black, white
    IMG_PALETTE_KIND_CUSTOM = 2,   // the caller's entries
    IMG_PALETTE_KIND_GREY = 3,     // 256 greys, entry i = (i, i, i)
    IMG_PALETTE_KIND_CUSTOM4 = 4,  // the caller's entries
    IMG_PALETTE_KIND_UNIFORM = 5,  // the built-in 236 colours: a 6 x 6 x 6 cube, then 20 greys
    IMG_PALETTE_KIND_VGA = 6,      // the 16 VGA colours
};

enum {
    IMG_PALETTE_MAX_ENTRIES = 256,
    IMG_INVERSE_CELLS = 32 * 32 * 32,
    // Above every squared distance of two colours (3 x 255 x 255).
    IMG_DISTANCE_ABOVE_ALL = 196608,
};

struct IMGInverseLookup;

// One allocation: the record and its entries. Entry n is the colour of index
// n, bytes blue, green, red (the order of an RGB colour record's value
// bytes); only the first `count` entries exist. The record holds room for
// the 256 entries that an 8-bit index can name, so a palette has at most 256.
struct IMGPalette {
    uint16_t kind;
    int16_t count;
    int16_t inverseState;       // 1 once the inverse lookup is built
    IMGInverseLookup* inverse;  // or null
    uint8_t entries[IMG_PALETTE_MAX_ENTRIES][3];
    uint8_t spare;
};

// The entries a palette holds: its count, 0 for null or a count below 1, and
// at most the 256 the record has room for.
inline int32_t IMGPaletteEntryCount(const IMGPalette* palette) {
    if (!palette || palette->count <= 0) return 0;
    return palette->count < IMG_PALETTE_MAX_ENTRIES ? palette->count : int32_t{IMG_PALETTE_MAX_ENTRIES};
}

// A palette of the kind with its entries set (kinds 1, 3, 5, 6), or zeroed
// entries for the caller to fill (kinds 2 and 4, which take the count: 1 to
// 256). Null for any other kind or count and when memory fails.
IMGPalette* IMGCreatePalette(int32_t kind, int32_t count);
// Frees the inverse lookup and the record; null is allowed.
void IMGDestroyPalette(IMGPalette* palette);
// The kind, 0 for null.
int32_t IMGGetPaletteKind(const IMGPalette* palette);

// The index of the entry nearest to (red, green, blue) (the low byte of
// each counts); builds the inverse lookup on first use. 0 when the lookup
// cannot be built.
uint8_t IMGPaletteIndexOf(IMGPalette* palette, int32_t red, int32_t green, int32_t blue);
// The palette index of any colour (a palette-index colour gives its own
// index, any other is converted to RGB and searched); out becomes that
// index as a palette-index record. Returns the index.
int32_t IMGColorToPaletteIndex(CLRColor* out, IMGPalette* palette, const CLRColor* color);
// The colour as RGB 0..255: a palette-index colour takes its entry (an index
// past the entries takes entry 0), any other is converted. Returns out.
CLRColor* IMGPaletteIndexToColor(CLRColor* out, const IMGPalette* palette, const CLRColor* color);

// The index of the uniform palette for (red, green, blue): a grey takes the
// grey ramp (216 to 235), or cube black (0) at 0 and below and cube white
// (215) from 249 on; any other colour the cube entry 36 L(red) + 6 L(green) +
// L(blue), L(v) = floor(clamp(v + 25) / 51).
uint8_t IMGUniformPaletteIndex(int32_t red, int32_t green, int32_t blue);
// Over the entries whose three bytes are equal, the first whose value is
// nearest to the grey; count + 1 when no entry is grey.
int32_t IMGNearestGrey(const IMGPalette* palette, int32_t grey);
// The index of the VGA palette (kind 6) nearest by the VGA rule: the dark
// colour of levels 0/128, the bright one of levels 0/255 or light grey 8.
int32_t IMGVgaIndex(int32_t red, int32_t green, int32_t blue);
// The same with the squares taken from a squares table's middle (values
// outside -255..255 multiplied out).
int32_t IMGVgaIndexSquares(const int32_t* squares, int32_t red, int32_t green, int32_t blue);
// Writes i x i at middle[i] for i = -255..255.
void IMGBuildSquaresTable(int32_t* middle);

// Builds the palette's inverse lookup afresh (mode 1; any other mode is
// refused) and marks it built: after the entries change. 1/0.
int32_t IMGBuildInverseLookup(IMGPalette* palette, int32_t mode);
// Frees the palette's inverse lookup and clears its state; null is allowed.
void IMGFreeInverseLookup(IMGPalette* palette);
// An empty lookup for a palette of `count` entries (cells and boxes are made
// on first use), or null for more than 256 entries or when memory fails.
IMGInverseLookup* IMGCreateInverseLookup(int32_t count);
// Frees the lookup with its cells and boxes; null is allowed.
void IMGDestroyInverseLookup(IMGInverseLookup* lookup);

// The index of the entry nearest to the colour (the low byte of each value
// counts): the first entry of least squared distance. The colour's cell
// gets its candidate list on first use, kept in the lookup without a lock.
// Returns -1 when the list cannot be made (no memory, or a palette of no
// entry), apart from every index.
int32_t IMGSearchPaletteIndex(IMGInverseLookup* lookup, int32_t red, int32_t green, int32_t blue,
                              const uint8_t (*entries)[3]);
// The same with failure as index 0, for callers that take any index.
uint8_t IMGNearestPaletteIndex(IMGInverseLookup* lookup, int32_t red, int32_t green, int32_t blue,
                               const uint8_t (*entries)[3]);
// A bound of the squared distance from any colour to its nearest entry
// (through the boxes down to 32-level cubes), or -1 when memory fails.
int32_t IMGPaletteMaxError(IMGInverseLookup* lookup, const uint8_t (*entries)[3]);
