// The sampled table through which the engine converts 8-bit device input,
// and its row loop for 8-bit results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sprof/core/iccroads.h"

namespace sprof {

// Every table of 8-bit input: nodes per axis, 16-bit values, and per input
// byte the node below it (as an offset into the values) and the fraction
// towards the next, out of 65536.
struct Grid8 {
    int inputs = 0;
    int outputs = 0;
    std::vector<uint16_t> values;
    uint32_t offset[3][256];
    uint32_t frac[3][256];
    uint32_t step[3];
};

// Nodes an axis of the table of a transform of that many inputs: one per
// byte for one input, 33 for three.
int Grid8Nodes(int inputs);
// The transform sampled at every node, its results in 16 bits.
std::unique_ptr<Grid8> SampleGrid8(const Transform& t);

// Converts 8-bit rows to 8-bit rows through a table of three inputs and
// four outputs, with the arithmetic of the general evaluation
// (the same 16-bit results, narrowed alike); false for other tables and
// samples, which the general evaluation takes.
bool EvaluateGrid8(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out);

// The road of 8-bit input from a device space through its sampled table
// (made with the road, at first use): one input, whose table holds every
// byte's result, and three inputs into four or more channels (separations;
// the row loop gives the table's own 16-bit results exactly); null for
// other transforms. 8-bit results of four channels take the row loop, any
// other results the same table pixel by pixel.
std::shared_ptr<const Road> MakeGridRoad(const Transform& t);

}  // namespace sprof
