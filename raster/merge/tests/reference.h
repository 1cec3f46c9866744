// A slow model of every kernel cell, written pixel by pixel from the modes'
// formulas and apart from the kernels' code, with exact divisions in 64-bit
// arithmetic where the kernels use shifts and reciprocals. The tests compare
// every cell with it.
#pragma once

#include "raster/merge/tests/kernelkit.h"

namespace kerneltest {

// The exact divisions, from their definitions.
uint32_t RefQ(uint32_t x);    // min(255, floor(256 x / 65025))
uint32_t RefW5(uint64_t p);   // min(255, floor(256 p / 255^3))
uint32_t RefQ16(uint64_t x);  // min(65535, floor(65536 x / (255 * 65535)))
uint32_t RefP16(uint64_t x);  // min(65535, floor(65536 x / 65535^2))

// What the cell (table, mode, slot) does to the call's destination row; the
// returned bytes are the destination afterwards.
std::vector<uint8_t> Reference(const TableInfo& table, int mode, int slot, const Call& call);

}  // namespace kerneltest
