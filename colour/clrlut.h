// The lookup tables that stand in for the colour-profile engine once it has
// sampled a transform on a regular grid: a 3-D table for RGB input and a 4-D
// table for CMYK input, both with RGB output (blue, green, red). Filling the
// grid inputs and applying a table are platform-free; sampling goes through
// an evaluator that the caller supplies (the library's engine road).
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    CLR_LUT3_POINTS = 33,
    CLR_LUT3_BYTES = 33 * 33 * 33 * 3,  // 107,811
    CLR_LUT4_POINTS = 9,
    CLR_LUT4_BYTES = 9 * 9 * 9 * 9 * 3,        // 19,683
    CLR_LUT4_INPUT_BYTES = 9 * 9 * 9 * 9 * 4,  // 26,244
};

// The grid value of index i: 8 i up to 248, then 255 (3-D); 32 i up to 224,
// then 255 (4-D).
int CLRLut3GridValue(int index);
int CLRLut4GridValue(int index);
// The 4-D nearest grid index of an ink value: 0-15 give 0, 16-47 give 1,
// ..., 208-239 give 7, 240-255 give 8.
int CLRLut4Index(int ink);

// Writes the grid inputs in entry order: (r, g, b) as bytes blue, green, red
// into 107,811 bytes; (c, m, y, k) as cyan, magenta, yellow, black into
// 26,244 bytes.
void CLRFillLut3Inputs(uint8_t* table);
void CLRFillLut4Inputs(uint8_t* cmyk);

// Converts rows of RGB pixels (blue, green, red) through a 3-D table; both
// rows at one stride; dst may be src.
void CLRApplyLookupTable3D(uint8_t* dst, const uint8_t* src, int width, int rows, int stride,
                           const uint8_t* table);
// The same diagonal interpolation for a 3-D table of outChannels (3 or 4)
// outputs, dst and src at their own strides: outputs 0-2 by input channels
// 0-2, a fourth by about the mean of the three inputs'
// fractions ((sum x 11) >> 5).
void CLRApplyLookupTable3DN(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width,
                            int rows, const uint8_t* table, int outChannels);
// Converts rows of CMYK pixels (4 bytes) into RGB rows (3 bytes).
void CLRApplyLookupTable4D(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width,
                           int rows, const uint8_t* table);

// The sampler of a table: converts count pixels in one row, 8-bit, from
// inChannels interleaved to 3 (or the table's outputs) interleaved (blue, green, red order as in the
// table); in and out may be the same memory. 1 on success.
typedef int (*CLRLutSampler)(void* data, const uint8_t* in, int inChannels, uint8_t* out, int count);

// A new 3-D or 4-D table sampled through sampler (one call over all
// entries); null when the sampler fails or memory runs out. Free with
// CLRFreeLookupTable.
uint8_t* CLRSampleLookupTable3D(CLRLutSampler sampler, void* data);
// A 3-D table of outChannels outputs (33 x 33 x 33 entries of that many
// bytes); the sampler gets the grid inputs and writes outChannels a pixel.
uint8_t* CLRSampleLookupTable3DN(CLRLutSampler sampler, void* data, int outChannels);
uint8_t* CLRSampleLookupTable4D(CLRLutSampler sampler, void* data);
void CLRFreeLookupTable(uint8_t* table);
