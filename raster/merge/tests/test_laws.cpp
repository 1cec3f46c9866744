// Laws that every kernel cell of every table keeps, walked over the tables:
// a count of 0 writes nothing, nothing beyond the span is written, the MMX and
// the scalar paths store the same bytes at any length and start, a full
// weight gives the plain cell's result, a zero weight leaves the destination,
// and the cells that must not read the source do not.
#include <gtest/gtest.h>

#include "raster/merge/tests/kernelkit.h"
#include "raster/merge/tests/reference.h"

namespace kerneltest {
namespace {

// The tests check properties of the kernels on generated calls rather than on fixed pixels, and
// the whole suite runs once for each table from Tables(). A test draws a Call with SampleCall,
// sets the fields its law is about, runs the cell through RunCell under an MmxBit, and compares
// the result with the old destination, another cell or the Reference model. Each test creates its
// own Random with a fixed number, so no generator state passes from one test to another.
class KernelLaws : public ::testing::TestWithParam<TableInfo> {
protected:
    void SetUp() override { IMGInitEngineTables(); }

    // Wraps the free function of the same name so that a failure inside fn also reports the cell.
    // The call must be qualified with kerneltest::, since the plain name would find this member.
    // An ASSERT or return inside fn leaves only that call of fn, so the walk continues with the
    // next cell.
    template <class Fn>
    void ForEachKernel(Fn fn) {
        kerneltest::ForEachKernel(GetParam(), [&](int mode, int slot, const IMGKernelCell& cell) {
            SCOPED_TRACE(CellName(GetParam(), mode, slot));
            fn(mode, slot, cell);
        });
    }
};

TEST_P(KernelLaws, ACountOfZeroWritesNothingAndReadsNoWeight) {
    const TableInfo& table = GetParam();
    Random random(1);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        for (bool mmx : {false, true}) {
            MmxBit bit(mmx);
            // MMX registers hold 8 bytes, so the offsets 0 to 7 cover every position of the row's
            // start within such a word.
            for (size_t offset = 0; offset < 8; ++offset) {
                // The call is drawn for 3 pixels and its count cleared afterwards, so the
                // destination still has bytes that a faulty write could change.
                Call call = SampleCall(table, 3, random);
                call.count = 0;
                call.src.clear();  // zero-length rows: any read is out of bounds
                call.row1.clear();
                call.row2.clear();
                bool intact = false;
                EXPECT_EQ(call.dst, RunCell(cell, slot, call, &intact, offset, offset))
                    << "a count of 0 changes nothing; MMX " << mmx << ", offset " << offset;
                EXPECT_TRUE(intact) << "a count of 0 writes nothing around the span";
            }
        }
    });
}

TEST_P(KernelLaws, PackedAndScalarPathsStoreTheSameBytesAtAnyLengthAndStart) {
    const TableInfo& table = GetParam();
    // The lengths lie on and around multiples of 8, so a packed loop meets rows shorter than one
    // word, rows that fit exactly and rows with a remainder. With 8 offsets this makes 17 * 8 =
    // 136 calls per cell, each run on both paths.
    const int32_t counts[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 64, 100};
    Random random(2);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        for (int32_t count : counts) {
            for (size_t offset = 0; offset < 8; ++offset) {
                Call call = SampleCall(table, count, random);
                // Gives the source a different alignment from the destination each time: offsets
                // 0, 1, 2, 3 pair with 1, 4, 7, 2. The two differ by 2 * offset + 1 modulo 8,
                // which is odd and so never 0.
                size_t srcOffset = (offset * 3 + 1) % 8;
                bool scalarIntact = false, packedIntact = false;
                std::vector<uint8_t> scalar, packed;
                {
                    // Each run has its own block, so the scalar setting ends before the MMX one
                    // begins. Both runs get the same call and offsets, which leaves the path as
                    // the only difference.
                    MmxBit bit(false);
                    scalar = RunCell(cell, slot, call, &scalarIntact, offset, srcOffset);
                }
                {
                    MmxBit bit(true);
                    packed = RunCell(cell, slot, call, &packedIntact, offset, srcOffset);
                }
                ASSERT_EQ(scalar, packed) << "the MMX path stores the scalar bytes; count " << count
                                          << ", destination offset " << offset;
                ASSERT_TRUE(scalarIntact && packedIntact)
                    << "no byte outside the span is written; count " << count << ", offset " << offset;
                // The model is compared with the scalar bytes only. The packed bytes were found
                // equal to them just above, so this covers both paths.
                ASSERT_EQ(Reference(table, mode, slot, call), scalar)
                    << "the kernel follows its formula; count " << count << ", offset " << offset;
            }
        }
    });
}

TEST_P(KernelLaws, AFullWeightGivesThePlainCellsResult) {
    const TableInfo& table = GetParam();
    Random random(3);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        // Slot 0 is the plain cell itself, the one the others are measured against.
        if (slot == 0) return;
        for (bool mmx : {false, true}) {
            MmxBit bit(mmx);
            Call call = SampleCall(table, 37, random);
            // 255, 255 and opacity 255 give w = 255 in every slot; for 1-bit
            // rows any non-zero byte is full weight.
            for (auto& b : call.row1) b = table.kind == Kind::Bitmap1 ? SampleByte(random) | 1 : 255;
            // The | 1 rules out a zero byte but leaves the upper bits random, so 1-bit rows are
            // tried with many different non-zero weights.
            for (auto& b : call.row2) b = table.kind == Kind::Bitmap1 ? SampleByte(random) | 1 : 255;
            call.opacity = table.kind == Kind::Bitmap1 ? 1 : 255;
            const IMGKernelCell& plain = table.table[mode].cells[0];
            std::vector<uint8_t> expected = call.dst;
            // The plain cell may have no kernel although the weighted ones do; the expected result
            // is then the untouched destination.
            if (IsKernel(plain)) expected = RunCell(plain, 0, call);
            EXPECT_EQ(expected, RunCell(cell, slot, call))
                << "weight 255 stores what the plain cell stores (its no-op: the destination)";
        }
    });
}

TEST_P(KernelLaws, AZeroWeightLeavesTheDestination) {
    const TableInfo& table = GetParam();
    Random random(4);
    ForEachKernel([&](int mode, int slot, const IMGKernelCell& cell) {
        // The colour modes convert there and back (mode 14 even takes the
        // source's hue); their zero weights are checked against the model.
        if (slot == 0 ||
            (table.kind == Kind::RGB24 && mode >= IMG_MODE_COLOR && mode <= IMG_MODE_BRIGHTNESS)) {
            return;
        }
        for (bool mmx : {false, true}) {
            MmxBit bit(mmx);
            Call call = SampleCall(table, 37, random);
            for (auto& b : call.row1) b = 0;
            // With row1 at 0 the combined weight is 0 whatever the other factors are, so row2 and
            // the opacity may stay random. A slot that does not use row1 needs the opacity itself
            // to be 0.
            call.opacity = UsesRow1(slot) ? SampleByte(random) : 0;
            std::vector<uint8_t> expected = call.dst;
            if (mode == IMG_MODE_WEIGHTED) {
                // w is the destination's share here: 0 takes the source.
                expected = Reference(table, mode, slot, call);
                Call copy = call;
                // This compares two results of the model with each other, so the expected bytes
                // are known to be a copy of the source before the kernel is held to them.
                EXPECT_EQ(Reference(TableOf(table.kind), IMG_MODE_COPY, 0, copy), expected)
                    << "the weighted mode at weight 0 copies the source";
            }
            EXPECT_EQ(expected, RunCell(cell, slot, call)) << "weight 0 leaves the destination as it was";
        }
    });
}

TEST_P(KernelLaws, NoOperationCellsChangeNothing) {
    const TableInfo& table = GetParam();
    Random random(5);
    for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            const IMGKernelCell& cell = table.table[mode].cells[slot];
            if (!IsNoOperation(cell)) continue;
            // The weights are random here, since a no-operation cell must keep the destination at
            // any weight.
            Call call = SampleCall(table, 19, random);
            bool intact = false;
            EXPECT_EQ(call.dst, RunCell(cell, slot, call, &intact)) << CellName(table, mode, slot);
            EXPECT_TRUE(intact);
        }
    }
}

TEST_P(KernelLaws, InvertNeverReadsTheSource) {
    const TableInfo& table = GetParam();
    Random random(6);
    for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
        const IMGKernelCell& cell = table.table[IMG_MODE_INVERT].cells[slot];
        // Slots without an invert kernel are passed over here; the no-operation test runs the
        // cells that are marked as such.
        if (!IsKernel(cell)) continue;
        for (bool mmx : {false, true}) {
            MmxBit bit(mmx);
            Call call = SampleCall(table, 41, random);
            call.nullSource = true;  // a read would fault
            EXPECT_EQ(Reference(table, IMG_MODE_INVERT, slot, call), RunCell(cell, slot, call))
                << CellName(table, IMG_MODE_INVERT, slot) << " inverts the destination without a source";
        }
    }
}

// googletest evaluates Tables() while it registers the tests, before any SetUp has run. The name
// becomes part of the test's name, so it must be unique among the tables and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, KernelLaws, ::testing::ValuesIn(Tables()),
                         [](const ::testing::TestParamInfo<TableInfo>& table) { return table.param.name; });

}  // namespace
}  // namespace kerneltest
