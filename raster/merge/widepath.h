// The SSE2 paths of the merge kernels: the walk that hands a kernel's span to
// the wide sections of widesections.h.
// A kernel with a wide path tries it first and runs its own code when the
// walk declines (bit 26 of IMGCpuFeatures clear, or fewer than 16 bytes), so
// without SSE2 nothing changes. Each section gives the scalar kernel's bytes
// exactly: every division by 255 is the multiply table's Q(n), computed.
#pragma once

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "raster/merge/mergearith.h"
#include "raster/merge/widesections.h"

namespace imgmerge {

// Lighter and darker of one-value pixels as channel modes, for the bytes after
// the wide blocks: the larger (smaller) of d and the candidate, which the pixel
// modes Lighter1 and Darker1 store.
struct Lighter8 : ReadsSource {
    static int Plain(Table, int d, int s) { return s > d ? s : d; }
    static int Weighted(Table T, int d, int s, int w) { return Plain(T, d, Mix(T, s, d, w)); }
};
struct Darker8 : ReadsSource {
    static int Plain(Table, int d, int s) { return s <= d ? s : d; }
    static int Weighted(Table T, int d, int s, int w) { return Plain(T, d, Mix(T, s, d, w)); }
};

// The gate of every wide path: the SSE2 bit and at least one 16-byte block.
inline bool WideWanted(int32_t bytes) { return (IMGCpuFeatures & IMG_CPU_SSE2) != 0 && bytes >= 16; }

// The bytes from `from` to `to` of a span by the scalar channel mode M, each
// byte b weighted by weights[b].
template <class M>
inline void WideTail(Table T, uint8_t* dst, const uint8_t* src, const uint8_t* weights, int32_t from,
                     int32_t to) {
    for (int32_t b = from; b < to; ++b)
        dst[b] = static_cast<uint8_t>(M::Weighted(T, dst[b], src[b], weights[b]));
}

// Merges count pixels of N bytes by the channel mode M in the weighting slot
// of Weight through `wide`: whole 16-byte blocks wide, the last bytes by M.
// Weights that vary are formed by the slot's own policy, a chunk of pixels at
// a time, and spread over the pixels' bytes. Returns false, having done
// nothing, when the wide path is not to be taken.
template <class M, int N, class Weight>
inline bool WideMerge(WideSection wide, int32_t count, uint8_t* dst, const uint8_t* src,
                      const IMGBlendWeights* weights) {
    if (count <= 0 || !WideWanted(count * N)) return false;
    Table T = IMGMultiplyTable;
    if constexpr (Weight::kPlain || std::is_same<Weight, WeightOpacity>::value) {
        int w = 255;
        if constexpr (!Weight::kPlain) w = weights->opacity;
        wide(dst, src, nullptr, w, count * N);
    } else if constexpr (N == 1 && std::is_same<Weight, WeightRow>::value) {
        int32_t whole = count & ~15;
        wide(dst, src, weights->row1, 0, whole);
        WideTail<M>(T, dst, src, weights->row1, whole, count);
    } else {
        constexpr int32_t kChunk = 256;  // pixels; kChunk * N is a whole number of blocks
        uint8_t spread[kChunk * N + 4];
        Weight weight(weights, T);
        for (int32_t start = 0; start < count; start += kChunk) {
            int32_t n = count - start < kChunk ? count - start : kChunk;
            for (int32_t i = 0; i < n; ++i) {
                uint32_t v = static_cast<uint32_t>(weight(start + i)) * 0x01010101u;
                memcpy(spread + i * N, &v, 4);
            }
            int32_t bytes = n * N, whole = bytes & ~15;
            uint8_t* d = dst + start * N;
            const uint8_t* s = src + start * N;
            wide(d, s, spread, 0, whole);
            WideTail<M>(T, d, s, spread, whole, bytes);
        }
    }
    return true;
}

// The weights record of a span's pixels from `done` on.
inline IMGBlendWeights WeightsFrom(const IMGBlendWeights* weights, int32_t done) {
    if (!weights) return {nullptr, nullptr, 255};
    return {weights->row1 ? weights->row1 + done : nullptr, weights->row2 ? weights->row2 + done : nullptr,
            weights->opacity};
}

// Merges count pixels of N bytes by the pixel mode PixelMode through the
// whole-pixel section `wide`, P pixels a block: whole blocks wide, the last
// pixels by the pixel mode. Weights as in WideMerge. Returns false, having
// done nothing, when the wide path is not to be taken.
template <class PixelMode, int N, int P, class Weight>
inline bool WidePixels(WideSection wide, int32_t count, uint8_t* dst, const uint8_t* src,
                       const IMGBlendWeights* weights) {
    if (count < P || (IMGCpuFeatures & IMG_CPU_SSE2) == 0) return false;
    if constexpr (Weight::kPlain || std::is_same<Weight, WeightOpacity>::value) {
        int w = 255;
        if constexpr (!Weight::kPlain) w = weights->opacity;
        int32_t whole = count - count % P;
        wide(dst, src, nullptr, w, whole * N);
        IMGBlendWeights rest = WeightsFrom(weights, whole);
        Walk<PixelMode, Weight>(count - whole, dst + whole * N, N, src + whole * N, N, &rest);
    } else {
        constexpr int32_t kChunk = 256;  // pixels, a whole number of blocks
        uint8_t spread[kChunk * N + 4];
        Weight weight(weights, IMGMultiplyTable);
        for (int32_t start = 0; start < count; start += kChunk) {
            int32_t n = count - start < kChunk ? count - start : kChunk;
            int32_t whole = n - n % P;
            for (int32_t i = 0; i < whole; ++i) {
                uint32_t v = static_cast<uint32_t>(weight(start + i)) * 0x01010101u;
                memcpy(spread + i * N, &v, 4);
            }
            wide(dst + start * N, src + start * N, spread, 0, whole * N);
            if (whole < n) {
                int32_t done = start + whole;
                IMGBlendWeights rest = WeightsFrom(weights, done);
                Walk<PixelMode, Weight>(n - whole, dst + done * N, N, src + done * N, N, &rest);
            }
        }
    }
    return true;
}

}  // namespace imgmerge

// Kernel `name` as the walk of the pixel mode PixelMode over N-byte pixels,
// through the whole-pixel section when it is taken, P pixels a block.
#define IMG_WIDE_PIXEL_KERNEL(name, PixelMode, N, P, Weight, wide)                                           \
    void name(IMG_MERGE_KERNEL_ARGS) {                                                                       \
        if (imgmerge::WidePixels<PixelMode, N, P, imgmerge::Weight>(wide, count, dst, src, weights)) return; \
        imgmerge::Walk<PixelMode, imgmerge::Weight>(count, dst, N, src, N, weights);                         \
    }
#define IMG_WIDE_PIXELS_FIRST(PixelMode, N, P, Weight, wide) \
    if (imgmerge::WidePixels<PixelMode, N, P, Weight>(wide, count, dst, src, weights)) return

// A plain kernel with an MMX path over whole words, and a wide one before it.
#define IMG_WIDE_PACKED_KERNEL(name, M, N, wide, packed)                                             \
    void name(IMG_MERGE_KERNEL_ARGS) {                                                               \
        if (imgmerge::WideMerge<M, N, imgmerge::WeightNone>(wide, count, dst, src, weights)) return; \
        imgmerge::PackedThenScalar<imgmerge::PerChannel8<M, N>, N>(packed, count, dst, src);         \
    }
// Kernel `name` as the walk of the channel mode M over N-byte pixels, through
// the wide section when it is taken.
#define IMG_WIDE_KERNEL(name, M, N, Weight, wide)                                                      \
    void name(IMG_MERGE_KERNEL_ARGS) {                                                                 \
        if (imgmerge::WideMerge<M, N, imgmerge::Weight>(wide, count, dst, src, weights)) return;       \
        imgmerge::Walk<imgmerge::PerChannel8<M, N>, imgmerge::Weight>(count, dst, N, src, N, weights); \
    }
// The first line of a kernel that keeps its own code for the scalar path.
#define IMG_WIDE_FIRST(M, N, Weight, wide) \
    if (imgmerge::WideMerge<M, N, Weight>(wide, count, dst, src, weights)) return
