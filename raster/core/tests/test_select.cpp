// Kernel selection: the table each pixel type and depth gets, the channel
// tables, the weighting slots, and the check of a record that tells the
// operations whether to run kernels, work in another type or do nothing.
#include <gtest/gtest.h>

#include <string>

#include "raster/core/imgengine.h"
#include "raster/fill/fillops.h"
#include "raster/merge/mergeops.h"
#include "shared/base/noop.h"

namespace {

struct Selection {
    int32_t type, bits;
    const IMGRowOps* fill;  // the table, null when none
    const IMGRowOps* merge;
};

const Selection kSelections[] = {
    {IMG_TYPE_RGB24, 24, IMGFillOpTableRGB24, IMGMergeOpTableRGB24},
    {IMG_TYPE_CMYK32, 32, IMGFillOpTableCMYK32, IMGMergeOpTableCMYK32},
    {IMG_TYPE_GRAY8, 8, IMGFillOpTableGray8, IMGMergeOpTableGray8},
    {IMG_TYPE_MASK8, 8, IMGFillOpTableGray8, IMGMergeOpTableGray8},
    {IMG_TYPE_BITMAP1, 1, IMGFillOpTableBitmap1, IMGMergeOpTableBitmap1},
    {IMG_TYPE_PALETTE, 8, IMGFillOpTablePalette8, IMGMergeOpTablePalette8},
    {IMG_TYPE_PALETTE, 4, nullptr, nullptr},
    {IMG_TYPE_PALETTE, 1, nullptr, nullptr},
    {IMG_TYPE_LAB24, 24, IMGFillOpTableLab24, IMGMergeOpTableLab24},
    {IMG_TYPE_RGB48, 48, IMGFillOpTableRGB48, IMGMergeOpTableRGB48},
    {IMG_TYPE_GRAY16, 16, IMGFillOpTableGray16, IMGMergeOpTableGray16},
    {IMG_TYPE_HEXACHROME48, 48, nullptr, nullptr},
    {0, 24, nullptr, nullptr},
    {2, 24, nullptr, nullptr},
    {8, 8, nullptr, nullptr},  // a creation code, not an image type
    {100, 8, nullptr, nullptr},
};

TEST(KernelSelection, EveryTypeAndDepthGetsItsTableAtTheModesRow) {
    for (const Selection& s : kSelections) {
        for (int32_t mode = 0; mode < IMG_MODE_COUNT; ++mode) {
            SCOPED_TRACE("type " + std::to_string(s.type) + "/" + std::to_string(s.bits) + " mode " +
                         std::to_string(mode));
            EXPECT_EQ(s.fill ? &s.fill[mode] : nullptr, IMGSelectFillOps(s.type, s.bits, mode));
            EXPECT_EQ(s.merge ? &s.merge[mode] : nullptr, IMGSelectMergeOps(s.type, s.bits, mode));
        }
    }
    // The depth matters to PALETTE only.
    EXPECT_EQ(&IMGFillOpTableRGB24[3], IMGSelectFillOps(IMG_TYPE_RGB24, 8, 3));
    EXPECT_EQ(&IMGMergeOpTableGray8[5], IMGSelectMergeOps(IMG_TYPE_MASK8, 1, 5));
}

TEST(KernelSelection, ChannelTablesFollowTheSourcesChannelWidth) {
    for (int32_t type : {IMG_TYPE_RGB24, IMG_TYPE_CMYK32, IMG_TYPE_GRAY8, IMG_TYPE_LAB24, IMG_TYPE_MASK8,
                         IMG_TYPE_BITMAP1, IMG_TYPE_PALETTE})
        EXPECT_EQ(&IMGChannelOpTable8[9], IMGSelectChannelOps(type, 9)) << type;
    for (int32_t type : {IMG_TYPE_RGB48, IMG_TYPE_GRAY16})
        EXPECT_EQ(&IMGChannelOpTable16[0], IMGSelectChannelOps(type, 0)) << type;
    EXPECT_EQ(nullptr, IMGSelectChannelOps(IMG_TYPE_RGB24, 32));
    EXPECT_EQ(nullptr, IMGSelectChannelOps(IMG_TYPE_RGB24, -1));
}

TEST(KernelSelection, WeightingSlotsByOpacity) {
    int32_t slots[3];
    IMGWeightingSlots(255, slots);
    EXPECT_EQ(IMG_WEIGHT_NONE, slots[0]);
    EXPECT_EQ(IMG_WEIGHT_ROW, slots[1]);
    EXPECT_EQ(IMG_WEIGHT_ROW2, slots[2]);
    for (int32_t opacity : {0, 1, 128, 254}) {
        IMGWeightingSlots(opacity, slots);
        EXPECT_EQ(IMG_WEIGHT_OPACITY, slots[0]) << opacity;
        EXPECT_EQ(IMG_WEIGHT_ROW_OPACITY, slots[1]) << opacity;
        EXPECT_EQ(IMG_WEIGHT_ROW2_OPACITY, slots[2]) << opacity;
    }
    const uint8_t row[1] = {7};
    IMGBlendWeights none = {nullptr, nullptr, 255}, one = {row, nullptr, 255}, two = {row, row, 255},
                    second = {nullptr, row, 255};
    EXPECT_EQ(0, IMGWeightRowCount(nullptr));
    EXPECT_EQ(0, IMGWeightRowCount(&none));
    EXPECT_EQ(1, IMGWeightRowCount(&one));
    EXPECT_EQ(2, IMGWeightRowCount(&two));
    EXPECT_EQ(0, IMGWeightRowCount(&second)) << "a second row without the first is no weight";
}

extern "C" void TestKernel(const IMGFillKernelContext*, int32_t, uint8_t*, const IMGBlendWeights*) {}

TEST(KernelSelection, RecordCheckTellsRunNothingOrUnsupported) {
    const IMGKernelCell K = TestKernel, N = NoOperation, Z = nullptr;
    struct Case {
        const char* what;
        IMGRowOps ops;
        int32_t plain, weighted;  // the check without and with weights
    } cases[] = {
        {"all kernels", {{K, K, K, K, K, K}}, IMG_OPS_RUN, IMG_OPS_RUN},
        {"plain only", {{K, Z, Z, Z, Z, Z}}, IMG_OPS_RUN, IMG_OPS_UNSUPPORTED},
        {"one weighted slot empty", {{K, K, K, K, K, Z}}, IMG_OPS_RUN, IMG_OPS_UNSUPPORTED},
        {"slot 0 empty", {{Z, K, K, K, K, K}}, IMG_OPS_UNSUPPORTED, IMG_OPS_UNSUPPORTED},
        {"all empty", {{Z, Z, Z, Z, Z, Z}}, IMG_OPS_UNSUPPORTED, IMG_OPS_UNSUPPORTED},
        {"all no-op", {{N, N, N, N, N, N}}, IMG_OPS_NOTHING, IMG_OPS_NOTHING},
        {"weighted mode", {{N, K, K, K, K, K}}, IMG_OPS_NOTHING, IMG_OPS_RUN},
        {"no-op plain, one weighted kernel", {{N, N, N, N, N, K}}, IMG_OPS_NOTHING, IMG_OPS_RUN},
        {"no-op plain, weighted slot empty", {{N, K, K, K, Z, K}}, IMG_OPS_NOTHING, IMG_OPS_UNSUPPORTED},
        {"no-op among kernels", {{K, N, K, N, K, N}}, IMG_OPS_RUN, IMG_OPS_RUN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plain, IMGCheckRowOps(&c.ops, 0)) << c.what;
        EXPECT_EQ(c.weighted, IMGCheckRowOps(&c.ops, 1)) << c.what;
    }
    EXPECT_EQ(IMG_OPS_UNSUPPORTED, IMGCheckRowOps(nullptr, 0));
}

TEST(KernelSelection, TablesGiveTheNothingToDoRules) {
    // Modes 22 and 23 do nothing on every type with tables, with or without
    // weights, in fills and merges alike.
    for (const Selection& s : kSelections) {
        if (!s.fill) continue;
        for (int32_t mode : {IMG_MODE_NOP22, IMG_MODE_NOP23}) {
            SCOPED_TRACE("type " + std::to_string(s.type) + " mode " + std::to_string(mode));
            EXPECT_EQ(IMG_OPS_NOTHING, IMGCheckRowOps(IMGSelectFillOps(s.type, s.bits, mode), 1));
            EXPECT_EQ(IMG_OPS_NOTHING, IMGCheckRowOps(IMGSelectMergeOps(s.type, s.bits, mode), 1));
        }
    }
    // The weighted mode does nothing without weights and runs with them.
    const IMGRowOps* weighted = IMGSelectFillOps(IMG_TYPE_RGB24, 24, IMG_MODE_WEIGHTED);
    EXPECT_EQ(IMG_OPS_NOTHING, IMGCheckRowOps(weighted, 0));
    EXPECT_EQ(IMG_OPS_RUN, IMGCheckRowOps(weighted, 1));
    // Modes a type cannot do send the operation to a working type.
    EXPECT_EQ(IMG_OPS_UNSUPPORTED, IMGCheckRowOps(IMGSelectFillOps(IMG_TYPE_BITMAP1, 1, IMG_MODE_DIVIDE), 0));
    EXPECT_EQ(IMG_OPS_UNSUPPORTED, IMGCheckRowOps(IMGSelectFillOps(IMG_TYPE_CMYK32, 32, IMG_MODE_HUE), 0));
    EXPECT_EQ(IMG_OPS_RUN, IMGCheckRowOps(IMGSelectFillOps(IMG_TYPE_BITMAP1, 1, IMG_MODE_XOR), 1));
}

}  // namespace
