// The cell map of a kernel table written out apart from its definition, for
// the merge and the fill tables alike: what a cell must hold (a named kernel,
// the shared no-op or nothing), the row macros by the naming rule (type word,
// mode word, weighting word) and the check of a table against its rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "raster/merge/tests/kernelkit.h"

namespace kerneltest {

template <typename Op>
struct ExpectedCell {
    enum What { Kernel, Empty, NoOp } what;
    Op kernel;
    const char* name;
};

// Each test file names its own cell type Expected (ExpectedCell of its
// kernels) before using the rows below.
#define K(name) \
    { Expected::Kernel, name, #name }
#define N \
    { Expected::NoOp, nullptr, "NoOperation" }
#define E \
    { Expected::Empty, nullptr, "empty" }
#define OWN(prefix, word)                                                                       \
    {                                                                                           \
        K(prefix##word), K(prefix##word##Row), K(prefix##word##Opacity), K(prefix##word##Row2), \
            K(prefix##word##RowOpacity), K(prefix##word##Row2Opacity)                           \
    }
// The weighted mode: the no-op in the plain cell.
#define OWN5(prefix, word)                                                        \
    {                                                                             \
        N, K(prefix##word##Row), K(prefix##word##Opacity), K(prefix##word##Row2), \
            K(prefix##word##RowOpacity), K(prefix##word##Row2Opacity)             \
    }
#define NOP \
    { N, N, N, N, N, N }
#define EMPTY \
    { E, E, E, E, E, E }

// Every cell of the table's 32 rows against its transcription; kernelOf reads
// the cell's kernel of the table's kind, CellName (of the table's kit) names
// the cell in a failure.
template <typename Table, typename Op, typename KernelOf>
void ExpectCellMap(const Table& table, const ExpectedCell<Op> (*expected)[IMG_WEIGHT_COUNT],
                   KernelOf kernelOf) {
    ASSERT_TRUE(expected != nullptr);
    for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            const IMGKernelCell& cell = table.table[mode].cells[slot];
            const ExpectedCell<Op>& want = expected[mode][slot];
            SCOPED_TRACE(CellName(table, mode, slot) + ", expected " + want.name);
            switch (want.what) {
                case ExpectedCell<Op>::Kernel:
                    EXPECT_EQ(want.kernel, kernelOf(cell))
                        << "the cell holds the kernel named by the naming rule";
                    break;
                case ExpectedCell<Op>::Empty:
                    EXPECT_TRUE(IsEmpty(cell)) << "a mode the type cannot do has an empty cell";
                    break;
                case ExpectedCell<Op>::NoOp:
                    EXPECT_TRUE(IsNoOperation(cell))
                        << "a mode that changes nothing holds the one shared NoOperation, by address";
                    break;
            }
        }
    }
}

// No cell of the table's 32 rows is empty (a working type's table serves
// every mode).
template <typename Table>
void ExpectNoEmptyCell(const Table& table, const char* why) {
    for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            EXPECT_FALSE(IsEmpty(table.table[mode].cells[slot]))
                << why << ": " << CellName(table, mode, slot);
        }
    }
}

}  // namespace kerneltest
