// The lookup tables: grid inputs, the 3-D diagonal interpolation and the
// 4-D nearest grid point, against models written from the table's rules.
#include "colour/clrlut.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Byte offset of an entry in the table with 33 grid points a side: red moves slowest, blue
// fastest, three bytes an entry. Entry3(1, 2, 3) is ((33 + 2) * 33 + 3) * 3 = 3474.
size_t Entry3(int r, int g, int b) { return ((r * 33 + g) * 33 + b) * 3; }
// The same for nine grid points an ink, black fastest. Entry4(8, 8, 8, 8) is 6560 * 3, the last of
// the 6561 entries.
size_t Entry4(int c, int m, int y, int k) { return (((c * 9 + m) * 9 + y) * 9 + k) * 3; }

// A table whose entries differ everywhere: a smooth non-linear function of
// the grid input plus the index, so that reading a wrong entry shows.
std::vector<uint8_t> Table3() {
    std::vector<uint8_t> t(CLR_LUT3_BYTES);
    CLRFillLut3Inputs(t.data());
    // Division binds tighter than the XOR, so the squared input is scaled back to a byte first and
    // then mixed with the entry number modulo 7. Squaring keeps the table from being linear, where
    // interpolation between wrong neighbours could still give the right answer.
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>((t[i] * t[i]) / 255 ^ (i / 3 % 7));
    return t;
}

// Grid points lie 8 apart in three dimensions and 32 apart in four; the last would be 256 and is
// held at 255.
TEST(LookupGrid, GridValuesAndTheNearestFourDimensionalIndex) {
    EXPECT_EQ(CLRLut3GridValue(0), 0);
    EXPECT_EQ(CLRLut3GridValue(31), 248);
    EXPECT_EQ(CLRLut3GridValue(32), 255);
    EXPECT_EQ(CLRLut4GridValue(7), 224);
    EXPECT_EQ(CLRLut4GridValue(8), 255);
    // The inks sit on both sides of the rounding steps. The index is (ink + 16) / 32: 47 gives 63
    // / 32 = 1, 48 gives 64 / 32 = 2, and 240 is the first ink to reach 8.
    const struct {
        int ink, index;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {47, 1}, {48, 2}, {208, 7}, {239, 7}, {240, 8}, {255, 8}};
    for (const auto& c : cases) EXPECT_EQ(CLRLut4Index(c.ink), c.index) << c.ink;
}

TEST(LookupGrid, InputsLieInEntryOrderAsBlueGreenRedAndAsInks) {
    std::vector<uint8_t> t(CLR_LUT3_BYTES);
    CLRFillLut3Inputs(t.data());
    // Unequal coordinates show a swapped channel, and (32, 0, 31) tells the held value 255 from
    // its neighbour 248.
    const struct { int r, g, b; } at[] = {{0, 0, 0}, {1, 2, 3}, {32, 0, 31}, {32, 32, 32}};
    for (const auto& e : at) {
        const uint8_t* p = &t[Entry3(e.r, e.g, e.b)];
        EXPECT_EQ(p[0], CLRLut3GridValue(e.b));
        EXPECT_EQ(p[1], CLRLut3GridValue(e.g));
        EXPECT_EQ(p[2], CLRLut3GridValue(e.r));
    }
    std::vector<uint8_t> inks(CLR_LUT4_INPUT_BYTES);
    CLRFillLut4Inputs(inks.data());
    // Inputs take four bytes an entry, one per ink, so Entry4 with its three output bytes doesn't
    // fit here. Grid point (2, 8, 0, 5) stands for the inks 64, 255, 0 and 160.
    const uint8_t* p = &inks[(((2 * 9 + 8) * 9 + 0) * 9 + 5) * 4];
    EXPECT_THAT(std::vector<uint8_t>(p, p + 4), testing::ElementsAre(64, 255, 0, 160));
}

TEST(LookupTable3D, InterpolatesEachChannelAlongTheDiagonalByItsOwnInput) {
    const std::vector<uint8_t> t = Table3();
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<uint8_t> src(3 * 4096), dst(src.size());
    for (int round = 0; round < 16; ++round) {
        for (auto& b : src) b = static_cast<uint8_t>(rng());
        CLRApplyLookupTable3D(dst.data(), src.data(), 4096, 1, 3 * 4096, t.data());
        for (int x = 0; x < 4096; ++x) {
            const int b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
            // Both entries are shared by the three channels: the next one is a step further on all
            // axes at once, and only the weight differs by channel. 255 / 8 is 31, so the next
            // index never passes 32.
            const size_t base = Entry3(r / 8, g / 8, b / 8), next = Entry3(r / 8 + 1, g / 8 + 1, b / 8 + 1);
            const int in[3] = {b, g, r};
            for (int c = 0; c < 3; ++c) {
                // The weight counts eighths towards the next entry. Input 13 has weight 5, giving
                // (3 * base + 5 * next) / 8, rounded down. 255 gets 7 + 1 = 8, which puts the
                // whole weight on grid point 32.
                const int f = (in[c] % 8) + (in[c] == 255 ? 1 : 0);
                ASSERT_EQ(dst[3 * x + c], ((8 - f) * t[base + c] + f * t[next + c]) / 8) << x << " " << c;
            }
        }
    }
}

TEST(LookupTable3D, GridPointsAndWhiteReadOneEntryAndRowsKeepTheirStride) {
    std::vector<uint8_t> t = Table3();
    // White reads only (32, 32, 32): spoil (31, 31, 31) to show it.
    for (int c = 0; c < 3; ++c) t[Entry3(31, 31, 31) + c] ^= 0x5A;
    const int width = 3, stride = 12;  // 9 bytes of pixels, 3 of padding
    std::vector<uint8_t> rows = {255, 255, 255, 0,  0,  0,  248, 8,  128, 0xEE, 0xEE, 0xEE,
                                 16,  24,  32,  40, 48, 56, 64,  72, 80,  0xEE, 0xEE, 0xEE};
    // The call below works in place, so the inputs have to be kept aside for the check.
    const std::vector<uint8_t> src = rows;
    CLRApplyLookupTable3D(rows.data(), rows.data(), width, 2, stride, t.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = &src[y * stride + 3 * x];
            // These inputs are multiples of 8 or 255, so their weight is 0 or 8 and a single entry
            // decides the result.
            const size_t e =
                Entry3(s[2] == 255 ? 32 : s[2] / 8, s[1] == 255 ? 32 : s[1] / 8, s[0] == 255 ? 32 : s[0] / 8);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(rows[y * stride + 3 * x + c], t[e + c]) << y << x << c;
        }
    // Byte 9 is the first padding byte of row 0 and byte 23 the last of row 1; both must survive.
    EXPECT_EQ(rows[9], 0xEE);
    EXPECT_EQ(rows[23], 0xEE);
}

// The table of four outputs (RGB to CMYK): outputs 0-2 as the 3-D table,
// the fourth by the mean of the three fractions; dst at its own stride.
TEST(LookupTable3D, FourOutputsInterpolateTheFourthByTheMeanFraction) {
    std::vector<uint8_t> t(CLR_LUT3_BYTES / 3 * 4);
    // The product alone would repeat after 256 bytes; mixing in the higher bits of the index makes
    // distant entries differ too.
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>((i * 37) ^ (i >> 7));
    // The paddings differ, 2 bytes against 3, so that using one stride for the other buffer shows.
    const int width = 256, rows = 4, srcStride = 3 * width + 2, dstStride = 4 * width + 3;
    std::vector<uint8_t> src(static_cast<size_t>(srcStride) * rows),
        dst(static_cast<size_t>(dstStride) * rows, 0xEE);
    // Row y holds every value v in channel y % 3 (the others fixed), and row 3 all three at v.
    for (int y = 0; y < rows; ++y)
        for (int v = 0; v < width; ++v) {
            uint8_t* p = &src[static_cast<size_t>(y) * srcStride + 3 * v];
            // The fixed values have the weights 3, 2 and 8, so the channels don't share one weight
            // by chance.
            p[0] = 3, p[1] = 130, p[2] = 255;
            if (y < 3)
                p[y] = static_cast<uint8_t>(v);
            else
                p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
        }
    CLRApplyLookupTable3DN(dst.data(), dstStride, src.data(), srcStride, width, rows, t.data(), 4);
    auto entry = [](int r, int g, int b) { return ((static_cast<size_t>(r) * 33 + g) * 33 + b) * 4; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = &src[static_cast<size_t>(y) * srcStride + 3 * x];
            const int b = s[0], g = s[1], r = s[2];
            const size_t base = entry(r / 8, g / 8, b / 8), next = entry(r / 8 + 1, g / 8 + 1, b / 8 + 1);
            int f[4];
            for (int c = 0; c < 3; ++c) f[c] = (s[c] & 7) + (s[c] == 255 ? 1 : 0);
            // 11 / 32 stands in for a third in whole numbers. A sum of 13 gives 143 / 32 = 4, and
            // the largest sum, 24, gives 264 / 32 = 8, so 8 - f can't go negative.
            f[3] = (f[0] + f[1] + f[2]) * 11 / 32;
            ASSERT_LE(f[3], 8);
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(dst[static_cast<size_t>(y) * dstStride + 4 * x + c],
                          ((8 - f[c]) * t[base + c] + f[c] * t[next + c]) / 8)
                    << y << " " << x << " " << c;
        }
    for (int y = 0; y < rows; ++y) EXPECT_EQ(dst[static_cast<size_t>(y) * dstStride + 4 * width], 0xEE);
}

TEST(LookupTable4D, CopiesTheEntryOfTheNearestGridPointWithoutInterpolating) {
    std::vector<uint8_t> t(CLR_LUT4_BYTES);
    for (size_t e = 0; e < t.size() / 3; ++e) {
        // Each entry holds its own number, low byte first, so an output pixel names the entry it
        // was copied from. 6560 fits in two bytes.
        t[3 * e] = static_cast<uint8_t>(e), t[3 * e + 1] = static_cast<uint8_t>(e >> 8), t[3 * e + 2] = 0x77;
    }
    // Every ink value in every channel, the others at fixed inks.
    std::vector<uint8_t> src(256 * 4 * 4), dst(256 * 4 * 3 + 1, 0xCC);
    for (int ch = 0; ch < 4; ++ch)
        for (int v = 0; v < 256; ++v) {
            uint8_t* p = &src[(ch * 256 + v) * 4];
            p[0] = 16, p[1] = 100, p[2] = 240, p[3] = 3;
            p[ch] = static_cast<uint8_t>(v);
        }
    CLRApplyLookupTable4D(dst.data(), 256 * 3, src.data(), 256 * 4, 256, 4, t.data());
    for (int ch = 0; ch < 4; ++ch)
        for (int v = 0; v < 256; ++v) {
            // The grid indices of the fixed inks 16, 100, 240 and 3; the tested channel then
            // replaces its own. Inks 16 and 240 lie exactly on a rounding step.
            int idx[4] = {1, 3, 8, 0};
            idx[ch] = v < 16 ? 0 : v >= 240 ? 8 : (v + 16) / 32;
            const size_t e = Entry4(idx[0], idx[1], idx[2], idx[3]) / 3;
            const uint8_t* d = &dst[(ch * 256 + v) * 3];
            ASSERT_EQ(d[0] | (d[1] << 8), static_cast<int>(e)) << ch << " " << v;
            ASSERT_EQ(d[2], 0x77);
        }
    EXPECT_EQ(dst.back(), 0xCC);
}

struct Recorder {
    int calls = 0, count = 0, inChannels = 0;
    bool inPlace = false, fail = false;
};
// Inverts the first three input channels, so a table entry can be predicted from its grid point; a
// fourth channel is skipped by the input step but not used. Returning 0 reports failure.
int Sampler(void* data, const uint8_t* in, int inChannels, uint8_t* out, int count) {
    auto* r = static_cast<Recorder*>(data);
    ++r->calls, r->count = count, r->inChannels = inChannels, r->inPlace = in == out;
    if (r->fail) return 0;
    for (int i = 0; i < count; ++i) {
        // The three inputs are read before anything is written, because input and output may be
        // the same buffer.
        const uint8_t a = in[i * inChannels], b = in[i * inChannels + 1], c = in[i * inChannels + 2];
        out[3 * i] = static_cast<uint8_t>(255 - a), out[3 * i + 1] = static_cast<uint8_t>(255 - b),
                out[3 * i + 2] = static_cast<uint8_t>(255 - c);
    }
    return 1;
}

TEST(LookupSampling, OneCallOverEveryEntryAndNothingLeftWhenTheSamplerFails) {
    Recorder r3;
    uint8_t* t3 = CLRSampleLookupTable3D(Sampler, &r3);
    ASSERT_NE(t3, nullptr);
    EXPECT_EQ(r3.calls, 1);
    // 33 * 33 * 33 entries, handed over in a single call; the 4-D table below has 9 * 9 * 9 * 9 =
    // 6561.
    EXPECT_EQ(r3.count, 35937);
    EXPECT_EQ(r3.inChannels, 3);
    EXPECT_TRUE(r3.inPlace);
    EXPECT_EQ(t3[Entry3(1, 2, 3)], 255 - 24);  // blue of grid (8, 16, 24)
    CLRFreeLookupTable(t3);
    Recorder r4;
    uint8_t* t4 = CLRSampleLookupTable4D(Sampler, &r4);
    ASSERT_NE(t4, nullptr);
    EXPECT_EQ(r4.count, 6561);
    EXPECT_EQ(r4.inChannels, 4);
    // The second byte comes from the second ink, whose grid index 1 stands for 32.
    EXPECT_EQ(t4[Entry4(8, 1, 2, 0) + 1], 255 - 32);
    CLRFreeLookupTable(t4);
    // A sampler that returns 0 makes both functions return null, so the caller has no table to
    // free.
    Recorder fails;
    fails.fail = true;
    EXPECT_EQ(CLRSampleLookupTable3D(Sampler, &fails), nullptr);
    EXPECT_EQ(CLRSampleLookupTable4D(Sampler, &fails), nullptr);
}

}  // namespace
