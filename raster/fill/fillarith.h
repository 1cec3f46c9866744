// What every fill kernel is made of: a fill is the merge of a constant
// source, so each kernel walks the merge kernels' own pixel mode (the same
// formula, the same weights, the same table) over its row with the colour's
// pixel as the source of every pixel. With one colour and one weight for a
// whole span, a separable mode's result is a function of each channel's old
// value: long spans are then filled through tables of the formula's 256
// values, the same bytes for less work. Internal to the fill kernels.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "raster/fill/fillops.h"
#include "raster/fill/fillpacked.h"
#include "raster/fill/fillwide.h"
#include "raster/merge/mergearith.h"

namespace imgfill {

using namespace imgmerge;

// The colour's pixel bytes as a local copy: the row is then known not to
// alias it, and its bytes stay in registers over the walk.
template <int Size>
struct ColourPixel {
    explicit ColourPixel(const uint8_t* bytes) { memcpy(b, bytes, Size); }
    uint8_t b[Size];
};

// Whether a pixel mode treats its N channels alike and apart (PerChannel8):
// then, with one colour and one weight for the whole span, each channel's
// result is a function of the channel's old value alone.
template <class PixelMode>
struct Separable {
    static constexpr bool kIs = false;
};
template <class M, int N>
struct Separable<PerChannel8<M, N>> {
    static constexpr bool kIs = true;
    typedef M Mode;
};

// Spans from this many pixels on are filled through a table of the 256
// results of each channel, made once for the call: one lookup a byte in
// place of the mode's arithmetic. Shorter spans walk.
enum { kTableFillMinimum = 256 };

// The plain modes whose walk is already a few plain byte operations, which
// the compiler turns into packed ones: a table would only slow them. Their
// opacity kernels blend, and go through the tables. (A module with such modes
// of its own names them with IMG_FILL_PLAIN_BY_WALK too.)
template <class M>
struct PlainByTable {
    static constexpr bool kIs = true;
};
#define IMG_FILL_PLAIN_BY_WALK(M)          \
    template <>                            \
    struct PlainByTable<M> {               \
        static constexpr bool kIs = false; \
    };
IMG_FILL_PLAIN_BY_WALK(Copy8)
IMG_FILL_PLAIN_BY_WALK(And8)
IMG_FILL_PLAIN_BY_WALK(Or8)
IMG_FILL_PLAIN_BY_WALK(Xor8)
IMG_FILL_PLAIN_BY_WALK(AndNot8)
IMG_FILL_PLAIN_BY_WALK(Invert8)
IMG_FILL_PLAIN_BY_WALK(CopyInverted8)
IMG_FILL_PLAIN_BY_WALK(Add8)
IMG_FILL_PLAIN_BY_WALK(AddLessMax8)
IMG_FILL_PLAIN_BY_WALK(Difference8)
IMG_FILL_PLAIN_BY_WALK(Subtract8)

// Looks up groups of 4 pixels of N bytes as N 32-bit words, byte j of a group
// in the table of channel j mod N; the last count mod 4 pixels byte by byte.
template <int N>
inline void LookUpChannels(int32_t count, uint8_t* dst, const uint8_t (*table)[256]) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4, dst += 4 * N) {
        for (int word = 0; word < N; ++word) {
            uint32_t v;
            memcpy(&v, dst + 4 * word, 4);
            uint32_t r = 0;
            for (int b = 0; b < 4; ++b)
                r |= uint32_t{table[(4 * word + b) % N][(v >> (8 * b)) & 255]} << (8 * b);
            memcpy(dst + 4 * word, &r, 4);
        }
    }
    for (; i < count; ++i, dst += N) {
        for (int k = 0; k < N; ++k) dst[k] = table[k][dst[k]];
    }
}

// The plain and the opacity kernels of a separable mode through the channel
// tables; each entry is the mode's own formula, so the bytes are the walk's.
template <class M, class Weight, int N>
inline void FillThroughTables(int32_t count, uint8_t* dst, const uint8_t* colour,
                              const IMGBlendWeights* weights) {
    constexpr bool plain = std::is_same<Weight, WeightNone>::value;
    Table T = IMGMultiplyTable;
    int w = plain ? 255 : weights->opacity;
    uint8_t table[N][256];
    for (int k = 0; k < N; ++k) {
        int c = 0;
        if constexpr (M::kReadsSource) c = colour[k];
        for (int d = 0; d < 256; ++d) {
            if constexpr (plain) {
                table[k][d] = static_cast<uint8_t>(M::Plain(T, d, c));
            } else {
                table[k][d] = static_cast<uint8_t>(M::Weighted(T, d, c, w));
            }
        }
    }
    LookUpChannels<N>(count, dst, table);
}

// Whether the kernel of a pixel mode and weighting fills long spans through
// the channel tables: separable modes with one weight for the whole span.
template <class PixelMode, class Weight>
constexpr bool ByTable() {
    if constexpr (Separable<PixelMode>::kIs) {
        if constexpr (std::is_same<Weight, WeightOpacity>::value) return true;
        if constexpr (std::is_same<Weight, WeightNone>::value) {
            return PlainByTable<typename Separable<PixelMode>::Mode>::kIs;
        }
    }
    return false;
}

// Walks count pixels of Size bytes with the pixel mode, the colour's pixel
// standing for the source of every pixel.
// Whether a kernel takes the wide path of its pixel mode: always, but for the
// plain walks over 1- and 3-byte pixels of modes not filled by table, which
// the compiler packs and which were measured faster than the chunked wide
// path. Of those, the one-byte-operation modes (add, subtract, difference)
// take their own section, which holds the colour in registers: faster still.
template <class PixelMode, class Weight, int Size>
constexpr bool WideTaken() {
    if constexpr (!WideFill<PixelMode>::kHas) return false;
    if constexpr (std::is_same<Weight, WeightNone>::value && Separable<PixelMode>::kIs && Size != 4) {
        return PlainByTable<typename Separable<PixelMode>::Mode>::kIs ||
               BytewiseFill<typename Separable<PixelMode>::Mode>::kOp >= 0;
    }
    return true;
}

// The wide path, when it is taken, goes before the channel tables unless it is
// the slower of the two.
template <class PixelMode, class Weight, int Size>
inline void FillWalk(int32_t count, uint8_t* dst, const uint8_t* colour, const IMGBlendWeights* weights) {
    constexpr bool wide = WideTaken<PixelMode, Weight, Size>();
    constexpr bool tablesFirst = ByTable<PixelMode, Weight>() && (!wide || WideFill<PixelMode>::kSlow);
    if constexpr (tablesFirst) {
        if (count >= kTableFillMinimum) {
            FillThroughTables<typename Separable<PixelMode>::Mode, Weight, Size>(count, dst, colour, weights);
            return;
        }
    }
    if constexpr (wide) {
        if (FillWide<PixelMode, Weight, Size>(count, dst, colour, weights)) return;
    }
    if constexpr (ByTable<PixelMode, Weight>() && !tablesFirst) {
        if (count >= kTableFillMinimum) {
            FillThroughTables<typename Separable<PixelMode>::Mode, Weight, Size>(count, dst, colour, weights);
            return;
        }
    }
    ColourPixel<Size> c(colour);
    Walk<PixelMode, Weight>(count, dst, Size, c.b, 0, weights);
}

// Channel k of every Size-byte pixel takes channel k of the colour, by the
// copy mode of the weighting: the other channels are neither read nor written.
template <class Weight, int Size>
inline void FillChannel(int k, int32_t count, uint8_t* dst, const uint8_t* colour,
                        const IMGBlendWeights* weights) {
    uint8_t c = colour[k];
    Walk<Bytes1<Copy8>, Weight>(count, dst + k, Size, &c, 0, weights);
}

// A 32-bit word holding the 4 bytes at p.
inline uint32_t Word(const uint8_t* p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

// Stores count pixels of 3 bytes: 4 pixels a step as three 32-bit words,
// then the last count mod 4 pixels one by one.
inline void StoreRGB24(int32_t count, uint8_t* dst, const uint8_t* colour) {
    uint8_t twelve[12];
    for (int i = 0; i < 12; ++i) twelve[i] = colour[i % 3];
    uint32_t w0 = Word(twelve), w1 = Word(twelve + 4), w2 = Word(twelve + 8);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4, dst += 12) {
        memcpy(dst, &w0, 4);
        memcpy(dst + 4, &w1, 4);
        memcpy(dst + 8, &w2, 4);
    }
    for (; i < count; ++i, dst += 3) memcpy(dst, twelve, 3);
}

// Stores count one-byte pixels of value v: 32-bit words holding it four
// times, then the last count mod 4 bytes.
inline void StoreBytes(int32_t count, uint8_t* dst, uint8_t v) {
    uint32_t word = v * 0x01010101u;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) memcpy(dst + i, &word, 4);
    for (; i < count; ++i) dst[i] = v;
}

// The plain copies store through WideFillStore with the SSE2 bit from 64
// bytes on; shorter spans and processors without it take the word stores.
inline bool WideStoreWanted(int32_t count, int size) {
    return (IMGCpuFeatures & IMG_CPU_SSE2) != 0 && count * size >= 64;
}

// Stores count pixels of 4 bytes, one 32-bit word each.
inline void StoreCMYK32(int32_t count, uint8_t* dst, const uint8_t* colour) {
    uint32_t word = Word(colour);
    for (int32_t i = 0; i < count; ++i) memcpy(dst + 4 * static_cast<size_t>(i), &word, 4);
}

// The 24 bytes of 8 RGB24 pixels of the colour: the three 8-byte words that
// the packed sections lay over each group.
struct Pattern24 {
    explicit Pattern24(const uint8_t* colour) {
        for (int i = 0; i < 24; ++i) b[i] = colour[i % 3];
    }
    uint8_t b[24];
};

// A plain RGB24 kernel with a packed path: floor(count / 8) groups through
// the packed section, the rest by the scalar walk.
template <class PixelMode>
inline void PackedThenScalar(PackedFillGroups packed, int32_t count, uint8_t* dst, const uint8_t* colour) {
    int32_t done = 0;
    if (PackedWanted(count)) {
        Pattern24 pattern(colour);
        done = count & ~7;
        packed(dst, pattern.b, done / 8);
    }
    FillWalk<PixelMode, WeightNone, 3>(count - done, dst + 3 * static_cast<size_t>(done), colour, nullptr);
}

}  // namespace imgfill

// The kernel signature, spelled once for the definition macros.
#define IMG_FILL_KERNEL_ARGS \
    const IMGFillKernelContext *context, int32_t count, uint8_t *dst, const IMGBlendWeights *weights

// Kernel `name` as the walk of a pixel mode over `size`-byte pixels.
#define IMG_FILL_WALK(name, PixelMode, Weight, size)                                                 \
    void name(IMG_FILL_KERNEL_ARGS) {                                                                \
        imgfill::FillWalk<PixelMode, imgmerge::Weight, size>(count, dst, context->color.value.bytes, \
                                                             weights);                               \
    }
// The five weighted kernels of a row (slot 5 by `Weight5`): the walks of the
// pixel mode, named prefix, mode word, weighting word.
#define IMG_FILL_WEIGHTED(prefix, word, PixelMode, size, Weight5)              \
    IMG_FILL_WALK(prefix##word##Row, PixelMode, WeightRow, size)               \
    IMG_FILL_WALK(prefix##word##Opacity, PixelMode, WeightOpacity, size)       \
    IMG_FILL_WALK(prefix##word##Row2, PixelMode, WeightRow2, size)             \
    IMG_FILL_WALK(prefix##word##RowOpacity, PixelMode, WeightRowOpacity, size) \
    IMG_FILL_WALK(prefix##word##Row2Opacity, PixelMode, Weight5, size)
// All six, the plain kernel the plain walk.
#define IMG_FILL_ROW(prefix, word, PixelMode, size)          \
    IMG_FILL_WALK(prefix##word, PixelMode, WeightNone, size) \
    IMG_FILL_WEIGHTED(prefix, word, PixelMode, size, WeightRow2Opacity)
