// Row transforms by formula (against the colour-model conversions), through
// the engine (against the engine core's own evaluation of the same chain)
// and through the lookup tables (against the tables' rules over the
// engine's grid).
#include "colour/clrconvert.h"
#include "colour/clrformula.h"
#include "colour/clrlut.h"
#include "colour/clrrows.h"
#include "colour/clrxform.h"
#include "colour/tests/cielab.h"
#include "colour/tests/corehost.h"
#include "colour/tests/fakesystem.h"
#include "base/bytes.h"
#include "platform/sprof/tools/iccwrite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string.h>
#include <vector>

using testing::ElementsAre;

namespace {

struct Table {
    CLRModeTable* t = CLRCreateModeTable();
    ~Table() { CLRFreeModeTable(t); }
};

std::vector<uint8_t> Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

CLRColor Record(int model, const uint8_t* bytes, int count) {
    CLRColor c;
    memset(&c, 0, sizeof c);
    CLRSetConvertedHeader(&c, model);
    memcpy(c.value.bytes, bytes, static_cast<size_t>(count));
    return c;
}

SpBuffer Interleaved(uint8_t* p, int width, int rows, int stride, std::initializer_list<int> offsets,
                     int bpp) {
    SpBuffer b;
    memset(&b, 0, sizeof b);
    b.sampleType = SP_SAMPLE_8;
    b.width = static_cast<uint32_t>(width);
    b.rows = static_cast<uint32_t>(rows);
    b.pixelStride = bpp;
    b.rowStride = stride;
    for (int o : offsets) b.channel[b.channels++] = p + o;
    return b;
}
SpBuffer Bgr(uint8_t* p, int width, int rows, int stride) {
    return Interleaved(p, width, rows, stride, {2, 1, 0}, 3);
}
SpBuffer Cmyk(uint8_t* p, int width, int rows, int stride) {
    return Interleaved(p, width, rows, stride, {0, 1, 2, 3}, 4);
}

TEST(RowFormulas, TheEdgeCasesWithoutAnEngine) {
    const uint8_t bgr[4] = {0, 128, 255, 0xEE};
    uint8_t cmyk[4] = {};
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk, bgr, 1, 1), 0);
    EXPECT_THAT(cmyk, ElementsAre(0, 127, 255, 0));
    const uint8_t ink[4] = {200, 0, 0, 100};
    uint8_t rgb[4] = {1, 2, 3, 0xEE};
    ASSERT_NE(CLRTransformCMYKToRGB(nullptr, rgb, ink, 1, 1), 0);
    EXPECT_THAT(rgb, ElementsAre(155, 155, 0, 0xEE));  // blue, green, red; padding kept
}

// Every formula road against CLRConvertColor over the same pixels, in the
// plain forms' DWORD-aligned rows (width 5: RGB rows of 16 bytes).
TEST(RowFormulas, AgreeWithTheColourModelConversionsInAlignedRows) {
    const int width = 5, rows = 64, s3 = CLRAlignedStride(width, 3), s4 = 4 * width;
    ASSERT_EQ(s3, 16);
    const std::vector<uint8_t> rgb = Random(static_cast<size_t>(s3) * rows, 3);
    const std::vector<uint8_t> ink = Random(static_cast<size_t>(s4) * rows, 4);
    std::vector<uint8_t> cmyk(s4 * rows), back(s3 * rows, 0xEE), lab(s3 * rows, 0xEE),
        fromLab(s3 * rows, 0xEE);
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk.data(), rgb.data(), width, rows), 0);
    ASSERT_NE(CLRTransformCMYKToRGB(nullptr, back.data(), ink.data(), width, rows), 0);
    ASSERT_NE(CLRTransformRGBToLAB(nullptr, lab.data(), rgb.data(), width, rows), 0);
    ASSERT_NE(CLRTransformLABToRGB(nullptr, fromLab.data(), rgb.data(), width, rows), 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[y * s3 + 3 * x];
            const CLRColor in = Record(CLR_MODEL_RGB255, p, 3), inLab = Record(CLR_MODEL_LAB255, p, 3);
            const CLRColor inInk = Record(CLR_MODEL_CMYK255, &ink[y * s4 + 4 * x], 4);
            CLRColor out;
            CLRConvertColor(&out, CLR_MODEL_CMYK255, &in);
            ASSERT_EQ(0, memcmp(out.value.bytes, &cmyk[y * s4 + 4 * x], 4)) << y << " " << x;
            CLRConvertColor(&out, CLR_MODEL_RGB255, &inInk);
            ASSERT_EQ(0, memcmp(out.value.bytes, &back[y * s3 + 3 * x], 3)) << y << " " << x;
            CLRConvertColor(&out, CLR_MODEL_LAB255, &in);
            ASSERT_EQ(0, memcmp(out.value.bytes, &lab[y * s3 + 3 * x], 3)) << y << " " << x;
            CLRConvertColor(&out, CLR_MODEL_RGB255, &inLab);
            ASSERT_EQ(0, memcmp(out.value.bytes, &fromLab[y * s3 + 3 * x], 3)) << y << " " << x;
        }
        EXPECT_EQ(back[y * s3 + 15], 0xEE);
        EXPECT_EQ(lab[y * s3 + 15], 0xEE);
    }
}

// Bottom-up rectangles: the first row at the end of the buffer and a
// negative stride, copied or converted row by row like top-down ones.
TEST(RowFormulas, BottomUpRowsWithNegativeStridesAreCopiedAndConverted) {
    const int width = 5, rows = 7, s3 = CLRAlignedStride(width, 3), s4 = 4 * width;
    const std::vector<uint8_t> rgb = Random(static_cast<size_t>(s3) * rows, 21);
    const std::vector<uint8_t> ink = Random(static_cast<size_t>(s4) * rows, 22);
    auto last = [](const std::vector<uint8_t>& v, int stride) { return v.data() + v.size() - stride; };
    auto lastOf = [](std::vector<uint8_t>& v, int stride) { return v.data() + v.size() - stride; };
    // Each road top-down and bottom-up over the same memory gives the same rows.
    struct Road {
        const char* name;
        int srcStride, dstStride;
        const std::vector<uint8_t>* src;
        int (*run)(uint8_t* dst, int ds, const uint8_t* src, int ss, int w, int r);
    };
    const Road roads[] = {
        {"copy", s3, s3, &rgb,
         [](uint8_t* d, int ds, const uint8_t* s, int ss, int w, int r) {
             return CLRTransformRGBToRGB(nullptr, CLR_XF_RGB_TO_MONITOR, d, ds, s, ss, w, r);
         }},
        {"to composite", s3, s3, &rgb,
         [](uint8_t* d, int ds, const uint8_t* s, int ss, int w, int r) {
             return CLRTransformToPrinter(nullptr, CLR_PRINTER_RGB, CLR_ROW_RGB, d, ds, s, ss, w, r, 0);
         }},
        {"to CMYK", s3, s4, &rgb,
         [](uint8_t* d, int ds, const uint8_t* s, int ss, int w, int r) {
             return CLRTransformRGBToCMYKEx(nullptr, d, ds, s, ss, w, r);
         }},
        {"from CMYK", s4, s3, &ink,
         [](uint8_t* d, int ds, const uint8_t* s, int ss, int w, int r) {
             return CLRTransformCMYKToRGBEx(nullptr, d, ds, s, ss, w, r);
         }},
    };
    for (const Road& road : roads) {
        std::vector<uint8_t> down(static_cast<size_t>(road.dstStride) * rows, 0xEE), up(down.size(), 0xEE);
        ASSERT_NE(road.run(down.data(), road.dstStride, road.src->data(), road.srcStride, width, rows), 0)
            << road.name;
        ASSERT_NE(road.run(lastOf(up, road.dstStride), -road.dstStride, last(*road.src, road.srcStride),
                           -road.srcStride, width, rows),
                  0)
            << road.name;
        const int rowBytes = road.dstStride == s4 ? s4 : 3 * width;
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(0, memcmp(&down[static_cast<size_t>(y) * road.dstStride],
                                &up[static_cast<size_t>(y) * road.dstStride], static_cast<size_t>(rowBytes)))
                << road.name << " row " << y;
    }
}

TEST(RowFormulas, HexachromeRowsAreFilledByFormulaWhenTheEngineCannotStart) {
    const uint8_t bgr[8] = {0, 128, 255, 10, 20, 30, 0xEE, 0xEE};
    const uint8_t expected[12] = {255, 0, 127, 0, 0, 0, 20, 0, 10, 0, 0, 225};
    for (int engine = 0; engine < 3; ++engine) {
        CoreHost host;  // 0: no state, 1: the engine fails, 2: no ".PT" file
        host.engineStarts = engine == 2;
        Table* table = engine ? new Table : nullptr;
        uint8_t hex[12];
        memset(hex, 0xEE, sizeof hex);
        EXPECT_EQ(CLRTransformRGBToHexachrome(nullptr, hex, bgr, 2, 1), 0) << engine;
        EXPECT_EQ(0, memcmp(hex, expected, sizeof hex)) << engine;
        delete table;
    }
}

TEST(RowFormulas, BeforeAnyStateExistsTheEngineIsNeverAsked) {
    CoreHost host;
    host.PutStandardProfiles();
    const uint8_t bgr[4] = {0, 128, 255, 0};
    uint8_t cmyk[4], lab[4], rgb[4];
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk, bgr, 1, 1), 0);
    ASSERT_NE(CLRTransformRGBToLAB(nullptr, lab, bgr, 1, 1), 0);
    ASSERT_NE(CLRTransformCMYKToRGB(nullptr, rgb, cmyk, 1, 1), 0);
    EXPECT_THAT(cmyk, ElementsAre(0, 127, 255, 0));
    EXPECT_EQ(host.starts, 0);
    EXPECT_EQ(host.evaluations, 0);
}

class EngineRows : public testing::Test {
protected:
    void SetUp() override {
        host.PutStandardProfiles();
        table = CLRCreateModeTable();
    }
    void TearDown() override {
        CLRFreeModeTable(table);
        EXPECT_EQ(host.liveTransforms, 0);
    }
    CoreHost host;
    CLRModeTable* table = nullptr;
    const int width = 37, rows = 9;
};

// RGB to separations: a null table means the engine, the default photo
// choice picks type 10 (printer photo mode 1); a table in mode 0 gives the
// formula, in mode 1 the illustration type 3 (mode 3).
TEST_F(EngineRows, RGBToSeparationsIsTheEnginesOwnChain) {
    const int s3 = 3 * width + 5, s4 = 4 * width + 2;
    std::vector<uint8_t> src = Random(static_cast<size_t>(s3) * rows, 11), dst(s4 * rows), want(s4 * rows);
    ASSERT_NE(CLRTransformRGBToCMYKEx(nullptr, dst.data(), s4, src.data(), s3, width, rows), 0);
    SpBuffer in = Bgr(src.data(), width, rows, s3), out = Cmyk(want.data(), width, rows, s4);
    ASSERT_TRUE(CoreEvaluate(host, {{"ThMon.CC", 1, 1}, {"PrnCMYK.cc", 1, 2}}, in, out));
    EXPECT_EQ(dst, want);
    CLRSetTransformMode(table, 3, CLR_MODE_ENGINE);
    ASSERT_NE(CLRTransformRGBToCMYKEx(table, dst.data(), s4, src.data(), s3, width, rows), 0);
    ASSERT_TRUE(CoreEvaluate(host, {{"ThMon.CC", 3, 1}, {"PrnCMYK.cc", 3, 2}}, in, out));
    EXPECT_EQ(dst, want);
    CLRSetTransformMode(table, 3, CLR_MODE_FORMULA);
    ASSERT_NE(CLRTransformRGBToCMYKEx(table, dst.data(), s4, src.data(), s3, width, rows), 0);
    // Mode 0 is the formula, pixel by pixel (CLRConvertColor would take
    // the engine here: it converts without a mode table).
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t ink[4];
            CLRFormulaRGBToCMYK(&src[y * s3 + 3 * x], ink);
            ASSERT_EQ(0, memcmp(ink, &dst[y * s4 + 4 * x], 4));
        }
}

TEST_F(EngineRows, SeparationsToRGBByEngineAndByTheFourDimensionalTable) {
    const int s4 = 4 * width, s3 = 3 * width + 1;
    std::vector<uint8_t> src = Random(static_cast<size_t>(s4) * rows, 12), dst(s3 * rows), want(s3 * rows);
    CLRSetPhotoFlag(table, 1);
    CLRSetTransformMode(table, 14, CLR_MODE_ENGINE);
    ASSERT_NE(CLRTransformCMYKToRGBEx(table, dst.data(), s3, src.data(), s4, width, rows), 0);
    SpBuffer in = Cmyk(src.data(), width, rows, s4), out = Bgr(want.data(), width, rows, s3);
    ASSERT_TRUE(CoreEvaluate(host, {{"PrnCMYK.cc", 1, 1}, {"ThMon.CC", 2, 2}}, in, out));
    EXPECT_EQ(dst, want);
    // The table: each pixel takes the engine's value at its nearest grid
    // point.
    CLRSetTransformMode(table, 14, CLR_MODE_TABLE);
    ASSERT_NE(CLRTransformCMYKToRGBEx(table, dst.data(), s3, src.data(), s4, width, rows), 0);
    ASSERT_NE(CLRLookupTableOf(14), nullptr);
    std::vector<uint8_t> grid(src.size());
    for (size_t i = 0; i < src.size(); ++i)
        grid[i] = static_cast<uint8_t>(CLRLut4GridValue(CLRLut4Index(src[i])));
    SpBuffer gridIn = Cmyk(grid.data(), width, rows, s4);
    ASSERT_TRUE(CoreEvaluate(host, {{"PrnCMYK.cc", 1, 1}, {"ThMon.CC", 2, 2}}, gridIn, out));
    EXPECT_EQ(dst, want);
    const int evaluations = host.evaluations;
    ASSERT_NE(CLRTransformCMYKToRGBEx(table, dst.data(), s3, src.data(), s4, width, rows), 0);
    EXPECT_EQ(host.evaluations, evaluations);  // sampled once, then the table alone
}

TEST_F(EngineRows, MonitorRGBThroughTheThreeDimensionalTableHitsTheGridExactly) {
    CLRSetTransformMode(table, 1, CLR_MODE_TABLE);
    // Grid points whose channels are multiples of 8, and white.
    std::vector<uint8_t> src(3 * 33 * 32), dst(src.size()), want(src.size());
    for (int i = 0; i < 32 * 32; ++i) {
        src[3 * i] = static_cast<uint8_t>(8 * (i % 32));
        src[3 * i + 1] = static_cast<uint8_t>(8 * (i / 32));
        src[3 * i + 2] = static_cast<uint8_t>(8 * ((i * 7) % 32));
    }
    for (size_t i = 3 * 32 * 32; i < src.size(); ++i) src[i] = 255;
    ASSERT_NE(CLRTransformRGBToRGB(table, 1, dst.data(), 3 * 33, src.data(), 3 * 33, 33, 32), 0);
    SpBuffer in = Bgr(src.data(), 33, 32, 3 * 33), out = Bgr(want.data(), 33, 32, 3 * 33);
    ASSERT_TRUE(CoreEvaluate(host, {{"ThMon.CC", 2, 1}, {"Monitor.cc", 2, 2}}, in, out));
    EXPECT_EQ(dst, want);
    // Between grid points the table stays near the engine.
    src = Random(3 * 4096, 13);
    dst.assign(src.size(), 0), want.assign(src.size(), 0);
    ASSERT_NE(CLRTransformRGBToRGB(table, 1, dst.data(), 3 * 4096, src.data(), 3 * 4096, 4096, 1), 0);
    in = Bgr(src.data(), 4096, 1, 3 * 4096), out = Bgr(want.data(), 4096, 1, 3 * 4096);
    ASSERT_TRUE(CoreEvaluate(host, {{"ThMon.CC", 2, 1}, {"Monitor.cc", 2, 2}}, in, out));
    int worst = 0;
    for (size_t i = 0; i < dst.size(); ++i) worst = std::max(worst, std::abs(dst[i] - want[i]));
    EXPECT_LE(worst, 12);
}

// Building a type's lookup table answers 1 only where the table now exists
// or the type needs none: the types of the range without a table shape
// build nothing and answer 0, whatever their transform.
TEST_F(EngineRows, ALookupTableIsReportedBuiltOnlyWhereOneExists) {
    struct Case {
        int type;
        int result;
        bool table;
    } cases[] = {
        {1, 1, true},   {4, 1, true},   {5, 1, true},   {11, 1, true},  {12, 1, true},  {7, 1, true},
        {8, 1, true},   {14, 1, true},  {15, 1, true},  {2, 0, false},  {3, 0, false},  {9, 0, false},
        {10, 0, false}, {16, 0, false}, {17, 0, false}, {18, 0, false}, {19, 0, false}, {20, 0, false},
        {6, 1, false},  {21, 1, false}, {22, 1, false}, {0, 1, false},  {23, 1, false}, {44, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CLREnsureTransform(c.type);
        EXPECT_EQ(CLRBuildLookupTable(c.type), c.result);
        EXPECT_EQ(CLRLookupTableOf(c.type) != nullptr, c.table);
    }
    // A composite printer that takes CMYK gives its types the 4-D table.
    host.compositeProfileCMYK = 1;
    host.profiles["PrnRGB.cc"] = host.profiles["PrnCMYK.cc"];
    ASSERT_EQ(CLREnsureTransform(13), 1);
    EXPECT_EQ(CLRBuildLookupTable(13), 1);
    EXPECT_NE(CLRLookupTableOf(13), nullptr);
}

TEST_F(EngineRows, AMissingPrinterProfileOrFailedEngineFallsBackToFormulas) {
    const uint8_t bgr[4] = {0, 128, 255, 0};
    uint8_t cmyk[4];
    host.deviceOn[CLR_DEV_SEPARATIONS] = 0;
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk, bgr, 1, 1), 0);
    EXPECT_THAT(cmyk, ElementsAre(0, 127, 255, 0));
    host.deviceOn[CLR_DEV_SEPARATIONS] = 1;
    host.engineStarts = false;
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk, bgr, 1, 1), 0);
    EXPECT_THAT(cmyk, ElementsAre(0, 127, 255, 0));
    EXPECT_EQ(host.evaluations, 0);
}

// A composite printer driven through CMYK: RGB output goes through the
// composite CMYK (the engine's type 2) and then the CMYK-to-RGB formula.
TEST_F(EngineRows, CompositeRGBThroughCMYKChainsTheEngineAndTheFormula) {
    host.compositeViaCMYK = 1;
    host.profiles["PrnRGB.cc"] = host.profiles["PrnCMYK.cc"];
    const int n = 64;
    std::vector<uint8_t> src = Random(3 * n, 14), dst(3 * n), ink(4 * n), want(3 * n);
    ASSERT_NE(CLRTransformToPrinter(nullptr, CLR_PRINTER_RGB, CLR_ROW_RGB, dst.data(), 3 * n, src.data(),
                                    3 * n, n, 1, 0),
              0);
    SpBuffer in = Bgr(src.data(), n, 1, 3 * n), out = Cmyk(ink.data(), n, 1, 4 * n);
    ASSERT_TRUE(CoreEvaluate(host, {{"ThMon.CC", 1, 1}, {"PrnRGB.cc", 1, 2}}, in, out));
    for (int i = 0; i < n; ++i) CLRFormulaCMYKToRGB(&ink[4 * i], &want[3 * i]);
    EXPECT_EQ(dst, want);
}

// A ".PT" of six output channels laid out as the engine gives them:
// channels 0-5 land in bytes 3, 2, 0, 5, 1, 4.
std::vector<uint8_t> HexachromePT() {
    std::vector<uint8_t> pt = {'S', 'P', 'P', 'T', 1, 0, 2, 0, 'R', 'G', 'B', ' ',
                               '6', 'C', 'L', 'R', 3, 0, 6, 0, 8,   0,   0,   0};
    for (int e = 0; e < 8; ++e)
        for (int c = 0; c < 6; ++c) pt.push_back(static_cast<uint8_t>(10 * (c + 1)));
    return pt;
}

TEST_F(EngineRows, HexachromeRowsThroughThePrecomputedTransformOfTheTableChoice) {
    FakeSystem files;
    files.Put("C:\\colour\\CRGB2HxN.PT", HexachromePT());
    const uint8_t bgr[8] = {0, 128, 255, 10, 20, 30, 0xEE, 0xEE};
    uint8_t hex[12];
    ASSERT_EQ(CLRTransformRGBToHexachrome(nullptr, hex, bgr, 2, 1), 1);
    EXPECT_THAT(hex, ElementsAre(30, 50, 20, 10, 60, 40, 30, 50, 20, 10, 60, 40));
    // The other choice has no file here: the formula, and 0.
    CLRSelectHexachromeTable(1);
    EXPECT_EQ(CLRTransformRGBToHexachrome(nullptr, hex, bgr, 2, 1), 0);
    EXPECT_THAT(hex, ElementsAre(255, 0, 127, 0, 0, 0, 20, 0, 10, 0, 0, 225));
    CLRSelectHexachromeTable(0);
    EXPECT_EQ(CLRTransformRGBToHexachrome(nullptr, hex, bgr, 2, 1), 1);
}

}  // namespace

namespace {

// The gamut alarm (a switch nothing in the programs turns on): the pixels
// that the gamut link of type 16 marks take the alarm colour's tint.
TEST_F(EngineRows, TheGamutAlarmTintsThePixelsTheGamutLinkMarks) {
    CLRXformSettings* s = CLRGetXformSettings();
    s->gamutAlarm = 1;
    s->gamutAlarmRGB[0] = 0, s->gamutAlarmRGB[1] = 255, s->gamutAlarmRGB[2] = 0;
    s->gamutAlarmTransparency = 100;
    host.profiles["PrnRGB.cc"] = CoreHost::Fixture("sRGB2014.icc");  // a matrix profile: a gamut of its own
    host.profiles["ThMon.CC"] = CoreHost::Fixture("AdobeRGB.icc");   // a wider working space
    const int n = 512;
    std::vector<uint8_t> src = Random(3 * n, 15), dst(3 * n), plain(3 * n), mask(n);
    CLRSetTransformMode(table, 1, CLR_MODE_ENGINE);
    ASSERT_NE(CLRTransformRGBToRGB(table, 1, dst.data(), 3 * n, src.data(), 3 * n, n, 1), 0);
    s->gamutAlarm = 0;
    ASSERT_NE(CLRTransformRGBToRGB(table, 1, plain.data(), 3 * n, src.data(), 3 * n, n, 1), 0);
    SpBuffer in = Bgr(src.data(), n, 1, 3 * n), out = Interleaved(mask.data(), n, 1, n, {0}, 1);
    ASSERT_TRUE(CoreEvaluate(host, {{"ThMon.CC", 1, 1}, {"PrnRGB.cc", 1, 3}}, in, out));
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = &plain[3 * i];
        if (!mask[i]) {
            ASSERT_EQ(0, memcmp(&dst[3 * i], p, 3)) << i;
            continue;
        }
        ++marked;
        const int g = ((3 * 0 + 6 * 255 + 0) / 10 + (3 * p[2] + 6 * p[1] + p[0]) / 10) / 2;
        const int a[3] = {0, 255, 0};
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(dst[3 * i + c], ((255 - 100) * a[c] + 100 * ((g * a[c]) >> 8)) / 255);
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, n);
}

}  // namespace

namespace {

// One pixel of a model for CLRConvertColor, and the row transform it must
// take (no mode table, a row of one pixel).
struct PixelRoad {
    const char* name;
    int from, to;
    int (*run)(uint8_t* dst, const uint8_t* src);
    void (*formula)(const uint8_t* src, uint8_t* dst);
    int outBytes;
};

const PixelRoad kPixelRoads[] = {
    {"RGB to CMYK", CLR_MODEL_RGB255, CLR_MODEL_CMYK255,
     [](uint8_t* d, const uint8_t* s) { return CLRTransformRGBToCMYK(nullptr, d, s, 1, 1); },
     CLRFormulaRGBToCMYK, 4},
    {"L*a*b* to CMYK", CLR_MODEL_LAB255, CLR_MODEL_CMYK255,
     [](uint8_t* d, const uint8_t* s) { return CLRTransformLABToCMYK(nullptr, d, s, 1, 1); },
     [](const uint8_t* s, uint8_t* d) {
         uint8_t bgr[3];
         CLRFormulaLABToRGB(s, bgr);
         CLRFormulaRGBToCMYK(bgr, d);
     },
     4},
    {"CMYK to RGB", CLR_MODEL_CMYK255, CLR_MODEL_RGB255,
     [](uint8_t* d, const uint8_t* s) { return CLRTransformCMYKToRGB(nullptr, d, s, 1, 1); },
     CLRFormulaCMYKToRGB, 3},
    {"CMYK to L*a*b*", CLR_MODEL_CMYK255, CLR_MODEL_LAB255,
     [](uint8_t* d, const uint8_t* s) { return CLRTransformCMYKToLAB(nullptr, d, s, 1, 1); },
     [](const uint8_t* s, uint8_t* d) {
         uint8_t bgr[3];
         CLRFormulaCMYKToRGB(s, bgr);
         CLRFormulaRGBToLAB(bgr, d);
     },
     3},
    {"RGB to L*a*b*", CLR_MODEL_RGB255, CLR_MODEL_LAB255,
     [](uint8_t* d, const uint8_t* s) { return CLRTransformToLAB(nullptr, 1, d, 4, s, 4, 1, 1); },
     CLRFormulaRGBToLAB, 3},
    {"L*a*b* to RGB", CLR_MODEL_LAB255, CLR_MODEL_RGB255,
     [](uint8_t* d, const uint8_t* s) { return CLRTransformFromLAB(nullptr, 1, d, 4, s, 4, 1, 1); },
     CLRFormulaLABToRGB, 3},
};

// While the engine runs, every device-space pair of CLRConvertColor is the
// row transform's answer for that pixel: an evaluation each (the L*a*b*
// roads through the standard profile "Lab.CC") and, over several pixels,
// not the formula's answer.
TEST_F(EngineRows, ConvertColorTakesTheRowTransformsOnePixelAtATime) {
    const std::vector<uint8_t> pixels = Random(4 * 16, 31);
    for (const PixelRoad& road : kPixelRoads) {
        int differFromFormula = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            uint8_t src[4] = {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
            if (road.from != CLR_MODEL_CMYK255) src[3] = 0;
            uint8_t want[4] = {};
            ASSERT_NE(road.run(want, src), 0) << road.name;
            const CLRColor in = Record(road.from, src, 4);
            CLRColor out;
            const int before = host.evaluations;
            ASSERT_NE(CLRConvertColor(&out, road.to, &in), nullptr) << road.name;
            EXPECT_GT(host.evaluations, before) << road.name;
            EXPECT_EQ(road.to, out.model) << road.name;
            ASSERT_EQ(0, memcmp(want, out.value.bytes, static_cast<size_t>(road.outBytes)))
                << road.name << " " << i;
            uint8_t plain[4] = {};
            road.formula(src, plain);
            differFromFormula += memcmp(plain, out.value.bytes, static_cast<size_t>(road.outBytes)) != 0;
        }
        EXPECT_GT(differFromFormula, 0) << road.name << ": the engine's chain and the formula never differ";
    }
}

// The L*a*b* types run through the standard profile "Lab.CC": the
// project's Lab identity, and one as most tools write it (abstract, A2B0
// only). L*a*b* to the working sRGB and back give what the definitions of
// CIE L*a*b* and sRGB give, within 8-bit rounding, and nothing like the
// library's formulas.
TEST_F(EngineRows, TheLabTypesThroughLabCCGiveTheColoursOfTheirDefinitions) {
    std::vector<uint8_t> lab = Random(3 * 64, 47);
    // White, black, a mid grey and the primaries of sRGB in L*a*b*.
    const uint8_t known[][3] = {{255, 128, 128}, {0, 128, 128},  {128, 128, 128},
                                {138, 209, 198}, {224, 49, 209}, {75, 196, 16}};
    for (const auto& k : known) lab.insert(lab.begin(), k, k + 3);
    const int n = static_cast<int>(lab.size() / 3);
    for (bool a2bOnly : {false, true}) {
        SCOPED_TRACE(a2bOnly ? "A2B0 only" : "labccgen's");
        if (a2bOnly) {
            // A fresh library state, so that the chains are built again.
            CLRFreeModeTable(table);
            namespace w = sprof::write;
            w::Lut identity;
            identity.b = {w::Curve(), w::Curve(), w::Curve()};
            w::Header h;
            h.deviceClass = halvo::FourCC("abst");
            h.colourSpace = h.pcs = halvo::FourCC("Lab ");
            host.profiles["Lab.CC"] = w::Profile(h, {{halvo::FourCC("desc"), w::Text("Lab identity")},
                                                     {halvo::FourCC("A2B0"), w::LutAtoB(identity)}});
            host.loads.clear();
            table = CLRCreateModeTable();
        }
        std::vector<uint8_t> bgr(static_cast<size_t>(3 * n)), back(static_cast<size_t>(3 * n));
        ASSERT_NE(CLRTransformLABToRGBEx(nullptr, bgr.data(), 3 * n, lab.data(), 3 * n, n, 1), 0);
        ASSERT_NE(CLRTransformRGBToLABEx(nullptr, back.data(), 3 * n, bgr.data(), 3 * n, n, 1), 0);
        int farFromFormula = 0;
        for (int i = 0; i < n; ++i) {
            uint8_t want[3], plain[3], wantLab[3];
            cielab::LabToSrgb(&lab[3 * i], want);
            CLRFormulaLABToRGB(&lab[3 * i], plain);
            cielab::SrgbToLab(&bgr[3 * i], wantLab);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(bgr[3 * i + c], want[c], 1) << "L*a*b* to RGB, pixel " << i << " channel " << c;
                EXPECT_NEAR(back[3 * i + c], wantLab[c], 1)
                    << "RGB to L*a*b*, pixel " << i << " channel " << c;
                farFromFormula += std::abs(plain[c] - want[c]) > 8;
            }
        }
        EXPECT_GT(farFromFormula, n) << "the formulas are far from the definitions";
        EXPECT_EQ(host.loads.front(), "Lab.CC");
    }
}

// Greys from CMYK take the formula while GrayConvertsToCMYK_K is on (black
// ink gives back its grey), and the transform while it is off; greys to
// CMYK are black ink only by formula while it is on.
TEST_F(EngineRows, GreysFromAndToCMYKFollowTheBlackInkSetting) {
    CLRConvertSettings* s = CLRGetConvertSettings();
    const int saved = s->grayConvertsToCMYK_K;
    const uint8_t ink[4] = {40, 90, 10, 60};
    const CLRColor cmyk = Record(CLR_MODEL_CMYK255, ink, 4);
    uint8_t formula[4], engine[4] = {};
    CLRFormulaCMYKToRGB(ink, formula);
    ASSERT_NE(CLRTransformCMYKToRGB(nullptr, engine, ink, 1, 1), 0);
    auto grey = [](const uint8_t* bgr) { return (299 * bgr[2] + 587 * bgr[1] + 114 * bgr[0]) / 1000; };
    ASSERT_NE(grey(formula), grey(engine)) << "pick an ink where the two differ";

    s->grayConvertsToCMYK_K = 1;
    CLRColor out;
    int before = host.evaluations;
    ASSERT_NE(CLRConvertColor(&out, CLR_MODEL_GRAY255, &cmyk), nullptr);
    EXPECT_EQ(grey(formula), out.value.bytes[0]);
    EXPECT_EQ(before, host.evaluations);
    const uint8_t g128[1] = {128};
    const CLRColor gray = Record(CLR_MODEL_GRAY255, g128, 1);
    ASSERT_NE(CLRConvertColor(&out, CLR_MODEL_CMYK255, &gray), nullptr);
    EXPECT_THAT(std::vector<uint8_t>(out.value.bytes, out.value.bytes + 4), ElementsAre(0, 0, 0, 127));
    EXPECT_EQ(before, host.evaluations);

    s->grayConvertsToCMYK_K = 0;
    ASSERT_NE(CLRConvertColor(&out, CLR_MODEL_GRAY255, &cmyk), nullptr);
    EXPECT_EQ(grey(engine), out.value.bytes[0]);
    EXPECT_GT(host.evaluations, before);
    s->grayConvertsToCMYK_K = saved;
}

}  // namespace
