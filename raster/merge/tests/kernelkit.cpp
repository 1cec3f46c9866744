#include "raster/merge/tests/kernelkit.h"

#include "shared/base/noop.h"

#include <string.h>

namespace kerneltest {

const std::vector<TableInfo>& Tables() {
    static const std::vector<TableInfo> tables = {
        {"RGB24", IMGMergeOpTableRGB24, Kind::RGB24, 3},
        {"Lab24", IMGMergeOpTableLab24, Kind::Lab24, 3},
        {"CMYK32", IMGMergeOpTableCMYK32, Kind::CMYK32, 4},
        {"Gray8", IMGMergeOpTableGray8, Kind::Gray8, 1},
        {"Palette8", IMGMergeOpTablePalette8, Kind::Palette8, 1},
        {"Bitmap1", IMGMergeOpTableBitmap1, Kind::Bitmap1, 1},
        {"RGB48", IMGMergeOpTableRGB48, Kind::RGB48, 6},
        {"Gray16", IMGMergeOpTableGray16, Kind::Gray16, 2},
        {"Channel8", IMGChannelOpTable8, Kind::Channel8, 3},
        {"Channel16", IMGChannelOpTable16, Kind::Channel16, 6},
    };
    return tables;
}

void PrintTo(const TableInfo& table, std::ostream* os) { *os << table.name; }

const TableInfo& TableOf(Kind kind) {
    for (const TableInfo& t : Tables()) {
        if (t.kind == kind) return t;
    }
    return Tables()[0];
}

std::string ModeWord(int mode) {
    static const char* const words[] = {
#define MODE_WORD(number, id, word) #word,
        IMG_MERGE_MODES(MODE_WORD)
#undef MODE_WORD
    };
    return words[mode];
}

std::string SlotWord(int slot) {
    static const char* const words[] = {
#define SLOT_WORD(slot, id, word) #word,
        IMG_WEIGHTINGS(SLOT_WORD)
#undef SLOT_WORD
    };
    return slot == 0 ? "plain" : words[slot];
}

std::string CellName(const TableInfo& table, int mode, int slot) {
    return std::string(table.name) + " row " + std::to_string(mode) + " (" + ModeWord(mode) + ") slot " +
           std::to_string(slot) + " (" + SlotWord(slot) + ")";
}

bool IsNoOperation(const IMGKernelCell& cell) { return IMGIsNoOperation(cell); }
bool IsEmpty(const IMGKernelCell& cell) { return cell.merge == nullptr; }
bool IsKernel(const IMGKernelCell& cell) { return !IsEmpty(cell) && !IsNoOperation(cell); }

Row::Row(size_t size, size_t offset) : size_(size), offset_(offset), total_(kGuard + offset + size + kGuard) {
    storage_.reset(new uint8_t[total_]);
    for (size_t i = 0; i < total_; ++i) storage_[i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
}

void Row::Assign(const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) memcpy(data(), bytes.data(), bytes.size() < size_ ? bytes.size() : size_);
}

bool Row::GuardsIntact() const {
    for (size_t i = 0; i < total_; ++i) {
        bool inRow = i >= kGuard + offset_ && i < kGuard + offset_ + size_;
        if (!inRow && storage_[i] != static_cast<uint8_t>(0xA5 ^ (i * 37))) return false;
    }
    return true;
}

MmxBit::MmxBit(bool on) : saved_(IMGCpuFeatures) {
    // The SSE2 bit is cleared either way: the kernels' wide paths would
    // otherwise stand in for both, and they have tests of their own.
    uint32_t rest = IMGCpuFeatures & ~static_cast<uint32_t>(IMG_CPU_MMX | IMG_CPU_SSE2);
    IMGCpuFeatures = on ? (rest | IMG_CPU_MMX) : rest;
}
MmxBit::~MmxBit() { IMGCpuFeatures = saved_; }

uint8_t SampleByte(Random& random) {
    static const uint8_t edges[] = {0, 1, 2, 63, 64, 127, 128, 129, 191, 192, 253, 254, 255};
    uint32_t r = random();
    if ((r & 3) == 0) return edges[(r >> 2) % sizeof(edges)];
    return static_cast<uint8_t>(r >> 8);
}

uint16_t SampleWord(Random& random) {
    static const uint16_t edges[] = {0, 1, 2, 255, 256, 1000, 2000, 32767, 32768, 32769, 65279, 65534, 65535};
    uint32_t r = random();
    if ((r & 3) == 0) return edges[(r >> 2) % (sizeof(edges) / sizeof(edges[0]))];
    return static_cast<uint16_t>(r >> 8);
}

size_t RowBytes(const TableInfo& table, int32_t count, int pixelSize, int bitOffset) {
    if (count <= 0) return 0;
    if (table.kind == Kind::Bitmap1) return (static_cast<size_t>(bitOffset) + count + 7) / 8;
    return static_cast<size_t>(count) * pixelSize;
}

namespace {

// A copy of bytes in an allocation of exactly their size (null when absent).
struct Exact {
    Exact(const std::vector<uint8_t>& bytes, bool present, size_t offset = 0) {
        if (!present) return;
        storage.reset(new uint8_t[offset + bytes.size()]);
        if (!bytes.empty()) memcpy(storage.get() + offset, bytes.data(), bytes.size());
        data = storage.get() + offset;
    }
    std::unique_ptr<uint8_t[]> storage;
    uint8_t* data = nullptr;
};

}  // namespace

std::vector<uint8_t> RunCell(const IMGKernelCell& cell, int slot, const Call& call, bool* guardsIntact,
                             size_t dstOffset, size_t srcOffset) {
    Row dst(call.dst.size(), dstOffset);
    dst.Assign(call.dst);
    Exact src(call.src, !call.nullSource, srcOffset), row1(call.row1, UsesRow1(slot)),
        row2(call.row2, UsesRow2(slot));
    IMGBlendWeights weights = {row1.data, row2.data, call.opacity};
    // The plain kernel never reads its weights, and callers pass none. A
    // NoOperation cell is called as the function it is, with the kernel's
    // arguments, never through a kernel pointer of another type.
    const IMGBlendWeights* given = slot == 0 ? nullptr : &weights;
    if (IMGIsNoOperation(cell))
        NoOperation(&call.context, call.count, dst.data(), src.data, given);
    else
        cell.merge(&call.context, call.count, dst.data(), src.data, given);
    if (guardsIntact) *guardsIntact = dst.GuardsIntact();
    const uint8_t* d = dst.data();
    return std::vector<uint8_t>(d, d + dst.size());
}

Call SampleCall(const TableInfo& table, int32_t count, Random& random) {
    Call call;
    call.count = count;
    int dstSize = table.pixelSize, srcSize = table.pixelSize;
    if (table.kind == Kind::Channel8) {
        srcSize = 3;
        dstSize = 1;
    } else if (table.kind == Kind::Channel16) {
        srcSize = 6;
        dstSize = 2;
    }
    call.context.sourcePixelSize = srcSize;
    call.context.destPixelSize = dstSize;
    if (table.kind == Kind::Bitmap1) {
        call.context.sourceBitOffset = static_cast<int32_t>(random() % 8);
        call.context.destBitOffset = static_cast<int32_t>(random() % 8);
    }
    bool wide = Wide(table.kind);
    auto fill = [&](std::vector<uint8_t>& bytes, size_t n) {
        bytes.resize(n);
        for (size_t i = 0; i < n; i += wide ? 2 : 1) {
            if (wide) {
                uint16_t v = SampleWord(random);
                bytes[i] = static_cast<uint8_t>(v);
                if (i + 1 < n) bytes[i + 1] = static_cast<uint8_t>(v >> 8);
            } else {
                bytes[i] = table.kind == Kind::Bitmap1 ? static_cast<uint8_t>(random()) : SampleByte(random);
            }
        }
    };
    fill(call.dst, RowBytes(table, count, dstSize, call.context.destBitOffset));
    fill(call.src, RowBytes(table, count, srcSize, call.context.sourceBitOffset));
    call.row1.resize(count > 0 ? count : 0);
    call.row2.resize(call.row1.size());
    for (auto& b : call.row1) b = SampleByte(random);
    for (auto& b : call.row2) b = SampleByte(random);
    call.opacity = SampleByte(random);
    return call;
}

}  // namespace kerneltest
