// The wide (SSE2) paths of the merge kernels store the bytes of the scalar
// paths: exhaustively over byte pairs and weights for the channel arithmetic,
// and on sampled spans of every length from 0 to 67 at every start from 0 to
// 15, in every weighting slot, with guards around the destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/clrhsb.h"
#include "raster/merge/hsbsections.h"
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
                          IMG_MODE_DARKER,     IMG_MODE_COLOR,      IMG_MODE_HUE,
                          IMG_MODE_SATURATION, IMG_MODE_BRIGHTNESS};
const int kColourModes[] = {IMG_MODE_COLOR, IMG_MODE_HUE, IMG_MODE_SATURATION, IMG_MODE_BRIGHTNESS};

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
                         [](const ::testing::TestParamInfo<TableInfo>& table) {
                             return std::string(table.param.name);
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
    for (int mode : kWideModes) {
        if (IsKernel(TableOf(Kind::Gray8).table[mode].cells[IMG_WEIGHT_OPACITY])) {
            ExpectEveryPairAndWeight(TableOf(Kind::Gray8), mode);
        }
    }
    for (int mode : {IMG_MODE_ADD, IMG_MODE_MULTIPLY, IMG_MODE_MULTIPLY_INVERTED}) {
        ExpectEveryPairAndWeight(TableOf(Kind::CMYK32), mode);
    }
    for (int mode : {IMG_MODE_MULTIPLY, IMG_MODE_SCREEN})
        ExpectEveryPairAndWeight(TableOf(Kind::Lab24), mode);
}

// The colour modes' wide walk works in chunks of 256 pixels, each chunk's
// weights from its own first pixel on; the pixels after the last block of 8
// go the scalar way.
TEST(WideColourModes, SpansAcrossTheChunksStoreTheScalarBytes) {
    IMGInitEngineTables();
    const TableInfo& table = TableOf(Kind::RGB24);
    Random random(24);
    for (int mode : kColourModes) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            const IMGKernelCell& cell = table.table[mode].cells[slot];
            ASSERT_TRUE(IsKernel(cell)) << CellName(table, mode, slot);
            SCOPED_TRACE(CellName(table, mode, slot));
            for (int32_t count : {255, 256, 257, 263, 512, 700}) {
                Call call = SampleCall(table, count, random);
                std::vector<uint8_t> scalar, wide;
                bool scalarIntact = false, wideIntact = false;
                {
                    Features bits(kScalar);
                    scalar = RunCell(cell, slot, call, &scalarIntact, count % 16, 5);
                }
                {
                    Features bits(kWideAlone);
                    wide = RunCell(cell, slot, call, &wideIntact, count % 16, 5);
                }
                ASSERT_EQ(scalar, wide) << "count " << count;
                ASSERT_TRUE(scalarIntact && wideIntact) << "count " << count;
            }
        }
    }
}

// The wide way there gives the scalar hue, saturation and brightness of every
// one of the 2^24 pixels, and 0 for the components a conversion leaves out.
TEST(WideColourConversion, EveryPixelGivesTheScalarComponents) {
    const int32_t kBlock = 65536;  // every blue and green of one red
    std::vector<uint8_t> bgr(3 * kBlock);
    std::vector<uint16_t> hue(kBlock), saturation(kBlock), brightness(kBlock);
    using namespace imgmerge;
    for (int parts : {kHsbAll, kHsbHue, kHsbSaturation, kHsbBrightness}) {
        SCOPED_TRACE("parts " + std::to_string(parts));
        for (int red = 0; red < 256; ++red) {
            for (int32_t i = 0; i < kBlock; ++i) {
                bgr[3 * i] = static_cast<uint8_t>(i);
                bgr[3 * i + 1] = static_cast<uint8_t>(i >> 8);
                bgr[3 * i + 2] = static_cast<uint8_t>(red);
            }
            WideRgbToHsb(bgr.data(), kBlock, parts, hue.data(), saturation.data(), brightness.data());
            for (int32_t i = 0; i < kBlock; ++i) {
                CLRHsbParts want = CLRHsbFromRgbNearest(red, i >> 8, i & 255);
                if (!(parts & kHsbHue)) want.hue = 0;
                if (!(parts & kHsbSaturation)) want.saturation = 0;
                if (hue[i] != want.hue || saturation[i] != want.saturation ||
                    brightness[i] != want.brightness) {
                    FAIL() << "red " << red << ", green " << (i >> 8) << ", blue " << (i & 255) << ": "
                           << hue[i] << "/" << saturation[i] << "/" << brightness[i] << ", want " << want.hue
                           << "/" << want.saturation << "/" << want.brightness;
                }
            }
        }
    }
}

// The wide way back gives the scalar pixel of every hue 0 to 359 with every
// saturation and brightness, and of every larger hue with the saturations
// and brightnesses where the arithmetic turns.
TEST(WideColourConversion, EveryComponentTripleGivesTheScalarPixel) {
    const int32_t kBlock = 65536;  // every saturation and brightness of one hue
    std::vector<uint16_t> hue(kBlock), saturation(kBlock), brightness(kBlock);
    std::vector<uint8_t> bgr(3 * kBlock);
    for (int32_t i = 0; i < kBlock; ++i) {
        saturation[i] = static_cast<uint16_t>(i >> 8);
        brightness[i] = static_cast<uint16_t>(i & 255);
    }
    auto expect = [&](int32_t i) -> bool {
        uint8_t want[3];
        CLRHsbToRgb(hue[i], saturation[i], brightness[i], want);
        if (bgr[3 * i] == want[0] && bgr[3 * i + 1] == want[1] && bgr[3 * i + 2] == want[2]) return true;
        ADD_FAILURE() << "hue " << hue[i] << ", saturation " << saturation[i] << ", brightness "
                      << brightness[i] << ": " << int(bgr[3 * i + 2]) << "/" << int(bgr[3 * i + 1]) << "/"
                      << int(bgr[3 * i]) << ", want " << int(want[2]) << "/" << int(want[1]) << "/"
                      << int(want[0]);
        return false;
    };
    for (int h = 0; h < 360; ++h) {
        for (int32_t i = 0; i < kBlock; ++i) hue[i] = static_cast<uint16_t>(h);
        imgmerge::WideHsbToRgb(hue.data(), saturation.data(), brightness.data(), kBlock, bgr.data());
        for (int32_t i = 0; i < kBlock; ++i) {
            if (!expect(i)) return;
        }
    }
    // Every hue from 360 on, 8 saturation and brightness pairs a hue.
    const int kPairs[8][2] = {{0, 255},   {1, 1},   {128, 200}, {254, 255},
                              {255, 255}, {255, 1}, {255, 0},   {77, 131}};
    int32_t n = (65536 - 360) * 8;
    hue.assign(n, 0);
    saturation.assign(n, 0);
    brightness.assign(n, 0);
    bgr.assign(3 * static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        hue[i] = static_cast<uint16_t>(360 + i / 8);
        saturation[i] = static_cast<uint16_t>(kPairs[i % 8][0]);
        brightness[i] = static_cast<uint16_t>(kPairs[i % 8][1]);
    }
    imgmerge::WideHsbToRgb(hue.data(), saturation.data(), brightness.data(), n, bgr.data());
    for (int32_t i = 0; i < n; ++i) {
        if (!expect(i)) return;
    }
}

}  // namespace
}  // namespace kerneltest
