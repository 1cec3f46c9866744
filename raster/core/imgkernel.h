// What the raster engine's row kernels share with the code that picks and
// calls them: pixel types, merge modes, weighting slots, the weights record,
// the kernel record and the merge and fill kernel contexts. No Windows
// header: the kernels also build natively.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "raster/core/clrcolor.h"
#include "shared/base/noop.h"

enum IMGPixelType {
    IMG_TYPE_RGB24 = 1,
    IMG_TYPE_CMYK32 = 3,
    IMG_TYPE_GRAY8 = 5,
    IMG_TYPE_BITMAP1 = 6,
    IMG_TYPE_PALETTE = 10,
    IMG_TYPE_LAB24 = 11,
    IMG_TYPE_RGB48 = 12,
    IMG_TYPE_HEXACHROME48 = 13,
    IMG_TYPE_GRAY16 = 14,
    IMG_TYPE_MASK8 = 99,
};

// The 32 merge modes in table-row order: number, enumerator, the mode word of
// kernel names. The one list feeds the enumeration and the tests' names.
#define IMG_MERGE_MODES(X)                       \
    X(0, COPY, Copy)                             \
    X(1, AND, And)                               \
    X(2, OR, Or)                                 \
    X(3, XOR, Xor)                               \
    X(4, AND_NOT, AndNot)                        \
    X(5, INVERT, Invert)                         \
    X(6, COPY_INVERTED, CopyInverted)            \
    X(7, ADD, Add)                               \
    X(8, ADD_LESS_MAX, AddLessMax)               \
    X(9, MULTIPLY, Multiply)                     \
    X(10, DIVIDE, Divide)                        \
    X(11, LIGHTER, Lighter)                      \
    X(12, DARKER, Darker)                        \
    X(13, MULTIPLY_LIGHTNESS, MultiplyLightness) \
    X(14, COLOR, Color)                          \
    X(15, HUE, Hue)                              \
    X(16, SATURATION, Saturation)                \
    X(17, BRIGHTNESS, Brightness)                \
    X(18, CHANNEL0, Channel0)                    \
    X(19, CHANNEL1, Channel1)                    \
    X(20, CHANNEL2, Channel2)                    \
    X(21, CHANNEL3, Channel3)                    \
    X(22, NOP22, Nop22)                          \
    X(23, NOP23, Nop23)                          \
    X(24, DIFFERENCE, Difference)                \
    X(25, SUBTRACT, Subtract)                    \
    X(26, MULTIPLY_INVERTED, MultiplyInverted)   \
    X(27, WEIGHTED, Weighted)                    \
    X(28, SCREEN, Screen)                        \
    X(29, OVERLAY, Overlay)                      \
    X(30, SOFT_LIGHT, SoftLight)                 \
    X(31, HARD_LIGHT, HardLight)

enum IMGMergeMode {
#define IMG_MODE_ENUMERATOR(number, id, word) IMG_MODE_##id = number,
    IMG_MERGE_MODES(IMG_MODE_ENUMERATOR)
#undef IMG_MODE_ENUMERATOR
        IMG_MODE_COUNT = 32
};

// The six weighting variants, which are also the cell order of a kernel
// record: slot, enumerator, the weighting word of kernel names.
#define IMG_WEIGHTINGS(X)         \
    X(0, NONE, )                  \
    X(1, ROW, Row)                \
    X(2, OPACITY, Opacity)        \
    X(3, ROW2, Row2)              \
    X(4, ROW_OPACITY, RowOpacity) \
    X(5, ROW2_OPACITY, Row2Opacity)

enum IMGWeighting {
#define IMG_WEIGHT_ENUMERATOR(slot, id, word) IMG_WEIGHT_##id = slot,
    IMG_WEIGHTINGS(IMG_WEIGHT_ENUMERATOR)
#undef IMG_WEIGHT_ENUMERATOR
        IMG_WEIGHT_COUNT = 6
};

// Lent to a kernel for one call. A weight byte of 255 is the mode's full
// effect, 0 none. row2 is only given together with row1; opacity is 255 when
// the operation has none. The plain kernel never reads the record.
struct IMGBlendWeights {
    const uint8_t* row1;
    const uint8_t* row2;
    uint8_t opacity;
};

struct IMGPalette;
struct IMGMergeContext;
struct IMGFillKernelContext;

// A merge kernel lays count source pixels onto count destination pixels; a
// channel kernel, of the same signature, one channel of each. Only the count
// destination pixels are written.
typedef void (*IMGMergeRowOp)(const IMGMergeContext* context, int32_t count, uint8_t* dst, const uint8_t* src,
                              const IMGBlendWeights* weights);
typedef IMGMergeRowOp IMGChannelRowOp;
// A fill kernel lays the context's colour onto count destination pixels.
typedef void (*IMGFillRowOp)(const IMGFillKernelContext* context, int32_t count, uint8_t* dst,
                             const IMGBlendWeights* weights);

// One cell of a kernel record: a kernel, null (the type cannot do the mode in
// that weighting; never called) or the shared empty function NoOperation (the
// mode changes nothing). Fill and merge tables share the record; a table's
// kernels are called through the member of its kind. A NoOperation cell is
// never called (IMGIsNoOperation finds it; skipping it has the same result),
// so no kernel pointer ever calls a function of another type. The
// constructors keep the tables constant data with no casts in them.
struct IMGKernelCell {
    constexpr IMGKernelCell(decltype(nullptr) = nullptr) : merge(nullptr) {}
    constexpr IMGKernelCell(IMGMergeRowOp kernel) : merge(kernel) {}
    constexpr IMGKernelCell(IMGFillRowOp kernel) : fill(kernel) {}
    constexpr IMGKernelCell(void (*empty)(...)) : any(empty) {}
    union {
        IMGMergeRowOp merge;
        IMGFillRowOp fill;
        void (*any)(...);
    };
};

// The cell holds the shared empty function: the operation has nothing to do.
inline bool IMGIsNoOperation(const IMGKernelCell& cell) { return cell.any == &NoOperation; }

// The kernel record of one mode: six cells in IMGWeighting order.
struct IMGRowOps {
    IMGKernelCell cells[IMG_WEIGHT_COUNT];
};

// The kernel part of the merge state, filled by the merge set-up and handed to
// every merge and channel kernel, which never write it. Bit offsets (0 to 7,
// from the most significant bit) matter only to 1-bit rows, pixel sizes
// ((bits per pixel + 7) / 8) only to channel kernels.
struct IMGMergeContext {
    int32_t sourceBitOffset;
    IMGPalette* sourcePalette;
    int32_t destBitOffset;
    IMGPalette* destPalette;
    int32_t sourcePixelSize;
    int32_t destPixelSize;
    const IMGRowOps* ops;
    // The cells in use for spans with no weight row, one and two weight rows.
    IMGMergeRowOp kernels[3];
};
// The name the kernels' side of the engine gives the same record.
typedef IMGMergeContext IMGMergeKernelContext;

// The kernel part of the fill state, filled by the fill set-up and handed to
// every fill kernel, which never writes it. The palette (the destination
// image's, or null) is read only by the weighted PALETTE kernels, the
// first-bit offset (0 to 7, from the most significant bit) only by the
// BITMAP1 kernels; every other kernel reads only the colour, which the set-up
// has converted into the model of the row's pixel type.
struct IMGFillKernelContext {
    IMGPalette* palette;
    int32_t bitOffset;
    CLRColor color;
    int32_t pixelSize;
    const IMGRowOps* ops;
    // The cells in use for spans with no weight row, one and two weight rows.
    IMGFillRowOp kernels[3];
};
