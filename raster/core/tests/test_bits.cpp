// The bit runs of 1-bit rows against a bit-by-bit model: every first bit of
// a byte (and beyond, for the span), every short count, set and clear, the
// bytes around the row untouched.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/core/imgbits.h"

namespace {

void SetBit(std::vector<uint8_t>& row, int i, bool on) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (i % 8));
    row[i / 8] = static_cast<uint8_t>(on ? row[i / 8] | mask : row[i / 8] & ~mask);
}

// A row of 12 bytes with 4 guard bytes each side, of random bits.
struct BitRow {
    explicit BitRow(std::mt19937& random) : bytes(20) {
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
    }
    uint8_t* Row() { return bytes.data() + 4; }
    std::vector<uint8_t> bytes;
};

TEST(BitSpan, SetsOrClearsExactlyTheRunFromEveryFirstBit) {
    std::mt19937 random(1);
    for (int first = 0; first < 16; ++first) {
        for (int count = 0; count <= 64; ++count) {
            for (int set : {0, 1, 7}) {
                BitRow row(random);
                std::vector<uint8_t> expected = row.bytes;
                for (int i = 0; i < count; ++i) SetBit(expected, 32 + first + i, set != 0);
                IMGSetBitSpan(row.Row(), first, count, set);
                ASSERT_EQ(expected, row.bytes)
                    << "first bit " << first << ", count " << count << ", set " << set;
            }
        }
    }
}

TEST(BitSpan, TheWorkedRuns) {
    uint8_t row[3] = {0, 0, 0};
    IMGSetBitSpan(row, 6, 2, 1);  // masks 2 and 1 of the first byte
    EXPECT_EQ(0x03, row[0]);
    EXPECT_EQ(0x00, row[1]);
    uint8_t three[3] = {0, 0, 0};
    IMGSetBitSpan(three, 6, 3, 1);  // and mask 128 of the next
    EXPECT_EQ(0x03, three[0]);
    EXPECT_EQ(0x80, three[1]);
    uint8_t thirteen[3] = {0, 0, 0};
    IMGSetBitSpan(thirteen, 0, 13, 1);  // one byte and the 5 leading bits of the next
    EXPECT_EQ(0xFF, thirteen[0]);
    EXPECT_EQ(0xF8, thirteen[1]);
    EXPECT_EQ(0x00, thirteen[2]);
}

TEST(BitsWhere, ActOnTheChosenPixelsFromEveryFirstBit) {
    std::mt19937 random(2);
    for (int first = 0; first < 8; ++first) {
        for (int count = 0; count <= 40; ++count) {
            for (int set : {0, 1}) {
                std::vector<uint8_t> w1(count), w2(count);
                for (auto& b : w1) b = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
                for (auto& b : w2) b = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
                BitRow one(random);
                BitRow both = one;
                std::vector<uint8_t> expectOne = one.bytes, expectBoth = both.bytes;
                for (int i = 0; i < count; ++i) {
                    if (w1[i] != 0) SetBit(expectOne, 32 + first + i, set != 0);
                    if (w1[i] != 0 && w2[i] != 0) SetBit(expectBoth, 32 + first + i, set != 0);
                }
                IMGSetBitsWhere(one.Row(), first, w1.data(), count, set);
                IMGSetBitsWhereBoth(both.Row(), first, w1.data(), w2.data(), count, set);
                ASSERT_EQ(expectOne, one.bytes) << "first bit " << first << ", count " << count;
                ASSERT_EQ(expectBoth, both.bytes) << "first bit " << first << ", count " << count;
            }
        }
    }
}

TEST(BitsWhere, EveryNonZeroWeightCountsAlike) {
    const uint8_t weights[8] = {1, 0, 255, 0, 2, 0, 128, 0};
    uint8_t row = 0;
    IMGSetBitsWhere(&row, 0, weights, 8, 1);
    EXPECT_EQ(0xAA, row);
    const uint8_t other[8] = {1, 1, 0, 0, 1, 1, 1, 1};
    IMGSetBitsWhereBoth(&row, 0, weights, other, 8, 0);
    EXPECT_EQ(0x20, row) << "cleared where both are set: pixels 0, 4 and 6";
}

}  // namespace
