#include "colour/clrlut.h"

#include <stdlib.h>

namespace {

// Nearest 4-D grid index of every ink value.
struct Lut4Index {
    uint8_t index[256];
    Lut4Index() {
        for (int v = 0; v < 256; ++v) index[v] = static_cast<uint8_t>(v < 240 ? (v + 16) / 32 : 8);
    }
};
const Lut4Index kLut4Index;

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
    // The diagonal neighbour of entry (r, g, b) is (r + 1, g + 1, b + 1).
    const int diagonal = ((CLR_LUT3_POINTS + 1) * CLR_LUT3_POINTS + 1) * 3;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, s += 3, d += 3) {
            const unsigned b = s[0], g = s[1], r = s[2];
            const uint8_t* base =
                table + (((r >> 3) * CLR_LUT3_POINTS + (g >> 3)) * CLR_LUT3_POINTS + (b >> 3)) * 3;
            const uint8_t* next = base + diagonal;
            const unsigned fb = (b & 7) + (b == 255), fg = (g & 7) + (g == 255), fr = (r & 7) + (r == 255);
            d[0] = static_cast<uint8_t>(((8 - fb) * base[0] + fb * next[0]) >> 3);
            d[1] = static_cast<uint8_t>(((8 - fg) * base[1] + fg * next[1]) >> 3);
            d[2] = static_cast<uint8_t>(((8 - fr) * base[2] + fr * next[2]) >> 3);
        }
    }
}

void CLRApplyLookupTable3DN(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width,
                            int rows, const uint8_t* table, int outChannels) {
    if (outChannels == 3 && dstStride == srcStride) {
        CLRApplyLookupTable3D(dst, src, width, rows, srcStride, table);
        return;
    }
    const int n = outChannels == 4 ? 4 : 3;
    const int diagonal = ((CLR_LUT3_POINTS + 1) * CLR_LUT3_POINTS + 1) * n;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int x = 0; x < width; ++x, s += 3, d += n) {
            const unsigned b = s[0], g = s[1], r = s[2];
            const uint8_t* base =
                table + (((r >> 3) * CLR_LUT3_POINTS + (g >> 3)) * CLR_LUT3_POINTS + (b >> 3)) * n;
            const uint8_t* next = base + diagonal;
            const unsigned fb = (b & 7) + (b == 255), fg = (g & 7) + (g == 255), fr = (r & 7) + (r == 255);
            d[0] = static_cast<uint8_t>(((8 - fb) * base[0] + fb * next[0]) >> 3);
            d[1] = static_cast<uint8_t>(((8 - fg) * base[1] + fg * next[1]) >> 3);
            d[2] = static_cast<uint8_t>(((8 - fr) * base[2] + fr * next[2]) >> 3);
            if (n == 4) {
                const unsigned fk = (fb + fg + fr) * 11 >> 5;  // the mean, near enough
                d[3] = static_cast<uint8_t>(((8 - fk) * base[3] + fk * next[3]) >> 3);
            }
        }
    }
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
