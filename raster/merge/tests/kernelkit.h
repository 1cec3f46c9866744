// What the merge-kernel tests share: the catalogue of the ten tables, rows
// with guard bytes, weight rows of exact length (so that the sanitizers see
// any read past them), a switch for the MMX bit and a seeded generator.
#pragma once

#include <stdint.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "raster/core/imgkernel.h"
#include "raster/core/imgtables.h"
#include "raster/merge/mergeops.h"

namespace kerneltest {

enum class Kind { RGB24, Lab24, CMYK32, Gray8, Palette8, Bitmap1, RGB48, Gray16, Channel8, Channel16 };

struct TableInfo {
    const char* name;
    const IMGRowOps* table;
    Kind kind;
    int pixelSize;  // bytes a pixel; for channel tables the default sizes used
};

// Tables of 16-bit channel values; the two channel tables.
inline bool Wide(Kind kind) { return kind == Kind::RGB48 || kind == Kind::Gray16 || kind == Kind::Channel16; }
inline bool IsChannelTable(Kind kind) { return kind == Kind::Channel8 || kind == Kind::Channel16; }

// Test names show the table's name.
void PrintTo(const TableInfo& table, std::ostream* os);

// The ten tables in a fixed order.
const std::vector<TableInfo>& Tables();
const TableInfo& TableOf(Kind kind);

// The mode word of the kernel names ("Screen"), and the weighting word.
std::string ModeWord(int mode);
std::string SlotWord(int slot);
// "RGB24 row 28 (Screen) slot 2 (Opacity)".
std::string CellName(const TableInfo& table, int mode, int slot);

bool IsNoOperation(const IMGKernelCell& cell);
bool IsEmpty(const IMGKernelCell& cell);
bool IsKernel(const IMGKernelCell& cell);

// Calls fn(mode, slot, cell) for every cell of the table that holds a kernel.
template <class Fn>
void ForEachKernel(const TableInfo& table, Fn fn) {
    for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            const IMGKernelCell& cell = table.table[mode].cells[slot];
            if (IsKernel(cell)) fn(mode, slot, cell);
        }
    }
}

// A row of bytes offset bytes after a 16-byte guard, with a guard after it.
class Row {
public:
    Row(size_t size, size_t offset);
    uint8_t* data() { return storage_.get() + kGuard + offset_; }
    size_t size() const { return size_; }
    void Assign(const std::vector<uint8_t>& bytes);  // the row's bytes only
    bool GuardsIntact() const;

private:
    static constexpr size_t kGuard = 16;
    size_t size_, offset_, total_;
    std::unique_ptr<uint8_t[]> storage_;
};

// Sets IMGCpuFeatures to `bits` for its lifetime.
class Features {
public:
    explicit Features(uint32_t bits) : saved_(IMGCpuFeatures) { IMGCpuFeatures = bits; }
    ~Features() { IMGCpuFeatures = saved_; }
    Features(const Features&) = delete;
    Features& operator=(const Features&) = delete;

private:
    uint32_t saved_;
};

// Sets or clears the MMX bit of IMGCpuFeatures for its lifetime, and clears
// the SSE2 bit: the MMX path or the scalar one.
class MmxBit {
public:
    explicit MmxBit(bool on);
    ~MmxBit();

private:
    uint32_t saved_;
};

typedef std::mt19937 Random;
// A byte, one in four times one of the values where formulas switch.
uint8_t SampleByte(Random& random);
uint16_t SampleWord(Random& random);

// The inputs of one call of a cell.
struct Call {
    IMGMergeContext context = {};
    int32_t count = 0;
    std::vector<uint8_t> dst, src, row1, row2;
    uint8_t opacity = 255;
    bool nullSource = false;  // for the modes that never read the source
};

// Whether a slot's kernels read the first and the second weight row; the
// others are given null rows, as the engine gives them.
inline bool UsesRow1(int slot) { return slot == 1 || slot == 3 || slot == 4 || slot == 5; }
inline bool UsesRow2(int slot) { return slot == 3 || slot == 5; }

// Bytes a row of count pixels takes in the table's terms (pixel size, or bits
// from the first-bit offset for BITMAP1, or the channel stride).
size_t RowBytes(const TableInfo& table, int32_t count, int pixelSize, int bitOffset);

// Runs the cell on copies of the call's rows, the destination in a guarded
// row; weights (and the source) in exact allocations. Returns the destination
// bytes; guardsIntact tells whether the guards survived.
std::vector<uint8_t> RunCell(const IMGKernelCell& cell, int slot, const Call& call,
                             bool* guardsIntact = nullptr, size_t dstOffset = 0, size_t srcOffset = 0);

// Fills a call with count pixels of sampled values and sampled weights.
Call SampleCall(const TableInfo& table, int32_t count, Random& random);

}  // namespace kerneltest
