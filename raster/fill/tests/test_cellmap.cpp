// The cell map of the eight fill tables, written out row by row apart from
// their definitions: which cells hold which named kernel (by address), which
// the shared no-op and which are empty. Kernel names are built by the naming
// rule, so a cell holding a wrongly named kernel fails too.
#include <gtest/gtest.h>

#include "raster/fill/tests/fillkit.h"
#include "raster/merge/tests/cellmap.h"

// The kernels are found by their names as they stand: declared here again
// with C linkage, any of them declared otherwise in the header would not build.
extern "C" {
void IMGFillRGB24Copy(const IMGFillKernelContext*, int32_t, uint8_t*, const IMGBlendWeights*);
void IMGFillCMYK32SoftLightRow(const IMGFillKernelContext*, int32_t, uint8_t*, const IMGBlendWeights*);
void IMGFillPalette8CopyRow2Opacity(const IMGFillKernelContext*, int32_t, uint8_t*, const IMGBlendWeights*);
void IMGFillBitmap1InvertRow2(const IMGFillKernelContext*, int32_t, uint8_t*, const IMGBlendWeights*);
}

namespace filltest {
namespace {

typedef kerneltest::ExpectedCell<IMGFillRowOp> Expected;
typedef Expected ExpectedRow[IMG_WEIGHT_COUNT];

const ExpectedRow kRGB24[] = {
    OWN(IMGFillRGB24, Copy),               // 0
    OWN(IMGFillRGB24, And),                // 1
    OWN(IMGFillRGB24, Or),                 // 2
    OWN(IMGFillRGB24, Xor),                // 3
    OWN(IMGFillRGB24, AndNot),             // 4
    OWN(IMGFillRGB24, Invert),             // 5
    OWN(IMGFillRGB24, CopyInverted),       // 6
    OWN(IMGFillRGB24, Add),                // 7
    OWN(IMGFillRGB24, AddLessMax),         // 8
    OWN(IMGFillRGB24, Multiply),           // 9
    OWN(IMGFillRGB24, Divide),             // 10
    OWN(IMGFillRGB24, Lighter),            // 11
    OWN(IMGFillRGB24, Darker),             // 12
    OWN(IMGFillRGB24, MultiplyLightness),  // 13
    OWN(IMGFillRGB24, Color),              // 14
    OWN(IMGFillRGB24, Hue),                // 15
    OWN(IMGFillRGB24, Saturation),         // 16
    OWN(IMGFillRGB24, Brightness),         // 17
    OWN(IMGFillRGB24, Channel0),           // 18
    OWN(IMGFillRGB24, Channel1),           // 19
    OWN(IMGFillRGB24, Channel2),           // 20
    NOP,                                   // 21
    NOP,                                   // 22
    NOP,                                   // 23
    OWN(IMGFillRGB24, Difference),         // 24
    OWN(IMGFillRGB24, Subtract),           // 25
    OWN(IMGFillRGB24, MultiplyInverted),   // 26
    OWN5(IMGFillRGB24, Weighted),          // 27
    OWN(IMGFillRGB24, Screen),             // 28
    OWN(IMGFillRGB24, Overlay),            // 29
    OWN(IMGFillRGB24, SoftLight),          // 30
    OWN(IMGFillRGB24, HardLight),          // 31
};

// Rows 0-8, 10, 18-20 and 24-27 hold the RGB24 rows of the same number, 17
// the RGB24 row 18; 13-16 are empty.
const ExpectedRow kLab24[] = {
    OWN(IMGFillRGB24, Copy),              // 0
    OWN(IMGFillRGB24, And),               // 1
    OWN(IMGFillRGB24, Or),                // 2
    OWN(IMGFillRGB24, Xor),               // 3
    OWN(IMGFillRGB24, AndNot),            // 4
    OWN(IMGFillRGB24, Invert),            // 5
    OWN(IMGFillRGB24, CopyInverted),      // 6
    OWN(IMGFillRGB24, Add),               // 7
    OWN(IMGFillRGB24, AddLessMax),        // 8
    OWN(IMGFillLab24, Multiply),          // 9
    OWN(IMGFillRGB24, Divide),            // 10
    OWN(IMGFillLab24, Lighter),           // 11
    OWN(IMGFillLab24, Darker),            // 12
    EMPTY,                                // 13
    EMPTY,                                // 14
    EMPTY,                                // 15
    EMPTY,                                // 16
    OWN(IMGFillRGB24, Channel0),          // 17
    OWN(IMGFillRGB24, Channel0),          // 18
    OWN(IMGFillRGB24, Channel1),          // 19
    OWN(IMGFillRGB24, Channel2),          // 20
    NOP,                                  // 21
    NOP,                                  // 22
    NOP,                                  // 23
    OWN(IMGFillRGB24, Difference),        // 24
    OWN(IMGFillRGB24, Subtract),          // 25
    OWN(IMGFillRGB24, MultiplyInverted),  // 26
    OWN5(IMGFillRGB24, Weighted),         // 27
    OWN(IMGFillLab24, Screen),            // 28
    OWN(IMGFillLab24, Overlay),           // 29
    OWN(IMGFillLab24, SoftLight),         // 30
    OWN(IMGFillLab24, HardLight),         // 31
};

const ExpectedRow kCMYK32[] = {
    OWN(IMGFillCMYK32, Copy),               // 0
    OWN(IMGFillCMYK32, And),                // 1
    OWN(IMGFillCMYK32, Or),                 // 2
    OWN(IMGFillCMYK32, Xor),                // 3
    OWN(IMGFillCMYK32, AndNot),             // 4
    OWN(IMGFillCMYK32, Invert),             // 5
    OWN(IMGFillCMYK32, CopyInverted),       // 6
    OWN(IMGFillCMYK32, Add),                // 7
    OWN(IMGFillCMYK32, AddLessMax),         // 8
    OWN(IMGFillCMYK32, Multiply),           // 9
    OWN(IMGFillCMYK32, Divide),             // 10
    OWN(IMGFillCMYK32, Lighter),            // 11
    OWN(IMGFillCMYK32, Darker),             // 12
    OWN(IMGFillCMYK32, MultiplyLightness),  // 13
    EMPTY,                                  // 14
    EMPTY,                                  // 15
    EMPTY,                                  // 16
    EMPTY,                                  // 17
    OWN(IMGFillCMYK32, Channel0),           // 18
    OWN(IMGFillCMYK32, Channel1),           // 19
    OWN(IMGFillCMYK32, Channel2),           // 20
    OWN(IMGFillCMYK32, Channel3),           // 21
    NOP,                                    // 22
    NOP,                                    // 23
    OWN(IMGFillCMYK32, Difference),         // 24
    OWN(IMGFillCMYK32, Subtract),           // 25
    OWN(IMGFillCMYK32, MultiplyInverted),   // 26
    OWN5(IMGFillCMYK32, Weighted),          // 27
    OWN(IMGFillCMYK32, Screen),             // 28
    OWN(IMGFillCMYK32, Overlay),            // 29
    OWN(IMGFillCMYK32, SoftLight),          // 30
    OWN(IMGFillCMYK32, HardLight),          // 31
};

// 13 holds row 9, 18 row 0.
const ExpectedRow kGray8[] = {
    OWN(IMGFillGray8, Copy),              // 0
    OWN(IMGFillGray8, And),               // 1
    OWN(IMGFillGray8, Or),                // 2
    OWN(IMGFillGray8, Xor),               // 3
    OWN(IMGFillGray8, AndNot),            // 4
    OWN(IMGFillGray8, Invert),            // 5
    OWN(IMGFillGray8, CopyInverted),      // 6
    OWN(IMGFillGray8, Add),               // 7
    OWN(IMGFillGray8, AddLessMax),        // 8
    OWN(IMGFillGray8, Multiply),          // 9
    OWN(IMGFillGray8, Divide),            // 10
    OWN(IMGFillGray8, Lighter),           // 11
    OWN(IMGFillGray8, Darker),            // 12
    OWN(IMGFillGray8, Multiply),          // 13
    NOP,                                  // 14
    NOP,                                  // 15
    NOP,                                  // 16
    NOP,                                  // 17
    OWN(IMGFillGray8, Copy),              // 18
    NOP,                                  // 19
    NOP,                                  // 20
    NOP,                                  // 21
    NOP,                                  // 22
    NOP,                                  // 23
    OWN(IMGFillGray8, Difference),        // 24
    OWN(IMGFillGray8, Subtract),          // 25
    OWN(IMGFillGray8, MultiplyInverted),  // 26
    OWN5(IMGFillGray8, Weighted),         // 27
    OWN(IMGFillGray8, Screen),            // 28
    OWN(IMGFillGray8, Overlay),           // 29
    OWN(IMGFillGray8, SoftLight),         // 30
    OWN(IMGFillGray8, HardLight),         // 31
};

// Rows 0 and 18: the GRAY8 plain copy, then the palette's own weighted copies.
#define PALETTE_COPY                                                                                        \
    {                                                                                                       \
        K(IMGFillGray8Copy), K(IMGFillPalette8CopyRow), K(IMGFillPalette8CopyOpacity),                      \
            K(IMGFillPalette8CopyRow2), K(IMGFillPalette8CopyRowOpacity), K(IMGFillPalette8CopyRow2Opacity) \
    }
const ExpectedRow kPalette8[] = {
    PALETTE_COPY, EMPTY, EMPTY,        EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,  // 0-7
    EMPTY,        EMPTY, EMPTY,        EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,  // 8-15
    EMPTY,        EMPTY, PALETTE_COPY, NOP,   NOP,   NOP,   NOP,   NOP,    // 16-23
    EMPTY,        EMPTY, EMPTY,        EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,  // 24-31
};

// Each mode read on 1-bit values; 17 (brightness) changes nothing, as 14-16.
const ExpectedRow kBitmap1[] = {
    OWN(IMGFillBitmap1, Copy),          // 0
    OWN(IMGFillBitmap1, And),           // 1
    OWN(IMGFillBitmap1, Or),            // 2
    OWN(IMGFillBitmap1, Xor),           // 3
    OWN(IMGFillBitmap1, AndNot),        // 4
    OWN(IMGFillBitmap1, Invert),        // 5
    OWN(IMGFillBitmap1, CopyInverted),  // 6
    OWN(IMGFillBitmap1, Or),            // 7 add
    OWN(IMGFillBitmap1, And),           // 8 add less maximum
    OWN(IMGFillBitmap1, And),           // 9 multiply
    EMPTY,                              // 10
    OWN(IMGFillBitmap1, Or),            // 11 lighter
    OWN(IMGFillBitmap1, And),           // 12 darker
    EMPTY,                              // 13
    NOP,                                // 14
    NOP,                                // 15
    NOP,                                // 16
    NOP,                                // 17
    OWN(IMGFillBitmap1, Copy),          // 18 channel 0
    NOP,                                // 19
    NOP,                                // 20
    NOP,                                // 21
    NOP,                                // 22
    NOP,                                // 23
    OWN(IMGFillBitmap1, Xor),           // 24 difference
    OWN(IMGFillBitmap1, AndNot),        // 25 subtract
    OWN(IMGFillBitmap1, AndNot),        // 26 multiply inverted
    EMPTY,                              // 27
    OWN(IMGFillBitmap1, Or),            // 28 screen
    NOP,                                // 29
    OWN(IMGFillBitmap1, Copy),          // 30 soft light
    OWN(IMGFillBitmap1, Copy),          // 31 hard light
};

// Copies only; the channel rows 18 to 20 change nothing.
#define WIDE_TABLE(prefix)                                                                               \
    {                                                                                                    \
        OWN(prefix, Copy), EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,  \
            EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, NOP, NOP, NOP, NOP, NOP, NOP, EMPTY, EMPTY, EMPTY, \
            EMPTY, EMPTY, EMPTY, EMPTY, EMPTY                                                            \
    }
const ExpectedRow kRGB48[] = WIDE_TABLE(IMGFillRGB48);
const ExpectedRow kGray16[] = WIDE_TABLE(IMGFillGray16);

static_assert(sizeof(kRGB24) == IMG_MODE_COUNT * sizeof(ExpectedRow) && sizeof(kLab24) == sizeof(kRGB24) &&
                  sizeof(kCMYK32) == sizeof(kRGB24) && sizeof(kGray8) == sizeof(kRGB24) &&
                  sizeof(kPalette8) == sizeof(kRGB24) && sizeof(kBitmap1) == sizeof(kRGB24) &&
                  sizeof(kRGB48) == sizeof(kRGB24) && sizeof(kGray16) == sizeof(kRGB24),
              "every transcribed table has 32 rows");

const ExpectedRow* ExpectedFor(Kind kind) {
    switch (kind) {
        case Kind::RGB24:
            return kRGB24;
        case Kind::Lab24:
            return kLab24;
        case Kind::CMYK32:
            return kCMYK32;
        case Kind::Gray8:
            return kGray8;
        case Kind::Palette8:
            return kPalette8;
        case Kind::Bitmap1:
            return kBitmap1;
        case Kind::RGB48:
            return kRGB48;
        case Kind::Gray16:
            return kGray16;
        default:
            return nullptr;
    }
}

class FillCellMap : public ::testing::TestWithParam<FillTable> {};

TEST_P(FillCellMap, EveryCellHoldsTheKernelNullOrNoOperationOfItsRow) {
    kerneltest::ExpectCellMap(GetParam(), ExpectedFor(GetParam().kind),
                              [](const IMGKernelCell& cell) { return cell.fill; });
}

INSTANTIATE_TEST_SUITE_P(Tables, FillCellMap, ::testing::ValuesIn(FillTables()),
                         [](const ::testing::TestParamInfo<FillTable>& table) { return table.param.name; });

TEST(FillCellMap, TheWorkingTypesTablesHaveNoEmptyCell) {
    // RGB24 and GRAY8 serve every fill that goes through a working type.
    for (Kind kind : {Kind::RGB24, Kind::Gray8})
        kerneltest::ExpectNoEmptyCell(FillTableOf(kind), "the working types' tables must serve every fill");
}

TEST(FillCellMap, ModesTwentyTwoAndTwentyThreeDoNothingForEveryType) {
    for (const FillTable& table : FillTables()) {
        for (int mode : {IMG_MODE_NOP22, IMG_MODE_NOP23}) {
            for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
                EXPECT_TRUE(kerneltest::IsNoOperation(table.table[mode].cells[slot]))
                    << CellName(table, mode, slot);
            }
        }
    }
}

}  // namespace
}  // namespace filltest
