// The wide (SSE2) paths of the fill kernels store the bytes of their scalar
// paths: in every cell of the four tables that have them, on spans of every
// length from 0 to 67 at every start from 0 to 15 and on spans that cross
// the 256-pixel chunks, with guards around the destination; and for one-byte
// pixels over every colour, destination byte and weight.
#include <gtest/gtest.h>

#include <vector>

#include "raster/fill/tests/fillkit.h"

namespace filltest {
namespace {

using kerneltest::Features;

const uint32_t kScalar = 0;
const uint32_t kWideWithMmx = IMG_CPU_SSE2 | IMG_CPU_MMX;
const uint32_t kWideAlone = IMG_CPU_SSE2;

class FillWidePaths : public ::testing::TestWithParam<FillTable> {
protected:
    void SetUp() override { IMGInitEngineTables(); }
};

// Runs the cell on both paths and expects the same bytes and intact guards.
void ExpectSameOnBothPaths(const IMGKernelCell& cell, int slot, const FillCall& call, size_t offset,
                           uint32_t wideBits) {
    bool scalarIntact = false, wideIntact = false;
    std::vector<uint8_t> scalar, wide;
    {
        Features bits(kScalar);
        scalar = RunFill(cell, slot, call, &scalarIntact, offset);
    }
    {
        Features bits(wideBits);
        wide = RunFill(cell, slot, call, &wideIntact, offset);
    }
    ASSERT_EQ(scalar, wide) << "count " << call.count << ", destination offset " << offset;
    ASSERT_TRUE(scalarIntact && wideIntact) << "count " << call.count << ", offset " << offset;
}

TEST_P(FillWidePaths, EveryLengthAndStartStoresTheScalarBytes) {
    const FillTable& table = GetParam();
    Random random(21);
    ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
        SCOPED_TRACE(CellName(table, mode, slot));
        for (int32_t count = 0; count <= 67; ++count) {
            for (size_t offset = 0; offset < 16; ++offset) {
                FillCall call = SampleFill(table, count, random);
                ExpectSameOnBothPaths(cell, slot, call, offset, offset % 2 ? kWideAlone : kWideWithMmx);
                if (HasFatalFailure()) return;
            }
        }
    });
}

// Long spans: the channel tables take spans of 256 pixels and more on the
// scalar path, and the wide path works in chunks of 256 with each chunk's
// weights from its own first pixel on.
TEST_P(FillWidePaths, SpansAcrossTheChunksStoreTheScalarBytes) {
    const FillTable& table = GetParam();
    Random random(23);
    const int32_t counts[] = {255, 256, 257, 271, 512, 700};
    ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
        SCOPED_TRACE(CellName(table, mode, slot));
        for (int32_t count : counts) {
            FillCall call = SampleFill(table, count, random);
            ExpectSameOnBothPaths(cell, slot, call, static_cast<size_t>(count % 16), kWideAlone);
            if (HasFatalFailure()) return;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Tables, FillWidePaths,
                         ::testing::Values(FillTableOf(Kind::RGB24), FillTableOf(Kind::Lab24),
                                           FillTableOf(Kind::CMYK32), FillTableOf(Kind::Gray8)),
                         [](const ::testing::TestParamInfo<FillTable>& table) {
                             return std::string(table.param.name);
                         });

// GRAY8's plain and opacity cells over every colour, every destination byte
// (a row of 288 holds all 256 within its whole 48-byte blocks) and every
// opacity: the whole domain of the channel arithmetic the wide sections
// compute.
TEST(FillWideArithmetic, EveryColourByteAndWeightOfOneBytePixels) {
    IMGInitEngineTables();
    const FillTable& table = FillTableOf(Kind::Gray8);
    FillCall call;
    call.count = 288;
    call.context.pixelSize = 1;
    call.dst.resize(288);
    for (int d = 0; d < 288; ++d) call.dst[d] = static_cast<uint8_t>(d);
    call.row1.assign(288, 255);  // unread by the two slots
    call.row2 = call.row1;
    ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
        if (slot != IMG_WEIGHT_NONE && slot != IMG_WEIGHT_OPACITY) return;
        SCOPED_TRACE(CellName(table, mode, slot));
        int weights = slot == IMG_WEIGHT_NONE ? 1 : 256;
        for (int c = 0; c < 256; ++c) {
            call.context.color.value.bytes[0] = static_cast<uint8_t>(c);
            for (int w = 0; w < weights; ++w) {
                call.opacity = static_cast<uint8_t>(slot == IMG_WEIGHT_NONE ? 255 : w);
                ExpectSameOnBothPaths(cell, slot, call, 0, kWideAlone);
                if (HasFatalFailure()) return;
            }
        }
    });
}

// The plain cells of the multi-byte tables over every colour byte and every
// destination byte in every channel: the plain one-byte-operation modes hold
// the colour in registers, 48 bytes a step (256 pixels of 3 bytes are whole
// steps, of 4 bytes all but the last 16 bytes; channel k of pixel i holds
// i + 64 k, so every byte passes the steps in some channel).
TEST(FillWideArithmetic, EveryColourAndDestinationByteOfThePlainCells) {
    IMGInitEngineTables();
    for (Kind kind : {Kind::RGB24, Kind::Lab24, Kind::CMYK32}) {
        const FillTable& table = FillTableOf(kind);
        int size = kind == Kind::CMYK32 ? 4 : 3;
        FillCall call;
        call.count = 256;
        call.context.pixelSize = size;
        call.dst.resize(256 * size);
        for (int i = 0; i < 256; ++i) {
            for (int k = 0; k < size; ++k) call.dst[i * size + k] = static_cast<uint8_t>(i + 64 * k);
        }
        call.row1.assign(256, 255);  // unread by the plain slot
        call.row2 = call.row1;
        ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
            if (slot != IMG_WEIGHT_NONE) return;
            SCOPED_TRACE(CellName(table, mode, slot));
            for (int c = 0; c < 256; ++c) {
                for (int k = 0; k < size; ++k) call.context.color.value.bytes[k] = static_cast<uint8_t>(c);
                ExpectSameOnBothPaths(cell, slot, call, 0, kWideAlone);
                if (HasFatalFailure()) return;
            }
        });
    }
}

}  // namespace
}  // namespace filltest
