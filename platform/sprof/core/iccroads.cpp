#include "platform/sprof/core/iccroads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/sprof/core/iccdirect.h"
#include "platform/sprof/core/iccgrid.h"
#include "platform/sprof/core/iccrows.h"
#include "platform/sprof/core/icctable.h"

namespace sprof {

namespace {

int SampleBytes(int type) { return type == kSample16 ? 2 : 1; }

bool CheckBuffer(const PixelBuffer& b, int channels, std::string* error) {
    if (b.sampleType != kSample8 && b.sampleType != kSample16) return Fail(error, "an unknown sample type");
    if (b.channels != static_cast<uint32_t>(channels) || b.channels > kMaxBufferChannels)
        return Fail(error, "the buffer's channels are not the transform's");
    for (uint32_t c = 0; c < b.channels; ++c)
        if (!b.channel[c]) return Fail(error, "a channel pointer is null");
    return true;
}

// The bytes one channel of a buffer touches, from the lowest to one past
// the highest. Channels are measured one by one: planes may be separate
// blocks, and nothing between them is the caller's.
void ChannelExtent(const PixelBuffer& b, uint32_t c, uintptr_t* lo, uintptr_t* hi) {
    const int64_t lastX = static_cast<int64_t>(b.width - 1) * b.pixelStride;
    const int64_t lastY = static_cast<int64_t>(b.rows - 1) * b.rowStride;
    const int64_t down = std::min<int64_t>(lastX, 0) + std::min<int64_t>(lastY, 0);
    const int64_t up = std::max<int64_t>(lastX, 0) + std::max<int64_t>(lastY, 0) + SampleBytes(b.sampleType);
    const uintptr_t p = reinterpret_cast<uintptr_t>(b.channel[c]);
    *lo = p + static_cast<intptr_t>(down);
    *hi = p + static_cast<intptr_t>(up);
}

bool Overlap(const PixelBuffer& in, const PixelBuffer& out) {
    for (uint32_t i = 0; i < in.channels; ++i)
        for (uint32_t o = 0; o < out.channels; ++o) {
            uintptr_t inLo, inHi, outLo, outHi;
            ChannelExtent(in, i, &inLo, &inHi);
            ChannelExtent(out, o, &outLo, &outHi);
            if (inLo < outHi && outLo < inHi) return true;
        }
    return false;
}

// In place, pixel for pixel: both buffers step alike and every channel of
// both lies inside one pixel's span, so a pixel's output can only cover its
// own input, which is read whole first.
bool SamePixels(const PixelBuffer& in, const PixelBuffer& out) {
    if (in.pixelStride != out.pixelStride || in.rowStride != out.rowStride) return false;
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (const PixelBuffer* b : {&in, &out})
        for (uint32_t c = 0; c < b->channels; ++c) {
            const uintptr_t p = reinterpret_cast<uintptr_t>(b->channel[c]);
            lo = std::min(lo, p);
            hi = std::max(hi, p + SampleBytes(b->sampleType));
        }
    return hi - lo <= static_cast<uintptr_t>(std::abs(static_cast<int64_t>(in.pixelStride)));
}

// The table of roads, in the order in which they are tried.
struct RoadRow {
    RoadKind kind;
    const char* name;
    MakeRoad make;
    // The samples it takes: 8-bit input, and 8-bit results unless any.
    bool anyResults;
};
const RoadRow kRoads[] = {
    {kDirectRoad, "direct", MakeDirectRoad, false},
    {kTableRoad, "table", MakeTableRoad, false},
    {kGridRoad, "grid", MakeGridRoad, true},
};
static_assert(sizeof kRoads / sizeof kRoads[0] == kRoadKinds, "one row a road");
static_assert(kRoadKinds <= kMaxRoads, "a transform keeps a slot for every road");

// The test switches, one a road, every one on at the start.
struct Switches {
    Switches() {
        for (auto& s : on) s = true;
    }
    std::atomic<bool> on[kRoadKinds];
};
Switches g_switches;

}  // namespace

bool Evaluate(const Transform& t, const PixelBuffer& inArg, const PixelBuffer& out, std::string* error) {
    if (!CheckBuffer(inArg, t.inputs(), error) || !CheckBuffer(out, t.outputs(), error)) return false;
    if (inArg.width != out.width || inArg.rows != out.rows)
        return Fail(error, "the input and output buffers differ in size");
    if (inArg.width == 0 || inArg.rows == 0) return true;
    // Strides are bytes and may run backwards (rows bottom up); the walk
    // below never forms an address outside what the caller described.
    PixelBuffer in = inArg;
    std::vector<uint8_t> copies[kMaxBufferChannels];
    if (Overlap(in, out) && !SamePixels(in, out)) {
        // The output would overwrite input still to be read: work from
        // copies of the input channels.
        for (uint32_t c = 0; c < in.channels; ++c) {
            uintptr_t lo, hi;
            ChannelExtent(in, c, &lo, &hi);
            copies[c].assign(reinterpret_cast<const uint8_t*>(lo), reinterpret_cast<const uint8_t*>(hi));
            in.channel[c] = copies[c].data() + (reinterpret_cast<uintptr_t>(in.channel[c]) - lo);
        }
    }
    if (in.sampleType == kSample8)
        for (const RoadRow& r : kRoads) {
            if (!g_switches.on[r.kind] || (!r.anyResults && out.sampleType != kSample8)) continue;
            const Road* road = t.road(r.kind, r.make);
            if (road && road->Run(in, out)) return true;
        }
    const int ni = t.inputs();
    const bool in16 = in.sampleType == kSample16;
    EachPixel(in, out, t.outputs(), [&](intptr_t at, uint32_t* v16) {
        double a[kMaxStageChannels], b[kMaxStageChannels];
        for (int c = 0; c < ni; ++c)
            a[c] = in16 ? halvo::LoadLe16(in.channel[c] + at) / 65535.0 : in.channel[c][at] / 255.0;
        t.Eval(a, b);
        for (int c = 0; c < t.outputs(); ++c) v16[c] = static_cast<uint32_t>(b[c] * 65535.0 + 0.5);
    });
    return true;
}

const char* RoadName(RoadKind road) { return kRoads[road].name; }

void SwitchRoad(RoadKind road, bool on) { g_switches.on[road] = on; }

bool RoadIsOn(RoadKind road) { return g_switches.on[road]; }

bool HasRoad(const Transform& t, RoadKind road) { return t.road(road, kRoads[road].make) != nullptr; }

}  // namespace sprof
