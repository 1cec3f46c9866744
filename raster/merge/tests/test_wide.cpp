// The wide (SSE2) paths of the merge kernels store the bytes of the scalar
// paths: exhaustively over byte pairs and weights for the channel arithmetic,
// and on sampled spans of every length from 0 to 67 at every start from 0 to
// 15, in every weighting slot, with guards around the destination.
#include <gtest/gtest.h>

#include <vector>

#include "raster/merge/tests/kernelkit.h"

namespace kerneltest {
namespace {

const uint32_t kScalar = 0;
const uint32_t kWideWithMmx = IMG_CPU_SSE2 | IMG_CPU_MMX;
const uint32_t kWideAlone = IMG_CPU_SSE2;

// The modes whose kernels have wide paths in some or all of the four tables.
const int kWideModes[] = {IMG_MODE_COPY,       IMG_MODE_ADD,        IMG_MODE_SUBTRACT,
                          IMG_MODE_DIFFERENCE, IMG_MODE_MULTIPLY,   IMG_MODE_MULTIPLY_INVERTED,
                          IMG_MODE_WEIGHTED,   IMG_MODE_SCREEN,     IMG_MODE_OVERLAY,
                          IMG_MODE_SOFT_LIGHT, IMG_MODE_HARD_LIGHT, IMG_MODE_LIGHTER,
                          IMG_MODE_DARKER};

class WidePaths : public ::testing::TestWithParam<TableInfo> {
protected:
    void SetUp() override { IMGInitEngineTables(); }
};

TEST_P(WidePaths, EveryLengthAndStartStoresTheScalarBytes) {
    const TableInfo& table = GetParam();
    Random random(22);
    for (int mode : kWideModes) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            const IMGKernelCell& cell = table.table[mode].cells[slot];
            if (!IsKernel(cell)) continue;
            SCOPED_TRACE(CellName(table, mode, slot));
            for (int32_t count = 0; count <= 67; ++count) {
                for (size_t offset = 0; offset < 16; ++offset) {
                    Call call = SampleCall(table, count, random);
                    size_t srcOffset = (offset * 5 + 3) % 16;
                    bool scalarIntact = false, wideIntact = false;
                    std::vector<uint8_t> scalar, wide;
                    {
                        Features bits(kScalar);
                        scalar = RunCell(cell, slot, call, &scalarIntact, offset, srcOffset);
                    }
                    {
                        Features bits(offset % 2 ? kWideAlone : kWideWithMmx);
                        wide = RunCell(cell, slot, call, &wideIntact, offset, srcOffset);
                    }
                    ASSERT_EQ(scalar, wide) << "count " << count << ", destination offset " << offset;
                    ASSERT_TRUE(scalarIntact && wideIntact) << "count " << count << ", offset " << offset;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, WidePaths,
                         ::testing::Values(TableOf(Kind::RGB24), TableOf(Kind::Lab24), TableOf(Kind::CMYK32),
                                           TableOf(Kind::Gray8)),
                         [](const ::testing::TestParamInfo<TableInfo>& info) {
                             return std::string(info.param.name);
                         });

// Every (d, s) byte pair once, in every channel of a pixel, d the high byte of
// the pixel's number: runs the kernel with opacity w on both paths for every
// w, and plain.
void ExpectEveryPairAndWeight(const TableInfo& table, int mode) {
    SCOPED_TRACE(table.name + std::string(" ") + ModeWord(mode));
    int size = table.pixelSize;
    int32_t count = 65536;
    std::vector<uint8_t> dst(static_cast<size_t>(count) * size), src(dst.size());
    for (size_t i = 0; i < dst.size(); ++i) {
        dst[i] = static_cast<uint8_t>(i / size >> 8);
        src[i] = static_cast<uint8_t>(i / size);
    }
    IMGMergeContext context = {};
    auto run = [&](int slot, int w, uint32_t bits) {
        Features features(bits);
        std::vector<uint8_t> out = dst;
        IMGBlendWeights weights = {nullptr, nullptr, static_cast<uint8_t>(w)};
        table.table[mode].cells[slot].merge(&context, count, out.data(), src.data(),
                                            slot ? &weights : nullptr);
        return out;
    };
    if (IsKernel(table.table[mode].cells[IMG_WEIGHT_NONE])) {
        ASSERT_EQ(run(IMG_WEIGHT_NONE, 255, kScalar), run(IMG_WEIGHT_NONE, 255, kWideAlone)) << "plain";
    }
    for (int w = 0; w <= 255; ++w) {
        ASSERT_EQ(run(IMG_WEIGHT_OPACITY, w, kScalar), run(IMG_WEIGHT_OPACITY, w, kWideAlone))
            << "weight " << w;
    }
}

// The wide sections' arithmetic on every byte pair: the one-value pixels of
// GRAY8 use every section of the byte modes; the CMYK32 add, multiply and
// multiply inverted have sections of their own, on light values, and the
// LAB24 multiply and screen their chroma rule.
TEST(WideArithmetic, EveryBytePairAndWeightGivesTheScalarByte) {
    IMGInitEngineTables();
    for (int mode : kWideModes) ExpectEveryPairAndWeight(TableOf(Kind::Gray8), mode);
    for (int mode : {IMG_MODE_ADD, IMG_MODE_MULTIPLY, IMG_MODE_MULTIPLY_INVERTED}) {
        ExpectEveryPairAndWeight(TableOf(Kind::CMYK32), mode);
    }
    for (int mode : {IMG_MODE_MULTIPLY, IMG_MODE_SCREEN})
        ExpectEveryPairAndWeight(TableOf(Kind::Lab24), mode);
}

}  // namespace
}  // namespace kerneltest
