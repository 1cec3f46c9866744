// A lattice of 8-bit samples for the engine's tests and fuzz targets: every
// combination of the levels given on every channel, the last channel
// varying slowest, channels interleaved; and the description of an
// interleaved buffer over such bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sprof/core/iccxform.h"

namespace sprof {
namespace testlattice {

inline std::vector<uint8_t> Lattice(const std::vector<int>& levels, int channels) {
    std::vector<uint8_t> samples;
    size_t total = 1;
    for (int c = 0; c < channels; ++c) total *= levels.size();
    for (size_t n = 0; n < total; ++n)
        for (size_t c = 0, rest = n; c < static_cast<size_t>(channels); ++c, rest /= levels.size())
            samples.push_back(static_cast<uint8_t>(levels[rest % levels.size()]));
    return samples;
}

// An interleaved buffer description over bytes: rows of width pixels, each
// of channels samples of 8 or 16 bits; rows follow each other unless
// rowStride says otherwise.
inline PixelBuffer Interleaved(uint8_t* data, int channels, bool sixteen, uint32_t width, uint32_t rows = 1,
                               int32_t rowStride = 0) {
    PixelBuffer b;
    b.sampleType = sixteen ? kSample16 : kSample8;
    b.width = width;
    b.rows = rows;
    b.channels = static_cast<uint32_t>(channels);
    b.pixelStride = channels * (sixteen ? 2 : 1);
    b.rowStride = rowStride ? rowStride : b.pixelStride * static_cast<int32_t>(width);
    for (int c = 0; c < channels; ++c) b.channel[c] = data + c * (sixteen ? 2 : 1);
    return b;
}

}  // namespace testlattice
}  // namespace sprof
