// The tile codecs: the packers' exact streams on small inputs and round
// trips on random and worst-case data, LZW round trips across its width
// changes and table resets and its refusal of bad codes, the predictor's
// round trip and codec choice for every type, and the solid fill.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "raster/core/imgcodec.h"
#include "raster/core/imgtables.h"

using testing::ElementsAreArray;

namespace {

typedef std::vector<uint8_t> Bytes;

// Runs the test body with the packed-path bit of IMGCpuFeatures as given
// and puts the word back afterwards.
struct CpuBit {
    explicit CpuBit(bool on) : saved(IMGCpuFeatures) {
        IMGCpuFeatures = on ? (saved | IMG_CPU_MMX) : (saved & ~static_cast<uint32_t>(IMG_CPU_MMX));
    }
    ~CpuBit() { IMGCpuFeatures = saved; }
    uint32_t saved;
};

Bytes Pack(const Bytes& in) {
    Bytes out(IMGCodecBound(in.size()) + 8, 0xCC);
    int32_t n = IMGPackBytes(out.data(), in.data(), static_cast<int32_t>(in.size()));
    EXPECT_LE(static_cast<size_t>(n), IMGCodecBound(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

Bytes PackWords(const std::vector<uint16_t>& in) {
    Bytes out(IMGCodecBound(in.size() * 2) + 8, 0xCC);
    int32_t n = IMGPackWords(out.data(), in.data(), static_cast<int32_t>(in.size()));
    EXPECT_LE(static_cast<size_t>(n), IMGCodecBound(in.size() * 2));
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(Packers, WriteTheExactStreamsOfSmallInputs) {
    const struct {
        const char* what;
        Bytes input;
        Bytes stream;
    } cases[] = {
        {"a wider value widens a short run", {0, 0, 5}, {0x62, 0x00, 0x05}},
        {"widening three values by 3 costs too much", {0, 0, 0, 5}, {0x02, 0x60, 0x05}},
        {"runs hold at most 32 values; the empty next byte counts", Bytes(33, 0), {0x1F, 0x00, 0x00}},
        {"two narrow values after a wide one end the run", {127, 0, 0}, {0xE1, 0x7F, 0x00, 0x00, 0x00}},
        {"-1 and -2 take 2-bit fields; the byte of the next bit counts", {0xFF, 0xFE, 1}, {0x22, 0x1B}},
        {"no input: only the empty byte", {}, {0x00}},
    };
    for (const auto& c : cases) EXPECT_THAT(Pack(c.input), ElementsAreArray(c.stream)) << c.what;
}

TEST(Packers, OnlyTheValuesPackerResetsTheExcessOnAValueOfTheRunsWidth) {
    // 7 has index 3; zeros pile excess 3 each. The bytes packer keeps the
    // excess over the second 7 and ends the run at the third zero after it;
    // the values packer starts counting again at the second 7.
    Bytes bytes = Pack({7, 0, 7, 0, 0, 0, 0});
    EXPECT_EQ(0x64, bytes[0]) << "bytes: a run of five values of index 3";
    EXPECT_EQ(5u, bytes.size());
    Bytes words = PackWords({7, 0, 7, 0, 0, 0, 0});
    EXPECT_EQ(0x35, words[0]) << "values: a group of six values of index 3";
    EXPECT_EQ(6u, words.size());
    // Groups of at most 16 values; a 16-bit field where the width asks it.
    EXPECT_THAT(PackWords(std::vector<uint16_t>(17, 0)), ElementsAreArray(Bytes{0x0F, 0x00, 0x00}));
    EXPECT_THAT(PackWords({0, 0x7FFF}), ElementsAreArray(Bytes{0x00, 0xF0, 0xFF, 0x7F, 0x00}));
    EXPECT_THAT(PackWords({0x8000}), ElementsAreArray(Bytes{0xF0, 0x00, 0x80, 0x00}));
}

// Inputs that the packers meet: random, small differences, the alternation
// that keeps runs shortest, and the extremes.
std::vector<Bytes> ByteInputs() {
    std::mt19937 random(5);
    std::vector<Bytes> inputs;
    for (size_t size : {1u, 2u, 31u, 32u, 33u, 1000u, 65536u}) {
        Bytes r(size), small(size), alternating(size), extremes(size);
        for (size_t i = 0; i < size; ++i) {
            r[i] = static_cast<uint8_t>(random());
            small[i] = static_cast<uint8_t>(static_cast<int>(random() % 7) - 3);
            alternating[i] = i % 3 == 0 ? 127 : 0;
            extremes[i] = i % 2 ? 0x80 : 0x7F;
        }
        inputs.insert(inputs.end(), {r, small, alternating, extremes});
    }
    return inputs;
}

TEST(Packers, BytesRoundTripAndStayWithinTheirBound) {
    for (const Bytes& in : ByteInputs()) {
        Bytes packed = Pack(in);
        Bytes out(in.size() + 40, 0xAB);
        ASSERT_EQ(1, IMGUnpackBytes(out.data(), packed.data(), static_cast<int32_t>(in.size()),
                                    static_cast<int32_t>(packed.size())))
            << in.size() << " bytes";
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << in.size() << " bytes";
        EXPECT_EQ(0xAB, out[in.size()]) << "nothing is written past the count";
    }
}

// The bytes packer's rules one value at a time, the fields written bit by
// bit: the model the packer's runs taken 16 values at a time must match.
Bytes ModelPack(const Bytes& in) {
    auto index = [](uint8_t b) {
        int v = static_cast<int8_t>(b), m = v >= 0 ? v : -v - 1, w = 0;
        while (m >> w) ++w;
        return v == -1 ? 1 : w;
    };
    Bytes out;
    size_t bit = 0;
    auto put = [&](uint32_t value, int bits) {
        for (int k = 0; k < bits; ++k, ++bit) {
            if (bit / 8 >= out.size()) out.push_back(0);
            if (value >> k & 1) out[bit / 8] |= static_cast<uint8_t>(1 << bit % 8);
        }
    };
    for (size_t i = 0; i < in.size();) {
        int w = index(in[i]), n = 1, excess = 0;
        for (; n < 32 && i + n < in.size(); ++n) {
            int w2 = index(in[i + n]);
            if (w2 > w) {
                if (n * (w2 - w) > 8) break;
                w = w2;
                excess = 0;
            } else if (w2 < w) {
                excess += w - w2;
                if (excess > 10 && w - w2 >= 3) break;
            }
        }
        put(static_cast<uint32_t>(w << 5 | (n - 1)), 8);
        for (int k = 0; w > 0 && k < n; ++k) put(in[i + k], w + 1);
        i += static_cast<size_t>(n);
    }
    out.resize(bit / 8 + 1);
    return out;
}

TEST(Packers, BytesAreTheModelsStreamWithAndWithoutTheWidePathAndComeBack) {
    // Stretches of values whose indices stay within a few of each other,
    // so that runs grow across the 16-value looks and end inside them by
    // every rule: widening, the excess, 32 values and the input's end.
    std::mt19937 random(9);
    std::vector<Bytes> inputs = ByteInputs();
    for (int c = 0; c < 300; ++c) {
        Bytes in(random() % 200);
        int spread = 1 + static_cast<int>(random() % 8);
        for (auto& b : in) {
            if (random() % 4 == 0) spread = 1 + static_cast<int>(random() % 8);
            int v = static_cast<int>(random() % (1u << spread)) - (1 << (spread - 1));
            b = static_cast<uint8_t>(random() % 9 ? v : 0);
        }
        inputs.push_back(in);
    }
    for (bool wide : {false, true}) {
        uint32_t saved = IMGCpuFeatures;
        IMGCpuFeatures = wide ? saved | IMG_CPU_SSE2 : saved & ~static_cast<uint32_t>(IMG_CPU_SSE2);
        for (const Bytes& in : inputs)
            ASSERT_EQ(ModelPack(in), Pack(in)) << in.size() << " bytes, wide " << wide;
        IMGCpuFeatures = saved;
    }
    // Every field width comes back, whole and as the first part of a
    // stream (the last run read past the count but not stored).
    for (const Bytes& in : inputs) {
        Bytes packed = ModelPack(in);
        for (size_t count : {in.size(), in.size() / 2}) {
            Bytes out(count + 8, 0xAB);
            ASSERT_EQ(1, IMGUnpackBytes(out.data(), packed.data(), static_cast<int32_t>(count),
                                        static_cast<int32_t>(packed.size())));
            ASSERT_TRUE(std::equal(in.begin(), in.begin() + count, out.begin()))
                << count << " of " << in.size();
            ASSERT_EQ(Bytes(8, 0xAB), Bytes(out.begin() + count, out.end())) << "nothing past the count";
        }
    }
}

TEST(Packers, ValuesRoundTripAndStayWithinTheirBound) {
    std::mt19937 random(6);
    for (size_t size : {1u, 15u, 16u, 17u, 1000u, 32768u}) {
        std::vector<uint16_t> r(size), small(size), alternating(size);
        for (size_t i = 0; i < size; ++i) {
            r[i] = static_cast<uint16_t>(random());
            small[i] = static_cast<uint16_t>(static_cast<int>(random() % 601) - 300);
            alternating[i] = i % 2 ? 0x7FFF : 0;
        }
        for (const auto& in : {r, small, alternating}) {
            Bytes packed = PackWords(in);
            std::vector<uint16_t> out(size + 20, 0xABCD);
            ASSERT_EQ(1, IMGUnpackWords(out.data(), packed.data(), static_cast<int32_t>(size),
                                        static_cast<int32_t>(packed.size())));
            EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << size << " values";
            EXPECT_EQ(0xABCD, out[size]);
        }
    }
}

TEST(Packers, AnInputThatEndsEarlyFailsTheUnpacker) {
    Bytes packed = Pack(Bytes(100, 9));
    Bytes out(100);
    EXPECT_EQ(0, IMGUnpackBytes(out.data(), packed.data(), 100, static_cast<int32_t>(packed.size()) - 3));
    Bytes words = PackWords(std::vector<uint16_t>(100, 900));
    std::vector<uint16_t> values(100);
    EXPECT_EQ(0, IMGUnpackWords(values.data(), words.data(), 100, 2));
}

// ---------------------------------------------------------------------------
// LZW

struct Lzw {
    Lzw() : state(new IMGLzwState) {}
    Bytes Encode(const Bytes& in) {
        Bytes out(IMGCodecBound(in.size()) + 8);
        int32_t n = IMGLzwEncode(state.get(), out.data(), in.data(), static_cast<int32_t>(in.size()));
        EXPECT_LE(static_cast<size_t>(n), IMGCodecBound(in.size()));
        out.resize(static_cast<size_t>(n));
        return out;
    }
    int32_t Decode(const Bytes& stream, Bytes* out) {
        return IMGLzwDecode(state.get(), out->data(), static_cast<int32_t>(out->size()), stream.data(),
                            static_cast<int32_t>(stream.size()));
    }
    std::unique_ptr<IMGLzwState> state;
};

TEST(Lzw, WritesNineBitCodesLeastSignificantBitFirst) {
    Lzw lzw;
    // Clear (256), 'A', end (257) at 9 bits: 256 | 0x41 << 9 | 257 << 18.
    EXPECT_THAT(lzw.Encode({0x41}), ElementsAreArray(Bytes{0x00, 0x83, 0x04, 0x04}));
    // Clear and end alone: 18 bits in 3 bytes.
    EXPECT_THAT(lzw.Encode({}), ElementsAreArray(Bytes{0x00, 0x03, 0x02}));
}

TEST(Lzw, RoundTripsAcrossWidthChangesAndTableResets) {
    std::mt19937 random(7);
    std::vector<Bytes> inputs;
    Bytes noise(70000), text(70000), zeros(200000), ramps(65536);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(random());
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("abcde fgh"[random() % 9]);
    for (size_t i = 0; i < ramps.size(); ++i) ramps[i] = static_cast<uint8_t>(i * (i / 4096 + 1));
    inputs = {noise, text, zeros, ramps, Bytes{1, 2}, Bytes(3, 7)};
    Lzw lzw;
    for (const Bytes& in : inputs) {
        Bytes stream = lzw.Encode(in);
        Bytes out(in.size() + 16, 0xEE);
        ASSERT_EQ(static_cast<int32_t>(in.size()), lzw.Decode(stream, &out)) << in.size() << " bytes";
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << in.size() << " bytes";
    }
}

TEST(Lzw, RefusesBadCodesAndOutputThatDoesNotFit) {
    Lzw lzw;
    Bytes out(64);
    // Clear, then a code that no table has yet (300).
    EXPECT_EQ(0, lzw.Decode({0x00, 0x59, 0x02}, &out));
    Bytes stream = lzw.Encode(Bytes(1000, 3));
    Bytes small(10);
    EXPECT_EQ(0, lzw.Decode(stream, &small)) << "a stream that decodes to more than the room fails";
    // A stream cut short returns what it decoded so far.
    Bytes cut(stream.begin(), stream.begin() + 4);
    Bytes room(1000);
    EXPECT_LT(lzw.Decode(cut, &room), 1000);
}

// ---------------------------------------------------------------------------
// Predictor and the codec layer

struct TypeCase {
    int type;
    int32_t rowBytes;  // tile row bytes; a 64 KB block holds whole rows and a rest
    const char* name;
    int pixelBytes;
};

const TypeCase kPredictedTypes[] = {
    {IMG_TYPE_RGB24, 384, "RGB24", 3},   {IMG_TYPE_LAB24, 300, "LAB24", 3},
    {IMG_TYPE_CMYK32, 512, "CMYK32", 4}, {IMG_TYPE_GRAY8, 100, "GRAY8", 1},
    {IMG_TYPE_MASK8, 128, "MASK8", 1},   {IMG_TYPE_RGB48, 768, "RGB48", 6},
    {IMG_TYPE_GRAY16, 250, "GRAY16", 2},
};

const int32_t kBlock = 65536;

Bytes RandomTile(std::mt19937& random) {
    Bytes t(kBlock);
    for (auto& b : t) b = static_cast<uint8_t>(random());
    return t;
}

// Gentle slopes: small differences across and down.
Bytes SmoothTile(const TypeCase& c) {
    Bytes t(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        t[i] = static_cast<uint8_t>((i % c.rowBytes) / 7 + (i / c.rowBytes) / 5);
    return t;
}

TEST(Predictor, RoundTripsEveryTypeWithAPixelStepAndClearsTheRest) {
    std::mt19937 random(8);
    for (bool mmx : {false, true}) {
        CpuBit bit(mmx);
        for (const TypeCase& c : kPredictedTypes) {
            for (const Bytes& original : {RandomTile(random), SmoothTile(c)}) {
                Bytes tile = original;
                int predictor = IMG_PREDICT_PLANE;
                int codec = IMGPredictTile(tile.data(), c.rowBytes, c.type, kBlock, nullptr, &predictor);
                EXPECT_NE(IMG_CODEC_NONE, codec) << c.name;
                EXPECT_EQ(IMG_PREDICT_PLANE, predictor) << c.name;
                int32_t used = kBlock / c.rowBytes * c.rowBytes;
                EXPECT_TRUE(std::all_of(tile.begin() + used, tile.end(), [](uint8_t b) { return b == 0; }))
                    << c.name << ": the bytes after the last full row are cleared";
                EXPECT_EQ(1, IMGUnpredictTile(tile.data(), c.rowBytes, c.type, kBlock, nullptr, predictor));
                EXPECT_TRUE(std::equal(tile.begin(), tile.begin() + used, original.begin()))
                    << c.name << (mmx ? " with" : " without") << " the packed path";
            }
        }
    }
}

TEST(Predictor, ChoosesTheCodecByTheCostOfTheDifferences) {
    std::mt19937 random(9);
    for (const TypeCase& c : kPredictedTypes) {
        Bytes uniform(kBlock, 0x40);
        Bytes first(uniform.begin(), uniform.begin() + 8);
        int predictor = IMG_PREDICT_PLANE;
        EXPECT_EQ(IMG_CODEC_SOLID,
                  IMGPredictTile(uniform.data(), c.rowBytes, c.type, kBlock, nullptr, &predictor))
            << c.name;
        EXPECT_TRUE(std::equal(first.begin(), first.begin() + c.pixelBytes, uniform.begin()))
            << c.name << ": the first pixel is left as it was";
        Bytes smooth = SmoothTile(c);
        EXPECT_EQ(IMG_CODEC_PACK,
                  IMGPredictTile(smooth.data(), c.rowBytes, c.type, kBlock, nullptr, &predictor))
            << c.name;
        Bytes noise = RandomTile(random);
        EXPECT_EQ(IMG_CODEC_RAW,
                  IMGPredictTile(noise.data(), c.rowBytes, c.type, kBlock, nullptr, &predictor))
            << c.name;
    }
}

// Thresholds set for the test and put back afterwards.
struct Thresholds {
    Thresholds(uint32_t low, uint32_t high)
        : savedLow(IMGCodecLowThreshold), savedHigh(IMGCodecHighThreshold) {
        IMGCodecLowThreshold = low;
        IMGCodecHighThreshold = high;
    }
    ~Thresholds() {
        IMGCodecLowThreshold = savedLow;
        IMGCodecHighThreshold = savedHigh;
    }
    uint32_t savedLow, savedHigh;
};

// The early raw decision against the predictor itself: IMGTileStoresRaw
// says raw exactly when IMGPredictTile answers IMG_CODEC_RAW, and then
// leaves the tile as predicting and undoing it does; otherwise it leaves
// the tile untouched.
void ExpectTheRawDecisionOfThePredictor(const Bytes& tile, int32_t rowBytes, int type,
                                        const std::string& what) {
    Bytes reference = tile;
    int predictor = IMG_PREDICT_PLANE;
    bool raw = IMGPredictTile(reference.data(), rowBytes, type, kBlock, nullptr, &predictor) == IMG_CODEC_RAW;
    if (raw) IMGUnpredictTile(reference.data(), rowBytes, type, kBlock, nullptr, predictor);
    Bytes early = tile;
    EXPECT_EQ(raw ? 1 : 0, IMGTileStoresRaw(early.data(), rowBytes, type, kBlock)) << what;
    EXPECT_TRUE(raw ? early == reference : early == tile) << what << ": the tile bytes";
}

TEST(Predictor, ACostAboveTheLowThresholdIsRawFor8BitTypesOnlyAndAboveTheHighOneForAll) {
    // Rows of 256 bytes, each one above the row before in every byte (every
    // value of 16-bit tiles), the first row uniform: the cost is the count of
    // differences, 255 rows of 256 bytes or of 128 values.
    const uint32_t kGray8Cost = 255u * 256u, kGray16Cost = 255u * 128u;
    const struct {
        int type;
        uint32_t low, high;
        int codec;
        const char* what;
    } cases[] = {
        {IMG_TYPE_GRAY8, kGray8Cost, 0xFFFFFFFFu, IMG_CODEC_PACK, "8-bit, cost equal to the low threshold"},
        {IMG_TYPE_GRAY8, kGray8Cost - 1, 0xFFFFFFFFu, IMG_CODEC_RAW,
         "8-bit, cost one above the low threshold"},
        {IMG_TYPE_GRAY16, kGray16Cost - 1, kGray16Cost, IMG_CODEC_PACK,
         "16-bit types pass the low threshold"},
        {IMG_TYPE_GRAY16, 0, kGray16Cost - 1, IMG_CODEC_RAW, "16-bit, cost one above the high threshold"},
        {IMG_TYPE_GRAY8, 0xFFFFFFFFu, kGray8Cost - 1, IMG_CODEC_RAW, "8-bit, cost above the high threshold"},
    };
    CpuBit bit(false);
    for (const auto& c : cases) {
        Thresholds thresholds(c.low, c.high);
        Bytes tile(kBlock);
        // GRAY8: byte y - 128 (a difference of +1 all the way down);
        // GRAY16: the little-endian value y.
        for (int32_t i = 0; i < kBlock; ++i) {
            int y = i / 256;
            tile[i] = static_cast<uint8_t>(c.type == IMG_TYPE_GRAY16 ? (i % 2 ? 0 : y) : y - 128);
        }
        for (uint32_t bits : {0u, static_cast<uint32_t>(IMG_CPU_SSE2)}) {
            uint32_t saved = IMGCpuFeatures;
            IMGCpuFeatures = (saved & ~static_cast<uint32_t>(IMG_CPU_SSE2)) | bits;
            ExpectTheRawDecisionOfThePredictor(tile, 256, c.type,
                                               std::string(c.what) + (bits ? ", wide" : ""));
            IMGCpuFeatures = saved;
        }
        int predictor = IMG_PREDICT_PLANE;
        EXPECT_EQ(c.codec, IMGPredictTile(tile.data(), 256, c.type, kBlock, nullptr, &predictor)) << c.what;
    }
}

TEST(Predictor, ThePackedPathMeasuresTheUnsignedDistance) {
    // Rows of 0 and 255 by turns: each difference is 1 as a signed byte but
    // 255 apart as unsigned bytes, so only the packed measure passes the low
    // threshold.
    for (bool mmx : {false, true}) {
        CpuBit bit(mmx);
        Bytes tile(kBlock);
        for (int32_t i = 0; i < kBlock; ++i) tile[i] = (i / 256) % 2 ? 255 : 0;
        ExpectTheRawDecisionOfThePredictor(tile, 256, IMG_TYPE_GRAY8,
                                           mmx ? "rows of 0 and 255, packed" : "rows of 0 and 255");
        int predictor = IMG_PREDICT_PLANE;
        EXPECT_EQ(mmx ? IMG_CODEC_RAW : IMG_CODEC_PACK,
                  IMGPredictTile(tile.data(), 256, IMG_TYPE_GRAY8, kBlock, nullptr, &predictor))
            << (mmx ? "with" : "without") << " the packed path";
    }
}

// Tiles from smooth to noise, in every type with a pixel step, with and
// without the packed and the wide bits: the thresholds fall inside and
// outside the tiles' costs.
TEST(Predictor, TheEarlyRawDecisionIsThePredictorsOwn) {
    std::mt19937 random(12);
    const uint32_t bitSets[] = {0, IMG_CPU_MMX, IMG_CPU_SSE2, IMG_CPU_MMX | IMG_CPU_SSE2};
    for (uint32_t bits : bitSets) {
        uint32_t saved = IMGCpuFeatures;
        IMGCpuFeatures = (saved & ~static_cast<uint32_t>(IMG_CPU_MMX | IMG_CPU_SSE2)) | bits;
        for (const TypeCase& c : kPredictedTypes) {
            for (int amplitude : {0, 1, 3, 8, 17, 24, 40, 64, 256}) {
                Bytes tile = SmoothTile(c);
                for (auto& b : tile) b = static_cast<uint8_t>(b + (amplitude ? random() % amplitude : 0));
                ExpectTheRawDecisionOfThePredictor(tile, c.rowBytes, c.type,
                                                   std::string(c.name) + ", noise " +
                                                       std::to_string(amplitude) + ", bits " +
                                                       std::to_string(bits));
            }
        }
        Bytes noise = RandomTile(random);
        for (int type : {IMG_TYPE_BITMAP1, IMG_TYPE_PALETTE, IMG_TYPE_HEXACHROME48})
            ExpectTheRawDecisionOfThePredictor(noise, 256, type, "a type the predictor leaves alone");
        IMGCpuFeatures = saved;
    }
}

TEST(Predictor, LeavesOneBitPaletteAndHexachromeTilesAlone) {
    std::mt19937 random(10);
    const struct {
        int type;
        int codec;
    } cases[] = {{IMG_TYPE_BITMAP1, IMG_CODEC_PACK},
                 {IMG_TYPE_PALETTE, IMG_CODEC_PACK},
                 {IMG_TYPE_HEXACHROME48, IMG_CODEC_NONE}};
    for (const auto& c : cases) {
        Bytes tile = RandomTile(random), original = tile;
        int predictor = IMG_PREDICT_PLANE;
        EXPECT_EQ(c.codec, IMGPredictTile(tile.data(), 256, c.type, kBlock, nullptr, &predictor)) << c.type;
        EXPECT_EQ(IMG_PREDICT_NONE, predictor) << c.type;
        EXPECT_EQ(original, tile) << c.type;
    }
}

TEST(TileCodec, EncodesAndDecodesPredictedTilesOfEveryType) {
    std::unique_ptr<IMGLzwState> state(new IMGLzwState);
    std::mt19937 random(11);
    std::vector<TypeCase> all(std::begin(kPredictedTypes), std::end(kPredictedTypes));
    all.push_back({IMG_TYPE_BITMAP1, 64, "BITMAP1", 1});
    all.push_back({IMG_TYPE_PALETTE, 200, "PALETTE", 1});
    for (const TypeCase& c : all) {
        for (int codec : {IMG_CODEC_PACK, IMG_CODEC_LZW}) {
            for (const Bytes& tile : {SmoothTile(c), RandomTile(random)}) {
                Bytes encoded(IMGCodecBound(kBlock));
                int32_t n = IMGEncodeTile(state.get(), encoded.data(), tile.data(), kBlock, codec, c.type);
                ASSERT_GT(n, 0);
                ASSERT_LE(static_cast<size_t>(n), IMGCodecBound(kBlock));
                Bytes out(kBlock);
                ASSERT_NE(0, IMGDecodeTile(state.get(), out.data(), encoded.data(), n, kBlock, c.type,
                                           c.rowBytes, codec))
                    << c.name << " codec " << codec;
                EXPECT_EQ(tile, out) << c.name << " codec " << codec;
            }
        }
    }
    Bytes raw = RandomTile(random), out(kBlock);
    EXPECT_NE(0, IMGDecodeTile(state.get(), out.data(), raw.data(), kBlock, kBlock, IMG_TYPE_RGB24, 384,
                               IMG_CODEC_RAW));
    EXPECT_EQ(raw, out);
}

// ---------------------------------------------------------------------------
// Solid fill

CLRColor Color(std::initializer_list<uint8_t> bytes12) {
    CLRColor c;
    std::copy(bytes12.begin(), bytes12.end(), CLRColorBytes(&c));
    return c;
}

TEST(SolidFill, WritesTheColourInEachTypesOwnTerms) {
    const CLRColor color = Color({5, 0, 5, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    const struct {
        int type;
        int32_t rowBytes;
        Bytes row;  // the first row as it must be written (16 bytes, guard 0xEE past the pixels)
    } cases[] = {
        {IMG_TYPE_RGB24, 8, {0x33, 0x44, 0x55, 0x33, 0x44, 0x55, 0xEE, 0xEE}},
        {IMG_TYPE_LAB24, 8, {0x33, 0x44, 0x55, 0x33, 0x44, 0x55, 0xEE, 0xEE}},
        {IMG_TYPE_CMYK32, 8, {0x33, 0x44, 0x55, 0x66, 0x33, 0x44, 0x55, 0x66}},
        {IMG_TYPE_GRAY8, 8, Bytes(8, 0x33)},
        {IMG_TYPE_MASK8, 8, Bytes(8, 0x33)},
        {IMG_TYPE_PALETTE, 8, Bytes(8, 0x33)},
        {IMG_TYPE_BITMAP1, 8, Bytes(8, 0xFF)},
        // Whole pixels only: a row of 16 bytes holds two, the rest untouched.
        {IMG_TYPE_RGB48,
         16,
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xEE, 0xEE, 0xEE, 0xEE}},
        {IMG_TYPE_GRAY16, 8, {0x33, 0x44, 0x33, 0x44, 0x33, 0x44, 0x33, 0x44}},
    };
    for (const auto& c : cases) {
        Bytes tile(4 * c.rowBytes + 8, 0xEE);
        ASSERT_EQ(0, IMGFillTileSolid(c.type, tile.data(), c.rowBytes, 4 * c.rowBytes, &color)) << c.type;
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(std::equal(c.row.begin(), c.row.end(), tile.begin() + r * c.rowBytes))
                << "type " << c.type << " row " << r;
        EXPECT_EQ(Bytes(8, 0xEE), Bytes(tile.end() - 8, tile.end()))
            << "type " << c.type << ": nothing past the count";
    }
    Bytes tile(16, 0xEE);
    CLRColor black = Color({5, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    IMGFillTileSolid(IMG_TYPE_BITMAP1, tile.data(), 8, 16, &black);
    EXPECT_EQ(Bytes(16, 0), tile) << "value bytes 8-11 all zero fill 1-bit tiles with 0";
    EXPECT_EQ(-1, IMGFillTileSolid(IMG_TYPE_HEXACHROME48, tile.data(), 8, 16, &color));
}

TEST(SolidFill, DecodesASolidBlockFromItsColour) {
    const CLRColor color = Color({5, 0, 5, 0, 0, 0, 0, 0, 9, 8, 7, 0});
    Bytes out(kBlock);
    EXPECT_NE(0, IMGDecodeTile(nullptr, out.data(), CLRColorBytes(&color), 12, kBlock, IMG_TYPE_RGB24, 384,
                               IMG_CODEC_SOLID));
    EXPECT_EQ((Bytes{9, 8, 7, 9, 8, 7}), Bytes(out.begin(), out.begin() + 6));
    EXPECT_EQ((Bytes{9, 8, 7}), Bytes(out.begin() + 381, out.begin() + 384));
}

}  // namespace
