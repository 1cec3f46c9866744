// Two profiles joined into a chain: for every link kind and intent that
// both profiles have, the chain evaluates rows safely, gives the same
// colours whatever the strides of its buffers, and a precomputed transform
// written from it reads back and writes again to the same bytes.
//
// Input: byte 0 chooses the links (bits 0-1 the first profile's intent,
// 2-3 its link kind, 4-5 and 6-7 the second's), byte 1 the buffers (bits
// 0-2 extra bytes between pixels, bit 3 eight-bit samples, bits 4-7 the
// precomputed grid's points above 2), bytes 2-5 the first profile's length
// (little-endian), then the first profile and the second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sprof/core/iccxform.h"
#include "tools/fuzz/fuzzcheck.h"

namespace {

constexpr uint32_t kPixels = 7;

const sprof::LinkKind kKinds[] = {sprof::kInputLink, sprof::kOutputLink, sprof::kGamutLink,
                                  sprof::kSimulationLink};

// A buffer of kPixels pixels in one row of samples of `bytes` bytes with
// `pad` bytes after each pixel, channels interleaved.
struct Row {
    Row(uint32_t channels, int bytes, uint32_t pad)
        : stride(channels * bytes + pad), memory(kPixels * stride + 16, 0xA5) {
        buffer.sampleType = bytes == 1 ? sprof::kSample8 : sprof::kSample16;
        buffer.width = kPixels;
        buffer.rows = 1;
        buffer.channels = channels;
        buffer.pixelStride = static_cast<int32_t>(stride);
        buffer.rowStride = static_cast<int32_t>(kPixels * stride);
        for (uint32_t c = 0; c < channels; ++c) buffer.channel[c] = memory.data() + c * bytes;
    }
    // The samples of every pixel, padding left out.
    std::vector<uint8_t> Samples(int bytes) const {
        std::vector<uint8_t> out;
        for (uint32_t p = 0; p < kPixels; ++p)
            out.insert(out.end(), memory.begin() + p * stride,
                       memory.begin() + p * stride + buffer.channels * bytes);
        return out;
    }
    uint32_t stride;
    std::vector<uint8_t> memory;
    sprof::PixelBuffer buffer;
};

std::vector<uint8_t> Run(const sprof::Transform& t, int bytes, uint32_t pad) {
    Row in(t.inputs(), bytes, pad), out(t.outputs(), bytes, pad);
    for (uint32_t p = 0; p < kPixels; ++p)
        for (uint32_t c = 0; c < in.buffer.channels * bytes; ++c)
            in.memory[p * in.stride + c] = static_cast<uint8_t>(p * 73 + c * 41 + 11);
    std::string error;
    if (!sprof::Evaluate(t, in.buffer, out.buffer, &error))
        FuzzFail("a chain refused buffers that fit it: %s", error.c_str());
    for (uint32_t p = 0; p < kPixels; ++p)
        for (uint32_t b = t.outputs() * bytes; b < out.stride; ++b)
            if (out.memory[p * out.stride + b] != 0xA5)
                FuzzFail("pixel %u: the padding after it was written", p);
    return out.Samples(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint8_t links = data[0], buffers = data[1];
    uint32_t firstSize;
    std::memcpy(&firstSize, data + 2, 4);
    data += 6;
    size -= 6;
    if (firstSize > size) return 0;
    std::string error;
    auto a = sprof::Profile::Parse(data, firstSize, &error);
    auto b = sprof::Profile::Parse(data + firstSize, size - firstSize, &error);
    if (!a || !b) return 0;
    auto first = sprof::BuildLink(*a, links & 3, kKinds[(links >> 2) & 3], &error);
    auto second = sprof::BuildLink(*b, (links >> 4) & 3, kKinds[(links >> 6) & 3], &error);
    if (!first || !second) return 0;
    auto chain = sprof::Join(*first, *second, &error);
    if (!chain) return 0;
    if (chain->inputs() > 10 || chain->outputs() > 10) return 0;

    const int bytes = (buffers & 8) ? 1 : 2;
    const uint32_t pad = buffers & 7;
    // Eight-bit samples of three inputs go through the sampled table, which
    // costs tens of thousands of evaluations to build: one row is enough.
    const std::vector<uint8_t> packed = Run(*chain, bytes, 0);
    if (pad && Run(*chain, bytes, pad) != packed)
        FuzzFail("the chain's colours depend on the pixel stride (%u)", pad);

    if (chain->inputs() == 3) {
        const int points = 2 + (buffers >> 4);
        for (int bits : {8, 16}) {
            std::vector<uint8_t> written = sprof::WritePrecomputed(*chain, points, bits);
            if (written.empty()) FuzzFail("no precomputed transform of %d points in %d bits", points, bits);
            auto back = sprof::ReadPrecomputed(written.data(), written.size(), &error);
            if (!back) FuzzFail("a precomputed transform just written does not read back: %s", error.c_str());
            if (back->inputs() != chain->inputs() || back->outputs() != chain->outputs())
                FuzzFail("a precomputed transform read back with other channels");
            if (sprof::WritePrecomputed(*back, points, bits) != written)
                FuzzFail("a precomputed transform read back writes other grid values (%d points, %d bits)",
                         points, bits);
        }
    }
    return 0;
}
