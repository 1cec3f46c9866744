// The engine's fast roads for 8-bit samples against the general
// evaluation. The direct road (iccdirect.h) and the table road (icctable.h)
// against the stages they stand for: their own results come from the same
// transform fed 16-bit samples of the same values (b x 257), which those
// roads leave to the stages, evaluated exactly in doubles. The sampled
// table's 8-bit row loop (iccgrid.h) against the table's general
// evaluation, which 16-bit results still take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sprof/core/iccroads.h"
#include "platform/sprof/core/icctable.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/lattice.h"
#include "platform/sprof/tests/testprofiles.h"

using namespace sprof;
using halvo::FourCC;

namespace {

write::Header PrinterHeader(uint32_t space) {
    write::Header h;
    h.deviceClass = FourCC("prtr");
    h.colourSpace = space;
    h.pcs = FourCC("Lab ");
    return h;
}

std::vector<write::Tag> PrinterTags(const char* name) {
    return {{FourCC("desc"), write::Text(name)}, {FourCC("wtpt"), write::Xyz(0.9642, 1.0, 0.8249)}};
}

// A press whose black takes L* from 100 to 40 in its first 3 % and then
// slowly to 0 (a sharp black generation), over a table of 33 nodes on black
// and 3 on cyan, magenta and yellow, which add chroma and darken a little.
write::Bytes SharpBlackPress() {
    write::Lut lut;
    lut.inputs = 4;
    lut.a = {write::Curve(), write::Curve(), write::Curve(), write::Curve()};
    lut.b = {write::Curve(), write::Curve(), write::Curve()};
    lut.grid = {3, 3, 3, 33};
    for (int c = 0; c < 3; ++c)
        for (int m = 0; m < 3; ++m)
            for (int y = 0; y < 3; ++y)
                for (int k = 0; k < 33; ++k) {
                    const double black = k == 0 ? 100 : (k == 1 ? 40 : 35.0 * (32 - k) / 30);
                    const double L = black * (1 - 0.1 * (c + m + y) / 3);
                    const double a = 30 * (m - c) * L / 100, b = 30 * (y - (c + m) / 2.0) * L / 100;
                    lut.values.insert(lut.values.end(), {L / 100, (a + 128) / 255, (b + 128) / 255});
                }
    auto tags = PrinterTags("Sharp black");
    tags.push_back({FourCC("A2B0"), write::LutAtoB(lut)});
    return write::Profile(PrinterHeader(FourCC("CMYK")), tags);
}

// An RGB printer's legacy table from L*a*b* (lut16, L* of 100 at 0xFF00):
// input tables that bend a* and b* around the neutral axis, 9 nodes whose
// values turn L*, a*, b* into red, green, blue, output tables of a gamma.
write::Bytes Lut16Printer() {
    write::Lut16 lut;
    lut.points = 9;
    for (int c = 0; c < 3; ++c) {
        std::vector<double> in, out;
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            in.push_back(c == 0 ? x : 0.5 + 0.5 * std::cbrt(2 * x - 1) * std::fabs(std::cbrt(2 * x - 1)));
            out.push_back(std::pow(x, 1 / 1.8));
        }
        lut.in.push_back(in);
        lut.out.push_back(out);
    }
    for (int l = 0; l < 9; ++l)
        for (int a = 0; a < 9; ++a)
            for (int b = 0; b < 9; ++b) {
                const double L = l / 8.0, A = a / 8.0 - 0.5, B = b / 8.0 - 0.5;
                auto unit = [](double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); };
                lut.values.insert(lut.values.end(),
                                  {unit(L * L + A * 0.8), unit(L * L - A * 0.4 - B * 0.2), unit(L * L - B)});
            }
    auto tags = PrinterTags("Legacy L*a*b* table");
    tags.push_back({FourCC("B2A0"), write::Lut16Tag(lut)});
    return write::Profile(PrinterHeader(FourCC("RGB ")), tags);
}

// A printer whose table from L*a*b* holds values a 16-bit step above 0
// that its output curves (x^1/8) spread over many 8-bit levels: no table
// of 16-bit results holds them within one level.
write::Bytes SteepCurvePrinter() {
    write::Lut lut;
    lut.b = {write::Curve(), write::Curve(), write::Curve()};
    const write::Bytes steep = write::Parametric(0, {1.0 / 8});
    lut.a = {steep, steep, steep};
    lut.grid = {2, 2, 2};
    for (int l = 0; l < 2; ++l)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) lut.values.insert(lut.values.end(), {l / 65535.0, a / 65535.0, 0.5});
    auto tags = PrinterTags("Steep output curves");
    tags.push_back({FourCC("B2A0"), write::LutBtoA(lut)});
    return write::Profile(PrinterHeader(FourCC("RGB ")), tags);
}

// A CMYK printer whose table from L*a*b* (9 nodes an axis, a smooth
// separation) is followed by the output curve given on every channel.
write::Bytes PrinterOfOutputCurve(const write::Bytes& curve) {
    write::Lut lut;
    lut.inputs = 3;
    lut.outputs = 4;
    lut.b = {write::Curve(), write::Curve(), write::Curve()};
    lut.a = {curve, curve, curve, curve};
    lut.grid = {9, 9, 9};
    for (int l = 0; l < 9; ++l)
        for (int a = 0; a < 9; ++a)
            for (int b = 0; b < 9; ++b) {
                const double L = l / 8.0, A = a / 8.0 - 0.5, B = b / 8.0 - 0.5;
                auto unit = [](double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); };
                lut.values.insert(lut.values.end(), {unit(1 - L - A / 4), unit(1 - L + A / 4),
                                                     unit(1 - L + B / 4), unit(0.8 - L)});
            }
    auto tags = PrinterTags("Output curves");
    tags.push_back({FourCC("B2A0"), write::LutBtoA(lut)});
    return write::Profile(PrinterHeader(FourCC("CMYK")), tags);
}

// A curve of 65,535 entries that climbs in the given number of equal
// steps, flat between them.
write::Bytes Staircase(int steps) {
    std::vector<double> entries(65535);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::min(1.0, std::floor(static_cast<double>(i) / (entries.size() - 1) * steps) / steps);
    return write::Curve(entries);
}

// A scanner whose A2B0 into XYZ is a table of 2 nodes an axis holding its
// corners moved a little inwards (so the table gives 0.03 + 0.9 x of its
// input x: levels fall between 16-bit values), then the M curves given, the
// colorants of sRGB as a matrix over the XYZ encoding (1.0 at 0.5) with the
// offsets given, and the B curves given, as lutAtoB tables of cameras and
// scanners are.
write::Bytes MatrixHeadScanner(const write::Bytes& m, const write::Bytes& b, double offset = 0.0) {
    write::Lut lut;
    lut.a = {write::Curve(), write::Curve(), write::Curve()};
    lut.m = {m, m, m};
    lut.b = {b, b, b};
    const double colorants[3][3] = {
        {0.4361, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};
    for (const auto& row : colorants)
        for (double v : row) lut.matrix.push_back(0.5 * v);
    lut.matrix.insert(lut.matrix.end(), {offset, -offset, offset});
    lut.grid = {2, 2, 2};
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int bl = 0; bl < 2; ++bl)
                lut.values.insert(lut.values.end(), {0.03 + 0.9 * r, 0.03 + 0.9 * g, 0.03 + 0.9 * bl});
    write::Header h;
    h.deviceClass = FourCC("scnr");
    h.colourSpace = FourCC("RGB ");
    h.pcs = FourCC("XYZ ");
    return write::Profile(h, {{FourCC("desc"), write::Text("Matrix head")},
                              {FourCC("wtpt"), write::Xyz(0.9642, 1.0, 0.8249)},
                              {FourCC("A2B0"), write::LutAtoB(lut)}});
}

// An M curve that jumps (type 3: 0.2 x below d, x from d on) just under the table's result for one
// lattice level on every channel, and above the 16-bit value nearest that
// result: a head that reads the curve there at 16 bits, or in floats
// without a margin for the jump, lands below it, some hundred levels off.
// The table holds 16-bit corners 0.03 and 0.93, so level L gives
// lo + L / 255 (hi - lo); d is a multiple of 2^-16, as the tag stores it.
write::Bytes JumpUnderALevel() {
    const double lo = std::round(0.03 * 65535) / 65535, hi = std::round(0.93 * 65535) / 65535;
    for (int level = 4; level < 252; level += 4) {
        const double x = lo + level / 255.0 * (hi - lo);
        const double nearest = std::round(x * 65535) / 65535;
        const double d = std::floor((x - 1e-10) * 65536) / 65536;
        if (nearest < d) return write::Parametric(3, {1.0, 1.0, 0.0, 0.2, d});
    }
    ADD_FAILURE() << "no level's result lies above a multiple of 2^-16 over its 16-bit value";
    return write::Curve();
}

// Profiles the tests write: "Lab.CC", the abstract L*a*b* identity as most
// tools write it (A2B0 of identity curves only), "Half.CC", an abstract
// profile that halves a* and b*, and the printers above.
const std::map<std::string, std::function<write::Bytes()>>& Written() {
    static const std::map<std::string, std::function<write::Bytes()>> written = {
        {"Lab.CC", [] { return testprofiles::AbstractLab(false); }},
        {"Half.CC", [] { return testprofiles::AbstractLab(true); }},
        {"SharpBlack.icc", SharpBlackPress},
        {"Press.icc", testprofiles::PressProfile},
        {"Lut16Printer.icc", Lut16Printer},
        {"SteepCurve.icc", SteepCurvePrinter},
        {"SpreadLab.icc", testprofiles::SpreadLabOutputProfile},
        {"MatrixHead.icc", [] { return MatrixHeadScanner(write::Curve({1.0 / 1.2}), write::Curve(), 0.01); }},
        {"SteepMatrixHead.icc",
         [] { return MatrixHeadScanner(write::Parametric(0, {1.0 / 8}), write::Curve()); }},
        {"JumpMatrixHead.icc", [] { return MatrixHeadScanner(JumpUnderALevel(), write::Curve()); }},
        {"CurvedAfterMatrix.icc",
         [] { return MatrixHeadScanner(write::Curve(), write::Curve({1.0 / 2.2})); }},
    };
    return written;
}

// A fixture or a profile of Written().
std::unique_ptr<Profile> Load(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (Written().count(name)) {
        bytes = Written().at(name)();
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

// Rows of one line, three channels unless said.
PixelBuffer Interleaved(uint8_t* data, bool sixteen, uint32_t width, int channels = 3) {
    return testlattice::Interleaved(data, channels, sixteen, width);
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
        list.push_back({"SharpBlack.icc", a});
        list.push_back({"Lexmark_X110.icc", a});
        // M curves and a matrix after the table.
        list.push_back({"Upper_Right.icc", a});
        list.push_back({"MatrixHead.icc", a});
        list.push_back({"SteepMatrixHead.icc", a});
        list.push_back({"JumpMatrixHead.icc", a});
        list.push_back({"Lab.CC", a});
        list.push_back({a, "Lab.CC"});
    }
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

void ExpectWithinOneLevelOfTheStages(const Transform& t, const std::string& what) {
    std::string where;
    EXPECT_LE(WorstAgainstStages(t, &where), 1) << what << ": " << where;
}

class DirectRoadTest : public testing::TestWithParam<Ends> {};

TEST_P(DirectRoadTest, GivesTheStagesResultsWithinOneLevelOverADenseLattice) {
    const auto t = Chain(GetParam().from, GetParam().to);
    ASSERT_TRUE(t);
    ASSERT_TRUE(HasRoad(*t, kDirectRoad))
        << "a chain of matrix displays, CMYK input and L*a*b* must take the direct road";
    ExpectWithinOneLevelOfTheStages(*t, "direct");
}

INSTANTIATE_TEST_SUITE_P(Ends, DirectRoadTest, testing::ValuesIn(DirectEndsList()), Name);

// Chains that a road's maker refuses, each with why.
struct Refusal {
    const char* from;
    const char* to;
    int intent;
    const char* why;
};

void ExpectNoRoad(RoadKind road, const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        const auto t = Chain(c.from, c.to, c.intent);
        ASSERT_TRUE(t) << c.why;
        EXPECT_FALSE(HasRoad(*t, road)) << RoadName(road) << ": " << c.why;
    }
}

TEST(DirectRoad, IsNotTakenWhereOtherStagesRun) {
    ExpectNoRoad(
        kDirectRoad,
        {
            {"sRGB2014.icc", "AdobeRGB.icc", kAbsolute, "absolute colorimetry scales by the media white"},
            {"Display_P3_parametric.icc", "", kAbsolute, "absolute colorimetry of an input"},
            {"", "sRGB_LUT.icc", kAbsolute, "absolute colorimetry of an output"},
            {"Lexmark_X110.icc", "sRGB2014.icc", kAbsolute, "absolute colorimetry of a lookup-table input"},
            {"sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc", kPerceptual, "a lookup-table output"},
            {"Gray_Gamma_22.icc", "", kPerceptual, "a grey input"},
            {"", "", kPerceptual, "L*a*b* to itself"},
            {"Half.CC", "sRGB2014.icc", kPerceptual, "an abstract profile that changes colours"},
            {"CurvedAfterMatrix.icc", "sRGB2014.icc", kPerceptual,
             "curves after a device table's matrix, which the head does not bound"},
        });
    // A chain of more links than its two ends: display, printer, display.
    std::string error;
    auto srgb = Load("sRGB2014.icc"), swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    auto a = Join(*BuildLink(*srgb, kPerceptual, kInputLink, &error),
                  *BuildLink(*swop, kPerceptual, kOutputLink, &error), &error);
    auto b = Join(*a, *BuildLink(*swop, kPerceptual, kInputLink, &error), &error);
    auto c = Join(*b, *BuildLink(*srgb, kPerceptual, kOutputLink, &error), &error);
    ASSERT_TRUE(c) << error;
    EXPECT_FALSE(HasRoad(*c, kDirectRoad)) << "a proof through a printer runs its tables";
}

// Displays whose tone curves leave 0..1 or bend where the direct road
// reads them (written by the profile writer), to L*a*b*, from it, and to
// and from sRGB: every colour either takes the direct road within one
// level of the stages or is left to the other roads, to and from L*a*b*
// within one level whatever the road, and nothing reads outside its tables
// (the sanitizers watch).
TEST(DirectRoad, OddToneCurvesAreTakenWithinOneLevelOrRefused) {
    std::vector<double> flatTop(256);
    for (int i = 0; i < 256; ++i) flatTop[i] = std::min(1.0, i / 230.0);
    struct Case {
        const char* what;
        write::Bytes trc;
        bool direct;  // whether the display to L*a*b* takes the direct road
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
        EXPECT_EQ(HasRoad(*chains[0], kDirectRoad), c.direct) << c.what;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(chains[i]) << c.what << " " << names[i];
            std::string where;
            const int worst = WorstAgainstStages(*chains[i], &where);
            EXPECT_LE(worst, 1) << c.what << " " << names[i] << ": " << where;
            EXPECT_FALSE(HasRoad(*chains[i], kGridRoad)) << c.what << " " << names[i];
        }
    }
}

// Channels in blue, green, red order, rows with padding, bottom-up rows and
// in place all give what one interleaved row gives.
TEST(DirectRoad, FollowsTheBufferLayout) {
    const auto t = Chain("sRGB2014.icc", "Display_P3_parametric.icc");
    ASSERT_TRUE(t && HasRoad(*t, kDirectRoad));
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
TEST(DirectRoad, KeepsWhiteAndBlack) {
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
        ASSERT_TRUE(t && HasRoad(*t, kDirectRoad));
        uint8_t in[3] = {c.in[0], c.in[1], c.in[2]}, out[3] = {};
        std::string error;
        ASSERT_TRUE(Evaluate(*t, Interleaved(in, false, 1), Interleaved(out, false, 1), &error));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], c.out[k], 1) << c.from << " to " << c.to << ", channel " << k;
    }
}

struct TableCase {
    const char* from;  // "" for L*a*b*
    const char* to;
    int intent;
};

class TableRoadTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableRoadTest, GivesTheStagesResultsWithinOneLevelOverADenseLattice) {
    const auto t = Chain(GetParam().from, GetParam().to, GetParam().intent);
    ASSERT_TRUE(t);
    ASSERT_TRUE(HasRoad(*t, kTableRoad)) << "L*a*b* into a lookup table must take the table road";
    ExpectWithinOneLevelOfTheStages(*t, "table");
}

INSTANTIATE_TEST_SUITE_P(Chains, TableRoadTest,
                         testing::Values(TableCase{"", "US_Web_Coated_SWOP_CMYK.icc", kPerceptual},
                                         TableCase{"", "US_Web_Coated_SWOP_CMYK.icc", kRelative},
                                         TableCase{"", "US_Web_Coated_SWOP_CMYK.icc", kSaturation},
                                         TableCase{"Lab.CC", "US_Web_Coated_SWOP_CMYK.icc", kPerceptual},
                                         TableCase{"", "Lut16Printer.icc", kPerceptual},
                                         TableCase{"", "SteepCurve.icc", kPerceptual}),
                         [](const testing::TestParamInfo<TableCase>& tableCase) {
                             const std::string to = tableCase.param.to;
                             return std::string(tableCase.param.from[0] ? "LabCC" : "Lab") + "_to_" +
                                    (to[0] == 'U' ? "SWOP" : to.substr(0, to.find('.'))) + "_intent" +
                                    std::to_string(tableCase.param.intent);
                         });

// Output curves steep or stepped enough that one 16-bit step of the
// table's result is worth more than a level somewhere: where the bound
// does not hold the road's results (the road used to miss them by up to
// 122 levels), their pixels are evaluated exactly; gentler curves are
// bounded everywhere. Within one level of the stages either way.
TEST(TableRoad, EvaluatesExactlyWhereTheOutputCurvesDoNotHoldItWithinOneLevel) {
    struct Case {
        const char* what;
        write::Bytes curve;
        bool bounded;  // every 16-bit value of the results
    };
    const Case cases[] = {
        {"no output curves", write::Curve(), true},
        {"a gamma of 1/2.2", write::Parametric(0, {1 / 2.2}), true},
        {"a gamma of 1/4", write::Parametric(0, {1.0 / 4}), false},
        {"a gamma of 1/8", write::Parametric(0, {1.0 / 8}), false},
        {"a gamma of 1/16", write::Parametric(0, {1.0 / 16}), false},
        {"a gamma of 1/16 as a curve's one entry", write::Curve({1.0 / 16}), false},
        {"a staircase of 16 steps in 65,535 entries", Staircase(16), false},
        {"a staircase of 4 steps in 65,535 entries", Staircase(4), false},
        {"a staircase of 4,096 steps in 65,535 entries", Staircase(4096), true},
    };
    std::string error;
    for (const Case& c : cases) {
        const write::Bytes bytes = PrinterOfOutputCurve(c.curve);
        auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(p) << c.what << ": " << error;
        for (int intent : {kPerceptual, kRelative}) {
            auto out = BuildLink(*p, intent, kOutputLink, &error);
            ASSERT_TRUE(out) << c.what << ": " << error;
            auto t = Join(*PcsIdentity(kSpaceLab), *out, &error);
            ASSERT_TRUE(t) << error;
            ASSERT_TRUE(HasRoad(*t, kTableRoad)) << c.what;
            const double exact = TableRoadExactShare(t->road(kTableRoad, MakeTableRoad));
            if (c.bounded) {
                EXPECT_EQ(exact, 0.0) << c.what;
            } else {
                EXPECT_GT(exact, 0.0) << c.what;
                EXPECT_LT(exact, 0.5) << c.what << ": the road evaluates most values exactly";
            }
            ExpectWithinOneLevelOfTheStages(*t, c.what);
        }
    }
}

// CMYK and RGB lookup tables to L*a*b* take the table road on their own
// nodes: the press with a sharp black generation on 33 nodes, which no
// sampled grid of 17 held, among them.
TEST(TableRoad, TakesDeviceTablesToTheConnectionSpaceOnTheirOwnNodes) {
    for (const char* from : {"US_Web_Coated_SWOP_CMYK.icc", "SharpBlack.icc", "Lexmark_X110.icc"})
        for (int intent : {kPerceptual, kRelative}) {
            const auto t = Chain(from, "", intent);
            ASSERT_TRUE(t);
            EXPECT_TRUE(HasRoad(*t, kTableRoad)) << from;
            ExpectWithinOneLevelOfTheStages(*t, from);
        }
}

// A press of heavy grey replacement and a sharp black (33 nodes on
// black), perceptual and relative: out of it to a display by the direct
// road and to L*a*b* by the table road, into it from L*a*b* by the table
// road, each within one level of the stages.
TEST(PressRoads, TakeTheirFastRoadsWithinOneLevel) {
    const struct {
        Ends ends;
        RoadKind road;
    } chains[] = {
        {{"Press.icc", "sRGB2014.icc"}, kDirectRoad},
        {{"Press.icc", "AdobeRGB.icc"}, kDirectRoad},
        {{"Press.icc", ""}, kTableRoad},
        {{"", "Press.icc"}, kTableRoad},
    };
    for (int intent : {kPerceptual, kRelative})
        for (const auto& c : chains) {
            const auto t = Chain(c.ends.from, c.ends.to, intent);
            ASSERT_TRUE(t);
            const std::string what =
                std::string(c.ends.from) + " to " + c.ends.to + ", intent " + std::to_string(intent);
            EXPECT_TRUE(HasRoad(*t, c.road)) << what << ": the " << RoadName(c.road) << " road";
            ExpectWithinOneLevelOfTheStages(*t, what);
        }
}

// The grid has no bound on its error into RGB, grey or a connection
// space: those chains take another road or none.
TEST(GridRoad, IsNotMadeIntoRgbGreyOrTheConnectionSpace) {
    ExpectNoRoad(kGridRoad, {
                                {"Upper_Right.icc", "AdobeRGB.icc", kPerceptual, "into a display"},
                                {"Upper_Right.icc", "", kPerceptual, "into L*a*b*"},
                                {"Lexmark_X110.icc", "sRGB2014.icc", kPerceptual, "into a display"},
                                {"sRGB2014.icc", "Lut16Printer.icc", kPerceptual, "into an RGB printer"},
                                {"sRGB2014.icc", "Gray_Gamma_22.icc", kPerceptual, "into grey"},
                            });
    for (const char* to : {"sRGB2014.icc", "Lut16Printer.icc"}) {
        const auto t = Chain("Upper_Right.icc", to);
        ASSERT_TRUE(t);
        ExpectWithinOneLevelOfTheStages(*t, std::string("Upper_Right to ") + to);
    }
}

TEST(TableRoad, IsNotMadeForOtherChains) {
    ExpectNoRoad(kTableRoad, {
                                 {"", "US_Web_Coated_SWOP_CMYK.icc", kAbsolute,
                                  "absolute colorimetry converts through XYZ"},
                                 {"sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc", kPerceptual,
                                  "device input takes the sampled grid"},
                                 {"", "SpreadLab.icc", kPerceptual, "a matrix stands before the table"},
                                 {"", "sRGB2014.icc", kPerceptual, "no table"},
                             });
    std::string error;
    const auto gamut =
        Join(*PcsIdentity(kSpaceLab),
             *BuildLink(*Load("US_Web_Coated_SWOP_CMYK.icc"), kPerceptual, kGamutLink, &error), &error);
    ASSERT_TRUE(gamut) << error;
    EXPECT_FALSE(HasRoad(*gamut, kTableRoad)) << "a gamut mask is read as zero or not";
}

// Every road (or those given) switched off for the length of a scope.
class RoadsOff {
public:
    RoadsOff() {
        for (int r = 0; r < kRoadKinds; ++r) roads_.push_back(static_cast<RoadKind>(r));
        Switch(false);
    }
    explicit RoadsOff(std::vector<RoadKind> roads) : roads_(std::move(roads)) { Switch(false); }
    ~RoadsOff() { Switch(true); }

private:
    void Switch(bool on) {
        for (RoadKind r : roads_) SwitchRoad(r, on);
    }
    std::vector<RoadKind> roads_;
};

// With the roads switched off, 8-bit samples take the stages exactly: the
// results are those of 16-bit samples of the same values, narrowed, which
// no road gives on every colour. Switched on again, the roads made before
// are taken again.
TEST(RoadSwitches, LeaveEveryColourToTheStages) {
    const struct {
        Ends ends;
        RoadKind road;
    } chains[] = {
        {{"sRGB2014.icc", "AdobeRGB.icc"}, kDirectRoad},
        {{"US_Web_Coated_SWOP_CMYK.icc", "sRGB2014.icc"}, kDirectRoad},
        {{"", "US_Web_Coated_SWOP_CMYK.icc"}, kTableRoad},
        {{"sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc"}, kGridRoad},
    };
    for (const auto& c : chains) {
        const auto t = Chain(c.ends.from, c.ends.to);
        ASSERT_TRUE(t && HasRoad(*t, c.road)) << RoadName(c.road);
        const int ni = t->inputs(), no = t->outputs();
        std::vector<uint8_t> samples = DenseLattice(ni);
        const uint32_t pixels = static_cast<uint32_t>(samples.size() / ni);
        const std::vector<uint8_t> stages = ThroughStages(*t, samples);
        std::vector<uint8_t> fast(stages.size()), off(stages.size());
        std::string error;
        const PixelBuffer in = Interleaved(samples.data(), false, pixels, ni);
        ASSERT_TRUE(Evaluate(*t, in, Interleaved(fast.data(), false, pixels, no), &error));
        {
            RoadsOff all;
            EXPECT_FALSE(RoadIsOn(c.road));
            ASSERT_TRUE(Evaluate(*t, in, Interleaved(off.data(), false, pixels, no), &error));
        }
        EXPECT_TRUE(off == stages) << "the " << RoadName(c.road) << " road switched off";
        EXPECT_FALSE(fast == stages) << "the " << RoadName(c.road) << " road should differ somewhere";
        std::vector<uint8_t> again(stages.size());
        ASSERT_TRUE(Evaluate(*t, in, Interleaved(again.data(), false, pixels, no), &error));
        EXPECT_TRUE(again == fast) << "the " << RoadName(c.road) << " road switched on again";
    }
}

// The row loop gives exactly the general evaluation's 16-bit results
// narrowed, for every table it takes: separations from display and
// lookup-table inputs.
TEST(GridRows, NarrowTheGeneralEvaluationsResultsExactly) {
    const Ends chains[] = {
        {"sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc"},
        {"Lexmark_X110.icc", "US_Web_Coated_SWOP_CMYK.icc"},
        {"AdobeRGB.icc", "US_Web_Coated_SWOP_CMYK.icc"},
        {"Upper_Right.icc", "US_Web_Coated_SWOP_CMYK.icc"},
    };
    for (const Ends& c : chains) {
        const auto t = Chain(c.from, c.to);
        ASSERT_TRUE(t);
        ASSERT_TRUE(HasRoad(*t, kGridRoad)) << c.from << " to " << c.to << " must take the grid";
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
