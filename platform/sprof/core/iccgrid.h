// The sampled table through which the engine converts 8-bit device input,
// and its row loop for 8-bit results.
#pragma once

#include <cstdint>
#include <vector>

namespace sprof {

struct PixelBuffer;

// Every table of 8-bit input: nodes per axis, 16-bit values, and per input
// byte the node below it (as an offset into the values) and the fraction
// towards the next, out of 65536.
struct Grid8 {
    int inputs = 0;
    int outputs = 0;
    std::vector<uint16_t> values;
    uint32_t offset[4][256];
    uint32_t frac[4][256];
    uint32_t step[4];
};

// Converts 8-bit rows to 8-bit rows through a table of three inputs and
// three or four outputs, with the arithmetic of the general evaluation
// (the same 16-bit results, narrowed alike); false for other tables and
// samples, which the general evaluation takes.
bool EvaluateGrid8(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out);

}  // namespace sprof
