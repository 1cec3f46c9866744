// The sampled table through which the engine converts 8-bit device input,
// and its row loop for 8-bit results.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sprof/core/iccxform.h"

namespace sprof {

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

// Nodes an axis of the table of a transform of that many inputs: one per
// byte for one input, 33 for three, 17 for four.
int Grid8Nodes(int inputs);
// The transform sampled at every node, its results in 16 bits. With
// throughCurves, a transform that begins with curves gets its nodes laid
// over the curves' results: each input byte goes through the curves
// exactly, and only what follows them is sampled, so that the grid's nodes
// fall on those of a lookup table behind the curves.
std::unique_ptr<Grid8> SampleGrid8(const Transform& t, bool throughCurves = false);

// Walks the middle of every cell of a grid of three or four inputs and
// three results (the bytes half way between two nodes of a grid over the
// bytes, on every axis; with ends, bytes 0 and 255 too) and hands
// miss(samples, exact) every input (and the transform's results there) where interpolating the grid misses
// the transform by more than tolerance 16-bit steps, until miss says false; then false. Unclamped, the
// transform's results are taken as its last stage leaves them, so that what the grid's 16 bits cannot hold
// (beyond 0..1, no number) is a miss.
struct GridCheck {
    double tolerance;
    bool ends;
    bool unclamped;
};
bool ForEachGridMiss(const Transform& t, const Grid8& g, const GridCheck& check,
                     const std::function<bool(const uint8_t* samples, const double* exact)>& miss);

// Whether interpolating the grid of three inputs gives the transform
// within one 8-bit step in the middle of every cell.
bool GridFollows(const Transform& t, const Grid8& g);

// One pixel of 8-bit samples through a table of three or four inputs and
// three outputs: the 16-bit results of the general evaluation.
void Grid8Pixel3(const Grid8& g, const uint8_t* in, uint32_t* out);

// Converts 8-bit rows to 8-bit rows through a table of three inputs and
// three or four outputs, with the arithmetic of the general evaluation
// (the same 16-bit results, narrowed alike); false for other tables and
// samples, which the general evaluation takes.
bool EvaluateGrid8(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out);

// The road of 8-bit input from a device space of one or three channels
// through its sampled table (made with the road, at first use); null for
// other transforms, and for a three-channel transform to a connection space
// whose table does not follow it (GridFollows), which is computed exactly.
// 8-bit results of three or four channels take the row loop, any other
// results the same table pixel by pixel.
std::shared_ptr<const Road> MakeGridRoad(const Transform& t);

}  // namespace sprof
