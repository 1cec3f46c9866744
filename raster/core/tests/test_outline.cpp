// The outline kernels against a pixel-by-pixel model of their rules: every
// table entry, by its kernel's name, over random rows, shifts, masks and
// lengths, and the figures of a single pixel and of uniform areas.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/core/imgoutline.h"

namespace {

enum Rule { EDGE2, EDGE, OUTER };
struct Kind {
    Rule rule;
    bool shift, ends, oneByte;
    IMGOutlineRowOp ored, masked;  // the kernels of the pair by name
};
// The table's entries by pair (entry 2k ORs, 2k + 1 stores under the masks).
const Kind kinds[IMG_OUTLINE_PAIRS] = {
    {EDGE2, false, false, false, IMGOutlineEdge2, IMGOutlineEdge2Masked},
    {EDGE2, false, true, false, IMGOutlineEdge2Ends, IMGOutlineEdge2EndsMasked},
    {EDGE2, true, false, false, IMGOutlineEdge2Shifted, IMGOutlineEdge2ShiftedMasked},
    {EDGE2, true, true, false, IMGOutlineEdge2ShiftedEnds, IMGOutlineEdge2ShiftedEndsMasked},
    {EDGE2, false, true, true, IMGOutlineEdge2LastByte, IMGOutlineEdge2LastByteMasked},
    {EDGE2, true, true, true, IMGOutlineEdge2ShiftedLastByte, IMGOutlineEdge2ShiftedLastByteMasked},
    {EDGE, false, true, false, IMGOutlineEdge, IMGOutlineEdgeMasked},
    {EDGE, true, true, false, IMGOutlineEdgeShifted, IMGOutlineEdgeShiftedMasked},
    {OUTER, false, false, false, IMGOutlineOuter, IMGOutlineOuterMasked},
    {OUTER, false, true, false, IMGOutlineOuterEnds, IMGOutlineOuterEndsMasked},
    {OUTER, true, false, false, IMGOutlineOuterShifted, IMGOutlineOuterShiftedMasked},
    {OUTER, true, true, false, IMGOutlineOuterShiftedEnds, IMGOutlineOuterShiftedEndsMasked},
};

// Pixel i of a source row starting at bit `shift`, clear outside the row
// and where the input mask clears the last byte.
int Pixel(const std::vector<uint8_t>& row, int shift, int i, int count, uint8_t inputMask) {
    if (i < 0 || i >= 8 * count) return 0;
    if (i / 8 == count - 1 && !((inputMask >> (7 - i % 8)) & 1)) return 0;
    int bit = shift + i;
    return (row[bit / 8] >> (7 - bit % 8)) & 1;
}

TEST(Outline, EveryKernelFollowsItsRule) {
    std::mt19937 random(12);
    for (int entry = 0; entry < IMG_OUTLINE_OPS; ++entry) {
        const Kind& k = kinds[entry / 2];
        bool masked = entry % 2;
        // Each entry is the kernel its name says, and follows that name's rule.
        ASSERT_EQ(IMGOutlineOpTable[entry], masked ? k.masked : k.ored) << "entry " << entry;
        for (int round = 0; round < 300; ++round) {
            int count = k.oneByte ? 1 : 1 + random() % 6;
            int shift = k.shift ? 1 + random() % 7 : 0;
            std::vector<uint8_t> rows[3];
            for (auto& r : rows) {
                r.resize(count + (k.shift ? 1 : 0));
                int density = random() % 3;
                for (auto& b : r)
                    b = density == 0 ? uint8_t(random()) : density == 1 ? uint8_t(random() & random()) : 0xFF;
            }
            std::vector<uint8_t> dst(count);
            for (auto& b : dst) b = static_cast<uint8_t>(random());
            IMGOutlineState s;
            s.above = rows[0].data();
            s.at = rows[1].data();
            s.below = rows[2].data();
            s.dst = dst.data();
            s.leftShift = shift;
            s.rightShift = 8 - shift;
            s.firstMask = static_cast<uint8_t>(random());
            s.lastMask = static_cast<uint8_t>(random());
            s.inputMask = static_cast<uint8_t>(0xFF << (random() % 8));
            s.lastIndex = k.oneByte ? 5 : count - 1;  // the one-byte kernels stand at their byte
            IMGOutlineState before = s;
            std::vector<uint8_t> expect = dst;
            for (int i = 0; i < 8 * count; ++i) {
                auto p = [&](int r, int d) { return Pixel(rows[r], shift, i + d, count, s.inputMask); };
                int c = p(1, 0), result;
                if (k.rule == EDGE2) {
                    result = (c != p(1, 1)) || (c != p(0, 0)) || (c != p(0, 1));
                } else {
                    bool differs = false, anySet = false;
                    for (int r = 0; r < 3; ++r)
                        for (int d = -1; d <= 1; ++d) {
                            if (r == 1 && d == 0) continue;
                            differs |= p(r, d) != c;
                            anySet |= p(r, d) != 0;
                        }
                    result = k.rule == EDGE ? differs : !c && anySet;
                }
                int byte = i / 8;
                uint8_t bit = static_cast<uint8_t>(0x80 >> (i % 8));
                uint8_t mask = 0xFF;
                if (k.ends && byte == 0) mask &= s.firstMask;
                if (k.ends && byte == count - 1) mask &= s.lastMask;
                if (!(mask & bit)) continue;
                if (masked)
                    expect[byte] = static_cast<uint8_t>(result ? expect[byte] | bit : expect[byte] & ~bit);
                else if (result)
                    expect[byte] |= bit;
            }
            IMGOutlineOpTable[entry](&s, count);
            ASSERT_EQ(expect, dst) << "entry " << entry << " round " << round << " count " << count;
            EXPECT_EQ(before.at + count, s.at);
            EXPECT_EQ(before.dst + count, s.dst);
            EXPECT_EQ(before.lastIndex, s.lastIndex);
        }
    }
}

IMGOutlineState Plain(const uint8_t* above, const uint8_t* at, const uint8_t* below, uint8_t* dst) {
    IMGOutlineState s = {above, at, below, dst, 0, 8, 0xFF, 0xFF, 0xFF, 0};
    return s;
}

TEST(Outline, ASinglePixelAndUniformAreas) {
    // A 3 x 3 area in bits 2..4 of three rows, the middle pixel set.
    const uint8_t zero = 0, one = 0x08;
    uint8_t out[3] = {};
    for (int r = 0; r < 3; ++r) {
        const uint8_t* rows[3] = {r == 0 ? &one : &zero, r == 1 ? &one : &zero, r == 2 ? &one : &zero};
        IMGOutlineState s = Plain(rows[2], rows[1], rows[0], &out[r]);  // above, at, below
        IMGOutlineOpTable[16](&s, 1);
    }
    EXPECT_EQ(0x1C, out[0]);
    EXPECT_EQ(0x14, out[1]) << "the pixel itself is not on its outer outline";
    EXPECT_EQ(0x1C, out[2]);
    uint8_t edge[3] = {};
    for (int r = 0; r < 3; ++r) {
        const uint8_t* rows[3] = {r == 0 ? &one : &zero, r == 1 ? &one : &zero, r == 2 ? &one : &zero};
        IMGOutlineState s = Plain(rows[2], rows[1], rows[0], &edge[r]);
        IMGOutlineOpTable[12](&s, 1);
    }
    EXPECT_EQ(0x1C, edge[0]);
    EXPECT_EQ(0x1C, edge[1]) << "nine pixels: the pixel and its neighbours";
    EXPECT_EQ(0x1C, edge[2]);

    // Inside a fully set or clear area (its rows continuing both ways) there
    // is no outline: the middle byte of three.
    for (uint8_t v : {uint8_t(0), uint8_t(0xFF)}) {
        const uint8_t area[3] = {v, v, v};
        for (int entry : {12, 16}) {
            uint8_t d[3] = {};
            IMGOutlineState s = Plain(area, area, area, d);
            s.lastIndex = 2;
            IMGOutlineOpTable[entry](&s, 3);
            EXPECT_EQ(0, d[1]) << "entry " << entry << " value " << int(v);
        }
    }
}

TEST(Outline, TheFormsKeepOrOnlyAddBits) {
    const uint8_t rows[2][2] = {{0x0F, 0xF0}, {0x00, 0xFF}};
    uint8_t ored[2] = {0x81, 0x81}, masked[2] = {0x81, 0x81};
    IMGOutlineState s = Plain(rows[0], rows[1], nullptr, ored);
    s.lastIndex = 1;
    s.firstMask = 0x0F;
    s.lastMask = 0xF0;
    IMGOutlineState t = s;
    t.dst = masked;
    IMGOutlineOpTable[2](&s, 2);
    IMGOutlineOpTable[3](&t, 2);
    EXPECT_EQ(0x81, ored[0] & 0x81) << "the OR form never clears a bit";
    EXPECT_EQ(0x81, ored[1] & 0x81);
    EXPECT_EQ(0x80, masked[0] & 0xF0) << "outside the first-byte mask unchanged";
    EXPECT_EQ(0x01, masked[1] & 0x0F) << "outside the last-byte mask unchanged";
}

}  // namespace
