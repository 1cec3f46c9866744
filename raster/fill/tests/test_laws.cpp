// Laws that every cell of every fill table keeps, walked over the tables: a
// count of 0 writes nothing and reads no weight, nothing beyond the span is
// written, the packed and the scalar paths store the same bytes at any length
// and start and follow the model, a full weight gives the plain cell's
// result, a zero weight leaves the row, and the no-op cells change nothing.
#include <gtest/gtest.h>

#include "raster/fill/tests/fillkit.h"

namespace filltest {
namespace {

using kerneltest::MmxBit;
using kerneltest::SampleByte;

// The kernels run without and with the packed paths.
const bool kPaths[] = {false, true};

class FillLaws : public ::testing::TestWithParam<FillTable> {
protected:
    void SetUp() override {
        IMGInitEngineTables();
        if (GetParam().kind == Kind::Palette8) palette_.reset(new TestPalette(uniformPalette_));
    }
    const IMGPalette* Palette() const { return palette_ ? &palette_->palette : nullptr; }

    template <class Fn>
    void ForEachKernel(Fn fn) {
        filltest::ForEachKernel(GetParam(), [&](int mode, int slot, const IMGKernelCell& cell) {
            SCOPED_TRACE(CellName(GetParam(), mode, slot));
            fn(mode, slot, cell);
        });
    }

    bool uniformPalette_ = false;
    std::unique_ptr<TestPalette> palette_;
};

TEST_P(FillLaws, ACountOfZeroWritesNothingAndReadsNoWeight) {
    const FillTable& table = GetParam();
    Random random(1);
    ForEachKernel([&](int, int slot, const IMGKernelCell& cell) {
        for (bool paths : kPaths) {
            MmxBit p(paths);
            for (size_t offset = 0; offset < 8; ++offset) {
                FillCall call = SampleFill(table, 3, random, Palette());
                call.count = 0;
                call.row1.clear();  // zero-length weight rows: any read is out of bounds
                call.row2.clear();
                bool intact = false;
                EXPECT_EQ(call.dst, RunFill(cell, slot, call, &intact, offset)) << "MMX " << paths;
                EXPECT_TRUE(intact) << "a count of 0 writes nothing around the span";
            }
        }
    });
}

TEST_P(FillLaws, EveryPathStoresTheModelsBytesAtAnyLengthAndStart) {
    const FillTable& table = GetParam();
    const int32_t counts[] = {1,  2,  3,  4,  5,  7,  8,  9,  15, 16,  17,
                              23, 24, 25, 31, 33, 47, 48, 49, 64, 100, 259};
    Random random(2);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        for (int32_t count : counts) {
            for (size_t offset = 0; offset < 8; offset += (count > 40 ? 3 : 1)) {
                FillCall call = SampleFill(table, count, random, Palette());
                std::vector<uint8_t> model = FillModel(table, mode, slot, call);
                for (bool paths : kPaths) {
                    MmxBit p(paths);
                    bool intact = false;
                    ASSERT_EQ(model, RunFill(cell, slot, call, &intact, offset))
                        << "count " << count << ", offset " << offset << ", MMX " << paths;
                    ASSERT_TRUE(intact) << "no byte outside the span is written; count " << count;
                }
            }
        }
    });
}

TEST_P(FillLaws, AFullWeightGivesThePlainCellsResult) {
    const FillTable& table = GetParam();
    // A PALETTE copy at full weight stores the search's index for the fill
    // colour, which need not be the colour's own index (see the examples).
    if (table.kind == Kind::Palette8) return;
    Random random(3);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        if (slot == 0) return;
        for (bool paths : kPaths) {
            MmxBit p(paths);
            FillCall call = SampleFill(table, 37, random, Palette());
            // 255, 255 and opacity 255 give w = 255 in every slot; for 1-bit
            // rows any non-zero byte is full weight.
            for (auto& b : call.row1) b = table.kind == Kind::Bitmap1 ? SampleByte(random) | 1 : 255;
            for (auto& b : call.row2) b = table.kind == Kind::Bitmap1 ? SampleByte(random) | 1 : 255;
            call.opacity = table.kind == Kind::Bitmap1 ? 1 : 255;
            const IMGKernelCell& plain = table.table[mode].cells[0];
            std::vector<uint8_t> expected = call.dst;
            if (kerneltest::IsKernel(plain)) expected = RunFill(plain, 0, call);
            EXPECT_EQ(expected, RunFill(cell, slot, call))
                << "weight 255 stores what the plain cell stores (its no-op: the row)";
        }
    });
}

TEST_P(FillLaws, AZeroWeightLeavesTheRow) {
    const FillTable& table = GetParam();
    Random random(4);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        // The colour modes convert there and back (mode 14 even takes the
        // colour's hue); the model checks their zero weights.
        if (slot == 0 ||
            (table.kind == Kind::RGB24 && mode >= IMG_MODE_COLOR && mode <= IMG_MODE_BRIGHTNESS)) {
            return;
        }
        for (bool paths : kPaths) {
            MmxBit p(paths);
            FillCall call = SampleFill(table, 37, random, Palette());
            for (auto& b : call.row1) b = 0;
            call.opacity = kerneltest::UsesRow1(slot) ? SampleByte(random) : 0;
            std::vector<uint8_t> expected = call.dst;
            if (mode == IMG_MODE_WEIGHTED) {
                // w is the pixel's share here: 0 takes the colour, as the copy.
                expected = RunFill(table.table[IMG_MODE_COPY].cells[0], 0, call);
            }
            EXPECT_EQ(expected, RunFill(cell, slot, call)) << "weight 0 leaves the row as it was";
        }
    });
}

TEST_P(FillLaws, NoOperationCellsChangeNothing) {
    const FillTable& table = GetParam();
    Random random(5);
    for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            const IMGKernelCell& cell = table.table[mode].cells[slot];
            if (!kerneltest::IsNoOperation(cell)) continue;
            FillCall call = SampleFill(table, 19, random, Palette());
            bool intact = false;
            EXPECT_EQ(call.dst, RunFill(cell, slot, call, &intact)) << CellName(table, mode, slot);
            EXPECT_TRUE(intact);
        }
    }
}

TEST_P(FillLaws, AFillIsTheMergeOfAConstantSource) {
    // Every cell that the fill and the merge table of the type both hold a
    // kernel in does per pixel what the merge kernel does with the colour's
    // pixel as every source pixel. The PALETTE tables differ by design: the
    // fill blends colours through the palette, the merge copies indices.
    const FillTable& table = GetParam();
    if (table.kind == Kind::Palette8) return;
    const kerneltest::TableInfo& merge = kerneltest::TableOf(table.kind);
    Random random(6);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        // The colour mode takes the colour's hue from the colour library's
        // conversion, the merge the source's from the conversion pair: the
        // two may differ by a degree. The model checks the fill.
        if (table.kind == Kind::RGB24 && mode == IMG_MODE_COLOR) return;
        const IMGKernelCell& twin = merge.table[mode].cells[slot];
        ASSERT_TRUE(kerneltest::IsKernel(twin)) << "the merge table has the kernel too";
        for (int32_t count : {1, 6, 9, 40, 301}) {
            FillCall call = SampleFill(table, count, random, Palette());
            EXPECT_EQ(kerneltest::RunCell(twin, slot, AsMerge(table, call)), RunFill(cell, slot, call))
                << "count " << count;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Tables, FillLaws, ::testing::ValuesIn(FillTables()),
                         [](const ::testing::TestParamInfo<FillTable>& table) { return table.param.name; });

// The PALETTE laws again on the built-in uniform palette.
class UniformPaletteLaws : public FillLaws {
protected:
    void SetUp() override {
        uniformPalette_ = true;
        FillLaws::SetUp();
    }
};
TEST_P(UniformPaletteLaws, EveryPathStoresTheModelsBytes) {
    const FillTable& table = GetParam();
    Random random(7);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        for (int32_t count : {1, 5, 8, 33, 100}) {
            FillCall call = SampleFill(table, count, random, Palette());
            bool intact = false;
            ASSERT_EQ(FillModel(table, mode, slot, call), RunFill(cell, slot, call, &intact)) << count;
            ASSERT_TRUE(intact);
        }
    });
}
TEST_P(UniformPaletteLaws, AZeroWeightLeavesTheRow) {
    const FillTable& table = GetParam();
    Random random(8);
    ForEachKernel([&](int, int slot, const IMGKernelCell& cell) {
        if (slot == 0) return;
        FillCall call = SampleFill(table, 64, random, Palette());
        for (auto& b : call.row1) b = 0;
        call.opacity = slot == IMG_WEIGHT_OPACITY ? 0 : SampleByte(random);
        EXPECT_EQ(call.dst, RunFill(cell, slot, call));
    });
}
INSTANTIATE_TEST_SUITE_P(Palette, UniformPaletteLaws, ::testing::Values(FillTableOf(Kind::Palette8)),
                         [](const ::testing::TestParamInfo<FillTable>& table) { return table.param.name; });

}  // namespace
}  // namespace filltest
