// Every cell of the 8-bit tables against the slow model over every pair of
// pixel byte and colour byte: 256 colours, each over a row of 256 pixels
// whose channel k runs through all byte values (shifted per channel), with
// sampled weights; and the weighted PALETTE copies over whole palettes.
#include <gtest/gtest.h>

#include "raster/fill/tests/fillkit.h"

namespace filltest {
namespace {

// Runs the kernels of the 8-bit tables against FillModel, giving both sides the same FillCall so
// that the sampled weights match too. The fixture test takes the four tables that need no palette:
// it fills the row once, then changes only the colour, weight rows and opacity from run to run.
// The PALETTE test does the same over indices, once on the uniform and once on a custom palette.
// The engine tables must be set up before a kernel or the model runs. A failed ASSERT_EQ leaves
// only the lambda, so the walk goes on with the next cell.
class ExhaustivePairs : public ::testing::TestWithParam<FillTable> {
protected:
    void SetUp() override { IMGInitEngineTables(); }
};

// Colour byte and pixel byte meet in all 256 x 256 pairs per channel, because each takes every
// value once: the pixel byte along the row, the colour byte over the loop on c. The weights are
// only sampled, one fresh set for each colour.
TEST_P(ExhaustivePairs, EveryCellFollowsTheModelForEveryPixelAndColourByte) {
    const FillTable& table = GetParam();
    const int size = table.pixelSize;
    Random random(11);
    // One call serves every cell and colour, so the pairs stay complete only while call.dst keeps
    // the row written below.
    FillCall call = SampleFill(table, 256, random);
    for (int i = 0; i < 256; ++i) {
        // The cast wraps modulo 256, so the shift only rotates the run and each channel still
        // holds every byte once: pixel 250 has 250 in channel 0, 31 in channel 1 and 68 in channel
        // 2.
        for (int k = 0; k < size; ++k) call.dst[i * size + k] = static_cast<uint8_t>(i + 37 * k);
    }
    ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
        SCOPED_TRACE(CellName(table, mode, slot));
        for (int c = 0; c < 256; ++c) {
            uint8_t* v = call.context.color.value.bytes;
            v[0] = static_cast<uint8_t>(c);
            // Each of the four formulas maps 0 to 255 one to one (7 is odd, so 7c + 3 modulo 256
            // repeats nothing), yet the channels differ from one another, which would show up a
            // kernel that mixes them. Colour 100 gives 100, 62, 155 and 191.
            v[1] = static_cast<uint8_t>(c ^ 0x5A);
            v[2] = static_cast<uint8_t>(255 - c);
            v[3] = static_cast<uint8_t>(7 * c + 3);
            // The weights are drawn before the comparison, so the model and the kernel see the
            // same ones, whether or not the slot reads them.
            for (auto& b : call.row1) b = kerneltest::SampleByte(random);
            for (auto& b : call.row2) b = kerneltest::SampleByte(random);
            call.opacity = kerneltest::SampleByte(random);
            ASSERT_EQ(FillModel(table, mode, slot, call), RunFill(cell, slot, call)) << "colour byte " << c;
        }
    });
}

// PALETTE is left out because the test above samples its call without a palette; it has its own
// test below.
INSTANTIATE_TEST_SUITE_P(Tables, ExhaustivePairs,
                         ::testing::Values(FillTableOf(Kind::RGB24), FillTableOf(Kind::Lab24),
                                           FillTableOf(Kind::CMYK32), FillTableOf(Kind::Gray8)),
                         [](const ::testing::TestParamInfo<FillTable>& table) { return table.param.name; });

// A PALETTE pixel is one index byte, so the row of 256 holds each possible index once and only
// byte 0 of the colour matters.
TEST(PaletteModel, EveryColourIndexOverEveryPixelIndex) {
    IMGInitEngineTables();
    for (bool uniform : {true, false}) {
        // Declared ahead of the call that is given its address, so the palette outlives every run
        // that uses it.
        TestPalette palette(uniform, 256, 5);
        const FillTable& table = FillTableOf(Kind::Palette8);
        Random random(12);
        FillCall call = SampleFill(table, 256, random, &palette.palette);
        for (int i = 0; i < 256; ++i) call.dst[i] = static_cast<uint8_t>(i);  // indices beyond 235 too
        ForEachKernel(table, [&](int mode, int slot, const IMGKernelCell& cell) {
            SCOPED_TRACE(CellName(table, mode, slot) + (uniform ? ", uniform palette" : ", custom palette"));
            // The colour stays below the palette's count, while the row's indices run to 255
            // regardless. The uniform palette is walked index by index, the custom one by every
            // third: 0, 3, 6 and so on.
            for (int c = 0; c < palette.palette.count; c += uniform ? 1 : 3) {
                call.context.color.value.bytes[0] = static_cast<uint8_t>(c);
                for (auto& b : call.row1) b = kerneltest::SampleByte(random);
                for (auto& b : call.row2) b = kerneltest::SampleByte(random);
                call.opacity = kerneltest::SampleByte(random);
                ASSERT_EQ(FillModel(table, mode, slot, call), RunFill(cell, slot, call))
                    << "colour index " << c;
            }
        });
    }
}

}  // namespace
}  // namespace filltest
