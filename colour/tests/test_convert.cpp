// Colour-model conversions: the pairwise rules on chosen colours, every pair
// of models through CLRConvertColor, the exhaustive RGB to HSB sweep and the
// spot roads.
#include "colour/clrconvert.h"
#include "colour/clrhsb.h"
#include "colour/clrinks.h"
#include "colour/clrpalette.h"
#include "colour/tests/fakesystem.h"
#include "colour/tools/clrbooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

CLRColor Rec(int model, std::vector<int> values, int kind = CLR_KIND_USER) {
    CLRColor c;
    memset(&c, 0, sizeof c);
    CLRSetConvertedHeader(&c, model);
    c.kind = static_cast<uint8_t>(kind);
    for (size_t i = 0; i < values.size(); ++i) c.value.bytes[i] = static_cast<uint8_t>(values[i]);
    return c;
}

CLRColor Rgb48(unsigned r, unsigned g, unsigned b) {
    CLRColor c = Rec(CLR_MODEL_RGB48, {});
    CLRSetWord(&c, 6, b);
    CLRSetWord(&c, 8, g);
    CLRSetWord(&c, 10, r);
    return c;
}

std::vector<int> Values(const CLRColor& c) { return std::vector<int>(c.value.bytes, c.value.bytes + 4); }
std::vector<unsigned> Words(const CLRColor& c) {
    return {CLRGetWord(&c, 10), CLRGetWord(&c, 8), CLRGetWord(&c, 6)};
}

// Converts and checks the header every converted record carries.
CLRColor Convert(const CLRColor& src, int target) {
    CLRColor dst;
    memset(&dst, 0x5A, sizeof dst);
    EXPECT_NE(CLRConvertColor(&dst, target, &src), nullptr) << "model " << src.model << " to " << target;
    // A PANTONE result is a spot ink of the ink database (kind 3).
    EXPECT_EQ(dst.kind, target == CLR_MODEL_PANTONE ? int(CLR_KIND_PAN_SPOT) : int(CLR_KIND_CONVERTED));
    EXPECT_EQ(dst.subKind, 0);
    return dst;
}

struct PairCase {
    const char* what;
    CLRColor src;
    int target;
    int model;                // expected model
    std::vector<int> values;  // bytes 8-11
};

class Converters : public ::testing::TestWithParam<PairCase> {};

TEST_P(Converters, FollowTheirRule) {
    FakeSystem sys;
    const PairCase& c = GetParam();
    CLRColor out = Convert(c.src, c.target);
    EXPECT_EQ(out.model, c.model) << c.what;
    EXPECT_THAT(Values(out), ElementsAreArray(c.values)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Converters,
    ::testing::Values(
        PairCase{
            "CMYK percent to 0-255 rounds to nearest", Rec(2, {10, 20, 30, 40}), 3, 3, {26, 51, 77, 102}},
        PairCase{"and back", Rec(3, {26, 51, 77, 102}), 2, 2, {10, 20, 30, 40}},
        PairCase{"CMYK percent past 100 saturates", Rec(2, {101, 150, 255, 100}), 3, 3, {255, 255, 255, 255}},
        PairCase{"CMYK100 reads as CMYK255", Rec(17, {255, 0, 128, 1}), 2, 2, {100, 0, 50, 0}},
        PairCase{"CMYK255 to CMYK100 only changes the code", Rec(3, {1, 2, 3, 4}), 17, 17, {1, 2, 3, 4}},
        PairCase{"white RGB has no ink", Rec(5, {255, 255, 255}), 2, 2, {0, 0, 0, 0}},
        PairCase{"RGB to CMYK by formula", Rec(5, {0, 128, 255}), 3, 3, {0, 127, 255, 0}},
        PairCase{"grey to CMYK is black ink", Rec(9, {128}), 3, 3, {0, 0, 0, 127}},
        PairCase{"CMYK to RGB clips at no light", Rec(3, {200, 0, 0, 100}), 5, 5, {155, 155, 0, 0}},
        PairCase{"registration as CMYK", Rec(20, {}), 2, 2, {100, 100, 100, 100}},
        PairCase{"registration as CMYK255", Rec(20, {}), 3, 3, {255, 255, 255, 255}},
        PairCase{"registration as RGB", Rec(20, {}), 5, 5, {0, 0, 0, 0}},
        PairCase{"LAB255 white has no ink", Rec(18, {255, 128, 128}), 3, 3, {0, 0, 0, 0}},
        PairCase{"LAB white has no ink", Rec(12, {255, 0, 0}), 17, 17, {0, 0, 0, 0}},
        PairCase{"RGB48 white has no ink", Rgb48(65535, 65535, 65535), 3, 3, {0, 0, 0, 0}},
        PairCase{"CMY255 from RGB", Rec(5, {30, 20, 10}), 4, 4, {245, 235, 225, 0}},
        PairCase{"CMY255 to RGB", Rec(4, {245, 235, 225}), 5, 5, {30, 20, 10, 0}},
        PairCase{"RGB to grey", Rec(5, {200, 150, 100}), 9, 9, {140, 0, 0, 0}},
        PairCase{"grey to BW, upper half", Rec(9, {200}), 8, 8, {1, 0, 0, 0}},
        PairCase{"grey to BW, lower half", Rec(9, {127}), 8, 8, {0, 0, 0, 0}},
        PairCase{"BW to grey", Rec(8, {5}), 9, 9, {255, 0, 0, 0}},
        PairCase{"BW to RGB", Rec(8, {0}), 5, 5, {0, 0, 0, 0}},
        PairCase{"HSB to grey is its brightness", Rec(6, {10, 0, 200, 77}), 9, 9, {77, 0, 0, 0}},
        PairCase{"HSB grey", Rec(6, {0, 0, 0, 77}), 5, 5, {77, 77, 77, 0}},
        PairCase{"HSB hue 360 is red", Rec(6, {0x68, 1, 255, 255}), 5, 5, {0, 0, 255, 0}},
        PairCase{"HSB hue 359", Rec(6, {0x67, 1, 255, 255}), 5, 5, {4, 0, 255, 0}},
        PairCase{"HSB hue 60 yellow", Rec(6, {60, 0, 255, 255}), 5, 5, {0, 255, 255, 0}},
        PairCase{"HSB hue 120 green", Rec(6, {120, 0, 255, 255}), 5, 5, {0, 255, 0, 0}},
        PairCase{"HSB hue 240 blue", Rec(6, {240, 0, 255, 255}), 5, 5, {255, 0, 0, 0}},
        PairCase{"HSB hue 300 magenta", Rec(6, {0x2C, 1, 255, 255}), 5, 5, {255, 0, 255, 0}},
        PairCase{
            "a negative hue goes round the circle", Rec(6, {0xFF, 0xFF, 255, 255}), 5, 5, {4, 0, 255, 0}},
        PairCase{"HSB magenta", Rec(5, {255, 0, 255}), 6, 6, {0x2C, 1, 255, 255}},
        PairCase{"RGB to HLS, red", Rec(5, {0, 0, 255}), 7, 7, {0, 0, 127, 255}},
        PairCase{"RGB to HLS, blue", Rec(5, {255, 0, 0}), 7, 7, {240, 0, 127, 255}},
        PairCase{"RGB to HLS, light", Rec(5, {200, 200, 250}), 7, 7, {0, 0, 225, 212}},
        PairCase{"HLS to RGB", Rec(7, {0, 0, 127, 255}), 5, 5, {0, 0, 254, 0}},
        PairCase{"HLS grey", Rec(7, {33, 0, 90, 0}), 5, 5, {90, 90, 90, 0}},
        PairCase{"RGB white to YIQ", Rec(5, {255, 255, 255}), 11, 11, {255, 100, 100, 0}},
        PairCase{"YIQ black to RGB", Rec(11, {0, 100, 100}), 5, 5, {0, 0, 1, 0}},
        PairCase{"LAB to LAB255", Rec(12, {50, 0xEC, 30}), 18, 18, {50, 108, 158, 0}},
        PairCase{"LAB255 to LAB", Rec(18, {50, 108, 158}), 12, 12, {50, 0xEC, 30, 0}},
        PairCase{"LAB white to XYZ", Rec(12, {255, 0, 0}), 19, 19, {0, 1, 1, 0}},
        PairCase{"RGB black to LAB255", Rec(5, {0, 0, 0}), 18, 18, {0, 128, 128, 0}},
        PairCase{"model 0 to RGB is white", Rec(0, {1, 2, 3}), 5, 5, {255, 255, 255, 0}},
        PairCase{"registration target", Rec(5, {1, 2, 3}), 20, 20, {100, 100, 100, 100}}));

// The L*a*b* formulas in real numbers: white and black land within a step of
// their ends.
TEST(Converters, LabFormulasKeepWhiteAndBlack) {
    FakeSystem sys;
    auto near = [](const CLRColor& c, std::vector<int> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(c.value.bytes[i] - want[i]) > 1) return false;
        return true;
    };
    EXPECT_TRUE(near(Convert(Rec(5, {255, 255, 255}), 18), {255, 128, 128}));
    EXPECT_TRUE(near(Convert(Rec(18, {255, 128, 128}), 5), {255, 255, 255}));
    EXPECT_TRUE(near(Convert(Rec(18, {0, 128, 128}), 5), {0, 0, 0}));
    // Red is a positive a*, blue a negative b*.
    CLRColor red = Convert(Rec(5, {0, 0, 255}), 12), blue = Convert(Rec(5, {255, 0, 0}), 12);
    EXPECT_GT(static_cast<int8_t>(red.value.bytes[1]), 30);
    EXPECT_LT(static_cast<int8_t>(blue.value.bytes[2]), -30);
}

TEST(Converters, SixteenBitRules) {
    FakeSystem sys;
    CLRColor white16 = Convert(Rec(5, {255, 255, 255}), 24);
    EXPECT_EQ(CLRGetWord(&white16, 8), 65280u);
    EXPECT_THAT(Words(Convert(Rec(0, {}), 23)), ElementsAreArray({65535u, 65535u, 65535u}));
    EXPECT_THAT(Words(Convert(Rec(5, {3, 2, 1}), 23)), ElementsAreArray({257u, 514u, 771u}));
    EXPECT_THAT(Values(Convert(Rgb48(0x1234, 0xFF00, 0x00FF), 5)), ElementsAreArray({0, 0xFF, 0x12, 0}));
    CLRColor g16 = Convert(Rec(9, {200}), 24);
    EXPECT_EQ(CLRGetWord(&g16, 8), 200u * 257u);
    EXPECT_EQ(Convert(g16, 9).value.bytes[0], 200);
    EXPECT_THAT(Words(Convert(g16, 23)), ElementsAreArray({51400u, 51400u, 51400u}));
    CLRColor gray = Convert(Rgb48(1000, 2000, 3000), 24);
    EXPECT_EQ(CLRGetWord(&gray, 8), (299u * 1000 + 587u * 2000 + 114u * 3000) / 1000);
    CLRColor hsb = Convert(Rgb48(65535, 0, 0), 6);
    EXPECT_THAT(Values(hsb), ElementsAreArray({0, 0, 255, 255}));
    EXPECT_THAT(Words(Convert(Rec(6, {0, 0, 255, 255}), 23)), ElementsAreArray({65535u, 0u, 0u}));
    EXPECT_THAT(Words(Convert(Rec(7, {0, 0, 200, 0}), 23)), ElementsAreArray({51400u, 51400u, 51400u}));
    EXPECT_EQ(Convert(Rec(18, {100, 120, 140}), 23).model, CLR_MODEL_RGB48);
    EXPECT_EQ(Convert(Rec(12, {100, 0, 0}), 23).model, CLR_MODEL_RGB48);
}

TEST(Converters, AWrongSourceGivesModelZeroAndKeepsTheValues) {
    CLRColor src = Rec(9, {1, 2, 3, 4});
    CLRColor dst = Rec(5, {9, 8, 7, 6}, 3);
    CLRConvertRGB255ToHSB(&dst, &src);
    EXPECT_EQ(dst.model, CLR_MODEL_NONE);
    EXPECT_EQ(dst.kind, CLR_KIND_CONVERTED);
    EXPECT_THAT(Values(dst), ElementsAreArray({9, 8, 7, 6}));
}

TEST(Converters, DestinationMayBeTheSource) {
    FakeSystem sys;
    CLRColor c = Rec(5, {0, 128, 255});
    ASSERT_NE(CLRConvertColor(&c, CLR_MODEL_CMYK255, &c), nullptr);
    EXPECT_THAT(Values(c), ElementsAreArray({0, 127, 255, 0}));
}

// Round trips the conversions promise.
TEST(Converters, RoundTripsThatHold) {
    FakeSystem sys;
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(Convert(Convert(Rec(9, {v}), 24), 9).value.bytes[0], v);
        EXPECT_THAT(Values(Convert(Convert(Rec(5, {v, 255 - v, v / 2}), 23), 5)),
                    ElementsAreArray({v, 255 - v, v / 2, 0}));
        EXPECT_THAT(Values(Convert(Convert(Rec(5, {v, 255 - v, v / 2}), 4), 5)),
                    ElementsAreArray({v, 255 - v, v / 2, 0}));
        EXPECT_THAT(Values(Convert(Convert(Rec(12, {v, 255 - v, v}), 18), 12)),
                    ElementsAreArray({v, 255 - v, v, 0}));
    }
    for (int p = 0; p <= 100; ++p)
        EXPECT_THAT(Values(Convert(Convert(Rec(2, {p, 100 - p, p / 3, 7}), 3), 2)),
                    ElementsAreArray({p, 100 - p, p / 3, 7}));
    // Greys, black, white and the six full colours come back from HSB.
    const int colours[][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},  {0, 0, 255},
                              {255, 255, 0}, {0, 255, 255},   {255, 0, 255}, {77, 77, 77}, {128, 128, 128}};
    for (auto& c : colours) {
        CLRColor rgb = Rec(5, {c[2], c[1], c[0]});
        EXPECT_THAT(Values(Convert(Convert(rgb, 6), 5)), ElementsAreArray(Values(rgb)));
    }
}

// The conversions read the library's convert settings, which other tests of
// the process change: each test starts from the settings of a fresh process.
class ConvertColor : public ::testing::Test {
protected:
    void SetUp() override { CLRResetConvertSettings(); }
    void TearDown() override { CLRResetConvertSettings(); }
};

// Every plain source model to every target: a record of the target model,
// or nothing for the targets no colour converts to.
TEST_F(ConvertColor, EveryPairOfPlainModels) {
    FakeSystem sys;
    const int sources[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 17, 18, 20, 23, 24};
    const int targets[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 17, 18, 19, 20, 23, 24};
    for (int s : sources)
        for (int t : targets) {
            CLRColor src = s == 23 ? Rgb48(40000, 20000, 100) : Rec(s, {60, 90, 30, 20});
            if (s == 24) CLRSetWord(&src, 8, 30000);
            CLRColor out = Convert(src, t);
            EXPECT_EQ(out.model, t == 17 && s != 17 ? 17 : t) << s << " to " << t;
            EXPECT_EQ(out.tint, 0) << s << " to " << t;
            EXPECT_EQ(out.extra, 0) << s << " to " << t;
        }
    for (int t : {13, 14, 15, 16, 21, 22, 25, 1005}) {
        CLRColor dst = Rec(9, {1, 2, 3, 4}), src = Rec(5, {1, 2, 3});
        EXPECT_EQ(CLRConvertColor(&dst, t, &src), nullptr) << t;
        EXPECT_THAT(Values(dst), ElementsAreArray({1, 2, 3, 4})) << t;
    }
    for (int s : {13, 15, 19}) {
        CLRColor dst = Rec(9, {1, 2, 3, 4}), src = Rec(s, {1, 2, 3});
        EXPECT_EQ(CLRConvertColor(&dst, CLR_MODEL_RGB255, &src), nullptr) << s;
    }
}

TEST_F(ConvertColor, ASourceInTheTargetModelIsCopiedAsKindFive) {
    CLRColor src = Rec(9, {1, 2, 3, 4}, CLR_KIND_TOYO);
    src.subKind = 4;
    src.tint = 50;
    CLRColor out = Convert(src, 9);
    EXPECT_EQ(out.tint, 50);
    EXPECT_THAT(Values(out), ElementsAreArray({1, 2, 3, 4}));
}

// The library's RGB to HSB, written out from its definition.
int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
void ReferenceHsb(int r, int g, int b, int* h, int* s, int* v) {
    int max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
    *v = max;
    *s = max ? 255 * (max - min) / max : 0;
    *h = 0;
    if (*s == 0) return;
    int64_t D = max - min;
    auto e = [&](int c) { return FloorDiv(65536 * static_cast<int64_t>(max - c), D); };
    int64_t x = r == max ? e(b) - e(g) : g == max ? 2 * 65536 + e(r) - e(b) : 4 * 65536 + e(g) - e(r);
    *h = FloorDiv(60 * x + 32768, 65536);
    if (*h < 0) *h += 360;
}
// And the way back, as the conversion table writes it.
void ReferenceRgb(int hue, int S, int v, int* r, int* g, int* b) {
    if (S == 0) {
        *r = *g = *b = v;
        return;
    }
    int s = (S << 16) / 255, sector = (hue / 60) % 6, f = ((hue % 60) << 16) / 60;
    int p = ((65536 - s) * v + 32768) >> 16;
    int q = ((65536 - ((s / 2) * (f / 2) >> 14)) * v + 32768) >> 16;
    int t = ((65536 - ((s / 2) * ((-f - 1) / 2 + 32768) >> 14)) * v + 32768) >> 16;
    const int table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    *r = table[sector][0], *g = table[sector][1], *b = table[sector][2];
}

// All 2^24 colours: to HSB and back through CLRConvertColor against the
// formulas, and the raster kernels' hue within one degree of it.
TEST_F(ConvertColor, EveryRgbColourToHsbAndBack) {
    CLRColor rgb = Rec(5, {}), hsb, back;
    int failures = 0, hueMismatch = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                rgb.value.bytes[0] = static_cast<uint8_t>(b);
                rgb.value.bytes[1] = static_cast<uint8_t>(g);
                rgb.value.bytes[2] = static_cast<uint8_t>(r);
                CLRConvertColor(&hsb, CLR_MODEL_HSB, &rgb);
                int h, s, v, br, bg, bb;
                ReferenceHsb(r, g, b, &h, &s, &v);
                CLRConvertColor(&back, CLR_MODEL_RGB255, &hsb);
                ReferenceRgb(h, s, v, &br, &bg, &bb);
                bool ok = hsb.model == CLR_MODEL_HSB && hsb.value.hsb.hue == h &&
                          hsb.value.hsb.saturation == s && hsb.value.hsb.brightness == v &&
                          back.value.bytes[2] == br && back.value.bytes[1] == bg && back.value.bytes[0] == bb;
                CLRHsbParts k = CLRHsbFromRgbNearest(r, g, b);
                int dh = (k.hue - h + 360) % 360;
                if (k.saturation != s || k.brightness != v || (dh != 0 && dh != 1 && dh != 359))
                    ++hueMismatch;
                if (!ok && ++failures <= 5)
                    ADD_FAILURE() << "RGB " << r << "," << g << "," << b << ": HSB " << hsb.value.hsb.hue
                                  << "," << int(hsb.value.hsb.saturation) << ","
                                  << int(hsb.value.hsb.brightness) << " expected " << h << "," << s << ","
                                  << v;
            }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(hueMismatch, 0);
    // The two hue roundings part on this colour, as the kernels' notes say.
    EXPECT_EQ(CLRHsbFromRgb(0, 1, 24).hue, 237);
    EXPECT_EQ(CLRHsbFromRgbNearest(0, 1, 24).hue, 238);
}

// --- spot colours ---

class SpotColours : public ::testing::Test {
protected:
    void SetUp() override {
        CLRResetConvertSettings();
        sys.Put(sys.Data("quelmark.ink"), std::string("S 10 20 40 60 80 200 100 50 \"Tenth\"\n"
                                                      "5 0 0 0\n"
                                                      "900 250 250 250\n"));
    }
    void TearDown() override { CLRResetConvertSettings(); }
    FakeSystem sys;
};

TEST_F(SpotColours, PantoneInksByScreenOrProcessColourWithTheirTint) {
    CLRColor p = Rec(CLR_MODEL_PANTONE, {10, 0, 50, 0}, CLR_KIND_PAN_SPOT);
    EXPECT_THAT(Values(Convert(p, 5)), ElementsAreArray({153, 178, 228, 0}));
    EXPECT_THAT(Values(Convert(p, 2)), ElementsAreArray({10, 20, 30, 40}));
    CLRGetConvertSettings()->showSpotAsProcess = 1;
    CLRColor rgb = Convert(p, 5);
    CLRGetConvertSettings()->showSpotAsProcess = 0;
    EXPECT_THAT(Values(rgb), ElementsAreArray({76, 102, 127, 0}));
    CLRColor same = Rec(9, {1, 2, 3, 4});
    EXPECT_EQ(CLRConvertColor(&same, CLR_MODEL_PANTONE, &p), nullptr);
    EXPECT_THAT(Values(same), ElementsAreArray({1, 2, 3, 4}));
}

TEST_F(SpotColours, TheNearestInkIsAlwaysOneTheDatabaseHolds) {
    // Black is nearest to ink 5, white to ink 900; an RGB colour to model 1
    // takes the same road.
    CLRColor dst;
    CLRColor black = Rec(5, {0, 0, 0});
    CLRFindNearestSpotInk(&dst, &black);
    EXPECT_EQ(dst.value.spot.number, 5);
    EXPECT_EQ(dst.kind, CLR_KIND_PAN_SPOT);
    EXPECT_EQ(dst.value.spot.tint, 100);
    EXPECT_EQ(Convert(Rec(5, {255, 255, 255}), 1).value.spot.number, 900);
}

TEST(SpotColoursAlone, TheNearestInkOfAnInkFarFromEverythingIsStillPresent) {
    FakeSystem sys;
    // The only ink is further from black than the starting distance.
    sys.Put(sys.Data("quelmark.ink"), std::string("700 255 255 255\n"));
    CLRColor dst, black = Rec(5, {0, 0, 0});
    CLRFindNearestSpotInk(&dst, &black);
    EXPECT_EQ(dst.value.spot.number, 700);
    EXPECT_TRUE(CLRInkExists(dst.value.spot.number));
}

TEST_F(SpotColours, UserInksResolveToPlainColoursWithoutRecursion) {
    // Black, red, green and an entry that refers to itself.
    std::vector<uint8_t> file;
    CLRWritePaletteHeader(&file, 4, "inks");
    const int bgr[3][3] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}};
    for (auto& v : bgr) {
        CLRColor c = Rec(CLR_MODEL_USERINK, {v[0], v[1], v[2], 100}, CLR_KIND_USERINKS);
        CLRWritePaletteEntry(&file, &c, "ink");
    }
    CLRColor loop = Rec(CLR_MODEL_USERINK_REF, {3, 0, 100}, CLR_KIND_USERINKS);
    CLRWritePaletteEntry(&file, &loop, "loop");
    sys.Put(sys.UserInks(), file);
    // A user ink at half strength: red toward paper.
    CLRColor ink = Rec(CLR_MODEL_USERINK, {0, 0, 255, 50}, CLR_KIND_USERINKS);
    ink.tint = 50;
    EXPECT_THAT(Values(Convert(ink, 5)), ElementsAreArray({128, 128, 255, 0}));
    // A kind-16 colour of another model is tinted once and converted.
    CLRColor grey = Rec(9, {0}, CLR_KIND_USERINKS);
    grey.tint = 50;
    EXPECT_THAT(Values(Convert(grey, 5)), ElementsAreArray({128, 128, 128, 0}));
    // A reference to entry 1 (red) at 100 percent, and past the last entry.
    CLRColor ref = Rec(CLR_MODEL_USERINK_REF, {1, 0, 100});
    EXPECT_THAT(Values(Convert(ref, 5)), ElementsAreArray({0, 0, 255, 0}));
    CLRColor dst = Rec(9, {1, 2, 3, 4});
    ref.value.bytes[0] = 3;  // entry 3 refers back to entry 3
    EXPECT_EQ(CLRConvertColor(&dst, 5, &ref), nullptr);
    ref.value.bytes[0] = 4;  // past the last
    EXPECT_EQ(CLRConvertColor(&dst, 5, &ref), nullptr);
    EXPECT_THAT(Values(dst), ElementsAreArray({1, 2, 3, 4}));
}

TEST_F(SpotColours, FlaggedTintsBecomeProcessColours) {
    CLRColor toyo = Rec(2, {100, 50, 20, 0}, CLR_KIND_TOYO);
    toyo.tint = 50;
    EXPECT_EQ(CLRIsSpotColor(&toyo), 0);
    EXPECT_THAT(Values(Convert(toyo, 2)), ElementsAreArray({100, 50, 20, 0}));
    CLRGetConvertSettings()->toyoAsSpot = 1;
    EXPECT_EQ(CLRIsSpotColor(&toyo), 1);
    CLRColor out = Convert(toyo, 2);
    CLRGetConvertSettings()->toyoAsSpot = 0;
    EXPECT_THAT(Values(out), ElementsAreArray({50, 25, 10, 0}));
}

// The device targets with no colour-profile engine bound: printer CMYK by
// scale or by the formulas, spot inks by their process colour for the
// printers and their screen colour otherwise, registration kept for the
// printers.
TEST_F(SpotColours, DeviceTargetsWithoutAnEngine) {
    struct DeviceCase {
        const char* what;
        CLRColor src;
        int target;
        int model;
        std::vector<int> values;
    };
    CLRColor pantone = Rec(CLR_MODEL_PANTONE, {10, 0, 100, 0}, CLR_KIND_PAN_SPOT);
    CLRColor toyo = Rec(9, {5}, CLR_KIND_TOYO);
    toyo.subKind = 3;
    const DeviceCase cases[] = {
        {"CMYK percent to the separations printer is copied",
         Rec(2, {10, 20, 30, 40}),
         1007,
         2,
         {10, 20, 30, 40}},
        {"CMYK255 to the separations printer by scale", Rec(3, {255, 128, 0, 51}), 1007, 2, {100, 50, 0, 20}},
        {"CMYK100 to the composite printer by scale", Rec(17, {255, 128, 0, 51}), 1008, 2, {100, 50, 0, 20}},
        {"white takes no ink", Rec(5, {255, 255, 255}), 1007, 2, {0, 0, 0, 0}},
        {"RGB to printer CMYK by the formula", Rec(5, {0, 128, 255}), 1008, 2, {0, 50, 100, 0}},
        {"registration stays registration for a printer", Rec(20, {}), 1007, 20, {0, 0, 0, 0}},
        {"registration elsewhere is every ink at full", Rec(20, {}), 5, 5, {0, 0, 0, 0}},
        {"a PANTONE ink by its process colour for a printer", pantone, 1007, 2, {20, 40, 60, 80}},
        {"a PANTONE ink by its screen colour for the screen", pantone, 1006, 5, {50, 100, 200, 0}},
        {"target 1 counts as RGB", Rec(9, {77}), 1, 5, {77, 77, 77, 0}},
        {"target 14 counts as RGB", Rec(9, {77}), 14, 5, {77, 77, 77, 0}},
        {"target 22 counts as RGB", Rec(9, {77}), 22, 5, {77, 77, 77, 0}},
        {"composite printer RGB of an RGB colour is that colour", Rec(5, {1, 2, 3}), 1005, 5, {1, 2, 3, 0}},
        {"a source in the target model is copied", toyo, 9, 9, {5, 0, 0, 0}},
    };
    for (const DeviceCase& c : cases) {
        CLRColor dst;
        memset(&dst, 0x5A, sizeof dst);
        ASSERT_EQ(CLRConvertColorForDevice(nullptr, &dst, c.target, &c.src), &dst) << c.what;
        EXPECT_EQ(dst.model, c.model) << c.what;
        EXPECT_EQ(dst.kind, CLR_KIND_CONVERTED) << c.what;
        EXPECT_EQ(dst.subKind, 0) << c.what;
        EXPECT_THAT(Values(dst), ElementsAreArray(c.values)) << c.what;
    }
    // L*a*b* to the screen as the plain conversion makes it.
    CLRColor lab = Rec(18, {200, 100, 150}), screen;
    ASSERT_NE(CLRConvertColorForDevice(nullptr, &screen, 1006, &lab), nullptr);
    EXPECT_THAT(Values(screen), ElementsAreArray(Values(Convert(lab, 5))));
    // The pass through the standard profile needs the engine: nothing written.
    CLRColor dst = Rec(9, {1, 2, 3, 4}), rgb = Rec(5, {1, 2, 3});
    EXPECT_EQ(CLRConvertColorForDevice(nullptr, &dst, 1009, &rgb), nullptr);
    EXPECT_THAT(Values(dst), ElementsAreArray({1, 2, 3, 4}));
}

TEST_F(SpotColours, HexachromeColoursByTheirInksOrLab) {
    std::vector<uint8_t> hex = clrbooks::HexFile();
    sys.Put(sys.Data("pantone.hex"), hex);
    CLRColor h = Rec(CLR_MODEL_PAN_HEX, {1, 0, 50, 0}, CLR_KIND_PAN_HEX);
    CLRColor inks = Convert(h, CLR_MODEL_HEXACHROME);
    CLRColor full;
    CLRHexToHexachrome(1, 100, &full);
    for (int i = 6; i < 12; ++i) EXPECT_EQ(CLRColorBytes(&inks)[i], CLRColorBytes(&full)[i] * 50 / 100) << i;
    EXPECT_EQ(Convert(h, 5).model, CLR_MODEL_RGB255);
}

}  // namespace
