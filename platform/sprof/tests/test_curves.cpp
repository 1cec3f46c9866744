// Tone curves and their inverses where they are flat or jump, and the
// links of a profile whose media white cannot scale absolute colorimetry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/testprofiles.h"

using namespace sprof;

namespace {

// sRGB's function of type 3 with its line lowered to a fifth, so that it
// jumps up at d (from 0.000626 to 0.0031308).
const double kJump3[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 0.2 / 12.92, 0.04045};
// The same as type 4, raised by e = f = 0.01.
const double kJump4[7] = {2.4, 1 / 1.055, 0.055 / 1.055, 0.2 / 12.92, 0.04045, 0.01, 0.01};
// Type 3 with no line: flat at 0 up to d = 0.1, then a gamma of 2.
const double kFlatLine3[5] = {2.0, 1.0, 0.0, 0.0, 0.1};

TEST(CurveInverse, FlatRunsAndJumpsGiveTheLastPointThatReachesTheValue) {
    struct Case {
        const char* what;
        Curve curve;
        double y, x;
    };
    const std::vector<double> zeros(65535, 0.0);
    const Case cases[] = {
        {"a flat start gives its last point", Curve::Table({0, 0, 0, 0.5, 1}), 0.0, 0.5},
        {"above a flat start the segment after it", Curve::Table({0, 0, 0, 0.5, 1}), 0.25, 0.625},
        {"a flat top gives the end", Curve::Table({0, 0.5, 1, 1, 1}), 1.0, 1.0},
        {"within 2^-15 of a flat top, the end", Curve::Table({0, 0.5, 1, 1, 1}), 1 - 0.9 / 32768, 1.0},
        {"below a flat top the segment before it", Curve::Table({0, 0.5, 1, 1, 1}), 0.75, 0.375},
        {"a table without a flat top interpolates up to its end", Curve::Table({0, 0.5, 1}), 1 - 0.9 / 32768,
         1 - 0.9 / 32768},
        {"a falling table's flat start gives its last point", Curve::Table({1, 1, 0.5, 0}), 1.0, 1.0 / 3},
        {"a falling table's flat end gives the end", Curve::Table({1, 0.5, 0, 0}), 0.0, 1.0},
        {"an all-zero table of 65,535 entries at zero", Curve::Table(zeros), 0.0, 1.0},
        {"an all-zero table of 65,535 entries above zero", Curve::Table(zeros), 0.5, 1.0},
        {"type 3 on its line", Curve::Parametric(3, kJump3), 0.0003, 0.0003 / kJump3[3]},
        {"type 3 inside its jump gives d", Curve::Parametric(3, kJump3), 0.002, kJump3[4]},
        {"type 3 at the top of its jump", Curve::Parametric(3, kJump3), 0.0031308, kJump3[4]},
        {"type 4 on its line", Curve::Parametric(4, kJump4), 0.0103, 0.0003 / kJump4[3]},
        {"type 4 inside its jump gives d", Curve::Parametric(4, kJump4), 0.012, kJump4[4]},
        {"type 3 with no line, below its power", Curve::Parametric(3, kFlatLine3), 0.005, 0.1},
        {"type 3 with no line, at zero", Curve::Parametric(3, kFlatLine3), 0.0, 0.1},
        {"type 3 with no line, on its power", Curve::Parametric(3, kFlatLine3), 0.25, 0.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Inverse(c.y), c.x, 2e-6) << c.what;
}

// Through a display whose tone curves are flat from level 230 (the
// stages, fed 16-bit samples): white is the display's white, and a colour
// whose linear values stay below the top keeps its levels below 230.
TEST(CurveInverse, AFlatTopDisplayGivesWhiteAtItsEnd) {
    std::vector<double> flatTop(256);
    for (int i = 0; i < 256; ++i) flatTop[i] = std::min(1.0, i / 230.0);
    const write::Bytes bytes = testprofiles::DisplayOfCurve(write::Curve(flatTop));
    std::string error;
    auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(p) << error;
    auto out = BuildLink(*p, kRelative, kOutputLink, &error);
    ASSERT_TRUE(out) << error;
    auto t = Join(*PcsIdentity(kSpaceLab), *out, &error);
    ASSERT_TRUE(t) << error;
    const double white[3] = {1.0, 128.0 / 255, 128.0 / 255}, grey[3] = {0.9, 128.0 / 255, 128.0 / 255};
    double rgb[3];
    t->Eval(white, rgb);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(static_cast<int>(rgb[c] * 255 + 0.5), 255) << "white, channel " << c;
    t->Eval(grey, rgb);
    for (int c = 0; c < 3; ++c) EXPECT_LT(rgb[c] * 255, 230) << "L* 90, channel " << c;
}

// A version 4 profile whose media white is zero, or has a negative
// component: its absolute links are refused with a sentence (they would
// give no finite value, black in the buffers), the other intents build.
TEST(MediaWhite, AWhiteThatCannotScaleRefusesTheAbsoluteLinks) {
    const double whites[][3] = {{0, 0, 0}, {0.9642, 0, 0.8249}, {-0.9642, 1.0, 0.8249}};
    for (const auto& white : whites) {
        const write::Bytes bytes = testprofiles::DisplayOfCurve(write::Parametric(0, {2.2}), white);
        std::string error;
        auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(p) << error;
        for (LinkKind kind : {kInputLink, kOutputLink, kSimulationLink}) {
            error.clear();
            EXPECT_FALSE(BuildLink(*p, kAbsolute, kind, &error))
                << "link kind " << kind << ", white Y " << white[1];
            EXPECT_NE(error.find("media white"), std::string::npos) << error;
            EXPECT_TRUE(BuildLink(*p, kRelative, kind, &error)) << error;
        }
    }
}

}  // namespace
