#include "colour/clrlut.h"

#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Nearest 4-D grid index of every ink value.
struct Lut4Index {
    uint8_t index[256];
    Lut4Index() {
        for (int v = 0; v < 256; ++v) index[v] = static_cast<uint8_t>(v < 240 ? (v + 16) / 32 : 8);
    }
};
const Lut4Index kLut4Index;

// Per input byte of the 3-D tables and axis (red, green, blue), for
// entries of 3 or 4 bytes: the byte offset of the byte's grid index along
// the axis, shifted up by 5, and in the low 5 bits its fraction towards the
// next index, (v & 7) + (v == 255). One read gives both, and the three
// axes' words add up to the entry's offset: their fractions (8 at most
// each) stay below bit 5.
struct Lut3Steps {
    uint32_t step[2][3][256];
    Lut3Steps() {
        for (int n = 0; n < 2; ++n)
            for (int v = 0; v < 256; ++v) {
                const uint32_t bytes = n ? 4 : 3, frac = (v & 7) + (v == 255), index = v >> 3;
                step[n][0][v] = (index * CLR_LUT3_POINTS * CLR_LUT3_POINTS * bytes) << 5 | frac;
                step[n][1][v] = (index * CLR_LUT3_POINTS * bytes) << 5 | frac;
                step[n][2][v] = (index * bytes) << 5 | frac;
            }
    }
};
const Lut3Steps kLut3Steps;

// One pixel of the 3-D table's diagonal interpolation: output i moves from
// the base entry towards its diagonal neighbour by input i's fraction.
// ((8 - f) a + f b) >> 3 is a + ((f (b - a)) >> 3), since 8 a is a multiple
// of 8; a fourth output moves by about the mean of the three fractions.
// With SSE2 the outputs are 16-bit lanes of one vector, each entry read as
// one word: the base entry's word from its first byte (a base index is 31
// at most, so the word ends inside the table), the neighbour's word so
// that it ends with the entry's last byte (the last entry ends the table).
template <int N>
inline void Lut3Pixel(const uint8_t* __restrict table, const uint8_t* s, uint8_t* d) {
    const uint32_t(&k)[3][256] = kLut3Steps.step[N - 3];
    const uint32_t red = k[0][s[2]], green = k[1][s[1]], blue = k[2][s[0]];
    const uint8_t* base = table + ((red + green + blue) >> 5);
    const uint8_t* next = base + ((CLR_LUT3_POINTS + 1) * CLR_LUT3_POINTS + 1) * N;
    const int fb = blue & 31, fg = green & 31, fr = red & 31;
#if defined(__SSE2__)
    uint32_t from, to;
    memcpy(&from, base, 4);
    memcpy(&to, next + N - 4, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(from)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(to >> (8 * (4 - N)))), zero);
    __m128i f = _mm_insert_epi16(_mm_cvtsi32_si128(fb | fg << 16), fr, 2);
    if constexpr (N == 4) f = _mm_insert_epi16(f, (fb + fg + fr) * 11 >> 5, 3);
    const __m128i out = _mm_add_epi16(a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, a), f), 3));
    const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
    for (int i = 0; i < N; ++i) d[i] = static_cast<uint8_t>(bytes >> (8 * i));
#else
    const int f[4] = {fb, fg, fr, (fb + fg + fr) * 11 >> 5};
    int out[N];
    for (int i = 0; i < N; ++i) out[i] = base[i] + ((f[i] * (next[i] - base[i])) >> 3);
    for (int i = 0; i < N; ++i) d[i] = static_cast<uint8_t>(out[i]);
#endif
}

template <int N>
void Lut3Rows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows,
              const uint8_t* __restrict table) {
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int x = 0; x < width; ++x, s += 3, d += N) Lut3Pixel<N>(table, s, d);
    }
}

}  // namespace

int CLRLut3GridValue(int index) { return index >= 32 ? 255 : index * 8; }
int CLRLut4GridValue(int index) { return index >= 8 ? 255 : index * 32; }
int CLRLut4Index(int ink) { return kLut4Index.index[ink & 255]; }

void CLRFillLut3Inputs(uint8_t* table) {
    for (int r = 0; r < CLR_LUT3_POINTS; ++r)
        for (int g = 0; g < CLR_LUT3_POINTS; ++g)
            for (int b = 0; b < CLR_LUT3_POINTS; ++b) {
                *table++ = static_cast<uint8_t>(CLRLut3GridValue(b));
                *table++ = static_cast<uint8_t>(CLRLut3GridValue(g));
                *table++ = static_cast<uint8_t>(CLRLut3GridValue(r));
            }
}

void CLRFillLut4Inputs(uint8_t* cmyk) {
    for (int c = 0; c < CLR_LUT4_POINTS; ++c)
        for (int m = 0; m < CLR_LUT4_POINTS; ++m)
            for (int y = 0; y < CLR_LUT4_POINTS; ++y)
                for (int k = 0; k < CLR_LUT4_POINTS; ++k) {
                    *cmyk++ = static_cast<uint8_t>(CLRLut4GridValue(c));
                    *cmyk++ = static_cast<uint8_t>(CLRLut4GridValue(m));
                    *cmyk++ = static_cast<uint8_t>(CLRLut4GridValue(y));
                    *cmyk++ = static_cast<uint8_t>(CLRLut4GridValue(k));
                }
}

void CLRApplyLookupTable3D(uint8_t* dst, const uint8_t* src, int width, int rows, int stride,
                           const uint8_t* table) {
    Lut3Rows<3>(dst, stride, src, stride, width, rows, table);
}

void CLRApplyLookupTable3DN(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width,
                            int rows, const uint8_t* table, int outChannels) {
    if (outChannels == 4)
        Lut3Rows<4>(dst, dstStride, src, srcStride, width, rows, table);
    else
        Lut3Rows<3>(dst, dstStride, src, srcStride, width, rows, table);
}

void CLRApplyLookupTable4D(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width,
                           int rows, const uint8_t* table) {
    const uint8_t* index = kLut4Index.index;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            const uint8_t* e =
                table + (((index[s[0]] * CLR_LUT4_POINTS + index[s[1]]) * CLR_LUT4_POINTS + index[s[2]]) *
                             CLR_LUT4_POINTS +
                         index[s[3]]) *
                            3;
            d[0] = e[0];
            d[1] = e[1];
            d[2] = e[2];
        }
    }
}

uint8_t* CLRSampleLookupTable3D(CLRLutSampler sampler, void* data) {
    uint8_t* table = static_cast<uint8_t*>(malloc(CLR_LUT3_BYTES));
    if (!table) return nullptr;
    CLRFillLut3Inputs(table);
    // Converted in place, as one row of every entry.
    if (!sampler(data, table, 3, table, CLR_LUT3_BYTES / 3)) {
        free(table);
        return nullptr;
    }
    return table;
}

uint8_t* CLRSampleLookupTable3DN(CLRLutSampler sampler, void* data, int outChannels) {
    if (outChannels == 3) return CLRSampleLookupTable3D(sampler, data);
    const size_t entries = CLR_LUT3_BYTES / 3;
    uint8_t* table = static_cast<uint8_t*>(malloc(entries * outChannels));
    uint8_t* inputs = static_cast<uint8_t*>(malloc(CLR_LUT3_BYTES));
    if (!table || !inputs) {
        free(table);
        free(inputs);
        return nullptr;
    }
    CLRFillLut3Inputs(inputs);
    const int ok = sampler(data, inputs, 3, table, static_cast<int>(entries));
    free(inputs);
    if (!ok) {
        free(table);
        return nullptr;
    }
    return table;
}

uint8_t* CLRSampleLookupTable4D(CLRLutSampler sampler, void* data) {
    uint8_t* table = static_cast<uint8_t*>(malloc(CLR_LUT4_BYTES));
    uint8_t* inputs = static_cast<uint8_t*>(malloc(CLR_LUT4_INPUT_BYTES));
    if (!table || !inputs) {
        free(table);
        free(inputs);
        return nullptr;
    }
    CLRFillLut4Inputs(inputs);
    const int ok = sampler(data, inputs, 4, table, CLR_LUT4_BYTES / 3);
    free(inputs);
    if (!ok) {
        free(table);
        return nullptr;
    }
    return table;
}

void CLRFreeLookupTable(uint8_t* table) { free(table); }
