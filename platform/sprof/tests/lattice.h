// A lattice of 8-bit samples for the engine's tests and fuzz targets: every
// combination of the levels given on every channel, the last channel
// varying slowest, channels interleaved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace testlattice
}  // namespace sprof
