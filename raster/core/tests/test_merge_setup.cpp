// The merge set-up and its row callbacks: the choice of kernels (own type,
// channel kernels, working type), the refused channel pairs, and merges of
// whole images driven through the span walker over every pair of tile
// pieces, on heap and cache images of every storage.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/tests/imageharness.h"
#include "raster/merge/mergeops.h"

using namespace imgtest;

namespace {

// What the compositing entry does for two images of the same size laid
// over each other at the same place: a state over the whole bounds, the
// set-up, then each destination tile against each source tile it meets,
// walked piece by piece. The destination may carry a selection mask.
struct MergeRun {
    IMGComposeState state = {};
    IMGSpanCallbacks callbacks = {};
    int32_t setup = 0;
};

int32_t Merge(IMGImage* src, IMGImage* dst, int32_t mode, int32_t pair = 0, int32_t opacity = 255,
              MergeRun* run = nullptr) {
    MergeRun local;
    MergeRun& r = run ? *run : local;
    IMGComposeState& s = r.state;
    s.source = src;
    s.dest = dst;
    s.mapping = IMGCreateOpContext();
    IMGSetOpacity(s.mapping, opacity);
    s.weighted = opacity < 255 || src->transparency || dst->transparency;
    IMGImageBounds(&s.destRect, dst);
    s.sourceRect = s.destClip = s.sourceClip = s.destRect;
    s.sourceClipWidth = s.destClipWidth = dst->width;
    r.callbacks.data = &s;
    r.setup = IMGSetupMerge(&s, &r.callbacks, mode, pair);
    int32_t result = r.setup;
    if (result) {
        IMGTileIter di;
        for (IMGTile* dt = IMGTileIterBegin(&di, dst, &s.destRect, IMGLockTileWrite); dt && result;
             dt = IMGTileIterNext(&di)) {
            IMGTileIter si;
            IMGRect part = di.part;
            for (IMGTile* st =
                     IMGTileIterBegin(&si, src, &part, s.keepSolid ? IMGLockTileReadSolid : IMGLockTileRead);
                 st && result; st = IMGTileIterNext(&si)) {
                s.destTile = dt;
                s.sourceTile = st;
                s.destPiece = s.sourcePiece = si.part;
                IMGRect maskRect = s.destRect;
                result = IMGWalkSpans(s.mapping, &r.callbacks, &si.part, nullptr, dst->mask,
                                      dst->mask ? &maskRect : nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
            }
            if (!IMGTileIterEnd(&si)) result = 0;
        }
        if (!IMGTileIterEnd(&di)) result = 0;
    }
    if (s.failed) result = 0;
    IMGMergeEnd(&s);
    IMGDestroyOpContext(s.mapping);
    s.mapping = nullptr;
    return result;
}

// Pixel bytes of a packed row image: channel c of pixel i of row y.
struct Packed {
    const std::vector<uint8_t>& bytes;
    Shape shape;
    size_t At(int32_t x, int32_t y, int32_t byte) const {
        return static_cast<size_t>(y) * RowBytes(shape) + static_cast<size_t>(x) * (shape.bits / 8) + byte;
    }
};

class MergeSetupTest : public EngineFixture {};

// The channel pairs: which pairs the set-up takes, with which byte offsets
// and which channel table, and which it refuses.
struct PairCase {
    int32_t sourceType, sourceBits, destType, destBits;
    int32_t pair;
    bool accepted;
    int32_t sourceOffset, destOffset;
    bool sixteen;
};

TEST_F(MergeSetupTest, ChannelPairsGiveOffsetsAndTableOrAreRefused) {
    const PairCase cases[] = {
        {IMG_TYPE_RGB24, 24, IMG_TYPE_RGB24, 24, 0x11, true, 0, 0, false},
        {IMG_TYPE_RGB48, 48, IMG_TYPE_RGB48, 48, 0x11, true, 0, 0, true},
        {IMG_TYPE_GRAY8, 8, IMG_TYPE_RGB24, 24, 0x13, true, 0, 2, false},
        {IMG_TYPE_RGB24, 24, IMG_TYPE_RGB24, 24, 0x21, true, 1, 0, false},
        {IMG_TYPE_RGB48, 48, IMG_TYPE_RGB48, 48, 0x23, true, 2, 4, true},
        {IMG_TYPE_GRAY16, 16, IMG_TYPE_RGB48, 48, 0x13, true, 0, 4, true},
        {IMG_TYPE_CMYK32, 32, IMG_TYPE_CMYK32, 32, 0x41, true, 3, 0, false},
        {IMG_TYPE_PALETTE, 8, IMG_TYPE_GRAY8, 8, 0x11, true, 0, 0, false},
        // Channel 3 of a 24-bit pixel, channel 1 of a grey one.
        {IMG_TYPE_RGB24, 24, IMG_TYPE_RGB24, 24, 0x41, false, 0, 0, false},
        {IMG_TYPE_RGB24, 24, IMG_TYPE_GRAY8, 8, 0x12, false, 0, 0, false},
        {IMG_TYPE_RGB48, 48, IMG_TYPE_RGB48, 48, 0x14, false, 0, 0, false},
        // A nibble of 0.
        {IMG_TYPE_RGB24, 24, IMG_TYPE_RGB24, 24, 0x01, false, 0, 0, false},
        {IMG_TYPE_RGB24, 24, IMG_TYPE_RGB24, 24, 0x10, false, 0, 0, false},
        // Pixels narrower than a byte have no channel.
        {IMG_TYPE_BITMAP1, 1, IMG_TYPE_BITMAP1, 1, 0x11, false, 0, 0, false},
        {IMG_TYPE_PALETTE, 4, IMG_TYPE_PALETTE, 4, 0x11, false, 0, 0, false},
        {IMG_TYPE_PALETTE, 1, IMG_TYPE_GRAY8, 8, 0x11, false, 0, 0, false},
        {IMG_TYPE_GRAY8, 8, IMG_TYPE_BITMAP1, 1, 0x11, false, 0, 0, false},
        // 16-bit channels against 8-bit ones, either way.
        {IMG_TYPE_RGB48, 48, IMG_TYPE_RGB24, 24, 0x11, false, 0, 0, false},
        {IMG_TYPE_GRAY8, 8, IMG_TYPE_GRAY16, 16, 0x11, false, 0, 0, false},
        {IMG_TYPE_GRAY16, 16, IMG_TYPE_CMYK32, 32, 0x11, false, 0, 0, false},
        {IMG_TYPE_HEXACHROME48, 48, IMG_TYPE_HEXACHROME48, 48, 0x11, false, 0, 0, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE("pair 0x" + std::to_string(c.pair) + " types " + std::to_string(c.sourceType) + "/" +
                     std::to_string(c.sourceBits) + " onto " + std::to_string(c.destType) + "/" +
                     std::to_string(c.destBits));
        ImagePtr src(NewImage({c.sourceType, c.sourceBits, 40, 30}, IMG_STORAGE_HEAP, nullptr));
        ImagePtr dst(NewImage({c.destType, c.destBits, 40, 30}, IMG_STORAGE_HEAP, nullptr));
        ASSERT_TRUE(src && dst);
        IMGComposeState s = {};
        s.source = src.get();
        s.dest = dst.get();
        IMGSpanCallbacks cb = {&s, nullptr, nullptr, nullptr, nullptr};
        // The pair is the top byte of the flags: bits beyond it play no part.
        ASSERT_EQ(c.accepted ? 1 : 0, IMGSetupMerge(&s, &cb, IMG_MODE_COPY, c.pair | 0x300));
        if (!c.accepted) continue;
        EXPECT_EQ(c.sourceOffset, s.sourceChannelOffset);
        EXPECT_EQ(c.destOffset, s.destChannelOffset);
        EXPECT_EQ(c.sixteen ? &IMGChannelOpTable16[0] : &IMGChannelOpTable8[0], s.kernel.ops);
        EXPECT_EQ(0, s.convert);
        EXPECT_EQ((c.sourceBits + 7) / 8, s.kernel.sourcePixelSize);
        EXPECT_EQ((c.destBits + 7) / 8, s.kernel.destPixelSize);
        // A channel pair never takes the plain copy.
        EXPECT_EQ(IMGMergeRectKernel, cb.span);
    }
}

// A channel merge changes exactly the chosen channel of every destination
// pixel, on every storage of the destination and from heap and cache
// sources alike.
struct ChannelMove {
    Shape source, dest;
    int32_t pair;
    int32_t sourceByte, destByte, bytes;  // byte offsets and channel width in bytes
};

TEST_F(MergeSetupTest, ChannelMergeMovesOneChannelOnEveryStorage) {
    const ChannelMove moves[] = {
        {{IMG_TYPE_RGB24, 24, 300, 170}, {IMG_TYPE_RGB24, 24, 300, 170}, 0x11, 0, 0, 1},
        {{IMG_TYPE_RGB24, 24, 300, 170}, {IMG_TYPE_RGB24, 24, 300, 170}, 0x21, 1, 0, 1},
        {{IMG_TYPE_GRAY8, 8, 300, 170}, {IMG_TYPE_RGB24, 24, 300, 170}, 0x13, 0, 2, 1},
        {{IMG_TYPE_CMYK32, 32, 270, 140}, {IMG_TYPE_CMYK32, 32, 270, 140}, 0x41, 3, 0, 1},
        {{IMG_TYPE_RGB48, 48, 215, 120}, {IMG_TYPE_RGB48, 48, 215, 120}, 0x11, 0, 0, 2},
        {{IMG_TYPE_RGB48, 48, 215, 120}, {IMG_TYPE_RGB48, 48, 215, 120}, 0x32, 4, 2, 2},
    };
    for (const ChannelMove& m : moves) {
        SCOPED_TRACE("pair 0x" + std::to_string(m.pair) + " " + ShapeName(m.source) + " onto " +
                     ShapeName(m.dest));
        std::vector<uint8_t> srcPixels = RandomPixels(m.source, 7);
        std::vector<uint8_t> dstPixels = RandomPixels(m.dest, 11);
        std::vector<uint8_t> want = dstPixels;
        Packed from{srcPixels, m.source}, into{want, m.dest};
        for (int32_t y = 0; y < m.dest.height; ++y)
            for (int32_t x = 0; x < m.dest.width; ++x)
                for (int32_t b = 0; b < m.bytes; ++b)
                    want[into.At(x, y, m.destByte + b)] = srcPixels[from.At(x, y, m.sourceByte + b)];
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr src(NewImage(m.source, storage, nullptr));
            ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
            Variants dst(m.dest, dstPixels);
            ASSERT_TRUE(dst.Made());
            ASSERT_TRUE(dst.Apply([&](IMGImage* d) { return Merge(src.get(), d, IMG_MODE_COPY, m.pair); }));
            std::vector<uint8_t> got;
            ASSERT_TRUE(dst.Same(&got));
            EXPECT_TRUE(got == want) << "source storage " << storage;
            EXPECT_TRUE(dst.SourcesKept());
        }
    }
}

// The kernel mode a type's own table has besides the copy, and what it does
// to byte i of a pixel of the given size: xor for the 8-bit types and
// BITMAP1; for RGB48 channel 0 (the first 16-bit sample) replaced; the
// channel-0 mode of GRAY16 and 8-bit PALETTE is a copy through the kernel.
struct KernelMode {
    int32_t mode;
    uint8_t (*apply)(uint8_t dst, uint8_t src, size_t byteOfPixel);
};
uint8_t Xor(uint8_t d, uint8_t s, size_t) { return d ^ s; }
uint8_t FirstSample(uint8_t d, uint8_t s, size_t i) { return i < 2 ? s : d; }
uint8_t Whole(uint8_t, uint8_t s, size_t) { return s; }
const KernelMode kXor = {IMG_MODE_XOR, Xor}, kFirst = {IMG_MODE_CHANNEL0, FirstSample},
                 kWhole = {IMG_MODE_CHANNEL0, Whole};

std::vector<uint8_t> Reference(const Shape& shape, const std::vector<uint8_t>& dst,
                               const std::vector<uint8_t>& src, const KernelMode& k) {
    std::vector<uint8_t> out = dst;
    size_t pixel = shape.bits >= 8 ? shape.bits / 8 : 1;
    for (size_t i = 0; i < out.size(); ++i) out[i] = k.apply(dst[i], src[i], (i % RowBytes(shape)) % pixel);
    return out;
}

// Same-type merges use the type's own kernels without conversion: the copy,
// a kernel mode and the empty mode, from sources held on the heap and in
// the cache, onto every storage.
TEST_F(MergeSetupTest, SameTypeMergesMatchTheReferenceOnEveryStorage) {
    const struct {
        Shape shape;
        KernelMode kernel;
    } cases[] = {
        {{IMG_TYPE_RGB24, 24, 301, 170}, kXor},    {{IMG_TYPE_CMYK32, 32, 270, 140}, kXor},
        {{IMG_TYPE_GRAY8, 8, 520, 300}, kXor},     {{IMG_TYPE_LAB24, 24, 301, 170}, kXor},
        {{IMG_TYPE_RGB48, 48, 215, 120}, kFirst},  {{IMG_TYPE_GRAY16, 16, 371, 190}, kWhole},
        {{IMG_TYPE_PALETTE, 8, 520, 300}, kWhole}, {{IMG_TYPE_MASK8, 8, 520, 300}, kXor},
        {{IMG_TYPE_BITMAP1, 1, 1541, 700}, kXor},
    };
    const KernelMode copy = {IMG_MODE_COPY, Whole},
                     nothing = {IMG_MODE_NOP22, [](uint8_t d, uint8_t, size_t) { return d; }};
    for (const auto& c : cases) {
        const Shape& shape = c.shape;
        SCOPED_TRACE(ShapeName(shape));
        std::vector<uint8_t> srcPixels = RandomPixels(shape, 3);
        std::vector<uint8_t> dstPixels = RandomPixels(shape, 5);
        for (const KernelMode& k : {copy, c.kernel, nothing}) {
            SCOPED_TRACE("mode " + std::to_string(k.mode));
            std::vector<uint8_t> want = Reference(shape, dstPixels, srcPixels, k);
            for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
                ImagePtr src(NewImage(shape, storage, nullptr));
                ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
                Variants dst(shape, dstPixels);
                ASSERT_TRUE(dst.Made());
                MergeRun run;
                ASSERT_TRUE(
                    dst.Apply([&](IMGImage* d) { return Merge(src.get(), d, k.mode, 0, 255, &run); }));
                EXPECT_EQ(0, run.state.convert);
                std::vector<uint8_t> got;
                ASSERT_TRUE(dst.Same(&got));
                EXPECT_TRUE(got == want) << "source storage " << storage;
            }
        }
    }
}

// Converted merges through the plan's working type, on every storage of the
// destination: grey and palette rows laid onto RGB rows as their colours,
// and RGB rows onto a grey image as greys.
TEST_F(MergeSetupTest, ConvertedMergesLayTheSourceColours) {
    Shape rgb = {IMG_TYPE_RGB24, 24, 301, 170};
    Shape gray = {IMG_TYPE_GRAY8, 8, 301, 170};
    Shape palette = {IMG_TYPE_PALETTE, 8, 301, 170};
    for (const Shape& source : {gray, palette}) {
        SCOPED_TRACE(ShapeName(source));
        std::vector<uint8_t> srcPixels = RandomPixels(source, 41);
        std::vector<uint8_t> want(RowBytes(rgb) * rgb.height);
        const IMGPalette* entries = TestPalette(8);
        for (int32_t y = 0; y < rgb.height; ++y)
            for (int32_t x = 0; x < rgb.width; ++x) {
                uint8_t v = srcPixels[y * RowBytes(source) + x];
                for (int c = 0; c < 3; ++c)
                    want[y * RowBytes(rgb) + x * 3 + c] =
                        source.type == IMG_TYPE_PALETTE ? entries->entries[v][c] : v;
            }
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            ImagePtr src(NewImage(source, storage, nullptr));
            ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
            Variants dst(rgb, RandomPixels(rgb, 43));
            ASSERT_TRUE(dst.Made());
            ASSERT_TRUE(dst.Apply([&](IMGImage* d) { return Merge(src.get(), d, IMG_MODE_COPY); }));
            std::vector<uint8_t> got;
            ASSERT_TRUE(dst.Same(&got));
            EXPECT_TRUE(got == want) << "source storage " << storage;
        }
    }
    // Grey RGB pixels onto a grey image keep their grey.
    std::vector<uint8_t> srcPixels(RowBytes(rgb) * rgb.height);
    std::vector<uint8_t> want(RowBytes(gray) * gray.height);
    for (int32_t y = 0; y < rgb.height; ++y)
        for (int32_t x = 0; x < rgb.width; ++x) {
            uint8_t v = static_cast<uint8_t>(x * 7 + y);
            for (int c = 0; c < 3; ++c) srcPixels[y * RowBytes(rgb) + x * 3 + c] = v;
            want[y * RowBytes(gray) + x] = v;
        }
    ImagePtr src(NewImage(rgb, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
    Variants dst(gray, RandomPixels(gray, 47));
    ASSERT_TRUE(dst.Apply([&](IMGImage* d) { return Merge(src.get(), d, IMG_MODE_COPY); }));
    std::vector<uint8_t> got;
    ASSERT_TRUE(dst.Same(&got));
    EXPECT_TRUE(got == want);
}

// A solid source tile is laid as its colour, by the copy and by kernels.
TEST_F(MergeSetupTest, SolidSourceTilesMergeAsTheirColour) {
    struct SolidCase {
        Shape shape;
        CLRColor color;
    };
    CLRColor rgb = {}, gray = {}, cmyk = {};
    CLRSetConvertedHeader(&rgb, CLR_MODEL_RGB255);
    rgb.value.bytes[0] = 10, rgb.value.bytes[1] = 200, rgb.value.bytes[2] = 77;
    CLRSetConvertedHeader(&gray, CLR_MODEL_GRAY255);
    gray.value.bytes[0] = 0x5A;
    CLRSetConvertedHeader(&cmyk, CLR_MODEL_CMYK255);
    cmyk.value.bytes[0] = 1, cmyk.value.bytes[1] = 2, cmyk.value.bytes[2] = 3, cmyk.value.bytes[3] = 250;
    const SolidCase cases[] = {{{IMG_TYPE_RGB24, 24, 301, 170}, rgb},
                               {{IMG_TYPE_GRAY8, 8, 520, 300}, gray},
                               {{IMG_TYPE_CMYK32, 32, 270, 140}, cmyk}};
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(ShapeName(c.shape));
        ImagePtr src(NewImage(c.shape, IMG_STORAGE_CACHE, &c.color));
        ImagePtr heapSrc(NewImage(c.shape, IMG_STORAGE_HEAP, &c.color));
        ASSERT_TRUE(src && heapSrc);
        std::vector<uint8_t> srcPixels = ReadPixels(heapSrc.get());
        std::vector<uint8_t> dstPixels = RandomPixels(c.shape, 9);
        for (int32_t mode : {IMG_MODE_COPY, IMG_MODE_XOR}) {
            std::vector<uint8_t> want = dstPixels;
            for (size_t i = 0; i < want.size(); ++i)
                want[i] = mode == IMG_MODE_COPY ? srcPixels[i] : want[i] ^ srcPixels[i];
            Variants dst(c.shape, dstPixels);
            ASSERT_TRUE(dst.Apply([&](IMGImage* d) { return Merge(src.get(), d, mode); }));
            std::vector<uint8_t> got;
            ASSERT_TRUE(dst.Same(&got));
            EXPECT_TRUE(got == want) << "mode " << mode;
        }
        // At an opacity below 255 the weighted kernels read a row of the
        // solid colour.
        Variants faded(c.shape, dstPixels);
        ASSERT_TRUE(faded.Apply([&](IMGImage* d) { return Merge(src.get(), d, IMG_MODE_COPY, 0, 128); }));
        std::vector<uint8_t> got;
        ASSERT_TRUE(faded.Same(&got));
        for (size_t i = 0; i < got.size(); i += 7)
            ASSERT_NEAR((srcPixels[i] * 128 + dstPixels[i] * 127) / 255.0, got[i], 1.0) << "byte " << i;
    }
}

// Rows of an RGB48 heap image of odd width hold a part pixel past the
// width: the merge goes row by row and every row gets its own pixels.
TEST_F(MergeSetupTest, RowsWithPartPixelsAreMergedRowByRow) {
    for (int32_t width : {215, 216, 37}) {
        Shape shape = {IMG_TYPE_RGB48, 48, width, 9};
        SCOPED_TRACE(ShapeName(shape));
        std::vector<uint8_t> srcPixels = RandomPixels(shape, 21), dstPixels = RandomPixels(shape, 22);
        ImagePtr src(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
        ImagePtr dst(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
        ASSERT_TRUE(src && dst && WritePixels(src.get(), srcPixels) && WritePixels(dst.get(), dstPixels));
        ASSERT_EQ(1, Merge(src.get(), dst.get(), kFirst.mode));
        std::vector<uint8_t> want = Reference(shape, dstPixels, srcPixels, kFirst);
        std::vector<uint8_t> got = ReadPixels(dst.get());
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(want[i], got[i]) << "byte " << i;
    }
}

// The kernels chosen for the merge: own table, MASK8 with GRAY8, palettes,
// conversions that the engine cannot do yet and the weighted variants.
TEST_F(MergeSetupTest, SetupChoosesTheTypesOwnRecordOrAWorkingType) {
    ImagePtr gray(NewImage({IMG_TYPE_GRAY8, 8, 20, 20}, IMG_STORAGE_HEAP, nullptr));
    ImagePtr mask(NewImage({IMG_TYPE_MASK8, 8, 20, 20}, IMG_STORAGE_HEAP, nullptr));
    ImagePtr rgb(NewImage({IMG_TYPE_RGB24, 24, 20, 20}, IMG_STORAGE_HEAP, nullptr));
    ImagePtr hexa(NewImage({IMG_TYPE_HEXACHROME48, 48, 20, 20}, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(gray && mask && rgb && hexa);
    IMGComposeState s = {};
    s.source = gray.get();
    s.dest = mask.get();
    IMGSpanCallbacks cb = {&s, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(1, IMGSetupMerge(&s, &cb, IMG_MODE_MULTIPLY, 0));
    EXPECT_EQ(&IMGMergeOpTableGray8[IMG_MODE_MULTIPLY], s.kernel.ops);
    EXPECT_EQ(0, s.convert);
    EXPECT_EQ(IMGMergeRectKernel, cb.span);
    EXPECT_EQ(nullptr, cb.nextRow);
    // Opacity below 255 takes the weighted slots and the per-row callbacks.
    s = {};
    s.source = rgb.get();
    s.dest = rgb.get();
    s.mapping = IMGCreateOpContext();
    IMGSetOpacity(s.mapping, 128);
    ASSERT_EQ(1, IMGSetupMerge(&s, &cb, IMG_MODE_ADD, 0));
    EXPECT_EQ(1, s.weighted);
    EXPECT_EQ(1, s.sameImage);
    EXPECT_EQ(IMGMergeSpanDirect, cb.span);
    EXPECT_EQ(IMGMergeNextRow, cb.nextRow);
    EXPECT_EQ(IMGMergeEnd, cb.end);
    EXPECT_EQ(IMGMergeOpTableRGB24[IMG_MODE_ADD].cells[IMG_WEIGHT_OPACITY].merge, s.kernel.kernels[0]);
    EXPECT_EQ(IMGMergeOpTableRGB24[IMG_MODE_ADD].cells[IMG_WEIGHT_ROW_OPACITY].merge, s.kernel.kernels[1]);
    EXPECT_EQ(IMGMergeOpTableRGB24[IMG_MODE_ADD].cells[IMG_WEIGHT_ROW2_OPACITY].merge, s.kernel.kernels[2]);
    IMGDestroyOpContext(s.mapping);
    // Types that differ go through the working type of the plan; rows of a
    // Hexachrome image, which the plan cannot read, and a bad mode are
    // refused.
    s = {};
    s.source = gray.get();
    s.dest = rgb.get();
    EXPECT_EQ(1, IMGSetupMerge(&s, &cb, IMG_MODE_COPY, 0));
    EXPECT_EQ(1, s.convert);
    EXPECT_EQ(IMGMergeSpan, cb.span);
    EXPECT_EQ(IMGMergeBeginFull, cb.begin);
    EXPECT_EQ(IMGMergeEnd, cb.end);
    for (auto pair : {std::make_pair(hexa.get(), rgb.get()), std::make_pair(rgb.get(), hexa.get()),
                      std::make_pair(hexa.get(), hexa.get())}) {
        s = {};
        s.source = pair.first;
        s.dest = pair.second;
        EXPECT_EQ(0, IMGSetupMerge(&s, &cb, IMG_MODE_COPY, 0));
    }
    s = {};
    s.source = s.dest = rgb.get();
    EXPECT_EQ(0, IMGSetupMerge(&s, &cb, 32, 0));
    EXPECT_EQ(0, IMGSetupMerge(&s, &cb, -1, 0));
}

TEST_F(MergeSetupTest, PalettesAreEqualByCountAndEntries) {
    IMGPalette a = {}, b = {};
    a.count = b.count = 16;
    for (int i = 0; i < 16; ++i) a.entries[i][0] = b.entries[i][0] = static_cast<uint8_t>(i * 9);
    // Entries past the count play no part.
    b.entries[40][2] = 99;
    EXPECT_EQ(1, IMGPalettesEqual(&a, &a));
    EXPECT_EQ(1, IMGPalettesEqual(&a, &b));
    b.entries[15][1] = 1;
    EXPECT_EQ(0, IMGPalettesEqual(&a, &b));
    b.entries[15][1] = 0;
    b.count = 17;
    EXPECT_EQ(0, IMGPalettesEqual(&a, &b));
    EXPECT_EQ(0, IMGPalettesEqual(&a, nullptr));

    // Equal palettes copy indices directly; different ones or an opacity
    // below 255 need the working type.
    Shape shape = {IMG_TYPE_PALETTE, 8, 30, 30};
    ImagePtr src(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    IMGPalette* other = IMGCreatePalette(IMG_PALETTE_KIND_UNIFORM, 0);
    ASSERT_TRUE(other);
    std::unique_ptr<IMGPalette, void (*)(IMGPalette*)> own(other, IMGDestroyPalette);
    ImagePtr dst(IMGCreatePalettedImage(other, 30, 30, 8, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ImagePtr same(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(src && dst && same);
    IMGComposeState s = {};
    s.source = src.get();
    s.dest = same.get();
    IMGSpanCallbacks cb = {&s, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(1, IMGSetupMerge(&s, &cb, IMG_MODE_COPY, 0));
    EXPECT_EQ(IMGMergeRectCopy, cb.span);
    EXPECT_EQ(IMG_TYPE_GRAY8, s.workingType);
    s = {};
    s.source = src.get();
    s.dest = dst.get();
    EXPECT_EQ(1, IMGSetupMerge(&s, &cb, IMG_MODE_COPY, 0));
    EXPECT_EQ(1, s.convert);
    s = {};
    s.source = src.get();
    s.dest = same.get();
    s.weighted = 1;
    EXPECT_EQ(1, IMGSetupMerge(&s, &cb, IMG_MODE_COPY, 0));
    EXPECT_EQ(1, s.convert);
    EXPECT_EQ(IMGMergeSpan, cb.span);
}

// A selection mask with partly-in runs makes the merge weighted: the
// kernels get the mask's weights and mix source and destination by them.
TEST_F(MergeSetupTest, PartialMaskRunsCountAsWeights) {
    Shape shape = {IMG_TYPE_RGB24, 24, 301, 170};
    std::vector<uint8_t> srcPixels(RowBytes(shape) * shape.height, 200);
    std::vector<uint8_t> dstPixels(RowBytes(shape) * shape.height, 0);
    std::vector<uint8_t> weights(shape.width);
    for (int32_t x = 0; x < shape.width; ++x)
        weights[x] = static_cast<uint8_t>(x % 3 == 0 ? 255 : 1 + x % 200);
    ImagePtr src(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(src && WritePixels(src.get(), srcPixels));
    std::vector<std::vector<uint8_t>> results;
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        ImagePtr dst(NewImage(shape, storage, nullptr));
        ASSERT_TRUE(dst && WritePixels(dst.get(), dstPixels));
        IMGMask* mask = IMGCreateMask(shape.width, shape.height);
        ASSERT_TRUE(mask);
        ASSERT_EQ(1, IMGCreateRegion(&mask->region, shape.width, shape.height, nullptr, 0));
        for (int32_t y = 0; y < shape.height; ++y) {
            IMGRegionRow* row = &mask->region->row[y];
            IMGRegionRowFree(row);
            IMGRegionRowInit(row);
            ASSERT_EQ(1, IMGRegionRowFromBytes(row, nullptr, weights.data(), 0, shape.width, 0));
        }
        dst->mask = mask;
        MergeRun run;
        EXPECT_EQ(1, Merge(src.get(), dst.get(), IMG_MODE_COPY, 0, 255, &run));
        EXPECT_EQ(1, run.state.weighted);
        dst->mask = nullptr;
        IMGDestroyMask(mask);
        results.push_back(ReadPixels(dst.get()));
    }
    ASSERT_TRUE(results[0] == results[1]);
    Packed got{results[0], shape};
    for (int32_t y = 0; y < shape.height; y += 13) {
        for (int32_t x = 0; x < shape.width; ++x) {
            int want = 200 * weights[x] / 255;
            ASSERT_NEAR(want, got.bytes[got.At(x, y, 1)], 1) << x << "," << y;
        }
    }
}

// A kernel record with a null weighted cell: the span stops the walk rather
// than call it; the shared empty function is never called.
int calls = 0;
void CountingKernel(const IMGMergeContext*, int32_t, uint8_t*, const uint8_t*, const IMGBlendWeights*) {
    ++calls;
}

TEST_F(MergeSetupTest, ANullCellIsNeverCalled) {
    IMGRowOps ops = {};
    ops.cells[0] = IMGKernelCell(CountingKernel);
    ops.cells[2] = IMGKernelCell(&NoOperation);
    uint8_t row[8] = {}, src[8] = {}, w[2] = {9, 9};
    IMGTile tile = {};
    tile.rowBytes = 8;
    IMGImage image = {};
    image.bitsPerPixel = 8;
    IMGComposeState s = {};
    s.source = s.dest = &image;
    s.sourceTile = s.destTile = &tile;
    s.destRow = row;
    s.sourceRow = src;
    s.kernel.ops = &ops;
    s.kernel.kernels[0] = ops.cells[0].merge;
    s.kernel.kernels[1] = ops.cells[1].merge;
    s.kernel.kernels[2] = ops.cells[2].merge;
    calls = 0;
    IMGBlendWeights plain = {nullptr, nullptr, 255}, one = {w, nullptr, 255}, two = {w, w, 255};
    EXPECT_EQ(1, IMGMergeSpanDirect(&s, 0, 0, 2, &plain));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, IMGMergeSpanDirect(&s, 0, 0, 2, &one));
    EXPECT_EQ(0, IMGMergeSpan(&s, 0, 0, 2, &one));
    EXPECT_EQ(1, IMGMergeSpanDirect(&s, 0, 0, 2, &two));
    EXPECT_EQ(1, calls);
}

// Three masks partly in at once: the weights of all three reach the span,
// the third folded into the second weight row.
struct WeightLog {
    std::vector<int> effective;  // per pixel of the first row
    int32_t rowsSeen = 0;
};
int32_t LogBegin(void*, const IMGRect*) { return 1; }
void LogNextRow(void* data) { ++static_cast<WeightLog*>(data)->rowsSeen; }
int32_t LogSpan(void* data, int32_t x, int32_t, int32_t count, const IMGBlendWeights* w) {
    WeightLog* log = static_cast<WeightLog*>(data);
    if (log->rowsSeen) return 1;
    for (int32_t i = 0; i < count; ++i) {
        int v = 255;
        if (w && w->row1) v = w->row1[i];
        if (w && w->row2) v = v * w->row2[i] / 255;
        log->effective[x + i] = v;
    }
    return 1;
}

TEST_F(MergeSetupTest, ThreePartialMasksAllWeighTheSpans) {
    const int32_t width = 64, height = 4;
    std::vector<uint8_t> w1(width), w2(width), w3(width);
    for (int32_t x = 0; x < width; ++x) {
        w1[x] = static_cast<uint8_t>(x < 32 ? 200 : 255);
        w2[x] = static_cast<uint8_t>(100 + x);
        w3[x] = static_cast<uint8_t>(x % 2 ? 128 : 255);
    }
    IMGMask* first = PartialMask(width, height, w1);
    IMGMask* third = PartialMask(width, height, w3);
    ASSERT_TRUE(first && first->region && third && third->region);
    Shape shape = {IMG_TYPE_MASK8, 8, width, height};
    ImagePtr second(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < height; ++y) rows.insert(rows.end(), w2.begin(), w2.end());
    ASSERT_TRUE(second && WritePixels(second.get(), rows));
    WeightLog log;
    log.effective.assign(width, -1);
    IMGSpanCallbacks cb = {&log, LogBegin, LogNextRow, LogSpan, nullptr};
    IMGRect rect = {0, height - 1, width - 1, 0};
    ASSERT_EQ(1, IMGWalkSpans(nullptr, &cb, &rect, &rect, first, &rect, second.get(), &rect, third, &rect,
                              nullptr, nullptr));
    for (int32_t x = 0; x < width; ++x) {
        double want = w1[x] * (w2[x] / 255.0) * (w3[x] / 255.0);
        EXPECT_NEAR(want, log.effective[x], 2.0) << "pixel " << x;
    }
    IMGDestroyMask(first);
    IMGDestroyMask(third);
}

}  // namespace
