#include "platform/sprof/core/iccgrid.h"

#include "platform/sprof/core/iccxform.h"

namespace sprof {

namespace {

// The axes of the largest and the smallest of three fractions f0, f1, f2 by
// the code (f0 < f1) | (f1 < f2) << 1 | (f0 < f2) << 2. Codes 3 and 4 cannot
// occur. Equal fractions may go either way: the weight between two corners
// of equal fractions is 0.
struct Order {
    uint8_t largest, smallest;
};
constexpr Order kOrder[8] = {{0, 2}, {1, 2}, {0, 1}, {0, 2}, {0, 2}, {1, 0}, {2, 1}, {2, 0}};

inline uint8_t Narrow(uint32_t v16) { return static_cast<uint8_t>((v16 * 255u + 32767u) / 65535u); }

// Tetrahedral interpolation of one pixel over a 3-input table, as the
// general evaluation does it: weights that are differences of the sorted
// fractions, adding up to 65536, the corners from the base towards the far
// one along the axes in the order of their fractions; without branches,
// since the fractions of an image's pixels come in every order.
template <int N>
inline void Pixel(const Grid8& g, uint8_t a, uint8_t b, uint8_t c, uint8_t* out) {
    const uint32_t f[3] = {g.frac[0][a], g.frac[1][b], g.frac[2][c]};
    const Order o = kOrder[(f[0] < f[1]) | (f[1] < f[2]) << 1 | (f[0] < f[2]) << 2];
    const uint32_t hi = f[o.largest], lo = f[o.smallest], mid = f[0] + f[1] + f[2] - hi - lo;
    const uint16_t* base = g.values.data() + g.offset[0][a] + g.offset[1][b] + g.offset[2][c];
    const uint16_t* far = base + g.step[0] + g.step[1] + g.step[2];
    const uint16_t* c1 = base + g.step[o.largest];
    const uint16_t* c2 = far - g.step[o.smallest];
    const uint32_t w0 = 65536 - hi, w1 = hi - mid, w2 = mid - lo, w3 = lo;
    for (int k = 0; k < N; ++k)
        out[k] = Narrow((w0 * base[k] + w1 * c1[k] + w2 * c2[k] + w3 * far[k] + 32768) >> 16);
}

template <int N>
void Rows(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out) {
    for (uint32_t y = 0; y < in.rows; ++y) {
        const uint8_t* s[3];
        uint8_t* d[N];
        for (int c = 0; c < 3; ++c) s[c] = in.channel[c] + static_cast<intptr_t>(y) * in.rowStride;
        for (int c = 0; c < N; ++c) d[c] = out.channel[c] + static_cast<intptr_t>(y) * out.rowStride;
        const intptr_t si = in.pixelStride, di = out.pixelStride;
        for (uint32_t x = 0; x < in.width; ++x) {
            const intptr_t at = static_cast<intptr_t>(x) * si, to = static_cast<intptr_t>(x) * di;
            uint8_t result[N];
            Pixel<N>(g, s[0][at], s[1][at], s[2][at], result);
            for (int c = 0; c < N; ++c) d[c][to] = result[c];
        }
    }
}

}  // namespace

bool EvaluateGrid8(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out) {
    if (g.inputs != 3 || in.sampleType != kSample8 || out.sampleType != kSample8) return false;
    switch (g.outputs) {
        case 3:
            Rows<3>(g, in, out);
            return true;
        case 4:
            Rows<4>(g, in, out);
            return true;
        default:
            return false;
    }
}

}  // namespace sprof
