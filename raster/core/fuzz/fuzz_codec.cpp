// The tile codecs on hostile streams and on any data. The first byte picks
// the case and its sizes, the rest is the stream or the data:
//   0  the bytes unpacker, 1 the values unpacker, 2 the LZW decoder, 3 the
//      tile decoder with a codec and type from the second byte: none may read
//      or write outside its buffers; what the unpackers and LZW give back
//      packs (encodes) again and comes back the same.
//   4  round trips of the data itself: both packers, LZW, and the predictor
//      for a type and row width from the second byte, with and without the
//      packed path.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "raster/core/imgcodec.h"
#include "raster/core/imgtables.h"
#include "tools/fuzz/fuzzcheck.h"

namespace {

typedef std::vector<uint8_t> Bytes;

IMGLzwState* State() {
    static std::unique_ptr<IMGLzwState> state(new IMGLzwState);
    return state.get();
}

const int kTypes[] = {IMG_TYPE_RGB24,   IMG_TYPE_CMYK32, IMG_TYPE_GRAY8, IMG_TYPE_BITMAP1,
                      IMG_TYPE_PALETTE, IMG_TYPE_LAB24,  IMG_TYPE_RGB48, IMG_TYPE_HEXACHROME48,
                      IMG_TYPE_GRAY16,  IMG_TYPE_MASK8};
const int kCodecs[] = {IMG_CODEC_RAW, IMG_CODEC_LZW, IMG_CODEC_SOLID, IMG_CODEC_PACK};

void CheckBytesRoundTrip(const Bytes& in) {
    Bytes packed(IMGCodecBound(in.size()));
    int32_t n = IMGPackBytes(packed.data(), in.data(), static_cast<int32_t>(in.size()));
    if (n <= 0 || static_cast<size_t>(n) > IMGCodecBound(in.size()))
        FuzzFail("%zu bytes packed into %d bytes", in.size(), n);
    Bytes out(in.size());
    if (!IMGUnpackBytes(out.data(), packed.data(), static_cast<int32_t>(in.size()), n))
        FuzzFail("the bytes packer's own stream of %zu bytes does not unpack", in.size());
    if (out != in) FuzzFail("%zu bytes do not come back from the bytes packer", in.size());
}

void CheckWordsRoundTrip(const std::vector<uint16_t>& in) {
    Bytes packed(IMGCodecBound(in.size() * 2));
    int32_t n = IMGPackWords(packed.data(), in.data(), static_cast<int32_t>(in.size()));
    if (n <= 0 || static_cast<size_t>(n) > IMGCodecBound(in.size() * 2))
        FuzzFail("%zu values packed into %d bytes", in.size(), n);
    std::vector<uint16_t> out(in.size());
    if (!IMGUnpackWords(out.data(), packed.data(), static_cast<int32_t>(in.size()), n))
        FuzzFail("the values packer's own stream of %zu values does not unpack", in.size());
    if (out != in) FuzzFail("%zu values do not come back from the values packer", in.size());
}

void CheckLzwRoundTrip(const Bytes& in) {
    Bytes encoded(IMGCodecBound(in.size()));
    int32_t n = IMGLzwEncode(State(), encoded.data(), in.data(), static_cast<int32_t>(in.size()));
    if (n <= 0 || static_cast<size_t>(n) > IMGCodecBound(in.size()))
        FuzzFail("%zu bytes encoded into %d bytes", in.size(), n);
    encoded.resize(static_cast<size_t>(n));
    Bytes out(in.size() + 1);
    int32_t m = IMGLzwDecode(State(), out.data(), static_cast<int32_t>(out.size()), encoded.data(), n);
    if (m != static_cast<int32_t>(in.size()) || !std::equal(in.begin(), in.end(), out.begin()))
        FuzzFail("%zu bytes come back from LZW as %d", in.size(), m);
}

void CheckPredictor(const Bytes& data, int type, int32_t rowBytes) {
    for (bool mmx : {false, true}) {
        uint32_t saved = IMGCpuFeatures;
        IMGCpuFeatures = mmx ? saved | IMG_CPU_MMX : saved & ~static_cast<uint32_t>(IMG_CPU_MMX);
        Bytes tile = data;
        int predictor = IMG_PREDICT_PLANE;
        int32_t size = static_cast<int32_t>(tile.size());
        IMGPredictTile(tile.data(), rowBytes, type, size, nullptr, &predictor);
        IMGUnpredictTile(tile.data(), rowBytes, type, size, nullptr, predictor);
        IMGCpuFeatures = saved;
        size_t used = predictor == IMG_PREDICT_NONE ? tile.size() : tile.size() / rowBytes * rowBytes;
        if (!std::equal(tile.begin(), tile.begin() + used, data.begin()))
            FuzzFail("type %d, rows of %d bytes: the prediction does not come undone", type, rowBytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int mode = data[0] % 5;
    // Outputs of up to 4 KB, so that runs end inside and past the count.
    int32_t count = 1 + (data[0] >> 3) * 130;
    uint8_t pick = data[1];
    Bytes stream(data + 2, data + size);
    int32_t length = static_cast<int32_t>(stream.size());
    switch (mode) {
        case 0: {
            Bytes out(static_cast<size_t>(count));
            if (IMGUnpackBytes(out.data(), stream.data(), count, length)) CheckBytesRoundTrip(out);
            break;
        }
        case 1: {
            std::vector<uint16_t> out(static_cast<size_t>(count));
            if (IMGUnpackWords(out.data(), stream.data(), count, length)) CheckWordsRoundTrip(out);
            break;
        }
        case 2: {
            Bytes out(static_cast<size_t>(count));
            int32_t n = IMGLzwDecode(State(), out.data(), count, stream.data(), length);
            if (n < 0 || n > count) FuzzFail("LZW decoded %d bytes into room for %d", n, count);
            out.resize(static_cast<size_t>(n));
            CheckLzwRoundTrip(out);
            break;
        }
        case 3: {
            int type = kTypes[pick % 10];
            int codec = kCodecs[(pick / 10) % 4];
            int32_t rowBytes = 1 + pick % 64;
            Bytes out(static_cast<size_t>(count));
            IMGDecodeTile(State(), out.data(), stream.data(), length, count, type, rowBytes, codec);
            break;
        }
        default: {
            if (stream.empty()) break;
            CheckBytesRoundTrip(stream);
            std::vector<uint16_t> values(stream.size() / 2);
            if (!values.empty()) memcpy(values.data(), stream.data(), values.size() * 2);
            CheckWordsRoundTrip(values);
            CheckLzwRoundTrip(stream);
            int type = kTypes[pick % 10];
            // Whole 16-bit values for the 16-bit types.
            int32_t rowBytes = 2 * (1 + (pick / 10) % 24);
            CheckPredictor(stream, type, rowBytes);
            break;
        }
    }
    return 0;
}
