// Every kernel cell against the slow model: for the 8-bit tables over all
// 65,536 pairs of destination and source bytes, for all tables over sampled
// rows full of the values where the formulas switch, in every slot with
// weights of their own per pixel and several opacities.
#include <gtest/gtest.h>

#include "raster/merge/tests/kernelkit.h"
#include "raster/merge/tests/reference.h"

namespace kerneltest {
namespace {

// Runs each merge kernel of a table on a Call and compares the bytes it leaves with those
// Reference computes from the same Call. The tests run once per table and differ in the rows they
// build: sampled values, all byte pairs, unusual pixel sizes or bit offsets. ForEachKernel hands
// them the cells, and Check does the comparing. SetUp initialises the engine tables before a test
// body runs a kernel.
bool EightBit(Kind kind) { return kind != Kind::Bitmap1 && !Wide(kind); }

// Byte j of the destination channels is j mod 256 and the source's j div 256:
// every pair once. Channel tables put the pairs at the channels they step to.
Call AllPairs(const TableInfo& table, Random& random) {
    Call call = SampleCall(table, 1, random);
    int dstSize = call.context.destPixelSize, srcSize = call.context.sourcePixelSize;
    bool channel = table.kind == Kind::Channel8;
    // Rounded up to whole pixels: 3-byte pixels need 21846 of them, 65538 bytes, and the two bytes
    // past the last pair keep their sampled values.
    int32_t count = channel ? 65536 : (65536 + table.pixelSize - 1) / table.pixelSize;
    Call full = SampleCall(table, count, random);
    // The buffers below are sized and stepped by the pixel sizes read from this context, so the
    // call must carry the same one.
    full.context = call.context;
    full.dst.resize(static_cast<size_t>(count) * dstSize);
    full.src.resize(static_cast<size_t>(count) * srcSize);
    for (auto& b : full.dst) b = SampleByte(random);
    for (auto& b : full.src) b = SampleByte(random);
    for (int j = 0; j < 65536; ++j) {
        size_t d = channel ? static_cast<size_t>(j) * dstSize : j,
               s = channel ? static_cast<size_t>(j) * srcSize : j;
        // Pair 4660, for one, is destination 52 and source 18, as 18 * 256 + 52 = 4660.
        if (d < full.dst.size()) full.dst[d] = static_cast<uint8_t>(j);
        if (s < full.src.size()) full.src[s] = static_cast<uint8_t>(j >> 8);
    }
    return full;
}

class KernelModel : public ::testing::TestWithParam<TableInfo> {
protected:
    void SetUp() override { IMGInitEngineTables(); }

    void Check(int mode, int slot, const IMGKernelCell& cell, Call call, const char* what) {
        const uint8_t opacities[] = {1, 128, 200};
        bool opacitySlot = slot == 2 || slot == 4 || slot == 5;
        for (int round = 0; round < (opacitySlot ? 3 : 1); ++round) {
            // Changes only Check's own copy of the call; the other slots run once, with the
            // opacity the call came with.
            if (opacitySlot) call.opacity = opacities[round];
            std::vector<uint8_t> got = RunCell(cell, slot, call);
            std::vector<uint8_t> want = Reference(GetParam(), mode, slot, call);
            if (got == want) continue;
            // The scan has no end test: it relies on both results having the same length, so that
            // unequal ones differ at some index.
            size_t at = 0;
            while (got[at] == want[at]) ++at;
            ADD_FAILURE() << CellName(GetParam(), mode, slot) << " differs from its formula on " << what
                          << " at byte " << at << ": " << int(got[at]) << " instead of " << int(want[at])
                          << " (destination was " << int(call.dst[at]) << ", opacity " << int(call.opacity)
                          << ")";
            // One report per call is enough; ADD_FAILURE is not fatal, so the remaining cells are
            // still checked.
            return;
        }
    }
};

TEST_P(KernelModel, EveryCellFollowsItsFormula) {
    const TableInfo& table = GetParam();
    Random random(11);
    ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
        if (EightBit(table.kind)) Check(mode, slot, cell, AllPairs(table, random), "all byte pairs");
        Check(mode, slot, cell, SampleCall(table, 3001, random), "a sampled row");
    });
}

TEST_P(KernelModel, ChannelKernelsStepByBothPixelSizes) {
    const TableInfo& table = GetParam();
    if (!IsChannelTable(table.kind)) return;
    int unit = table.kind == Kind::Channel8 ? 1 : 2;
    // Source size first, then destination, counted in channels: {4, 3} with two-byte channels
    // steps 8 and 6 bytes.
    const int sizes[][2] = {{1, 1}, {3, 1}, {1, 3}, {4, 3}, {3, 4}, {6, 2}};
    Random random(12);
    for (const auto& size : sizes) {
        ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
            Call call = SampleCall(table, 301, random);
            call.context.sourcePixelSize = size[0] * unit;
            call.context.destPixelSize = size[1] * unit;
            // SampleCall sized the rows before the pixel sizes were replaced. Resizing adds zero
            // bytes, hence the refill of both rows afterwards.
            call.src.resize(301 * call.context.sourcePixelSize);
            call.dst.resize(301 * call.context.destPixelSize);
            for (auto& b : call.src) b = SampleByte(random);
            for (auto& b : call.dst) b = SampleByte(random);
            // The model leaves every byte between the chosen channels as it was.
            Check(mode, slot, cell, call, "rows of other pixel sizes");
        });
    }
}

TEST_P(KernelModel, OneBitRowsMergeAtEveryPairOfFirstBitOffsets) {
    const TableInfo& table = GetParam();
    if (table.kind != Kind::Bitmap1) return;
    Random random(13);
    ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
        for (int dstBit = 0; dstBit < 8; ++dstBit) {
            for (int srcBit = 0; srcBit < 8; ++srcBit) {
                // Short counts can stay within one byte on one side only: 5 pixels from bit 6
                // touch two bytes, from bit 1 just one.
                for (int32_t count : {1, 2, 5, 8, 9, 13, 16, 23, 40}) {
                    Call call = SampleCall(table, count, random);
                    call.context.destBitOffset = dstBit;
                    call.context.sourceBitOffset = srcBit;
                    call.dst.resize(RowBytes(table, count, 1, dstBit));
                    call.src.resize(RowBytes(table, count, 1, srcBit));
                    Check(mode, slot, cell, call, "bit offsets");
                }
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Tables, KernelModel, ::testing::ValuesIn(Tables()),
                         [](const ::testing::TestParamInfo<TableInfo>& table) { return table.param.name; });

}  // namespace
}  // namespace kerneltest
