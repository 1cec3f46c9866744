// Row transforms of 4 megapixels (2048 rows of 2048 pixels, 8-bit) through
// the engine core, through the library's lookup tables sampled from the same
// engine transform, and through Little CMS on the same profiles, in one run:
// sRGB to Lab, sRGB to the SWOP CMYK lookup-table profile, sRGB to AdobeRGB
// and to Display P3 (working space to monitor, the 3-D table's own road),
// sRGB through the CMYK profile to the monitor and CMYK to sRGB (the 4-D
// table's). Items are pixels. Each table's largest difference from
// the engine is printed once before the runs.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdio.h>
#include <vector>

#include "colour/clrlut.h"
#include "platform/sprof/core/iccxform.h"

namespace {

constexpr uint32_t kSide = 2048;
constexpr uint32_t kPixels = kSide * kSide;

std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream f(std::string(SPROF_FIXTURES_DIR) + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

const std::vector<uint8_t>& Image(int channels) {
    static std::vector<uint8_t> images[5];
    std::vector<uint8_t>& v = images[channels];
    if (v.empty()) {
        v.resize(static_cast<size_t>(kPixels) * channels);
        std::mt19937 rng(1);
        for (auto& b : v) b = static_cast<uint8_t>(rng());
    }
    return v;
}

// Interleaved 8-bit rows; RGB as the library keeps it (blue, green, red).
sprof::PixelBuffer Rows(uint8_t* data, int channels, bool bgr, uint32_t width = kSide,
                        uint32_t rows = kSide) {
    sprof::PixelBuffer b;
    b.sampleType = sprof::kSample8;
    b.width = width;
    b.rows = rows;
    b.pixelStride = channels;
    b.rowStride = channels * static_cast<int32_t>(width);
    b.channels = channels;
    for (int c = 0; c < channels; ++c) b.channel[c] = data + (bgr ? 2 - c : c);
    return b;
}

enum Road { kToLab, kToCmyk, kToAdobe, kToP3, kToMonitor, kCmykToRgb };
const int kIn[] = {3, 3, 3, 3, 3, 4}, kOut[] = {3, 4, 3, 3, 3, 3};

std::unique_ptr<sprof::Transform> Chain(Road road) {
    static const std::vector<uint8_t> srgb = Fixture("sRGB2014.icc"),
                                      swop = Fixture("US_Web_Coated_SWOP_CMYK.icc"),
                                      adobe = Fixture("AdobeRGB.icc"),
                                      p3 = Fixture("Display_P3_parametric.icc");
    std::string e;
    auto rgb = sprof::Profile::Parse(srgb.data(), srgb.size(), &e);
    auto cmyk = sprof::Profile::Parse(swop.data(), swop.size(), &e);
    auto mon = sprof::Profile::Parse(adobe.data(), adobe.size(), &e);
    auto p3mon = sprof::Profile::Parse(p3.data(), p3.size(), &e);
    auto in = sprof::BuildLink(*rgb, sprof::kPerceptual, sprof::kInputLink, &e);
    switch (road) {
        case kToLab:
            return sprof::Join(*in, *sprof::PcsIdentity(sprof::kSpaceLab), &e);
        case kToCmyk:
            return sprof::Join(*in, *sprof::BuildLink(*cmyk, sprof::kPerceptual, sprof::kOutputLink, &e), &e);
        case kToAdobe:
        case kToP3: {
            const sprof::Profile& display = road == kToAdobe ? *mon : *p3mon;
            return sprof::Join(*in, *sprof::BuildLink(display, sprof::kPerceptual, sprof::kOutputLink, &e),
                               &e);
        }
        case kToMonitor: {
            auto a =
                sprof::Join(*in, *sprof::BuildLink(*cmyk, sprof::kPerceptual, sprof::kOutputLink, &e), &e);
            auto b = sprof::Join(*a, *sprof::BuildLink(*cmyk, sprof::kPerceptual, sprof::kInputLink, &e), &e);
            return sprof::Join(*b, *sprof::BuildLink(*mon, sprof::kPerceptual, sprof::kOutputLink, &e), &e);
        }
        default:
            return sprof::Join(*sprof::BuildLink(*cmyk, sprof::kPerceptual, sprof::kInputLink, &e),
                               *sprof::BuildLink(*rgb, sprof::kPerceptual, sprof::kOutputLink, &e), &e);
    }
}

struct Sampling {
    const sprof::Transform* t;
    int outChannels;
};
int Sample(void* data, const uint8_t* in, int inChannels, uint8_t* out, int count) {
    auto* s = static_cast<Sampling*>(data);
    std::string e;
    const bool rgbIn = inChannels == 3, rgbOut = s->outChannels == 3 && s->t->outSpace() != sprof::kSpaceLab;
    return sprof::Evaluate(*s->t, Rows(const_cast<uint8_t*>(in), inChannels, rgbIn, count, 1),
                           Rows(out, s->outChannels, rgbOut, count, 1), &e);
}

bool RgbOut(Road road) { return road != kToLab && road != kToCmyk; }

void ApplyTable(Road road, const uint8_t* table, const uint8_t* src, uint8_t* dst) {
    if (road == kCmykToRgb)
        CLRApplyLookupTable4D(dst, 3 * kSide, src, 4 * kSide, kSide, kSide, table);
    else
        CLRApplyLookupTable3DN(dst, kOut[road] * kSide, src, 3 * kSide, kSide, kSide, table, kOut[road]);
}

uint8_t* MakeTable(Road road, const sprof::Transform& t) {
    Sampling s{&t, kOut[road]};
    return road == kCmykToRgb ? CLRSampleLookupTable4D(Sample, &s)
                              : CLRSampleLookupTable3DN(Sample, &s, kOut[road]);
}

void Engine(benchmark::State& state, Road road) {
    auto t = Chain(road);
    const std::vector<uint8_t>& src = Image(kIn[road]);
    std::vector<uint8_t> dst(static_cast<size_t>(kPixels) * kOut[road]);
    std::string e;
    auto in = Rows(const_cast<uint8_t*>(src.data()), kIn[road], kIn[road] == 3);
    auto out = Rows(dst.data(), kOut[road], RgbOut(road));
    sprof::Evaluate(*t, in, out, &e);  // the engine samples its own grid once
    for (auto _ : state) {
        sprof::Evaluate(*t, in, out, &e);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void Table(benchmark::State& state, Road road) {
    auto t = Chain(road);
    uint8_t* table = MakeTable(road, *t);
    const std::vector<uint8_t>& src = Image(kIn[road]);
    std::vector<uint8_t> dst(static_cast<size_t>(kPixels) * kOut[road]), exact(dst.size());
    {
        std::string e;
        sprof::Evaluate(*t, Rows(const_cast<uint8_t*>(src.data()), kIn[road], kIn[road] == 3),
                        Rows(exact.data(), kOut[road], RgbOut(road)), &e);
        ApplyTable(road, table, src.data(), dst.data());
        int worst = 0;
        double sum = 0;
        for (size_t i = 0; i < dst.size(); ++i) {
            const int d = std::abs(dst[i] - exact[i]);
            worst = std::max(worst, d), sum += d;
        }
        state.counters["max_diff"] = worst;
        state.counters["mean_diff"] = sum / dst.size();
    }
    for (auto _ : state) {
        ApplyTable(road, table, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    CLRFreeLookupTable(table);
}

void Lcms(benchmark::State& state, Road road) {
    const auto srgbBytes = Fixture("sRGB2014.icc"), swopBytes = Fixture("US_Web_Coated_SWOP_CMYK.icc"),
               adobeBytes = Fixture("AdobeRGB.icc"), p3Bytes = Fixture("Display_P3_parametric.icc");
    auto open = [](const std::vector<uint8_t>& b) {
        return cmsOpenProfileFromMem(b.data(), static_cast<cmsUInt32Number>(b.size()));
    };
    cmsHPROFILE srgb = open(srgbBytes), swop = open(swopBytes), adobe = open(adobeBytes), p3 = open(p3Bytes),
                lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = nullptr;
    switch (road) {
        case kToLab:
            t = cmsCreateTransform(srgb, TYPE_BGR_8, lab, TYPE_Lab_8, INTENT_PERCEPTUAL, 0);
            break;
        case kToCmyk:
            t = cmsCreateTransform(srgb, TYPE_BGR_8, swop, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
            break;
        case kToAdobe:
        case kToP3:
            t = cmsCreateTransform(srgb, TYPE_BGR_8, road == kToAdobe ? adobe : p3, TYPE_BGR_8,
                                   INTENT_PERCEPTUAL, 0);
            break;
        case kToMonitor: {
            // Profiles in the middle of a chain are named twice, as output
            // and then as input.
            cmsHPROFILE chain[4] = {srgb, swop, swop, adobe};
            t = cmsCreateMultiprofileTransform(chain, 4, TYPE_BGR_8, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
            break;
        }
        case kCmykToRgb:
            t = cmsCreateTransform(swop, TYPE_CMYK_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
            break;
    }
    if (!t) {
        state.SkipWithError("Little CMS made no transform");
        return;
    }
    const std::vector<uint8_t>& src = Image(kIn[road]);
    std::vector<uint8_t> dst(static_cast<size_t>(kPixels) * kOut[road]);
    for (auto _ : state) {
        cmsDoTransform(t, src.data(), dst.data(), kPixels);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    cmsDeleteTransform(t);
    for (cmsHPROFILE p : {srgb, swop, adobe, p3, lab}) cmsCloseProfile(p);
}

#define ROAD(name, road)                                                       \
    void BM_Engine_##name(benchmark::State& s) { Engine(s, road); }            \
    void BM_Table_##name(benchmark::State& s) { Table(s, road); }              \
    void BM_Lcms2_##name(benchmark::State& s) { Lcms(s, road); }               \
    BENCHMARK(BM_Engine_##name)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(BM_Table_##name)->Unit(benchmark::kMillisecond)->UseRealTime();  \
    BENCHMARK(BM_Lcms2_##name)->Unit(benchmark::kMillisecond)->UseRealTime();

ROAD(RGB_to_Lab, kToLab)
ROAD(RGB_to_SWOP_CMYK, kToCmyk)
ROAD(RGB_to_AdobeRGB, kToAdobe)
ROAD(RGB_to_DisplayP3, kToP3)
ROAD(RGB_via_CMYK_to_monitor, kToMonitor)
ROAD(SWOP_CMYK_to_RGB, kCmykToRgb)

}  // namespace

BENCHMARK_MAIN();
