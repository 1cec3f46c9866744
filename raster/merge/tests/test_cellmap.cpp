// The cell map of the ten tables, written out row by row apart from their
// definitions: which cells hold which named kernel, which the shared no-op and
// which are empty. Kernel names are built by the naming rule (type word, mode
// word, weighting word), so a cell holding a wrongly named kernel fails too.
#include <gtest/gtest.h>

#include "raster/merge/tests/cellmap.h"

namespace kerneltest {
namespace {

// The map is typed for the merge operation, the same member that the test picks out of each engine
// cell.
typedef ExpectedCell<IMGMergeRowOp> Expected;
// One row of the map: a cell for each weighting, in slot order, with the unweighted one first.
typedef Expected ExpectedRow[IMG_WEIGHT_COUNT];

// The position of a row is its mode number, so rows must stay in the order of the mode constants;
// the numbers at the right are only an aid to reading. Two exchanged rows would still compile and
// pass the size check, and only the comparison with the engine's table would show them. There is
// no EMPTY here: the rows without a kernel, 21 to 23, hold the no-op, which matches the early
// return in the reference model.
const ExpectedRow kRGB24[] = {
    OWN(IMGMergeRGB24, Copy),               // 0
    OWN(IMGMergeRGB24, And),                // 1
    OWN(IMGMergeRGB24, Or),                 // 2
    OWN(IMGMergeRGB24, Xor),                // 3
    OWN(IMGMergeRGB24, AndNot),             // 4
    OWN(IMGMergeRGB24, Invert),             // 5
    OWN(IMGMergeRGB24, CopyInverted),       // 6
    OWN(IMGMergeRGB24, Add),                // 7
    OWN(IMGMergeRGB24, AddLessMax),         // 8
    OWN(IMGMergeRGB24, Multiply),           // 9
    OWN(IMGMergeRGB24, Divide),             // 10
    OWN(IMGMergeRGB24, Lighter),            // 11
    OWN(IMGMergeRGB24, Darker),             // 12
    OWN(IMGMergeRGB24, MultiplyLightness),  // 13
    OWN(IMGMergeRGB24, Color),              // 14
    OWN(IMGMergeRGB24, Hue),                // 15
    OWN(IMGMergeRGB24, Saturation),         // 16
    OWN(IMGMergeRGB24, Brightness),         // 17
    OWN(IMGMergeRGB24, Channel0),           // 18
    OWN(IMGMergeRGB24, Channel1),           // 19
    OWN(IMGMergeRGB24, Channel2),           // 20
    NOP,                                    // 21
    NOP,                                    // 22
    NOP,                                    // 23
    OWN(IMGMergeRGB24, Difference),         // 24
    OWN(IMGMergeRGB24, Subtract),           // 25
    OWN(IMGMergeRGB24, MultiplyInverted),   // 26
    OWN5(IMGMergeRGB24, Weighted),          // 27
    OWN(IMGMergeRGB24, Screen),             // 28
    OWN(IMGMergeRGB24, Overlay),            // 29
    OWN(IMGMergeRGB24, SoftLight),          // 30
    OWN(IMGMergeRGB24, HardLight),          // 31
};

// Rows 0-8, 10, 18-20, 24-27 and 29-31 hold the RGB24 rows of the same number,
// 17 the RGB24 row 18.
const ExpectedRow kLab24[] = {
    OWN(IMGMergeRGB24, Copy),              // 0
    OWN(IMGMergeRGB24, And),               // 1
    OWN(IMGMergeRGB24, Or),                // 2
    OWN(IMGMergeRGB24, Xor),               // 3
    OWN(IMGMergeRGB24, AndNot),            // 4
    OWN(IMGMergeRGB24, Invert),            // 5
    OWN(IMGMergeRGB24, CopyInverted),      // 6
    OWN(IMGMergeRGB24, Add),               // 7
    OWN(IMGMergeRGB24, AddLessMax),        // 8
    OWN(IMGMergeLab24, Multiply),          // 9
    OWN(IMGMergeRGB24, Divide),            // 10
    OWN(IMGMergeLab24, Lighter),           // 11
    OWN(IMGMergeLab24, Darker),            // 12
    EMPTY,                                 // 13
    EMPTY,                                 // 14
    EMPTY,                                 // 15
    EMPTY,                                 // 16
    OWN(IMGMergeRGB24, Channel0),          // 17
    OWN(IMGMergeRGB24, Channel0),          // 18
    OWN(IMGMergeRGB24, Channel1),          // 19
    OWN(IMGMergeRGB24, Channel2),          // 20
    NOP,                                   // 21
    NOP,                                   // 22
    NOP,                                   // 23
    OWN(IMGMergeRGB24, Difference),        // 24
    OWN(IMGMergeRGB24, Subtract),          // 25
    OWN(IMGMergeRGB24, MultiplyInverted),  // 26
    OWN5(IMGMergeRGB24, Weighted),         // 27
    OWN(IMGMergeLab24, Screen),            // 28
    OWN(IMGMergeRGB24, Overlay),           // 29
    OWN(IMGMergeRGB24, SoftLight),         // 30
    OWN(IMGMergeRGB24, HardLight),         // 31
};

// Row 21 has kernels of its own because these pixels have a fourth byte, where RGB24 has a no-op.
// Rows 14 to 17, the modes built on hue, saturation and brightness, are empty and not no-ops, and
// the map keeps these two apart: replacing one by the other is a failure even though neither draws
// anything.
const ExpectedRow kCMYK32[] = {
    OWN(IMGMergeCMYK32, Copy),               // 0
    OWN(IMGMergeCMYK32, And),                // 1
    OWN(IMGMergeCMYK32, Or),                 // 2
    OWN(IMGMergeCMYK32, Xor),                // 3
    OWN(IMGMergeCMYK32, AndNot),             // 4
    OWN(IMGMergeCMYK32, Invert),             // 5
    OWN(IMGMergeCMYK32, CopyInverted),       // 6
    OWN(IMGMergeCMYK32, Add),                // 7
    OWN(IMGMergeCMYK32, AddLessMax),         // 8
    OWN(IMGMergeCMYK32, Multiply),           // 9
    OWN(IMGMergeCMYK32, Divide),             // 10
    OWN(IMGMergeCMYK32, Lighter),            // 11
    OWN(IMGMergeCMYK32, Darker),             // 12
    OWN(IMGMergeCMYK32, MultiplyLightness),  // 13
    EMPTY,                                   // 14
    EMPTY,                                   // 15
    EMPTY,                                   // 16
    EMPTY,                                   // 17
    OWN(IMGMergeCMYK32, Channel0),           // 18
    OWN(IMGMergeCMYK32, Channel1),           // 19
    OWN(IMGMergeCMYK32, Channel2),           // 20
    OWN(IMGMergeCMYK32, Channel3),           // 21
    NOP,                                     // 22
    NOP,                                     // 23
    OWN(IMGMergeCMYK32, Difference),         // 24
    OWN(IMGMergeCMYK32, Subtract),           // 25
    OWN(IMGMergeCMYK32, MultiplyInverted),   // 26
    OWN5(IMGMergeCMYK32, Weighted),          // 27
    OWN(IMGMergeCMYK32, Screen),             // 28
    OWN(IMGMergeCMYK32, Overlay),            // 29
    OWN(IMGMergeCMYK32, SoftLight),          // 30
    OWN(IMGMergeCMYK32, HardLight),          // 31
};

// 13 holds row 9, 18 holds row 0.
const ExpectedRow kGray8[] = {
    OWN(IMGMergeGray8, Copy),              // 0
    OWN(IMGMergeGray8, And),               // 1
    OWN(IMGMergeGray8, Or),                // 2
    OWN(IMGMergeGray8, Xor),               // 3
    OWN(IMGMergeGray8, AndNot),            // 4
    OWN(IMGMergeGray8, Invert),            // 5
    OWN(IMGMergeGray8, CopyInverted),      // 6
    OWN(IMGMergeGray8, Add),               // 7
    OWN(IMGMergeGray8, AddLessMax),        // 8
    OWN(IMGMergeGray8, Multiply),          // 9
    OWN(IMGMergeGray8, Divide),            // 10
    OWN(IMGMergeGray8, Lighter),           // 11
    OWN(IMGMergeGray8, Darker),            // 12
    OWN(IMGMergeGray8, Multiply),          // 13
    NOP,                                   // 14
    NOP,                                   // 15
    NOP,                                   // 16
    NOP,                                   // 17
    OWN(IMGMergeGray8, Copy),              // 18
    NOP,                                   // 19
    NOP,                                   // 20
    NOP,                                   // 21
    NOP,                                   // 22
    NOP,                                   // 23
    OWN(IMGMergeGray8, Difference),        // 24
    OWN(IMGMergeGray8, Subtract),          // 25
    OWN(IMGMergeGray8, MultiplyInverted),  // 26
    OWN5(IMGMergeGray8, Weighted),         // 27
    OWN(IMGMergeGray8, Screen),            // 28
    OWN(IMGMergeGray8, Overlay),           // 29
    OWN(IMGMergeGray8, SoftLight),         // 30
    OWN(IMGMergeGray8, HardLight),         // 31
};

// A row with a kernel in the unweighted slot alone. The bytes are palette indices, and a blend of
// two indices would name an unrelated colour, so the five weighted slots stay empty. The kernel is
// that of the 8-bit gray copy, since an unweighted copy moves bytes whatever they mean.
#define PALETTE_COPY \
    { K(IMGMergeGray8Copy), E, E, E, E, E }
// Two rows copy: 0, and 18, because the single channel of a one-byte pixel is the whole pixel.
// Rows 19 to 23 are no-ops and all others are empty, so a caller has to be ready for a missing
// kernel in most modes.
const ExpectedRow kPalette8[] = {
    PALETTE_COPY,  // 0
    EMPTY,         // 1
    EMPTY,         // 2
    EMPTY,         // 3
    EMPTY,         // 4
    EMPTY,         // 5
    EMPTY,         // 6
    EMPTY,         // 7
    EMPTY,         // 8
    EMPTY,         // 9
    EMPTY,         // 10
    EMPTY,         // 11
    EMPTY,         // 12
    EMPTY,         // 13
    EMPTY,         // 14
    EMPTY,         // 15
    EMPTY,         // 16
    EMPTY,         // 17
    PALETTE_COPY,  // 18
    NOP,           // 19
    NOP,           // 20
    NOP,           // 21
    NOP,           // 22
    NOP,           // 23
    EMPTY,         // 24
    EMPTY,         // 25
    EMPTY,         // 26
    EMPTY,         // 27
    EMPTY,         // 28
    EMPTY,         // 29
    EMPTY,         // 30
    EMPTY,         // 31
};

// 7, 11, 28 or; 8, 9, 12 and; 24 xor; 25, 26 and not; 17, 18, 30, 31 copy.
const ExpectedRow kBitmap1[] = {
    OWN(IMGMergeBitmap1, Copy),          // 0
    OWN(IMGMergeBitmap1, And),           // 1
    OWN(IMGMergeBitmap1, Or),            // 2
    OWN(IMGMergeBitmap1, Xor),           // 3
    OWN(IMGMergeBitmap1, AndNot),        // 4
    OWN(IMGMergeBitmap1, Invert),        // 5
    OWN(IMGMergeBitmap1, CopyInverted),  // 6
    OWN(IMGMergeBitmap1, Or),            // 7
    OWN(IMGMergeBitmap1, And),           // 8
    OWN(IMGMergeBitmap1, And),           // 9
    EMPTY,                               // 10
    OWN(IMGMergeBitmap1, Or),            // 11
    OWN(IMGMergeBitmap1, And),           // 12
    EMPTY,                               // 13
    NOP,                                 // 14
    NOP,                                 // 15
    NOP,                                 // 16
    OWN(IMGMergeBitmap1, Copy),          // 17
    OWN(IMGMergeBitmap1, Copy),          // 18
    NOP,                                 // 19
    NOP,                                 // 20
    NOP,                                 // 21
    NOP,                                 // 22
    NOP,                                 // 23
    OWN(IMGMergeBitmap1, Xor),           // 24
    OWN(IMGMergeBitmap1, AndNot),        // 25
    OWN(IMGMergeBitmap1, AndNot),        // 26
    EMPTY,                               // 27
    OWN(IMGMergeBitmap1, Or),            // 28
    NOP,                                 // 29
    OWN(IMGMergeBitmap1, Copy),          // 30
    OWN(IMGMergeBitmap1, Copy),          // 31
};

// The wide layout offers the copy and the three single channels. The RGB48 case of the reference
// model handles just these four modes, so a kernel added to an empty row needs a formula there as
// well.
const ExpectedRow kRGB48[] = {
    OWN(IMGMergeRGB48, Copy),      // 0
    EMPTY,                         // 1
    EMPTY,                         // 2
    EMPTY,                         // 3
    EMPTY,                         // 4
    EMPTY,                         // 5
    EMPTY,                         // 6
    EMPTY,                         // 7
    EMPTY,                         // 8
    EMPTY,                         // 9
    EMPTY,                         // 10
    EMPTY,                         // 11
    EMPTY,                         // 12
    EMPTY,                         // 13
    EMPTY,                         // 14
    EMPTY,                         // 15
    EMPTY,                         // 16
    EMPTY,                         // 17
    OWN(IMGMergeRGB48, Channel0),  // 18
    OWN(IMGMergeRGB48, Channel1),  // 19
    OWN(IMGMergeRGB48, Channel2),  // 20
    NOP,                           // 21
    NOP,                           // 22
    NOP,                           // 23
    EMPTY,                         // 24
    EMPTY,                         // 25
    EMPTY,                         // 26
    EMPTY,                         // 27
    EMPTY,                         // 28
    EMPTY,                         // 29
    EMPTY,                         // 30
    EMPTY,                         // 31
};

// Laid out like the palette table, with rows 0 and 18 copying, but both rows are built by OWN:
// these values are gray levels and can be blended, so the weighted copies exist too. Row 18 names
// the same kernels as row 0, and the reference model reduces mode 18 to the copy for this table.
const ExpectedRow kGray16[] = {
    OWN(IMGMergeGray16, Copy),  // 0
    EMPTY,                      // 1
    EMPTY,                      // 2
    EMPTY,                      // 3
    EMPTY,                      // 4
    EMPTY,                      // 5
    EMPTY,                      // 6
    EMPTY,                      // 7
    EMPTY,                      // 8
    EMPTY,                      // 9
    EMPTY,                      // 10
    EMPTY,                      // 11
    EMPTY,                      // 12
    EMPTY,                      // 13
    EMPTY,                      // 14
    EMPTY,                      // 15
    EMPTY,                      // 16
    EMPTY,                      // 17
    OWN(IMGMergeGray16, Copy),  // 18
    NOP,                        // 19
    NOP,                        // 20
    NOP,                        // 21
    NOP,                        // 22
    NOP,                        // 23
    EMPTY,                      // 24
    EMPTY,                      // 25
    EMPTY,                      // 26
    EMPTY,                      // 27
    EMPTY,                      // 28
    EMPTY,                      // 29
    EMPTY,                      // 30
    EMPTY,                      // 31
};

// Both channel tables: 13 holds row 9, 18 holds row 0.
#define CHANNEL_TABLE(prefix)                                                                          \
    {                                                                                                  \
        OWN(prefix, Copy), OWN(prefix, And), OWN(prefix, Or), OWN(prefix, Xor), OWN(prefix, AndNot),   \
            OWN(prefix, Invert), OWN(prefix, CopyInverted), OWN(prefix, Add), OWN(prefix, AddLessMax), \
            OWN(prefix, Multiply), OWN(prefix, Divide), OWN(prefix, Lighter), OWN(prefix, Darker),     \
            OWN(prefix, Multiply), NOP, NOP, NOP, NOP, OWN(prefix, Copy), NOP, NOP, NOP, NOP, NOP,     \
            OWN(prefix, Difference), OWN(prefix, Subtract), OWN(prefix, MultiplyInverted),             \
            OWN5(prefix, Weighted), OWN(prefix, Screen), NOP, NOP, NOP,                                \
    }
// The macro has no row numbers, so count from 0 when changing it: the four no-ops after the second
// Multiply are 14 to 17, the five after the second Copy 19 to 23, and the last three 29 to 31.
// Those last three are where this table departs from 8-bit gray, which has kernels for overlay,
// soft light and hard light.
const ExpectedRow kChannel8[] = CHANNEL_TABLE(IMGChannel8);
// Built from the same list as the 8-bit table, so both widths must offer the same modes. Giving
// one width a mode of its own means writing the two lists apart.
const ExpectedRow kChannel16[] = CHANNEL_TABLE(IMGChannel16);

// The arrays are declared without a length, so a forgotten row would merely make one shorter and
// shift the rows after it. ExpectedFor hands them out as bare pointers, where the length is lost,
// and a lookup by mode number could then run past the end. The check stops this at compile time,
// but it counts rows and cannot see their order.
static_assert(sizeof(kRGB24) == sizeof(kLab24) && sizeof(kLab24) == sizeof(kCMYK32) &&
                  sizeof(kCMYK32) == sizeof(kGray8) && sizeof(kGray8) == sizeof(kPalette8) &&
                  sizeof(kPalette8) == sizeof(kBitmap1) && sizeof(kBitmap1) == sizeof(kRGB48) &&
                  sizeof(kRGB48) == sizeof(kGray16) && sizeof(kGray16) == sizeof(kChannel8) &&
                  sizeof(kChannel8) == sizeof(kChannel16) &&
                  sizeof(kRGB24) == IMG_MODE_COUNT * sizeof(ExpectedRow),
              "every transcribed table has 32 rows");

// Joins each kind of table to its transcription. A new kind needs a case here as well as an array,
// and the array belongs in the size check above.
const ExpectedRow* ExpectedFor(Kind kind) {
    switch (kind) {
        case Kind::RGB24:
            return kRGB24;
        // Four rows have Lab24 kernels of their own: 9, 11, 12 and 28, the modes for which the
        // reference model has separate Lab rules. The rest borrow RGB24 kernels, which work for
        // any three independent bytes. Row 17 borrows channel 0 because lightness is the first
        // byte.
        case Kind::Lab24:
            return kLab24;
        case Kind::CMYK32:
            return kCMYK32;
        // Gray has kernels or no-ops in every row. The modes built on hue, saturation and
        // brightness, 14 to 17, are no-ops here, where the Lab24 and CMYK32 tables leave cells
        // empty.
        case Kind::Gray8:
            return kGray8;
        // The cells name gray kernels, but the table has its own map because nearly all the rows
        // that gray fills are empty here.
        case Kind::Palette8:
            return kPalette8;
        // With one bit for a pixel many modes fall together: a sum clamped at 1 is an or, a
        // product is an and, a difference is an xor. Rows 10, 13 and 27 are empty. Row 29 is a
        // no-op although its neighbours 30 and 31 copy, and the reference model likewise leaves
        // the bit alone in mode 29.
        case Kind::Bitmap1:
            return kBitmap1;
        case Kind::RGB48:
            return kRGB48;
        case Kind::Gray16:
            return kGray16;
        // The channel tables take their kernels from the IMGChannel8 and IMGChannel16 families,
        // not from the gray ones, although the 8-bit values are computed alike: a channel can lie
        // inside a larger pixel, so these calls carry their own pixel steps.
        case Kind::Channel8:
            return kChannel8;
        case Kind::Channel16:
            return kChannel16;
    }
    // Reached only by a value outside the ten cases. Without it the function would end with no
    // return value for such a kind.
    return nullptr;
}

// Each instance receives one table's description as its parameter. The fixture prepares nothing
// itself, in contrast to the arithmetic tests, which fill the engine's tables first.
class CellMap : public ::testing::TestWithParam<TableInfo> {};

TEST_P(CellMap, EveryCellHoldsTheKernelNullOrNoOperationOfItsRow) {
    // The lambda chooses which pointer of the engine's cell is compared, and its type has to agree
    // with the operation that Expected is declared for.
    ExpectCellMap(GetParam(), ExpectedFor(GetParam().kind),
                  [](const IMGKernelCell& cell) { return cell.merge; });
}

// One instance for each entry of Tables(), named after the table so that a failure says which one
// is wrong. GoogleTest demands that these names are unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tables, CellMap, ::testing::ValuesIn(Tables()),
                         [](const ::testing::TestParamInfo<TableInfo>& table) { return table.param.name; });

// The parameterised instances are registered under the prefix Tables, so this plain test can use
// the suite name CellMap beside them.
TEST(CellMap, TheRoadOfOneMergeFindsTheScreenOpacityKernel) {
    // A screen merge with opacity 128 keeps slots 2, 4 and 5 of row 28.
    const IMGRowOps& row = IMGMergeOpTableRGB24[IMG_MODE_SCREEN];
    // The three kernels are written out in full here and not built by the macros of the maps, so a
    // fault in the naming rule itself would show. The slots checked are the ones in which the
    // opacity takes part: alone, with one weight row and with two.
    EXPECT_EQ(&IMGMergeRGB24ScreenOpacity, row.cells[IMG_WEIGHT_OPACITY].merge);
    EXPECT_EQ(&IMGMergeRGB24ScreenRowOpacity, row.cells[IMG_WEIGHT_ROW_OPACITY].merge);
    EXPECT_EQ(&IMGMergeRGB24ScreenRow2Opacity, row.cells[IMG_WEIGHT_ROW2_OPACITY].merge);
}

TEST(CellMap, TheCompleteTablesHaveNoEmptyCell) {
    // In the maps above these four tables have no EMPTY row: a mode they do not support holds the
    // no-op. The other six do have empty cells, so none of them can join this list without first
    // being filled. The message passed along states the promise that an empty cell would break.
    for (Kind kind : {Kind::RGB24, Kind::Gray8, Kind::Channel8, Kind::Channel16})
        ExpectNoEmptyCell(TableOf(kind), "the working types' tables must serve every mode");
}

}  // namespace
}  // namespace kerneltest
