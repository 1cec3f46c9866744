// The engine beside Little CMS on the same profiles and buffers, in one run:
// 4 megapixels (2048 rows of 2048 pixels) of 8-bit samples from one
// profile's device space (or 8-bit L*a*b*) to another's, perceptual intent
// unless a road says relative,
// over matrix-shaper and lookup-table profiles. Each run converts the whole
// image in one call; items are pixels. The First_ rows measure a
// transform's first use: making it from profiles already read, plus its
// first row of 2048 pixels (the engine samples its grid there).
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/testprofiles.h"

namespace {

constexpr uint32_t kSide = 2048;
constexpr size_t kPixels = size_t{kSide} * kSide;

// One road: the profiles at its two ends, null for 8-bit L*a*b*, and the
// intent (perceptual unless given).
struct Road {
    const char* name;
    const char* from;
    const char* to;
    int intent = 0;
};
const Road kRoads[] = {
    {"sRGB_to_AdobeRGB", "sRGB2014.icc", "AdobeRGB.icc"},
    {"sRGB_to_DisplayP3", "sRGB2014.icc", "Display_P3_parametric.icc"},
    {"LexmarkLUT_to_sRGB", "Lexmark_X110.icc", "sRGB2014.icc"},
    {"UpperRightLUT_to_AdobeRGB", "Upper_Right.icc", "AdobeRGB.icc"},
    {"sRGB_to_Lab", "sRGB2014.icc", nullptr},
    {"LexmarkLUT_to_Lab", "Lexmark_X110.icc", nullptr},
    {"Lab_to_sRGB", nullptr, "sRGB2014.icc"},
    {"Lab_to_AdobeRGB", nullptr, "AdobeRGB.icc"},
    {"Lab_to_SWOP_CMYK", nullptr, "US_Web_Coated_SWOP_CMYK.icc"},
    {"sRGB_to_SWOP_CMYK", "sRGB2014.icc", "US_Web_Coated_SWOP_CMYK.icc"},
    {"SWOP_CMYK_to_sRGB", "US_Web_Coated_SWOP_CMYK.icc", "sRGB2014.icc"},
    {"SWOP_CMYK_to_DisplayP3", "US_Web_Coated_SWOP_CMYK.icc", "Display_P3_parametric.icc"},
    // Displays of 65,535-entry curve tables, written here: all zero, and
    // flat below 10 % and above 90 % with a gamma of 2.2 between. Their
    // output inverts the tables pixel by pixel (no direct road). Little CMS
    // makes no transform of tables that long; its row is the same curve in
    // 4,096 entries.
    {"Lab_to_ZeroTables", nullptr, "written:zero"},
    {"Lab_to_FlatEndedTables", nullptr, "written:flat"},
    {"Lab_to_FlatEndedTables4096", nullptr, "written:flat4096"},
    // A press written here: heavy grey component replacement and a sharp
    // black generation (33 nodes on black), perceptual and relative.
    {"Press_to_sRGB", "written:press", "sRGB2014.icc"},
    {"Press_to_sRGB_Relative", "written:press", "sRGB2014.icc", 1},
    {"Press_to_Lab", "written:press", nullptr},
    {"Press_to_Lab_Relative", "written:press", nullptr, 1},
    {"Lab_to_Press", nullptr, "written:press"},
    {"Lab_to_Press_Relative", nullptr, "written:press", 1},
    {"sRGB_to_Press", "sRGB2014.icc", "written:press"},
    // Displays of parametric curves of a gamma of 0 and of -2.2, whose
    // inverses are searched (no direct road).
    {"Lab_to_GammaZero", nullptr, "written:gamma0"},
    {"Lab_to_NegativeGamma", nullptr, "written:negative"},
};

// A written display's bytes.
std::vector<uint8_t> Written(const std::string& which) {
    if (which == "press") return sprof::testprofiles::PressProfile();
    if (which == "gamma0" || which == "negative")
        return sprof::testprofiles::DisplayOfCurve(
            sprof::write::Parametric(0, {which == "gamma0" ? 0.0 : -2.2}));
    std::vector<double> table(which == "flat4096" ? 4096 : 65535, 0.0);
    if (which != "zero")
        for (size_t i = 0; i < table.size(); ++i) {
            const double x = std::min(1.0, std::max(0.0, (i / (table.size() - 1.0) - 0.1) / 0.8));
            table[i] = std::pow(x, 2.2);
        }
    return sprof::testprofiles::DisplayOfCurve(sprof::write::Curve(table));
}

const std::vector<uint8_t>& Fixture(const char* name) {
    static std::map<std::string, std::vector<uint8_t>> files;
    std::vector<uint8_t>& bytes = files[name];
    if (bytes.empty() && std::string(name).rfind("written:", 0) == 0) {
        bytes = Written(std::string(name).substr(8));
    } else if (bytes.empty()) {
        std::ifstream f(std::string(SPROF_FIXTURES_DIR) + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    return bytes;
}

const sprof::Profile& Parsed(const char* name) {
    static std::map<std::string, std::unique_ptr<sprof::Profile>> profiles;
    auto& p = profiles[name];
    if (!p) {
        std::string error;
        p = sprof::Profile::Parse(Fixture(name).data(), Fixture(name).size(), &error);
    }
    return *p;
}

int Channels(const char* profile) {
    return profile ? sprof::SpaceChannels(Parsed(profile).header().colourSpace) : 3;
}

const std::vector<uint8_t>& Image(int channels) {
    static std::vector<uint8_t> images[5];
    std::vector<uint8_t>& v = images[channels];
    if (v.empty()) {
        v.resize(kPixels * channels);
        std::mt19937 rng(1);
        for (auto& b : v) b = static_cast<uint8_t>(rng());
    }
    return v;
}

sprof::PixelBuffer Rows(const uint8_t* data, int channels, uint32_t rows) {
    sprof::PixelBuffer b;
    b.sampleType = sprof::kSample8;
    b.width = kSide;
    b.rows = rows;
    b.pixelStride = channels;
    b.rowStride = channels * static_cast<int32_t>(kSide);
    b.channels = channels;
    for (int c = 0; c < channels; ++c) b.channel[c] = const_cast<uint8_t*>(data) + c;
    return b;
}

std::unique_ptr<sprof::Transform> OurChain(const Road& road) {
    std::string e;
    auto in = road.from ? sprof::BuildLink(Parsed(road.from), road.intent, sprof::kInputLink, &e)
                        : sprof::PcsIdentity(sprof::kSpaceLab);
    auto out = road.to ? sprof::BuildLink(Parsed(road.to), road.intent, sprof::kOutputLink, &e)
                       : sprof::PcsIdentity(sprof::kSpaceLab);
    return in && out ? sprof::Join(*in, *out, &e) : nullptr;
}

struct LcmsEnds {
    cmsHPROFILE from, to;
    cmsUInt32Number fromType, toType;
};

cmsUInt32Number LcmsType(const char* profile) {
    const int n = Channels(profile);
    if (!profile) return TYPE_Lab_8;
    return n == 4 ? TYPE_CMYK_8 : TYPE_RGB_8;
}

LcmsEnds LcmsOpen(const Road& road) {
    auto open = [](const char* name) {
        if (!name) return cmsCreateLab4Profile(nullptr);
        const auto& b = Fixture(name);
        return cmsOpenProfileFromMem(b.data(), static_cast<cmsUInt32Number>(b.size()));
    };
    return {open(road.from), open(road.to), LcmsType(road.from), LcmsType(road.to)};
}

void Ours(benchmark::State& state, const Road& road) {
    auto t = OurChain(road);
    if (!t) return state.SkipWithError("the engine made no transform");
    const int ni = Channels(road.from), no = Channels(road.to);
    std::vector<uint8_t> dst(kPixels * no);
    std::string e;
    const auto in = Rows(Image(ni).data(), ni, kSide), out = Rows(dst.data(), no, kSide);
    sprof::Evaluate(*t, in, out, &e);  // set-up is measured by the First_ rows
    for (auto _ : state) {
        sprof::Evaluate(*t, in, out, &e);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void Lcms(benchmark::State& state, const Road& road) {
    LcmsEnds ends = LcmsOpen(road);
    cmsHTRANSFORM t = cmsCreateTransform(ends.from, ends.fromType, ends.to, ends.toType, road.intent, 0);
    if (!t) return state.SkipWithError("Little CMS made no transform");
    std::vector<uint8_t> dst(kPixels * Channels(road.to));
    const uint8_t* src = Image(Channels(road.from)).data();
    for (auto _ : state) {
        cmsDoTransform(t, src, dst.data(), static_cast<cmsUInt32Number>(kPixels));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    cmsDeleteTransform(t);
    cmsCloseProfile(ends.from);
    cmsCloseProfile(ends.to);
}

void OursFirst(benchmark::State& state, const Road& road) {
    const int ni = Channels(road.from), no = Channels(road.to);
    std::vector<uint8_t> dst(size_t{kSide} * no);
    std::string e;
    const auto in = Rows(Image(ni).data(), ni, 1), out = Rows(dst.data(), no, 1);
    for (auto _ : state) {
        auto t = OurChain(road);
        if (!t) return state.SkipWithError("the engine made no transform");
        sprof::Evaluate(*t, in, out, &e);
        benchmark::DoNotOptimize(dst.data());
    }
}

void LcmsFirst(benchmark::State& state, const Road& road) {
    LcmsEnds ends = LcmsOpen(road);
    std::vector<uint8_t> dst(size_t{kSide} * Channels(road.to));
    const uint8_t* src = Image(Channels(road.from)).data();
    for (auto _ : state) {
        cmsHTRANSFORM t = cmsCreateTransform(ends.from, ends.fromType, ends.to, ends.toType, road.intent, 0);
        if (!t) return state.SkipWithError("Little CMS made no transform");
        cmsDoTransform(t, src, dst.data(), kSide);
        benchmark::DoNotOptimize(dst.data());
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(ends.from);
    cmsCloseProfile(ends.to);
}

}  // namespace

int main(int argc, char** argv) {
    for (const Road& road : kRoads) {
        benchmark::RegisterBenchmark((std::string("Sprof_") + road.name).c_str(), Ours, road)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Lcms2_") + road.name).c_str(), Lcms, road)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Road& road : kRoads) {
        benchmark::RegisterBenchmark((std::string("First_Sprof_") + road.name).c_str(), OursFirst, road)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("First_Lcms2_") + road.name).c_str(), LcmsFirst, road)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
