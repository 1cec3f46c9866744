// The scan-row callbacks: rows of a scaled source against a model that
// combines the horizontally resampled rows by their vertical weights (rows
// by interval overlap when reducing, by centre distance when enlarging,
// weights scaled to a power of two), nearest pixel on both axes by a closed
// form, the transparency-weighted form, the row cache, and the converted-row
// fetch with solid tiles giving what their pixels would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::ImagePtr;
using imgtest::Shape;

class Resample : public imgtest::EngineFixture {
protected:
    void TearDown() override {
        IMGResampleEnd(&state_);
        source_.reset();
        imgtest::EngineFixture::TearDown();
    }
    // A GRAY8 or GRAY16 source of the given size with random pixels; the
    // state maps its whole area onto a dw x dh destination, one piece.
    void Make(int32_t type, int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t kind, int32_t storage,
              uint32_t seed = 1) {
        shape_ = {type, type == IMG_TYPE_GRAY16 ? 16 : 8, sw + 4, sh + 2};
        pixels_ = imgtest::RandomPixels(shape_, seed);
        source_.reset(imgtest::NewImage(shape_, storage, nullptr));
        ASSERT_TRUE(source_ && imgtest::WritePixels(source_.get(), pixels_));
        state_ = IMGResampleState{};
        state_.source = source_.get();
        state_.sourceRect = {2, sh, sw + 1, 1};
        state_.destRect = {0, dh - 1, dw - 1, 0};
        state_.destClip = state_.destRect;
        state_.workingType = type;
        state_.kind = kind;
        state_.pieceLeft = 0;
        state_.pieceWidth = dw;
    }
    // A state for the converted rows of a 500 x 3 image, nearest, unscaled.
    void ConvertedRowOf(IMGImage* image, int32_t workingType, IMGRowConverter convert) {
        IMGResampleEnd(&state_);
        state_ = IMGResampleState{};
        state_.source = image;
        state_.sourceRect = {0, 2, 499, 0};
        state_.destRect = state_.destClip = {0, 2, 499, 0};
        state_.workingType = workingType;
        state_.sourceToWorking = convert;
        state_.kind = 1;
        state_.pieceWidth = 500;
    }
    int64_t Sample(int64_t x, int64_t y) const {
        size_t bytes = shape_.bits / 8, row = imgtest::RowBytes(shape_);
        const uint8_t* p = &pixels_[size_t(y) * row + size_t(x) * bytes];
        return bytes == 1 ? p[0] : p[0] | p[1] << 8;
    }
    int64_t Out(int64_t i) const {
        const uint8_t* p = state_.output + i * (shape_.bits / 8);
        return shape_.bits == 8 ? p[0] : p[0] | p[1] << 8;
    }
    // The horizontal model of row r at destination column i.
    int64_t Horizontal(int64_t r, int64_t i) const {
        const int64_t sw = state_.sourceRect.right - state_.sourceRect.left + 1;
        const int64_t dw = state_.destRect.right + 1, left = state_.sourceRect.left;
        if (sw > dw) {  // overlap of [i SW, (i + 1) SW) with [j DW, (j + 1) DW)
            int64_t sum = 0;
            for (int64_t j = 0; j < sw; ++j) {
                int64_t o = std::min((i + 1) * sw, (j + 1) * dw) - std::max(i * sw, j * dw);
                if (o > 0) sum += Sample(left + j, r) * o;
            }
            return sum / sw;
        }
        if (sw == dw) return Sample(left + i, r);
        int64_t num = (2 * i + 1) * sw - dw, den = 2 * dw;
        if (num < 0) return Sample(left, r);
        int64_t k = num / den, f = num % den;
        if (k >= sw - 1) return Sample(left + sw - 1, r);
        return (Sample(left + k, r) * (den - f) + Sample(left + k + 1, r) * f) / den;
    }
    // The vertical model: rows and their units for destination row j.
    std::vector<std::pair<int64_t, int64_t>> Rows(int64_t j, int64_t* n) const {
        const int64_t sh = state_.sourceRect.top - state_.sourceRect.bottom + 1, dh = state_.destRect.top + 1;
        const int64_t bottom = state_.sourceRect.bottom;
        std::vector<std::pair<int64_t, int64_t>> rows;
        if (sh >= dh) {
            *n = sh == dh ? 1 : sh;
            if (sh == dh) return {{bottom + j, 1}};
            for (int64_t k = 0; k < sh; ++k) {
                int64_t o = std::min((j + 1) * sh, (k + 1) * dh) - std::max(j * sh, k * dh);
                if (o > 0) rows.push_back({bottom + k, o});
            }
            return rows;
        }
        // Centres: destination row j at (2j + 1) SH, source row k at (2k + 1)
        // DH, in units of 1/(2 DH) source row.
        *n = 2 * dh;
        int64_t c = (2 * j + 1) * sh;
        if (c < dh) return *n = 1, std::vector<std::pair<int64_t, int64_t>>{{bottom, 1}};
        if (c >= (2 * sh - 1) * dh)
            return *n = 1, std::vector<std::pair<int64_t, int64_t>>{{bottom + sh - 1, 1}};
        int64_t k = (c - dh) / (2 * dh);
        return {{bottom + k, (2 * k + 3) * dh - c}, {bottom + k + 1, c - (2 * k + 1) * dh}};
    }
    int64_t Model(int64_t j, int64_t i) const {
        int64_t n;
        auto rows = Rows(j, &n);
        int64_t p = 1, shift = 0;
        while (p < n) p <<= 1, ++shift;
        int64_t given = 0, sum = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            int64_t w = r + 1 == rows.size() ? p - given : rows[r].second * p / n;
            given += w;
            sum += Horizontal(rows[r].first, i) * w;
        }
        return sum >> shift;
    }

    Shape shape_;
    std::vector<uint8_t> pixels_;
    ImagePtr source_;
    IMGResampleState state_ = {};
};

struct Size {
    int32_t sw, sh, dw, dh;
};
// The scale factors 0.37, 0.5, 0.9, 1.1, 2 and 7.3 on both axes, and mixed.
const Size kSizes[] = {{100, 100, 37, 37}, {40, 40, 20, 20}, {50, 50, 45, 45}, {40, 40, 44, 44},
                       {20, 20, 40, 40},   {10, 10, 73, 73}, {40, 10, 44, 73}, {10, 50, 73, 45}};

TEST_F(Resample, AveragingAndInterpolationMatchTheModel) {
    for (int32_t type : {IMG_TYPE_GRAY8, IMG_TYPE_GRAY16}) {
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            for (const Size& z : kSizes) {
                SCOPED_TRACE("type " + std::to_string(type) + " storage " + std::to_string(storage) + " " +
                             std::to_string(z.sw) + "x" + std::to_string(z.sh) + " to " +
                             std::to_string(z.dw) + "x" + std::to_string(z.dh));
                IMGResampleEnd(&state_);
                Make(type, z.sw, z.sh, z.dw, z.dh, 2, storage, uint32_t(z.sw + z.dh));
                ASSERT_EQ(IMGResampleBegin(&state_), 1);
                for (int32_t y = 0; y < z.dh; ++y) {
                    ASSERT_EQ(IMGScanRowResample(&state_, y), 1) << "row " << y;
                    for (int32_t i = 0; i < z.dw; ++i)
                        ASSERT_EQ(Out(i), Model(y, i)) << "row " << y << " pixel " << i;
                }
                EXPECT_EQ(IMGScanRowResample(&state_, z.dh), 0) << "a row outside the clip";
            }
        }
    }
}

TEST_F(Resample, ThreeRowsOntoOneWeighOneOneTwo) {
    Make(IMG_TYPE_GRAY8, 4, 3, 4, 1, 2, IMG_STORAGE_HEAP);
    ASSERT_EQ(IMGResampleBegin(&state_), 1);
    ASSERT_EQ(IMGScanRowResample(&state_, 0), 1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Out(i), (Sample(2 + i, 1) + Sample(2 + i, 2) + 2 * Sample(2 + i, 3)) / 4) << i;
}

TEST_F(Resample, NearestTakesThePixelWhoseUnitsReachPastEachOutput) {
    for (const Size& z : kSizes) {
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            IMGResampleEnd(&state_);
            Make(IMG_TYPE_GRAY8, z.sw, z.sh, z.dw, z.dh, 1, storage, uint32_t(z.dw));
            ASSERT_EQ(IMGResampleBegin(&state_), 1);
            for (int32_t y = 0; y < z.dh; ++y) {
                ASSERT_EQ(IMGScanRowNearest(&state_, y), 1);
                int64_t r = 1 + ((y + 1) * int64_t(z.sh) + z.dh - 1) / z.dh - 1;
                for (int64_t i = 0; i < z.dw; ++i) {
                    int64_t c = 2 + ((i + 1) * z.sw + z.dw - 1) / z.dw - 1;
                    ASSERT_EQ(Out(i), Sample(c, r)) << z.sw << "->" << z.dw << " row " << y << " pixel " << i;
                }
            }
        }
    }
}

TEST_F(Resample, MaskedRowsWeighOnlyWhereTheTransparencyIsSet) {
    Make(IMG_TYPE_GRAY8, 8, 4, 8, 2, 2, IMG_STORAGE_HEAP);
    // Transparency: source row 1 clear, rows 2 to 4 set except column 3.
    Shape ts = {IMG_TYPE_MASK8, 8, shape_.width, shape_.height};
    std::vector<uint8_t> t(size_t(ts.width) * ts.height, 255);
    for (int32_t x = 0; x < ts.width; ++x) t[size_t(1) * ts.width + x] = 0;
    for (int32_t y = 0; y < ts.height; ++y) t[size_t(y) * ts.width + 2 + 3] = 0;
    ImagePtr trans(imgtest::NewImage(ts, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(trans && imgtest::WritePixels(trans.get(), t));
    state_.masked = 1;
    state_.transparency = trans.get();
    ASSERT_EQ(IMGResampleBegin(&state_), 1);
    // Destination row 0 takes rows 1 and 2 (2 units each): row 1 is clear,
    // so row 2 alone; column 3 has no weight at all.
    memset(state_.output, 0xEE, 8);
    ASSERT_EQ(IMGScanRowResampleMasked(&state_, 0), 1);
    for (int32_t i = 0; i < 8; ++i) {
        if (i == 3) {
            EXPECT_EQ(state_.outputMask[i], 0);
            EXPECT_EQ(Out(i), 0xEE);
        } else {
            EXPECT_EQ(state_.outputMask[i], 255);
            EXPECT_EQ(Out(i), Sample(2 + i, 2)) << i;
        }
    }
    ASSERT_EQ(IMGScanRowResampleMasked(&state_, 1), 1);
    for (int32_t i = 0; i < 8; ++i)
        if (i != 3) {
            EXPECT_EQ(Out(i), (Sample(2 + i, 3) + Sample(2 + i, 4)) / 2) << i;
        }
    // All clear: no weight at all.
    std::vector<uint8_t> none(t.size(), 0);
    ASSERT_TRUE(imgtest::WritePixels(trans.get(), none));
    state_.pieceLeft = 1, state_.pieceWidth = 7;  // a new piece: no row kept
    EXPECT_EQ(IMGScanRowResampleMasked(&state_, 0), 0);
}

// A source-to-working converter that counts the pixels it converts.
int64_t gConverted = 0;
void CountingGray8ToRGB24(const IMGRowConvertContext* c, int32_t count, uint8_t* dst, const uint8_t* src) {
    gConverted += count;
    IMGRowGray8ToRGB24(c, count, dst, src);
}

TEST_F(Resample, ASourceRowSharedByNeighbouringRowsIsFetchedOnce) {
    // 10 rows onto 73: every source row feeds several destination rows.
    Make(IMG_TYPE_GRAY8, 10, 10, 20, 73, 2, IMG_STORAGE_HEAP);
    state_.workingType = IMG_TYPE_RGB24;
    state_.sourceToWorking = IMGRowConverter(&CountingGray8ToRGB24);
    ASSERT_EQ(IMGResampleBegin(&state_), 1);
    gConverted = 0;
    for (int32_t y = 0; y < 73; ++y) {
        ASSERT_EQ(IMGScanRowResample(&state_, y), 1);
        for (int32_t i = 0; i < 20; ++i) {
            int64_t m = Model(y, i);  // the grey model; the working row is RGB24
            ASSERT_EQ(state_.output[3 * i], m);
            ASSERT_EQ(state_.output[3 * i + 2], m);
        }
    }
    EXPECT_EQ(gConverted, 10 * 10) << "each of the 10 source rows converted once";
}

TEST_F(Resample, SolidTilesConvertAsTheirPixelsWould) {
    // An RGB24 source worked in GRAY8: the grey of (30, 60, 90) by the row
    // converter is 66 whether the tile is solid or holds the pixels.
    CLRColor colour = {};
    colour.model = CLR_MODEL_RGB255;
    colour.value.bytes[0] = 30, colour.value.bytes[1] = 60, colour.value.bytes[2] = 90;
    Shape shape = {IMG_TYPE_RGB24, 24, 500, 3};
    ImagePtr solid(imgtest::NewImage(shape, IMG_STORAGE_CACHE, &colour));
    ImagePtr written(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(solid && written);
    std::vector<uint8_t> px(imgtest::RowBytes(shape) * 3);
    for (size_t i = 0; i + 2 < px.size(); i += 3) px[i] = 30, px[i + 1] = 60, px[i + 2] = 90;
    ASSERT_TRUE(imgtest::WritePixels(written.get(), px));
    std::vector<std::vector<uint8_t>> got;
    for (IMGImage* image : {solid.get(), written.get()}) {
        ConvertedRowOf(image, IMG_TYPE_GRAY8, IMGConvertPlanTable[0][1].sourceToWorking);
        ASSERT_EQ(IMGResampleBegin(&state_), 1);
        ASSERT_EQ(IMGFetchConvertedRow(&state_, 1, -5, 600), 1);
        got.emplace_back(state_.conversion, state_.conversion + 500);
    }
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0], std::vector<uint8_t>(500, 66));
    EXPECT_NE(IMGTileSolidColor(IMGTileAt(solid.get(), 0, 0)), nullptr) << "the tile stayed solid";
    EXPECT_EQ(IMGFetchConvertedRow(&state_, 1, 10, 9), 0) << "an empty span";
}

// A solid tile's converted pixel is repeated whole over the span in the
// working types the plan converts into (RGB24, CMYK32, GRAY8), giving what
// the tile's pixels would; a solid tile in another working type (RGB48
// here, six bytes a pixel) is refused, while written tiles still convert.
TEST_F(Resample, SolidTilesRepeatWholePixelsOrAreRefused) {
    struct Case {
        int32_t sourceType, workingType;
        IMGRowConverter convert;
        bool solidConverts;
    };
    const Case cases[] = {{IMG_TYPE_GRAY8, IMG_TYPE_RGB24, IMGConvertPlanTable[1][0].sourceToWorking, true},
                          {IMG_TYPE_GRAY8, IMG_TYPE_CMYK32, IMGConvertPlanTable[1][2].sourceToWorking, true},
                          {IMG_TYPE_RGB24, IMG_TYPE_GRAY8, IMGConvertPlanTable[0][1].sourceToWorking, true},
                          {IMG_TYPE_RGB24, IMG_TYPE_RGB48, IMGRowConverter(&IMGRowRGB24ToRGB48), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("working type " + std::to_string(c.workingType));
        const bool grey = c.sourceType == IMG_TYPE_GRAY8;
        CLRColor colour = {};
        CLRSetConvertedHeader(&colour, grey ? CLR_MODEL_GRAY255 : CLR_MODEL_RGB255);
        colour.value.bytes[0] = 30, colour.value.bytes[1] = 60, colour.value.bytes[2] = 90;
        const Shape shape = {c.sourceType, grey ? 8 : 24, 500, 3};
        ImagePtr solid(imgtest::NewImage(shape, IMG_STORAGE_CACHE, &colour));
        ImagePtr written(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(solid && written);
        std::vector<uint8_t> px(imgtest::RowBytes(shape) * 3);
        for (size_t i = 0; i < px.size(); ++i) px[i] = grey ? 30 : uint8_t(30 * (i % 3 + 1));
        ASSERT_TRUE(imgtest::WritePixels(written.get(), px));
        std::vector<std::vector<uint8_t>> got;
        for (IMGImage* image : {written.get(), solid.get()}) {
            ConvertedRowOf(image, c.workingType, c.convert);
            ASSERT_EQ(IMGResampleBegin(&state_), 1);
            const int32_t converts = IMGFetchConvertedRow(&state_, 1, -5, 600);
            ASSERT_EQ(converts, image == written.get() || c.solidConverts ? 1 : 0);
            if (converts) got.emplace_back(state_.conversion, state_.conversion + 500 * state_.pixelBytes);
        }
        if (c.solidConverts) {
            EXPECT_TRUE(got[0] == got[1]) << "the solid tile as its pixels";
        }
        if (c.workingType == IMG_TYPE_RGB48) {
            EXPECT_EQ(got[0][0] | got[0][1] << 8, 30 * 257);
        }
    }
}

// A working pixel's samples follow from its type's bits per pixel; a
// Hexachrome and an RGB48 pixel are both 48 bits, in six bytes or three words.
TEST_F(Resample, EachWorkingTypeIsLaidOutByItsBitsPerPixel) {
    struct Case {
        int32_t type, samples, sampleBytes;
    };
    const Case cases[] = {{IMG_TYPE_RGB24, 3, 1},   {IMG_TYPE_LAB24, 3, 1},        {IMG_TYPE_CMYK32, 4, 1},
                          {IMG_TYPE_GRAY8, 1, 1},   {IMG_TYPE_MASK8, 1, 1},        {IMG_TYPE_PALETTE, 1, 1},
                          {IMG_TYPE_BITMAP1, 1, 1}, {IMG_TYPE_HEXACHROME48, 6, 1}, {IMG_TYPE_RGB48, 3, 2},
                          {IMG_TYPE_GRAY16, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        IMGResampleEnd(&state_);
        Make(IMG_TYPE_GRAY8, 10, 10, 20, 20, 1, IMG_STORAGE_HEAP);
        state_.workingType = c.type;
        ASSERT_EQ(IMGResampleBegin(&state_), 1);
        EXPECT_EQ(state_.samples, c.samples);
        EXPECT_EQ(state_.sampleBytes, c.sampleBytes);
        EXPECT_EQ(state_.pixelBytes, c.samples * c.sampleBytes);
    }
    IMGResampleEnd(&state_);
    state_.workingType = 7;  // no such type
    EXPECT_EQ(IMGResampleBegin(&state_), 0);
}

TEST_F(Resample, BeginRefusesWhatCannotBeFetched) {
    Make(IMG_TYPE_GRAY8, 10, 10, 20, 20, 2, IMG_STORAGE_HEAP);
    state_.workingType = IMG_TYPE_BITMAP1;  // nearest only
    EXPECT_EQ(IMGResampleBegin(&state_), 0);
    state_.kind = 1;
    EXPECT_EQ(IMGResampleBegin(&state_), 1);
    IMGResampleEnd(&state_);
    state_.workingType = IMG_TYPE_RGB24;
    state_.sourceToWorking = IMGConvertPlanTable[6][0].sourceToWorking;  // HEXACHROME48: nothing reads it
    EXPECT_EQ(IMGResampleBegin(&state_), 0);
    state_.sourceToWorking = nullptr;
    state_.kind = 3;
    EXPECT_EQ(IMGResampleBegin(&state_), 0);
}

}  // namespace
