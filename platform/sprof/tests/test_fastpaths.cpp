// The engine's fast paths for 8-bit samples against the general
// evaluation. The direct path (iccdirect.h) against the stages it stands
// for: their own results come from the same transform fed 16-bit samples
// of the same values (b x 257), which the direct path leaves to the stages,
// evaluated exactly in doubles. The sampled table's 8-bit row loop
// (iccgrid.h) against the table's general evaluation, which 16-bit results
// still take.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/sprof/core/iccdirect.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/lattice.h"
#include "platform/sprof/tests/testprofiles.h"

using namespace sprof;

namespace {

// A fixture, or "Lab.CC": the abstract L*a*b* identity as most tools write
// it (A2B0 of identity curves only), or "Half.CC", an abstract profile that
// halves a* and b*.
std::unique_ptr<Profile> Load(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (name == "Lab.CC" || name == "Half.CC") {
        bytes = testprofiles::AbstractLab(name == "Half.CC");
    } else {
        std::ifstream f(std::string(SPROF_FIXTURES_DIR) + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    std::string error;
    auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
    EXPECT_TRUE(p) << name << ": " << error;
    return p;
}

// A chain from one end to the other; an empty name is 8-bit L*a*b* as the
// connection space itself.
std::unique_ptr<Transform> Chain(const std::string& from, const std::string& to, int intent = kPerceptual) {
    std::string error;
    auto in = from.empty() ? PcsIdentity(kSpaceLab) : BuildLink(*Load(from), intent, kInputLink, &error);
    auto out = to.empty() ? PcsIdentity(kSpaceLab) : BuildLink(*Load(to), intent, kOutputLink, &error);
    EXPECT_TRUE(in && out) << error;
    return in && out ? Join(*in, *out, &error) : nullptr;
}

PixelBuffer Interleaved(uint8_t* data, bool sixteen, uint32_t width, int channels = 3) {
    PixelBuffer b;
    b.sampleType = sixteen ? kSample16 : kSample8;
    b.width = width;
    b.rows = 1;
    b.channels = channels;
    b.pixelStride = channels * (sixteen ? 2 : 1);
    b.rowStride = b.pixelStride * static_cast<int32_t>(width);
    for (int c = 0; c < channels; ++c) b.channel[c] = data + c * (sixteen ? 2 : 1);
    return b;
}

// Every fourth level (every twelfth of four channels) and the levels next
// to each end, on every channel.
std::vector<uint8_t> DenseLattice(int channels) {
    std::vector<int> levels = {1, 2, 3, 253, 254, 255};
    for (int v = 0; v < 255; v += channels == 4 ? 12 : 4) levels.push_back(v);
    return testlattice::Lattice(levels, channels);
}

// The stages' 8-bit results for 8-bit samples.
std::vector<uint8_t> ThroughStages(const Transform& t, const std::vector<uint8_t>& samples) {
    const uint32_t pixels = static_cast<uint32_t>(samples.size() / t.inputs());
    std::vector<uint8_t> wide(samples.size() * 2), out(size_t{pixels} * t.outputs());
    for (size_t i = 0; i < samples.size(); ++i) wide[2 * i] = wide[2 * i + 1] = samples[i];  // b x 257
    std::string error;
    EXPECT_TRUE(Evaluate(t, Interleaved(wide.data(), true, pixels, t.inputs()),
                         Interleaved(out.data(), false, pixels, t.outputs()), &error))
        << error;
    return out;
}

struct Ends {
    const char* from;  // "" for L*a*b*
    const char* to;
};

std::string Name(const testing::TestParamInfo<Ends>& info) {
    auto part = [](std::string s) {
        if (s.empty()) return std::string("Lab");
        s = s.substr(0, s.find(".icc"));
        for (char& c : s)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return s;
    };
    return part(info.param.from) + "_to_" + part(info.param.to);
}

const char* const kDisplays[] = {"sRGB2014.icc", "sRGB_lcms.icc", "sRGB_LUT.icc", "AdobeRGB.icc",
                                 "Display_P3_parametric.icc"};

std::vector<Ends> DirectEndsList() {
    std::vector<Ends> list;
    for (const char* a : kDisplays) {
        for (const char* b : kDisplays) list.push_back({a, b});
        list.push_back({a, ""});
        list.push_back({"", a});
        list.push_back({"US_Web_Coated_SWOP_CMYK.icc", a});
        list.push_back({"Lab.CC", a});
        list.push_back({a, "Lab.CC"});
    }
    list.push_back({"US_Web_Coated_SWOP_CMYK.icc", ""});
    return list;
}

// The chain's 8-bit results over the dense lattice against the stages'
// own: the largest difference in levels, and where it lies.
int WorstAgainstStages(const Transform& t, std::string* where) {
    const int ni = t.inputs(), no = t.outputs();
    std::vector<uint8_t> samples = DenseLattice(ni);
    const uint32_t pixels = static_cast<uint32_t>(samples.size() / ni);
    const std::vector<uint8_t> stages = ThroughStages(t, samples);
    std::vector<uint8_t> fast(stages.size());
    std::string error;
    EXPECT_TRUE(Evaluate(t, Interleaved(samples.data(), false, pixels, ni),
                         Interleaved(fast.data(), false, pixels, no), &error))
        << error;
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < fast.size(); ++i)
        if (std::abs(fast[i] - stages[i]) > worst) worst = std::abs(fast[i] - stages[i]), at = i;
    *where = "input";
    for (int c = 0; c < ni; ++c) *where += " " + std::to_string(samples[at / no * ni + c]);
    *where += ", channel " + std::to_string(at % no) + ": fast " + std::to_string(fast[at]) + ", stages " +
              std::to_string(stages[at]);
    return worst;
}

class DirectPathTest : public testing::TestWithParam<Ends> {};

TEST_P(DirectPathTest, GivesTheStagesResultsWithinOneLevelOverADenseLattice) {
    const auto t = Chain(GetParam().from, GetParam().to);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->direct()) << "a chain of matrix displays, CMYK input and L*a*b* must take the direct path";
    std::string where;
    EXPECT_LE(WorstAgainstStages(*t, &where), 1) << where;
}

INSTANTIATE_TEST_SUITE_P(Ends, DirectPathTest, testing::ValuesIn(DirectEndsList()), Name);

TEST(DirectPath, IsNotTakenWhereOtherStagesRun) {
    struct Case {
        const char* from;
        const char* to;
        int intent;
        const char* why;
    };
    const Case cases[] = {
        {"sRGB2014.icc", "AdobeRGB.icc", kAbsolute, "absolute colorimetry scales by the media white"},
        {"Display_P3_parametric.icc", "", kAbsolute, "absolute colorimetry of an input"},
        {"", "sRGB_LUT.icc", kAbsolute, "absolute colorimetry of an output"},
        {"Lexmark_X110.icc", "sRGB2014.icc", kPerceptual, "a lookup-table input"},
        {"sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc", kPerceptual, "a lookup-table output"},
        {"Gray_Gamma_22.icc", "", kPerceptual, "a grey input"},
        {"", "", kPerceptual, "L*a*b* to itself"},
        {"Half.CC", "sRGB2014.icc", kPerceptual, "an abstract profile that changes colours"},
    };
    for (const Case& c : cases) {
        const auto t = Chain(c.from, c.to, c.intent);
        ASSERT_TRUE(t) << c.why;
        EXPECT_FALSE(t->direct()) << c.why;
    }
    // A chain of more links than its two ends: display, printer, display.
    std::string error;
    auto srgb = Load("sRGB2014.icc"), swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    auto a = Join(*BuildLink(*srgb, kPerceptual, kInputLink, &error),
                  *BuildLink(*swop, kPerceptual, kOutputLink, &error), &error);
    auto b = Join(*a, *BuildLink(*swop, kPerceptual, kInputLink, &error), &error);
    auto c = Join(*b, *BuildLink(*srgb, kPerceptual, kOutputLink, &error), &error);
    ASSERT_TRUE(c) << error;
    EXPECT_FALSE(c->direct()) << "a proof through a printer runs its tables";
}

// Displays whose tone curves leave 0..1 or bend where the direct path
// reads them (written by the profile writer), to L*a*b*, from it, and to
// and from sRGB: every colour either takes the direct path within one
// level of the stages or is left to the other roads, to and from L*a*b*
// within one level whatever the road, and nothing reads outside its tables
// (the sanitizers watch). (Between two displays the sampled table, which
// checks no device results, may stand in: it is not held here.)
TEST(DirectPath, OddToneCurvesAreTakenWithinOneLevelOrRefused) {
    std::vector<double> flatTop(256);
    for (int i = 0; i < 256; ++i) flatTop[i] = std::min(1.0, i / 230.0);
    struct Case {
        const char* what;
        write::Bytes trc;
        bool direct;  // whether the display to L*a*b* takes the direct path
    };
    const Case cases[] = {
        {"a function of type 1 with a of 1.5", write::Parametric(1, {1.0, 1.5, 0.0}), false},
        {"a function of type 1 with a of 1.5 and a gamma of 2.2", write::Parametric(1, {2.2, 1.5, 0.0}),
         false},
        {"a negative gamma", write::Parametric(0, {-2.2}), false},
        {"a gamma with its sign bit set", write::Parametric(0, {-32765.8}), false},
        {"a huge gamma", write::Parametric(0, {32767.0}), true},
        {"huge parameters", write::Parametric(4, {30000.0, 30000.0, 30000.0, 30000.0, 0.5, 30000.0, 30000.0}),
         false},
        {"a line that jumps up to sRGB's power at d",
         write::Parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 0.2 / 12.92, 0.04045}), true},
        {"a table with a flat top from level 230", write::Curve(flatTop), true},
    };
    std::string error;
    auto srgb = Load("sRGB2014.icc");
    for (const Case& c : cases) {
        const write::Bytes bytes = testprofiles::DisplayOfCurve(c.trc);
        auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(p) << c.what << ": " << error;
        auto in = BuildLink(*p, kPerceptual, kInputLink, &error),
             out = BuildLink(*p, kPerceptual, kOutputLink, &error);
        ASSERT_TRUE(in && out) << c.what << ": " << error;
        const std::unique_ptr<Transform> chains[] = {
            Join(*in, *PcsIdentity(kSpaceLab), &error),
            Join(*PcsIdentity(kSpaceLab), *out, &error),
            Join(*in, *BuildLink(*srgb, kPerceptual, kOutputLink, &error), &error),
            Join(*BuildLink(*srgb, kPerceptual, kInputLink, &error), *out, &error),
        };
        const char* const names[] = {"to L*a*b*", "from L*a*b*", "to sRGB", "from sRGB"};
        EXPECT_EQ(chains[0]->direct() != nullptr, c.direct) << c.what;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(chains[i]) << c.what << " " << names[i];
            std::string where;
            const int worst = WorstAgainstStages(*chains[i], &where);
            if (chains[i]->direct() || i < 2) {
                EXPECT_LE(worst, 1) << c.what << " " << names[i] << ": " << where;
            }
        }
    }
}

// Channels in blue, green, red order, rows with padding, bottom-up rows and
// in place all give what one interleaved row gives.
TEST(DirectPath, FollowsTheBufferLayout) {
    const auto t = Chain("sRGB2014.icc", "Display_P3_parametric.icc");
    ASSERT_TRUE(t && t->direct());
    constexpr uint32_t kWidth = 7, kRows = 3;
    std::vector<uint8_t> rgb(kWidth * kRows * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> plain(rgb.size());
    std::string error;
    ASSERT_TRUE(Evaluate(*t, Interleaved(rgb.data(), false, kWidth * kRows),
                         Interleaved(plain.data(), false, kWidth * kRows), &error));
    // Blue, green, red pixels in rows of 32 bytes, last row first, converted in place.
    constexpr int32_t kStride = 32;
    std::vector<uint8_t> image(kStride * kRows, 0xEE);
    for (uint32_t y = 0; y < kRows; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                image[(kRows - 1 - y) * kStride + 3 * x + 2 - c] = rgb[(y * kWidth + x) * 3 + c];
    PixelBuffer b;
    b.sampleType = kSample8;
    b.width = kWidth;
    b.rows = kRows;
    b.channels = 3;
    b.pixelStride = 3;
    b.rowStride = -kStride;
    for (int c = 0; c < 3; ++c) b.channel[c] = image.data() + (kRows - 1) * kStride + 2 - c;
    ASSERT_TRUE(Evaluate(*t, b, b, &error)) << error;
    for (uint32_t y = 0; y < kRows; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(image[(kRows - 1 - y) * kStride + 3 * x + 2 - c], plain[(y * kWidth + x) * 3 + c])
                    << "pixel " << x << " of row " << y << ", channel " << c;
        for (int32_t pad = 3 * kWidth; pad < kStride; ++pad)
            EXPECT_EQ(image[(kRows - 1 - y) * kStride + pad], 0xEE) << "padding must stay as it was";
    }
}

// Strong cases: the white and black of one display are those of another,
// and L*a*b* white is display white.
TEST(DirectPath, KeepsWhiteAndBlack) {
    struct Case {
        const char* from;
        const char* to;
        uint8_t in[3];
        uint8_t out[3];
    };
    const Case cases[] = {
        {"sRGB2014.icc", "AdobeRGB.icc", {255, 255, 255}, {255, 255, 255}},
        {"sRGB2014.icc", "AdobeRGB.icc", {0, 0, 0}, {0, 0, 0}},
        {"Display_P3_parametric.icc", "sRGB_lcms.icc", {255, 255, 255}, {255, 255, 255}},
        {"", "sRGB2014.icc", {255, 128, 128}, {255, 255, 255}},
        {"", "AdobeRGB.icc", {0, 128, 128}, {0, 0, 0}},
        {"sRGB2014.icc", "", {255, 255, 255}, {255, 128, 128}},
        {"sRGB2014.icc", "", {0, 0, 0}, {0, 128, 128}},
    };
    for (const Case& c : cases) {
        const auto t = Chain(c.from, c.to);
        ASSERT_TRUE(t && t->direct());
        uint8_t in[3] = {c.in[0], c.in[1], c.in[2]}, out[3] = {};
        std::string error;
        ASSERT_TRUE(Evaluate(*t, Interleaved(in, false, 1), Interleaved(out, false, 1), &error));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.out[k], 1) << c.from << " to " << c.to << ", channel " << k;
    }
}

// The row loop gives exactly the general evaluation's 16-bit results
// narrowed, for every table it takes: three and four results, display,
// printer and L*a*b* ends.
TEST(GridRows, NarrowTheGeneralEvaluationsResultsExactly) {
    const Ends chains[] = {
        {"sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc"},
        {"Lexmark_X110.icc", "sRGB2014.icc"},
        {"Lexmark_X110.icc", ""},
        {"Upper_Right.icc", "AdobeRGB.icc"},
        {"Upper_Right.icc", "US_Web_Coated_SWOP_CMYK.icc"},
    };
    for (const Ends& c : chains) {
        const auto t = Chain(c.from, c.to);
        ASSERT_TRUE(t);
        ASSERT_FALSE(t->direct()) << c.from << " to " << c.to << " must take the table";
        const int no = t->outputs();
        std::vector<uint8_t> samples = DenseLattice(3);
        const uint32_t pixels = static_cast<uint32_t>(samples.size() / 3);
        std::vector<uint8_t> narrow(size_t{pixels} * no), wide(narrow.size() * 2);
        std::string error;
        ASSERT_TRUE(Evaluate(*t, Interleaved(samples.data(), false, pixels),
                             Interleaved(narrow.data(), false, pixels, no), &error));
        ASSERT_TRUE(Evaluate(*t, Interleaved(samples.data(), false, pixels),
                             Interleaved(wide.data(), true, pixels, no), &error));
        size_t differ = 0;
        for (size_t i = 0; i < narrow.size(); ++i) {
            const uint32_t v16 = wide[2 * i] | wide[2 * i + 1] << 8;
            differ += narrow[i] != static_cast<uint8_t>((v16 * 255 + 32767) / 65535);
        }
        EXPECT_EQ(differ, 0u) << c.from << " to " << c.to;
    }
}

}  // namespace
