// The engine's global tables and the exact divisions the kernels are built
// on, over their whole ranges, and the conversion pair between RGB and hue,
// saturation and brightness.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include "raster/merge/mergearith.h"
#include "raster/merge/tests/kernelkit.h"
#include "raster/merge/tests/reference.h"

namespace kerneltest {
namespace {

// Fills the engine's tables before each test that reads them. The conversion tests further down
// use no fixture.
class Arithmetic : public ::testing::Test {
protected:
    void SetUp() override { IMGInitEngineTables(); }
};

TEST_F(Arithmetic, TheMultiplyTableIsThePackedDivision) {
    // Runs over each index of the table, so neither the size nor an entry can change unnoticed.
    for (uint32_t n = 0; n < IMG_MULTIPLY_TABLE_SIZE; ++n) {
        ASSERT_EQ(RefQ(n), IMGMultiplyTable[n])
            << "T[n] = Q(n), so that packed and scalar paths agree; n = " << n;
    }
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(v, IMGMultiplyTable[255 * v]) << "T[255 v] = v keeps the blends exact at weights 0 and 255";
    }
    // The quotient here is exactly 256, so this is the value that needs the clamp. One step lower,
    // 254 * 255 gives 254.99 and stays 254.
    EXPECT_EQ(255u, RefQ(65025));
    EXPECT_EQ(254u, RefQ(254 * 255));
    EXPECT_EQ(2u, RefQ(509)) << "509 is the first x where Q is floor(x / 255) + 1";
    EXPECT_EQ(1u, RefQ(508));
}

TEST_F(Arithmetic, ThePackedDivisionsStepsGiveItsDefinition) {
    // The lane procedure of the MMX blends, in plain arithmetic.
    int above = 0;
    for (uint32_t x = 0; x <= 65025; ++x) {
        // Taking 1 off large x keeps the sums within 16 bits: for 65025, q is 254, y is 65279 and
        // the last sum is 65534, whose high byte is 255. For 509, q is 1, y is 510 and the last
        // sum 512, which gives 2.
        uint32_t m = x > 32768 - 255 ? 1 : 0, xm = x - m;
        uint32_t q = (xm + 1 + (xm >> 8)) >> 8, y = x + q;
        ASSERT_EQ(RefQ(x), (y + 1 + (y >> 8)) >> 8) << x;
        ASSERT_EQ(RefQ(x), IMGPackedDivide255(x)) << x;
        if (RefQ(x) != x / 255) ++above;
    }
    EXPECT_EQ(32385, above) << "Q exceeds floor(x / 255) for 32,385 of the 65,026 values";
}

TEST_F(Arithmetic, W5IsExactOverItsWholeRange) {
    // More than sixteen million values, so a plain comparison does the work and a test macro is
    // reached only on a mismatch, where FAIL ends the test.
    for (uint32_t p = 0; p <= 255u * 255 * 255; ++p) {
        if (static_cast<uint32_t>(imgmerge::W5(p)) != RefW5(p)) {
            FAIL() << "W5(" << p << ") = " << imgmerge::W5(p) << ", expected " << RefW5(p);
        }
    }
    EXPECT_EQ(255, imgmerge::W5(255u * 255 * 255));
    // The exact quotient is 256 * 128 / 255 = 128.5, rounded down.
    EXPECT_EQ(128, imgmerge::W5(255u * 255 * 128));
    EXPECT_EQ(0, imgmerge::W5(1 * 1 * 255)) << "weight bytes 1 and 1 with opacity 255 give 0";
}

TEST_F(Arithmetic, Q16IsExactOverItsWholeRange) {
    for (uint32_t x = 0; x <= 255u * 65535; ++x) {
        if (imgmerge::Q16(x) != RefQ16(x)) FAIL() << "Q16(" << x << ") = " << imgmerge::Q16(x);
    }
    EXPECT_EQ(65535u, imgmerge::Q16(255u * 65535));
    EXPECT_EQ(1000u, imgmerge::Q16(255u * 1000));
}

TEST_F(Arithmetic, P16IsExactWhereItMatters) {
    // Every multiple of 65535 and its neighbours, the ends of the range, the
    // top-bit switch of the procedure and a sweep across the whole range.
    auto check = [](uint64_t x) {
        // Products past the largest are dropped, which lets the loops below overshoot and
        // guarantees that the cast to 32 bits loses nothing. A failed ASSERT leaves only this
        // lambda, so the loops go on to the next value.
        if (x > 65535ull * 65535) return;
        ASSERT_EQ(RefP16(x), imgmerge::P16(static_cast<uint32_t>(x))) << "P16(" << x << ")";
    };
    for (uint64_t v = 0; v <= 65535; ++v) {
        check(65535 * v);
        check(65535 * v + 1);
        // For v = 0 the unsigned subtraction would wrap round.
        if (v > 0) check(65535 * v - 1);
        check(v * v);
    }
    for (uint64_t x = 0x7FFEFF00; x <= 0x7FFF0100; ++x) check(x);
    for (uint64_t x = 65535ull * 65535 - 70000; x <= 65535ull * 65535; ++x) check(x);
    // The full range has over four billion values; this step visits about a million of them.
    for (uint64_t x = 0; x <= 65535ull * 65535; x += 4093) check(x);
    EXPECT_EQ(65535u, imgmerge::P16(65535u * 65535u));
    // The exact quotient is just above 16384.5, so rounding to nearest instead of down would show
    // here.
    EXPECT_EQ(16384u, imgmerge::P16(32768u * 32768u));
}

TEST_F(Arithmetic, TheSoftLightCurvesRunFromTheSquareToTheRoot) {
    for (int d = 0; d < 256; ++d) {
        EXPECT_LE(IMGSoftLightLow[d], d) << "a black source never lightens";
        EXPECT_GE(IMGSoftLightHigh[d], d) << "a white source never darkens";
        if (d > 0) {
            EXPECT_GE(IMGSoftLightLow[d], IMGSoftLightLow[d - 1]) << "the curves never fall";
            EXPECT_GE(IMGSoftLightHigh[d], IMGSoftLightHigh[d - 1]) << "the curves never fall";
        }
    }
    EXPECT_EQ(0, IMGSoftLightLow[0]);
    EXPECT_EQ(255, IMGSoftLightLow[255]);
    // 128 * 128 / 255 is 64.25, and for the high curve below the root of 127 * 255 is 179.96;
    // these two values pin the middle of both curves, which the order checks alone would leave
    // open.
    EXPECT_EQ(64, IMGSoftLightLow[128]);
    EXPECT_EQ(255, IMGSoftLightHigh[255]);
    EXPECT_EQ(180, IMGSoftLightHigh[127]);
}

#if defined(__i386__) || defined(__x86_64__)
TEST_F(Arithmetic, TheInitialiserReadsTheProcessorsMmxBit) {
    EXPECT_NE(0u, IMGCpuFeatures & IMG_CPU_MMX) << "every x86 processor this runs on has MMX";
}
#endif

// ---- Hue, saturation and brightness ----------------------------------------

struct Rgb {
    int r, g, b;
};

CLRColor ToHsb(Rgb c) {
    CLRColor hsb;
    // The filler makes a field that the conversion fails to write visible, since 0x77 is not a
    // value the record tests expect in the header.
    memset(&hsb, 0x77, sizeof(hsb));
    IMGRgbToHsb(&hsb, c.r, c.g, c.b);
    return hsb;
}

Rgb FromHsb(int h, int s, int v) {
    CLRColor hsb = {}, rgb;
    hsb.value.hsb = {static_cast<uint16_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v)};
    IMGHsbToRgb(&rgb, &hsb);
    // The record holds blue first, so the indices fall to give red, green, blue.
    return {rgb.value.bytes[2], rgb.value.bytes[1], rgb.value.bytes[0]};
}

// The hue from its rule: floor((60 x + floor(D / 2)) / D) with x the sector
// term, rounded down also below zero.
int ModelHue(int r, int g, int b) {
    int max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b)), D = max - min;
    // Greys have no hue and would divide by zero below.
    if (max == 0 || D == 0) return 0;
    // Ties go to red before green and to green before blue. The terms 2 D and 4 D move the result
    // by 120 and 240 degrees.
    long x = r == max ? g - b : g == max ? 2L * D + b - r : 4L * D + r - g;
    long n = 60 * x + D / 2;
    // Integer division would round towards zero. Red 255, green 0, blue 4 give n = -240 + 127 =
    // -113; the floor is -1 and the hue 359, where truncation would give 0.
    long hue = static_cast<long>(floor(static_cast<double>(n) / D));
    return static_cast<int>(hue < 0 ? hue + 360 : hue);
}

TEST(HueSaturationBrightness, EveryColourGetsTheHueSaturationAndBrightnessOfItsRule) {
    // All 16,777,216 colours, with saturation rounded down and brightness equal to the largest
    // component.
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                CLRColor c;
                IMGRgbToHsb(&c, r, g, b);
                int max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
                int sat = max == 0 ? 0 : 255 * (max - min) / max;
                if (c.value.hsb.hue != ModelHue(r, g, b) || c.value.hsb.saturation != sat ||
                    c.value.hsb.brightness != max) {
                    FAIL() << "RGB " << r << " " << g << " " << b << " gives " << c.value.hsb.hue << " "
                           << int(c.value.hsb.saturation) << " " << int(c.value.hsb.brightness);
                }
            }
        }
    }
}

TEST(HueSaturationBrightness, TheRecordsCarryTheirModelAndAZeroHeader) {
    CLRColor hsb = ToHsb({10, 20, 30});
    EXPECT_EQ(CLR_MODEL_HSB, hsb.model);
    EXPECT_EQ(5, hsb.kind);
    EXPECT_EQ(0, hsb.subKind);
    EXPECT_EQ(0, hsb.tint);
    EXPECT_EQ(0, hsb.extra);
    EXPECT_EQ(0, hsb.word);

    CLRColor rgb;
    memset(&rgb, 0x77, sizeof(rgb));
    IMGHsbToRgb(&rgb, &hsb);
    EXPECT_EQ(CLR_MODEL_RGB255, rgb.model);
    EXPECT_EQ(5, rgb.kind);
    EXPECT_EQ(0, rgb.subKind + rgb.tint + rgb.extra + rgb.word);
    EXPECT_EQ(0x77, rgb.value.bytes[3]) << "the fourth value byte is left as it was";
    EXPECT_EQ(30, rgb.value.bytes[0]) << "blue first";
    EXPECT_EQ(10, rgb.value.bytes[2]) << "red third";
}

TEST(HueSaturationBrightness, GreysAndTheFullColoursComeBackUnchanged) {
    const Rgb colours[] = {{0, 0, 0},   {255, 255, 255}, {77, 77, 77},  {255, 0, 0},  {0, 255, 0},
                           {0, 0, 255}, {255, 255, 0},   {0, 255, 255}, {255, 0, 255}};
    // Expected hues in the order of the colours above; the three greys come first, which the index
    // test on saturation relies on.
    const int hues[] = {0, 0, 0, 0, 120, 240, 60, 180, 300};
    for (size_t i = 0; i < sizeof(colours) / sizeof(colours[0]); ++i) {
        Rgb c = colours[i];
        CLRColor hsb = ToHsb(c);
        EXPECT_EQ(hues[i], hsb.value.hsb.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(i < 3 ? 0 : 255, hsb.value.hsb.saturation) << "greys have none, full colours all";
        Rgb back = FromHsb(hsb.value.hsb.hue, hsb.value.hsb.saturation, hsb.value.hsb.brightness);
        EXPECT_TRUE(back.r == c.r && back.g == c.g && back.b == c.b) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(HueSaturationBrightness, TheWorkedExamplesHold) {
    // The hue comes out as 237, in the fourth sector at 57 / 60. Green is then 70 * 3 / 60 = 3.5,
    // which rounds to 4.
    CLRColor dark = ToHsb({0, 3, 70});
    Rgb back = FromHsb(dark.value.hsb.hue, dark.value.hsb.saturation, dark.value.hsb.brightness);
    EXPECT_TRUE(back.r == 0 && back.g == 4 && back.b == 70)
        << "the hue keeps only 360 steps: green 3 comes back 4";
    // One degree short of red leaves blue at 255 / 60 = 4.25, so 4.
    Rgb h359 = FromHsb(359, 255, 255);
    EXPECT_TRUE(h359.r == 255 && h359.g == 0 && h359.b == 4) << h359.r << " " << h359.g << " " << h359.b;
    for (int s : {0, 100, 255}) {
        for (int v : {0, 128, 255}) {
            Rgb a = FromHsb(360, s, v), b = FromHsb(0, s, v);
            EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "hue 360 is hue 0";
        }
    }
    Rgb grey = FromHsb(200, 0, 99);
    EXPECT_TRUE(grey.r == 99 && grey.g == 99 && grey.b == 99) << "no saturation is a grey of the brightness";
}

TEST(HueSaturationBrightness, TheBackConversionStaysNearTheExactColour) {
    // A fault in a sector's order or a level shows as a large error.
    for (int h = 0; h < 360; ++h) {
        // Steps of 5 hit both 0 and 255, so the ends are part of the sweep.
        for (int s = 0; s < 256; s += 5) {
            for (int v = 0; v < 256; v += 5) {
                Rgb got = FromHsb(h, s, v);
                double S = s / 255.0, V = v, f = (h % 60) / 60.0;
                double p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
                // One row for each sector of 60 degrees, in the order red, green, blue; h / 60
                // stays within 0 to 5 because h stops at 359.
                double e[6][3] = {{V, t, p}, {q, V, p}, {p, V, t}, {p, q, V}, {t, p, V}, {V, p, q}};
                const double* want = e[h / 60];
                ASSERT_LE(fabs(got.r - want[0]), 1.5) << h << " " << s << " " << v;
                ASSERT_LE(fabs(got.g - want[1]), 1.5) << h << " " << s << " " << v;
                ASSERT_LE(fabs(got.b - want[2]), 1.5) << h << " " << s << " " << v;
            }
        }
    }
}

}  // namespace
}  // namespace kerneltest
