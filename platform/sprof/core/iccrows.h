// The walks over a pair of buffers that the roads of evaluation share.
// Strides are bytes and may run backwards (rows bottom up); no walk forms
// an address outside what the buffers describe.
#pragma once

#include <cstdint>

#include "platform/sprof/core/iccxform.h"
#include "base/bytes.h"

namespace sprof {

// A 16-bit result narrowed to 8 bits as the general evaluation narrows it.
inline uint8_t To8(uint32_t v16) { return static_cast<uint8_t>((v16 * 255u + 32767u) / 65535u); }

// Every pixel of two 8-bit buffers: pixel(samples, results) with the
// Inputs samples gathered from the input channels and the Outputs results
// scattered to the output channels.
template <int Inputs, int Outputs, typename Pixel>
void EachPixel8(const PixelBuffer& in, const PixelBuffer& out, Pixel pixel) {
    for (uint32_t y = 0; y < in.rows; ++y) {
        const uint8_t* s[Inputs];
        uint8_t* d[Outputs];
        for (int c = 0; c < Inputs; ++c) s[c] = in.channel[c] + static_cast<intptr_t>(y) * in.rowStride;
        for (int c = 0; c < Outputs; ++c) d[c] = out.channel[c] + static_cast<intptr_t>(y) * out.rowStride;
        const intptr_t si = in.pixelStride, di = out.pixelStride;
        for (uint32_t x = 0; x < in.width; ++x) {
            const intptr_t a = static_cast<intptr_t>(x) * si, b = static_cast<intptr_t>(x) * di;
            uint8_t samples[Inputs], results[Outputs];
            for (int c = 0; c < Inputs; ++c) samples[c] = s[c][a];
            pixel(samples, results);
            for (int c = 0; c < Outputs; ++c) d[c][b] = results[c];
        }
    }
}

// Every pixel of two 8-bit buffers, a block of up to Block pixels at a
// time: block(count, samples, results) with the samples of count pixels
// gathered, Inputs a pixel, and their results to scatter, Outputs a pixel.
// A road that works on several pixels at once keeps each step's loop short,
// so that the processor overlaps the table lookups of many pixels.
template <int Inputs, int Outputs, int Block, typename Pixels>
void EachBlock8(const PixelBuffer& in, const PixelBuffer& out, Pixels block) {
    uint8_t samples[Block * Inputs], results[Block * Outputs];
    const intptr_t si = in.pixelStride, di = out.pixelStride;
    for (uint32_t y = 0; y < in.rows; ++y) {
        const uint8_t* s[Inputs];
        uint8_t* d[Outputs];
        for (int c = 0; c < Inputs; ++c) s[c] = in.channel[c] + static_cast<intptr_t>(y) * in.rowStride;
        for (int c = 0; c < Outputs; ++c) d[c] = out.channel[c] + static_cast<intptr_t>(y) * out.rowStride;
        for (uint32_t x0 = 0; x0 < in.width; x0 += Block) {
            const int count = static_cast<int>(in.width - x0 < Block ? in.width - x0 : Block);
            for (int i = 0; i < count; ++i) {
                const intptr_t a = static_cast<intptr_t>(x0 + i) * si;
                for (int c = 0; c < Inputs; ++c) samples[i * Inputs + c] = s[c][a];
            }
            block(count, samples, results);
            for (int i = 0; i < count; ++i) {
                const intptr_t b = static_cast<intptr_t>(x0 + i) * di;
                for (int c = 0; c < Outputs; ++c) d[c][b] = results[i * Outputs + c];
            }
        }
    }
}

// Every pixel of buffers of any samples: results(at, v16) gives the
// outputs 16-bit results of the pixel whose input samples lie at byte at
// of each input channel; they are stored as 16-bit samples or narrowed.
template <typename Results>
void EachPixel(const PixelBuffer& in, const PixelBuffer& out, int outputs, Results results) {
    const bool out16 = out.sampleType == kSample16;
    for (uint32_t y = 0; y < in.rows; ++y) {
        const intptr_t inRow = static_cast<intptr_t>(y) * in.rowStride;
        const intptr_t outRow = static_cast<intptr_t>(y) * out.rowStride;
        for (uint32_t x = 0; x < in.width; ++x) {
            const intptr_t ip = inRow + static_cast<intptr_t>(x) * in.pixelStride;
            const intptr_t op = outRow + static_cast<intptr_t>(x) * out.pixelStride;
            uint32_t v16[kMaxStageChannels];
            results(ip, v16);
            for (int c = 0; c < outputs; ++c) {
                if (out16)
                    halvo::PutLe16(out.channel[c] + op, static_cast<uint16_t>(v16[c]));
                else
                    out.channel[c][op] = To8(v16[c]);
            }
        }
    }
}

}  // namespace sprof
