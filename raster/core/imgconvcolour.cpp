// The colour-managed tile converters: conversions into and out of CMYK32,
// LAB24 and HEXACHROME48 through the colour library's row transforms with
// no mode table (the library's default: the colour-profile engine when it
// runs, else its formulas), RGB24 the pivot. Other types are brought to
// RGB24 first, or from RGB24 afterwards, in scratch rows of the engine's
// allocator. Platform-free.
#include <stddef.h>
#include <string.h>

#include "colour/clrrows.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgprogress.h"

namespace {

// The byte holding pixel (x, y) of a locked tile (for 1- and 4-bit rows the
// byte of its first bit).
uint8_t* At(const IMGTile* tile, int32_t x, int32_t y, int32_t bitsPerPixel) {
    return tile->data + static_cast<ptrdiff_t>(y) * tile->rowBytes +
           static_cast<ptrdiff_t>(static_cast<int64_t>(x) * bitsPerPixel / 8);
}

bool Usable(const IMGTile* destinationTile, const IMGTile* sourceTile, int32_t width, int32_t height) {
    return destinationTile && sourceTile && destinationTile->data && sourceTile->data && width >= 0 &&
           height >= 0;
}

// A rectangle of RGB24 rows of 3 x width bytes rounded up to a multiple of 4,
// freed with the object. data is null when memory is short.
struct ScratchRGB {
    int32_t stride;
    uint8_t* data;
    ScratchRGB(int32_t width, int32_t height)
        : stride(CLRAlignedStride(width, 3)),
          data(
              static_cast<uint8_t*>(IMGMemAlloc(static_cast<size_t>(stride) * static_cast<size_t>(height)))) {
    }
    ~ScratchRGB() { IMGMemFree(data); }
    ScratchRGB(const ScratchRGB&) = delete;
    ScratchRGB& operator=(const ScratchRGB&) = delete;
    uint8_t* Row(int32_t y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
};

// The frame of a converter that counts its tile as one progress step: the
// report (0, 1) before, the work (skipped for an empty area), the report
// (1, 1) after. 0 for unusable tiles, a cancel or failed work.
template <typename Work>
int32_t OneStep(IMGOpContext* context, const IMGTile* destinationTile, const IMGTile* sourceTile,
                int32_t width, int32_t height, Work work) {
    if (!Usable(destinationTile, sourceTile, width, height)) return 0;
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, 1)) return 0;
    if (width > 0 && height > 0 && !work()) return 0;
    return IMGRowProgressAdvance(&progress, 1);
}

// Source rows into scratch RGB24 rows.
void GreysToRGB(const ScratchRGB& out, const uint8_t* src, int32_t srcStride, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = out.Row(y);
        for (int32_t x = 0; x < width; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
    }
}
void Grey16sToRGB(const ScratchRGB& out, const uint8_t* src, int32_t srcStride, int32_t width,
                  int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = out.Row(y);
        for (int32_t x = 0; x < width; ++x, d += 3) d[0] = d[1] = d[2] = s[2 * x + 1];  // the high byte
    }
}

// RGB24 rows to GRAY8 and to GRAY16 (the grey in both bytes).
void RGBToGreys(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t width,
                int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int32_t x = 0; x < width; ++x) d[x] = IMGGreyOfBgr(s + 3 * x);
    }
}
void RGBRowToGrey16s(uint8_t* dst, const uint8_t* src, int32_t width) {
    for (int32_t x = 0; x < width; ++x) dst[2 * x] = dst[2 * x + 1] = IMGGreyOfBgr(src + 3 * x);
}

// A pivot road: the source area into scratch RGB24 by toRGB, then the
// scratch through fromRGB into the destination.
template <typename ToRGB, typename FromRGB>
int32_t ThroughScratch(int32_t width, int32_t height, ToRGB toRGB, FromRGB fromRGB) {
    ScratchRGB scratch(width, height);
    if (!scratch.data) return 0;
    if (!toRGB(scratch)) return 0;
    return fromRGB(scratch);
}

}  // namespace

#define IMG_COLOUR_CONVERTER(Name)                                                                        \
    int32_t Name(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,       \
                 int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, \
                 int32_t height)
// The addresses of the area's first pixels and the strides, for the bits
// per pixel of each side.
#define IMG_AREA(dstBits, srcBits)                              \
    uint8_t* const dst = At(destinationTile, x, y, dstBits);    \
    const uint8_t* const src = At(sourceTile, sx, sy, srcBits); \
    const int32_t dstStride = destinationTile->rowBytes;        \
    const int32_t srcStride = sourceTile->rowBytes;             \
    (void)destination;                                          \
    (void)source

// ---------------------------------------------------------------------------
// Into CMYK32
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertRGB24TileToCMYK) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(32, 24);
        return CLRTransformRGBToCMYKEx(nullptr, dst, dstStride, src, srcStride, width, height) != 0;
    });
}

IMG_COLOUR_CONVERTER(IMGConvertGray8TileToCMYK) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(32, 8);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                GreysToRGB(s, src, srcStride, width, height);
                return 1;
            },
            [&](const ScratchRGB& s) {
                return CLRTransformRGBToCMYKEx(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertGray16TileToCMYK) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(32, 16);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                Grey16sToRGB(s, src, srcStride, width, height);
                return 1;
            },
            [&](const ScratchRGB& s) {
                return CLRTransformRGBToCMYKEx(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertRGB48TileToCMYK) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(32, 48);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                IMGNarrowRGB48To24(s.data, s.stride, src, srcStride, width, height);
                return 1;
            },
            [&](const ScratchRGB& s) {
                return CLRTransformRGBToCMYKEx(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertBitmapTileToCMYK) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(32, 1);
        // Black and white as one row of two pixels: bit 0 takes black's
        // inks, bit 1 white's.
        const uint8_t blackWhite[8] = {0, 0, 0, 255, 255, 255, 0, 0};
        uint8_t inks[8];
        if (!CLRTransformRGBToCMYK(nullptr, inks, blackWhite, 2, 1)) return 0;
        return IMGExpandBitsTo32(nullptr, dst, dstStride, src, sx & 7, srcStride, width, height, inks);
    });
}

IMG_COLOUR_CONVERTER(IMGConvertPaletteTileToCMYK) {
    if (!Usable(destinationTile, sourceTile, width, height) || !source || !source->palette) return 0;
    const int32_t bits = source->bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8) return 0;
    IMG_AREA(32, bits);
    // The entries as one row of RGB24 pixels into a table of inks; indices
    // at or past the entry count take entry 0.
    const IMGPalette* palette = source->palette;
    int32_t count = palette->count;
    if (count < 1) count = 1;
    if (count > IMG_PALETTE_MAX_ENTRIES) count = IMG_PALETTE_MAX_ENTRIES;
    uint8_t inks[IMG_PALETTE_MAX_ENTRIES][4];
    if (!CLRTransformRGBToCMYK(nullptr, inks[0], palette->entries[0], count, 1)) return 0;
    for (int32_t i = count; i < IMG_PALETTE_MAX_ENTRIES; ++i) memcpy(inks[i], inks[0], 4);
    if (bits == 1) {
        uint8_t two[8];
        memcpy(two, inks[0], 4);
        memcpy(two + 4, inks[1], 4);
        return IMGExpandBitsTo32(context, dst, dstStride, src, sx & 7, srcStride, width, height, two);
    }
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height))) return 0;
    const int32_t firstNibble = bits == 4 ? (sx & 1) : 0;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
        for (int32_t i = 0; i < width; ++i, d += 4) {
            uint8_t index;
            if (bits == 8) {
                index = s[i];
            } else {
                const int32_t n = firstNibble + i;  // high nibble first
                index = static_cast<uint8_t>(n & 1 ? s[n >> 1] & 0x0F : s[n >> 1] >> 4);
            }
            memcpy(d, inks[index], 4);
        }
        if (!IMGRowProgressAdvance(&progress, 1)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Out of CMYK32
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToRGB24) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 32);
        return CLRTransformCMYKToRGBEx(nullptr, dst, dstStride, src, srcStride, width, height) != 0;
    });
}

IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToGray8) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(8, 32);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                return CLRTransformCMYKToRGBEx(nullptr, s.data, s.stride, src, srcStride, width, height);
            },
            [&](const ScratchRGB& s) {
                RGBToGreys(dst, dstStride, s.data, s.stride, width, height);
                return 1;
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToRGB48) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(48, 32);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                return CLRTransformCMYKToRGBEx(nullptr, s.data, s.stride, src, srcStride, width, height);
            },
            [&](const ScratchRGB& s) {
                IMGWidenRGB24To48(dst, dstStride, s.data, s.stride, width, height);
                return 1;
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToGray16) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(16, 32);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                return CLRTransformCMYKToRGBEx(nullptr, s.data, s.stride, src, srcStride, width, height);
            },
            [&](const ScratchRGB& s) {
                // The tile is this converter's one step: the rows report nothing.
                return IMGRGB24RowsToGray16(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToLab) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 32);
        return CLRTransformCMYKToLABEx(nullptr, dst, dstStride, src, srcStride, width, height) != 0;
    });
}

// ---------------------------------------------------------------------------
// Out of LAB24
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertLabTileToRGB24) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 24);
        return CLRTransformLABToRGBEx(nullptr, dst, dstStride, src, srcStride, width, height) != 0;
    });
}

IMG_COLOUR_CONVERTER(IMGConvertLabTileToGray8) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(8, 24);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                return CLRTransformLABToRGBEx(nullptr, s.data, s.stride, src, srcStride, width, height);
            },
            [&](const ScratchRGB& s) {
                RGBToGreys(dst, dstStride, s.data, s.stride, width, height);
                return 1;
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertLabTileToCMYK) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(32, 24);
        return CLRTransformLABToCMYKEx(nullptr, dst, dstStride, src, srcStride, width, height) != 0;
    });
}

// Row by row through one scratch row.
IMG_COLOUR_CONVERTER(IMGConvertLabTileToRGB48) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(48, 24);
        ScratchRGB row(width, 1);
        if (!row.data) return 0;
        for (int32_t r = 0; r < height; ++r) {
            if (!CLRTransformLABToRGBEx(nullptr, row.data, row.stride,
                                        src + static_cast<ptrdiff_t>(r) * srcStride, srcStride, width, 1))
                return 0;
            IMGWidenRGB24To48(dst + static_cast<ptrdiff_t>(r) * dstStride, dstStride, row.data, row.stride,
                              width, 1);
        }
        return 1;
    });
}

IMG_COLOUR_CONVERTER(IMGConvertLabTileToGray16) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(16, 24);
        ScratchRGB row(width, 1);
        if (!row.data) return 0;
        for (int32_t r = 0; r < height; ++r) {
            if (!CLRTransformLABToRGBEx(nullptr, row.data, row.stride,
                                        src + static_cast<ptrdiff_t>(r) * srcStride, srcStride, width, 1))
                return 0;
            RGBRowToGrey16s(dst + static_cast<ptrdiff_t>(r) * dstStride, row.data, width);
        }
        return 1;
    });
}

// ---------------------------------------------------------------------------
// Into LAB24
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertRGB24TileToLab) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 24);
        return CLRTransformRGBToLABEx(nullptr, dst, dstStride, src, srcStride, width, height) != 0;
    });
}

IMG_COLOUR_CONVERTER(IMGConvertGray8TileToLab) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 8);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                GreysToRGB(s, src, srcStride, width, height);
                return 1;
            },
            [&](const ScratchRGB& s) {
                return CLRTransformRGBToLABEx(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertGray16TileToLab) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 16);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                Grey16sToRGB(s, src, srcStride, width, height);
                return 1;
            },
            [&](const ScratchRGB& s) {
                return CLRTransformRGBToLABEx(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

IMG_COLOUR_CONVERTER(IMGConvertRGB48TileToLab) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(24, 48);
        return ThroughScratch(
            width, height,
            [&](const ScratchRGB& s) {
                IMGNarrowRGB48To24(s.data, s.stride, src, srcStride, width, height);
                return 1;
            },
            [&](const ScratchRGB& s) {
                return CLRTransformRGBToLABEx(nullptr, dst, dstStride, s.data, s.stride, width, height);
            });
    });
}

// ---------------------------------------------------------------------------
// Into HEXACHROME48
// ---------------------------------------------------------------------------

// Row by row; the first row whose transform reports 0 (no running engine or
// no Hexachrome transform, even where the library filled it by formula)
// stops the tile with 0, the rows before it kept.
IMG_COLOUR_CONVERTER(IMGConvertRGB24TileToHexachrome) {
    return OneStep(context, destinationTile, sourceTile, width, height, [&] {
        IMG_AREA(48, 24);
        for (int32_t r = 0; r < height; ++r) {
            if (!CLRTransformRGBToHexachrome(nullptr, dst + static_cast<ptrdiff_t>(r) * dstStride,
                                             src + static_cast<ptrdiff_t>(r) * srcStride, width, 1))
                return 0;
        }
        return 1;
    });
}

#undef IMG_AREA
#undef IMG_COLOUR_CONVERTER
