// The raster engine's fill kernels: the eight fill-op tables (one row of six
// cells per merge mode) and the kernels they hold. No Windows header.
//
// Every cell follows IMGFillRowOp: (context, count, dst, weights). A kernel
// lays the context's colour, already in the model of the row's pixel type,
// onto count pixels. The kernels trust their caller: an empty cell is never
// called, a plain kernel may get a null weights pointer, and a count of 0
// changes nothing. The global tables of raster/core/imgtables.h must be built
// before the first call. Rows are plain arrays of count pixels.
//
// The kernels keep their names unmangled, so that they can be found by name
// from outside the C++ code as they are in the tables.
#pragma once

#include "raster/core/imgkernel.h"

// A fill-op table: 32 kernel records indexed by IMGMergeMode.
typedef IMGRowOps IMGFillOpTable[IMG_MODE_COUNT];

// The tables themselves and IMGFillKernel are declared by the core's
// raster/core/imgkernel.h.

// The six kernels of a row: prefix, mode word, weighting word; the weighted
// mode has no plain kernel (its plain cell is the no-op).
#define IMG_FILL_DECLARE(prefix, word)                                                                   \
    extern "C" IMGFillKernel prefix##word, prefix##word##Row, prefix##word##Opacity, prefix##word##Row2, \
        prefix##word##RowOpacity, prefix##word##Row2Opacity;
#define IMG_FILL_DECLARE_WEIGHTED(prefix, word)                                            \
    extern "C" IMGFillKernel prefix##word##Row, prefix##word##Opacity, prefix##word##Row2, \
        prefix##word##RowOpacity, prefix##word##Row2Opacity;

// RGB24 (the LAB24 table holds most of them too)
IMG_FILL_DECLARE(IMGFillRGB24, Copy)
IMG_FILL_DECLARE(IMGFillRGB24, And)
IMG_FILL_DECLARE(IMGFillRGB24, Or)
IMG_FILL_DECLARE(IMGFillRGB24, Xor)
IMG_FILL_DECLARE(IMGFillRGB24, AndNot)
IMG_FILL_DECLARE(IMGFillRGB24, Invert)
IMG_FILL_DECLARE(IMGFillRGB24, CopyInverted)
IMG_FILL_DECLARE(IMGFillRGB24, Add)
IMG_FILL_DECLARE(IMGFillRGB24, AddLessMax)
IMG_FILL_DECLARE(IMGFillRGB24, Multiply)
IMG_FILL_DECLARE(IMGFillRGB24, Divide)
IMG_FILL_DECLARE(IMGFillRGB24, Lighter)
IMG_FILL_DECLARE(IMGFillRGB24, Darker)
IMG_FILL_DECLARE(IMGFillRGB24, MultiplyLightness)
IMG_FILL_DECLARE(IMGFillRGB24, Color)
IMG_FILL_DECLARE(IMGFillRGB24, Hue)
IMG_FILL_DECLARE(IMGFillRGB24, Saturation)
IMG_FILL_DECLARE(IMGFillRGB24, Brightness)
IMG_FILL_DECLARE(IMGFillRGB24, Channel0)
IMG_FILL_DECLARE(IMGFillRGB24, Channel1)
IMG_FILL_DECLARE(IMGFillRGB24, Channel2)
IMG_FILL_DECLARE(IMGFillRGB24, Difference)
IMG_FILL_DECLARE(IMGFillRGB24, Subtract)
IMG_FILL_DECLARE(IMGFillRGB24, MultiplyInverted)
IMG_FILL_DECLARE_WEIGHTED(IMGFillRGB24, Weighted)
IMG_FILL_DECLARE(IMGFillRGB24, Screen)
IMG_FILL_DECLARE(IMGFillRGB24, Overlay)
IMG_FILL_DECLARE(IMGFillRGB24, SoftLight)
IMG_FILL_DECLARE(IMGFillRGB24, HardLight)

// LAB24's own
IMG_FILL_DECLARE(IMGFillLab24, Multiply)
IMG_FILL_DECLARE(IMGFillLab24, Lighter)
IMG_FILL_DECLARE(IMGFillLab24, Darker)
IMG_FILL_DECLARE(IMGFillLab24, Screen)
IMG_FILL_DECLARE(IMGFillLab24, Overlay)
IMG_FILL_DECLARE(IMGFillLab24, SoftLight)
IMG_FILL_DECLARE(IMGFillLab24, HardLight)

// CMYK32
IMG_FILL_DECLARE(IMGFillCMYK32, Copy)
IMG_FILL_DECLARE(IMGFillCMYK32, And)
IMG_FILL_DECLARE(IMGFillCMYK32, Or)
IMG_FILL_DECLARE(IMGFillCMYK32, Xor)
IMG_FILL_DECLARE(IMGFillCMYK32, AndNot)
IMG_FILL_DECLARE(IMGFillCMYK32, Invert)
IMG_FILL_DECLARE(IMGFillCMYK32, CopyInverted)
IMG_FILL_DECLARE(IMGFillCMYK32, Add)
IMG_FILL_DECLARE(IMGFillCMYK32, AddLessMax)
IMG_FILL_DECLARE(IMGFillCMYK32, Multiply)
IMG_FILL_DECLARE(IMGFillCMYK32, Divide)
IMG_FILL_DECLARE(IMGFillCMYK32, Lighter)
IMG_FILL_DECLARE(IMGFillCMYK32, Darker)
IMG_FILL_DECLARE(IMGFillCMYK32, MultiplyLightness)
IMG_FILL_DECLARE(IMGFillCMYK32, Channel0)
IMG_FILL_DECLARE(IMGFillCMYK32, Channel1)
IMG_FILL_DECLARE(IMGFillCMYK32, Channel2)
IMG_FILL_DECLARE(IMGFillCMYK32, Channel3)
IMG_FILL_DECLARE(IMGFillCMYK32, Difference)
IMG_FILL_DECLARE(IMGFillCMYK32, Subtract)
IMG_FILL_DECLARE(IMGFillCMYK32, MultiplyInverted)
IMG_FILL_DECLARE_WEIGHTED(IMGFillCMYK32, Weighted)
IMG_FILL_DECLARE(IMGFillCMYK32, Screen)
IMG_FILL_DECLARE(IMGFillCMYK32, Overlay)
IMG_FILL_DECLARE(IMGFillCMYK32, SoftLight)
IMG_FILL_DECLARE(IMGFillCMYK32, HardLight)

// GRAY8 and MASK8 (the PALETTE table's plain copy is IMGFillGray8Copy)
IMG_FILL_DECLARE(IMGFillGray8, Copy)
IMG_FILL_DECLARE(IMGFillGray8, And)
IMG_FILL_DECLARE(IMGFillGray8, Or)
IMG_FILL_DECLARE(IMGFillGray8, Xor)
IMG_FILL_DECLARE(IMGFillGray8, AndNot)
IMG_FILL_DECLARE(IMGFillGray8, Invert)
IMG_FILL_DECLARE(IMGFillGray8, CopyInverted)
IMG_FILL_DECLARE(IMGFillGray8, Add)
IMG_FILL_DECLARE(IMGFillGray8, AddLessMax)
IMG_FILL_DECLARE(IMGFillGray8, Multiply)
IMG_FILL_DECLARE(IMGFillGray8, Divide)
IMG_FILL_DECLARE(IMGFillGray8, Lighter)
IMG_FILL_DECLARE(IMGFillGray8, Darker)
IMG_FILL_DECLARE(IMGFillGray8, Difference)
IMG_FILL_DECLARE(IMGFillGray8, Subtract)
IMG_FILL_DECLARE(IMGFillGray8, MultiplyInverted)
IMG_FILL_DECLARE_WEIGHTED(IMGFillGray8, Weighted)
IMG_FILL_DECLARE(IMGFillGray8, Screen)
IMG_FILL_DECLARE(IMGFillGray8, Overlay)
IMG_FILL_DECLARE(IMGFillGray8, SoftLight)
IMG_FILL_DECLARE(IMGFillGray8, HardLight)

// PALETTE at 8 bits a pixel: the weighted copies
IMG_FILL_DECLARE_WEIGHTED(IMGFillPalette8, Copy)

// BITMAP1
IMG_FILL_DECLARE(IMGFillBitmap1, Copy)
IMG_FILL_DECLARE(IMGFillBitmap1, And)
IMG_FILL_DECLARE(IMGFillBitmap1, Or)
IMG_FILL_DECLARE(IMGFillBitmap1, Xor)
IMG_FILL_DECLARE(IMGFillBitmap1, AndNot)
IMG_FILL_DECLARE(IMGFillBitmap1, Invert)
IMG_FILL_DECLARE(IMGFillBitmap1, CopyInverted)

// 16-bit channels
IMG_FILL_DECLARE(IMGFillRGB48, Copy)
IMG_FILL_DECLARE(IMGFillGray16, Copy)
