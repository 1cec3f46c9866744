// The row fetchers against models of their own: averaging as the overlap of
// each destination pixel's interval with the source pixels' intervals,
// interpolation from each destination pixel's centre, nearest pixel by a
// closed form; at the scale factors 0.37, 0.5, 0.9, 1.1, 2 and 7.3, for 8-
// and 16-bit samples, masked and not, from heap and cache images (rows
// crossing tiles), solid tiles and rows in memory; sums past 32 bits; the
// point-to-tile lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::ImagePtr;
using imgtest::Shape;

struct Member {
    const char* name;
    int32_t type;
    int32_t samples, sampleBytes;
};
const Member kMembers[] = {{"RGB24", IMG_TYPE_RGB24, 3, 1}, {"CMYK32", IMG_TYPE_CMYK32, 4, 1},
                           {"GRAY8", IMG_TYPE_GRAY8, 1, 1}, {"HEXACHROME48", IMG_TYPE_HEXACHROME48, 6, 1},
                           {"RGB48", IMG_TYPE_RGB48, 3, 2}, {"GRAY16", IMG_TYPE_GRAY16, 1, 2},
                           {"LAB24", IMG_TYPE_LAB24, 3, 1}};

// Source and destination widths of the six scale factors DW / SW.
struct Scale {
    const char* name;
    int32_t sw, dw;
};
const Scale kScales[] = {{"0.37", 100, 37}, {"0.5", 40, 20}, {"0.9", 50, 45},
                         {"1.1", 40, 44},   {"2", 20, 40},   {"7.3", 10, 73}};

uint32_t SampleOf(const Member& m, const uint8_t* row, int64_t pixel, int k) {
    const uint8_t* p = row + pixel * m.samples * m.sampleBytes + k * m.sampleBytes;
    return m.sampleBytes == 1 ? p[0] : p[0] | uint32_t(p[1]) << 8;
}

class Fetch : public imgtest::EngineFixture {
protected:
    // A source image three rows high with random pixels, several tiles wide
    // so that the rows cross tile edges.
    ImagePtr Source(const Member& m, int32_t storage, int32_t width, std::vector<uint8_t>* pixels,
                    uint32_t seed) {
        Shape shape = {m.type, m.samples * m.sampleBytes * 8, width, 3};
        *pixels = imgtest::RandomPixels(shape, seed);
        ImagePtr image(imgtest::NewImage(shape, storage, nullptr));
        EXPECT_TRUE(image && imgtest::WritePixels(image.get(), *pixels));
        return image;
    }
    // A MASK8 transparency with runs of clear pixels (some longer than any
    // destination pixel's span).
    ImagePtr Transparency(int32_t width, std::vector<uint8_t>* pixels, uint32_t seed) {
        Shape shape = {IMG_TYPE_MASK8, 8, width, 3};
        std::mt19937 random(seed);
        pixels->assign(size_t(width) * 3, 0);
        for (size_t i = 0; i < pixels->size();) {
            size_t run = 1 + random() % 12;
            uint8_t v = random() % 3 == 0 ? 0 : uint8_t(1 + random() % 255);
            for (size_t k = 0; k < run && i < pixels->size(); ++k) (*pixels)[i++] = v;
        }
        ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        EXPECT_TRUE(image && imgtest::WritePixels(image.get(), *pixels));
        return image;
    }
};

// Averaging: destination pixel i covers units [i SW, (i + 1) SW) of the
// source rect, source pixel j units [j DW, (j + 1) DW).
void ReduceModel(const Member& m, const uint8_t* row, int64_t left, int64_t sw, int64_t dw, int64_t i,
                 const uint8_t* counts, uint64_t* out, uint64_t* unitsOut) {
    int64_t from = i * sw, to = (i + 1) * sw;
    uint64_t sums[6] = {}, units = 0;
    for (int64_t j = from / dw; j * dw < to; ++j) {
        int64_t overlap = std::min(to, (j + 1) * dw) - std::max(from, j * dw);
        if (overlap <= 0 || (counts && !counts[left + j])) continue;
        for (int k = 0; k < m.samples; ++k)
            sums[k] += uint64_t(SampleOf(m, row, left + j, k)) * uint64_t(overlap);
        units += uint64_t(overlap);
    }
    for (int k = 0; k < m.samples; ++k) out[k] = units ? sums[k] / (counts ? units : uint64_t(sw)) : 0;
    *unitsOut = units;
}

// Interpolation: the centre of destination pixel i lies at
// (i + 1/2) SW / DW - 1/2 source pixels from the rect's left.
struct Centre {
    int64_t index;  // -1 before the first pixel, sw - 1 from the last on
    int64_t numerator, denominator;
};
Centre CentreOf(int64_t sw, int64_t dw, int64_t i) {
    int64_t num = (2 * i + 1) * sw - dw, den = 2 * dw;
    if (num < 0) return {-1, 0, den};
    int64_t index = num / den;
    if (index >= sw - 1) return {sw - 1, 0, den};
    return {index, num % den, den};
}

TEST_F(Fetch, ReduceAndEnlargeMatchTheirModelsAtEveryScale) {
    for (const Member& m : kMembers) {
        IMGFetchers f = IMGFetchersOfType(m.type);
        ASSERT_TRUE(f.reduce && f.enlarge && f.reduceMasked && f.enlargeMasked) << m.name;
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            for (const Scale& sc : kScales) {
                const int32_t left = 7, width = left + sc.sw + 150;
                std::vector<uint8_t> pixels, transPixels;
                ImagePtr source = Source(m, storage, width, &pixels, uint32_t(sc.sw * 7 + m.type));
                ImagePtr trans = Transparency(width + 3, &transPixels, uint32_t(sc.dw));
                ASSERT_TRUE(source && trans);
                const int32_t y = 1;
                const uint8_t* row = pixels.data() + size_t(y) * pixels.size() / 3;
                // Transparency of source column c is at c + 3 (left -3).
                std::vector<uint8_t> counts(static_cast<size_t>(width));
                for (int32_t c = 0; c < width; ++c)
                    counts[c] = transPixels[size_t(y) * (width + 3) + c + 3] != 0;
                std::vector<uint32_t> ramp(256);
                IMGBuildRamp(ramp.data(), sc.dw);
                const int32_t pixelBytes = m.samples * m.sampleBytes;
                // Pieces from the rect's left and from inside it, fetched
                // from the image and from a row in memory.
                for (int32_t first : {0, 1, sc.dw / 3}) {
                    const int32_t count = sc.dw - first;
                    for (int masked = 0; masked < 2; ++masked) {
                        for (int fromRow = 0; fromRow < 2; ++fromRow) {
                            SCOPED_TRACE(std::string(m.name) + " scale " + sc.name + " storage " +
                                         std::to_string(storage) + " first " + std::to_string(first) +
                                         (masked ? " masked" : "") + (fromRow ? " from a row" : ""));
                            std::vector<uint8_t> out(size_t(count) * pixelBytes + 16, 0xA5), before = out;
                            std::vector<uint8_t> mask(size_t(count) + 4, 0x77);
                            IMGImage* image = fromRow ? nullptr : source.get();
                            int32_t ok;
                            if (sc.sw > sc.dw) {
                                int64_t product = int64_t(first) * sc.sw;
                                int32_t x = left + int32_t(product / sc.dw);
                                int32_t carry = sc.dw - int32_t(product % sc.dw);
                                const uint8_t* src = fromRow ? row + size_t(x) * pixelBytes : nullptr;
                                ok = masked
                                         ? f.reduceMasked(ramp.data(), out.data(), sc.dw, src, sc.sw, count,
                                                          image, x, y, mask.data(), trans.get(), -3, 0, carry)
                                         : f.reduce(ramp.data(), out.data(), sc.dw, src, sc.sw, count, image,
                                                    x, y, carry);
                                ASSERT_EQ(ok, 1);
                                for (int32_t i = 0; i < count; ++i) {
                                    uint64_t expect[6], units;
                                    ReduceModel(m, row, left, sc.sw, sc.dw, first + i,
                                                masked ? counts.data() : nullptr, expect, &units);
                                    if (masked) {
                                        ASSERT_EQ(mask[i], units ? 255 : 0) << "pixel " << i;
                                    }
                                    for (int k = 0; k < m.samples; ++k) {
                                        uint32_t got = SampleOf(m, out.data(), i, k);
                                        if (masked && !units)
                                            ASSERT_EQ(got, SampleOf(m, before.data(), i, k));
                                        else
                                            ASSERT_EQ(got, expect[k]) << "pixel " << i << " sample " << k;
                                    }
                                }
                            } else {
                                int64_t offset = (2 * int64_t(first) + 1) * sc.sw - sc.dw;
                                int32_t x = left + int32_t(std::max<int64_t>(offset, 0) / (2 * sc.dw));
                                const uint8_t* src = fromRow ? row + size_t(x) * pixelBytes : nullptr;
                                ok = masked
                                         ? f.enlargeMasked(out.data(), sc.dw, src, sc.sw, count, image, left,
                                                           x, y, mask.data(), trans.get(), -3, 0, offset)
                                         : f.enlarge(out.data(), sc.dw, src, sc.sw, count, image, left, x, y,
                                                     offset);
                                ASSERT_EQ(ok, 1);
                                for (int32_t i = 0; i < count; ++i) {
                                    Centre c = CentreOf(sc.sw, sc.dw, first + i);
                                    bool edge = c.numerator == 0;
                                    int64_t a = left + std::max<int64_t>(c.index, 0), b = edge ? a : a + 1;
                                    bool ca = !masked || counts[a], cb = !masked || counts[b];
                                    if (masked) {
                                        ASSERT_EQ(mask[i], (edge ? ca : (ca || cb)) ? 255 : 0)
                                            << "pixel " << i;
                                    }
                                    for (int k = 0; k < m.samples; ++k) {
                                        uint64_t va = SampleOf(m, row, a, k), vb = SampleOf(m, row, b, k),
                                                 expect;
                                        if (!ca && !cb)
                                            expect = SampleOf(m, before.data(), i, k);
                                        else if (!ca)
                                            expect = vb;
                                        else if (!cb)
                                            expect = va;
                                        else
                                            expect = (va * uint64_t(c.denominator - c.numerator) +
                                                      vb * uint64_t(c.numerator)) /
                                                     uint64_t(c.denominator);
                                        ASSERT_EQ(SampleOf(m, out.data(), i, k), expect)
                                            << "pixel " << i << " sample " << k;
                                    }
                                }
                            }
                            // Nothing past the count outputs is written.
                            ASSERT_TRUE(std::equal(out.begin() + size_t(count) * pixelBytes, out.end(),
                                                   before.begin() + size_t(count) * pixelBytes));
                            if (masked) {
                                ASSERT_EQ(mask[count], 0x77);
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Fetch, NearestTakesThePixelOfItsErrorWalk) {
    const Member withBits[] = {kMembers[0], kMembers[4], kMembers[5], kMembers[2]};
    std::mt19937 random(8);
    for (const Member& m : withBits) {
        IMGFetchers f = IMGFetchersOfType(m.type);
        for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
            for (const Scale& sc : kScales) {
                const int32_t x = 9, width = x + sc.sw + 300;
                std::vector<uint8_t> pixels;
                ImagePtr source = Source(m, storage, width, &pixels, uint32_t(sc.dw + storage));
                const uint8_t* row = pixels.data() + pixels.size() / 3;
                for (int32_t r : {0, sc.dw / 2, sc.dw - 1}) {
                    SCOPED_TRACE(std::string(m.name) + " scale " + sc.name + " remainder " +
                                 std::to_string(r));
                    const int32_t count = sc.dw;
                    const int32_t pixelBytes = m.samples * m.sampleBytes;
                    std::vector<uint8_t> out(size_t(count) * pixelBytes);
                    ASSERT_EQ(f.nearest(out.data(), 0, nullptr, 0, sc.dw, sc.sw, count, source.get(), x, 1,
                                        sc.dw - r),
                              1);
                    for (int64_t n = 0; n < count; ++n) {
                        // The first source pixel whose units reach past
                        // output n's: ceil(((n + 1) SW + r) / DW) - 1.
                        int64_t j = ((n + 1) * sc.sw + r + sc.dw - 1) / sc.dw - 1;
                        for (int k = 0; k < m.samples; ++k)
                            ASSERT_EQ(SampleOf(m, out.data(), n, k), SampleOf(m, row, x + j, k))
                                << "output " << n;
                    }
                }
            }
        }
    }
    // 1-bit rows from and to bit offsets.
    Shape shape = {IMG_TYPE_BITMAP1, 1, 600, 2};
    std::vector<uint8_t> bits = imgtest::RandomPixels(shape, 3);
    auto bit = [](const uint8_t* p, int64_t i) { return (p[i >> 3] >> (7 - (i & 7))) & 1; };
    for (const Scale& sc : kScales) {
        for (int32_t srcOffset : {0, 5}) {
            for (int32_t dstOffset : {0, 3}) {
                std::vector<uint8_t> out(size_t(sc.dw + 16) / 8 + 2, 0x5A), before = out;
                ASSERT_EQ(IMGFetchNearestBitmap1(out.data(), dstOffset, bits.data(), srcOffset, sc.dw, sc.sw,
                                                 sc.dw, nullptr, 0, 0, sc.dw),
                          1);
                for (int64_t n = 0; n < sc.dw; ++n) {
                    int64_t j = ((n + 1) * sc.sw + sc.dw - 1) / sc.dw - 1;
                    ASSERT_EQ(bit(out.data(), dstOffset + n), bit(bits.data(), srcOffset + j))
                        << sc.name << " " << n;
                }
                for (int64_t i = 0; i < dstOffset; ++i) ASSERT_EQ(bit(out.data(), i), bit(before.data(), i));
                for (int64_t i = dstOffset + sc.dw; i < int64_t(out.size()) * 8; ++i)
                    ASSERT_EQ(bit(out.data(), i), bit(before.data(), i));
            }
        }
    }
}

TEST_F(Fetch, TheWorkedExamples) {
    IMGFetchers gray = IMGFetchersOfType(IMG_TYPE_GRAY8);
    const uint8_t three[3] = {0, 60, 120};
    uint8_t out[8] = {};
    ASSERT_EQ(gray.enlarge(out, 6, three, 3, 5, nullptr, 0, 0, 0, 3 - 6), 1);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0, 15, 45, 75, 105}));

    const uint8_t four[4] = {10, 20, 30, 40};
    uint32_t ramp[256];
    IMGBuildRamp(ramp, 2);
    ASSERT_EQ(gray.reduce(ramp, out, 2, four, 4, 2, nullptr, 0, 0, 2), 1);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(out[1], 35);
    // Without the ramp the products give the same.
    ASSERT_EQ(gray.reduce(nullptr, out, 2, four, 4, 2, nullptr, 0, 0, 2), 1);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(out[1], 35);
}

TEST_F(Fetch, MaskedReduceOfAllTransparentSourceLeavesTheOutput) {
    std::vector<uint8_t> none;
    Shape shape = {IMG_TYPE_MASK8, 8, 16, 1};
    ImagePtr clear(imgtest::NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(clear && imgtest::WritePixels(clear.get(), std::vector<uint8_t>(16, 0)));
    const uint8_t src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t out[4] = {99, 98, 97, 96}, mask[4] = {5, 5, 5, 5};
    uint32_t ramp[256];
    IMGBuildRamp(ramp, 1);
    ASSERT_EQ(IMGFetchReduceMaskedGray8(ramp, out, 1, src, 4, 4, nullptr, 0, 0, mask, clear.get(), 0, 0, 1),
              1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{99, 98, 97, 96}));
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{0, 0, 0, 0}));
}

// Widths near the int32 range: the sums and the interpolation products of
// 16-bit samples pass 32 bits.
TEST_F(Fetch, LargeWidthsNeedNoMoreThanSixtyFourBits) {
    IMGFetchers g16 = IMGFetchersOfType(IMG_TYPE_GRAY16);
    const uint16_t src[4] = {65535, 65000, 1, 64000};
    uint8_t out[16];
    // Enlarge 3 source pixels to 2^30 outputs; fetch eight outputs around
    // the middle of the second pair.
    const int64_t sw = 3, dw = int64_t(1) << 30;
    const int64_t first = dw / 2;
    const int64_t offset = (2 * first + 1) * sw - dw;
    ASSERT_EQ(g16.enlarge(out, int32_t(dw), reinterpret_cast<const uint8_t*>(src) + 2, int32_t(sw), 8,
                          nullptr, 0, 1, 0, offset),
              1);
    for (int i = 0; i < 8; ++i) {
        Centre c = CentreOf(sw, dw, first + i);
        uint64_t expect = (uint64_t(src[c.index]) * uint64_t(c.denominator - c.numerator) +
                           uint64_t(src[c.index + 1]) * uint64_t(c.numerator)) /
                          uint64_t(c.denominator);
        EXPECT_EQ(out[2 * i] | out[2 * i + 1] << 8, int(expect)) << i;
    }
    // Reduce by 2 with DW = 2^29: each whole pixel weighs 65535 x 2^29.
    const int32_t bigDw = 1 << 29;
    ASSERT_EQ(g16.reduce(nullptr, out, bigDw, reinterpret_cast<const uint8_t*>(src), 2 * bigDw, 2, nullptr, 0,
                         0, bigDw),
              1);
    EXPECT_EQ(out[0] | out[1] << 8, (65535 + 65000) / 2);
    EXPECT_EQ(out[2] | out[3] << 8, (1 + 64000) / 2);
    // 8-bit samples with a DW whose ramp would not hold 255 x DW.
    IMGFetchers g8 = IMGFetchersOfType(IMG_TYPE_GRAY8);
    const uint8_t bytes[4] = {255, 253, 0, 7};
    std::vector<uint32_t> ramp(256);
    IMGBuildRamp(ramp.data(), bigDw * 2 - 1);
    ASSERT_EQ(g8.reduce(ramp.data(), out, bigDw * 2 - 1, bytes, 2 * (bigDw * 2 - 1), 2, nullptr, 0, 0,
                        bigDw * 2 - 1),
              1);
    EXPECT_EQ(out[0], 254);
    EXPECT_EQ(out[1], 3);
}

TEST_F(Fetch, SolidTilesGiveTheirColourForEveryPixel) {
    struct Case {
        int32_t type;
        CLRColor colour;
        std::vector<uint8_t> pixel;
    };
    CLRColor rgb = {}, grey = {}, cmyk = {};
    rgb.model = CLR_MODEL_RGB255;
    rgb.value.bytes[0] = 10, rgb.value.bytes[1] = 20, rgb.value.bytes[2] = 30;
    cmyk.model = CLR_MODEL_CMYK255;
    cmyk.value.bytes[0] = 1, cmyk.value.bytes[1] = 2, cmyk.value.bytes[2] = 3, cmyk.value.bytes[3] = 4;
    grey.model = CLR_MODEL_GRAY255;
    grey.value.bytes[0] = 77;
    const Case cases[] = {{IMG_TYPE_RGB24, rgb, {10, 20, 30}},
                          {IMG_TYPE_CMYK32, cmyk, {1, 2, 3, 4}},
                          {IMG_TYPE_GRAY8, grey, {77}}};
    for (const Case& c : cases) {
        Shape shape = {c.type, int32_t(c.pixel.size() * 8), 400, 2};
        ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, &c.colour));
        ASSERT_TRUE(image);
        IMGFetchers f = IMGFetchersOfType(c.type);
        std::vector<uint8_t> out(c.pixel.size() * 50);
        ASSERT_EQ(f.nearest(out.data(), 0, nullptr, 0, 1, 7, 50, image.get(), 3, 1, 7), 1);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(std::vector<uint8_t>(out.begin() + i * c.pixel.size(),
                                           out.begin() + (i + 1) * c.pixel.size()),
                      c.pixel)
                << "type " << c.type << " pixel " << i;
        // The tiles stayed solid.
        EXPECT_NE(IMGTileSolidColor(IMGTileAt(image.get(), 0, 0)), nullptr);
    }
}

// Halved rows straight from the tiles: each output the floored mean of the
// floored means of its two rows' pixel pairs, for pairs in tiles of either
// side of a tile edge, row pairs across a band of tiles (the first one of
// the list among them, and one whose rows repeat), and solid tiles; a pair
// that would lie across two tiles is refused with -1.
TEST_F(Fetch, HalvedRowsAreMeansOfPairMeansAcrossTileEdges) {
    const Shape shape = {IMG_TYPE_RGB24, 24, 600, 400};  // tiles of 144 x 151
    const std::vector<uint8_t> pixels = imgtest::RandomPixels(shape, 41);
    ImagePtr written(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(written && imgtest::WritePixels(written.get(), pixels));
    CLRColor rgb = {};
    rgb.model = CLR_MODEL_RGB255;
    rgb.value.bytes[0] = 10, rgb.value.bytes[1] = 21, rgb.value.bytes[2] = 30;
    ImagePtr solid(imgtest::NewImage(shape, IMG_STORAGE_CACHE, &rgb));
    ASSERT_TRUE(solid);
    const size_t rowBytes = imgtest::RowBytes(shape);
    auto mean = [](int x, int y) { return (x + y) / 2; };
    struct Case {
        int32_t x0, count;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {0, 300, {150, 152, 154}}, {142, 80, {10, 149, 149, 300, 302}}, {286, 4, {0, 301}}, {2, 1, {398}}};
    uint8_t scratch[8 * 300 * 3];
    for (const Case& c : cases) {
        for (bool isSolid : {false, true}) {
            SCOPED_TRACE("x0 " + std::to_string(c.x0) + (isSolid ? " solid" : ""));
            const int32_t rows = int32_t(c.rows.size());
            std::vector<uint8_t> out(size_t(rows) * c.count * 3 + 5, 0xEE);
            ASSERT_EQ(
                1, IMGFetchHalvedRows(isSolid ? solid.get() : written.get(), 3, c.x0, c.count, c.rows.data(),
                                      rows, out.data(), ptrdiff_t(c.count) * 3, scratch));
            for (int32_t n = 0; n < rows; ++n) {
                for (int32_t i = 0; i < c.count; ++i) {
                    for (int k = 0; k < 3; ++k) {
                        auto at = [&](int32_t x, int32_t y) {
                            return isSolid ? int(rgb.value.bytes[k])
                                           : int(pixels[size_t(y) * rowBytes + x * 3 + k]);
                        };
                        const int32_t x = c.x0 + 2 * i, y = c.rows[n];
                        const int want =
                            mean(mean(at(x, y), at(x + 1, y)), mean(at(x, y + 1), at(x + 1, y + 1)));
                        ASSERT_EQ(want, out[(size_t(n) * c.count + i) * 3 + k])
                            << "row " << n << " pixel " << i;
                    }
                }
            }
            EXPECT_EQ(0xEE, out.back()) << "nothing written past the rows";
        }
    }
    const int32_t one[] = {4};
    std::vector<uint8_t> out(30);
    EXPECT_EQ(-1, IMGFetchHalvedRows(written.get(), 3, 3, 10, one, 1, out.data(), 30, scratch))
        << "odd start";
    EXPECT_EQ(0, IMGFetchHalvedRows(written.get(), 3, 590, 10, one, 1, out.data(), 30, scratch))
        << "past the width";
}

TEST_F(Fetch, AWalkPastTheImageWidthFails) {
    std::vector<uint8_t> pixels;
    ImagePtr source = Source(kMembers[2], IMG_STORAGE_CACHE, 200, &pixels, 1);
    IMGFetchers f = IMGFetchersOfType(IMG_TYPE_GRAY8);
    uint8_t out[64];
    uint32_t ramp[256];
    IMGBuildRamp(ramp, 1);
    EXPECT_EQ(f.nearest(out, 0, nullptr, 0, 1, 1, 10, source.get(), 195, 0, 1), 0);
    EXPECT_EQ(f.nearest(out, 0, nullptr, 0, 1, 1, 5, source.get(), 195, 0, 1), 1);
    EXPECT_EQ(f.reduce(ramp, out, 1, nullptr, 2, 4, source.get(), 194, 0, 1), 0);
    EXPECT_EQ(f.enlarge(out, 4, nullptr, 4, 6, source.get(), 196, 196, 0, 0), 0);
    EXPECT_EQ(f.nearest(out, 0, nullptr, 0, 1, 1, 1, source.get(), 0, 3, 1), 0) << "row past the height";
}

TEST_F(Fetch, TheTileOfAPoint) {
    Shape shape = {IMG_TYPE_RGB24, 24, 700, 300};
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        ImagePtr image(imgtest::NewImage(shape, storage, nullptr));
        ASSERT_TRUE(image);
        EXPECT_EQ(IMGTileAt(nullptr, 0, 0), nullptr);
        EXPECT_EQ(IMGTileAt(image.get(), -1, 0), nullptr);
        EXPECT_EQ(IMGTileAt(image.get(), 0, -1), nullptr);
        const int32_t tw = image->tileWidth, th = image->tileHeight;
        EXPECT_EQ(IMGTileAt(image.get(), image->tilesAcross * tw, 0), nullptr);
        EXPECT_EQ(IMGTileAt(image.get(), 0, image->tilesDown * th), nullptr);
        for (int32_t x : {0, 1, tw - 1, tw, 699}) {
            for (int32_t y : {0, th - 1, th, 299}) {
                if (x >= shape.width || y >= shape.height) continue;
                IMGTile* tile = IMGTileAt(image.get(), x, y);
                ASSERT_NE(tile, nullptr) << x << "," << y;
                EXPECT_TRUE(x >= tile->rect.left && x <= tile->rect.right && y >= tile->rect.bottom &&
                            y <= tile->rect.top)
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
