// The bounded byte reader: every range at and around the view's edges, sums
// that would wrap, both byte orders, views of parts, four-character codes,
// and the cursor that reads a layout front to back.
#include <gtest/gtest.h>
#include "base/bytes.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using halvo::ByteView;

// The largest size_t: adding 1 to it gives 0, since unsigned sums wrap. Ranges built from it are
// the ones a plain offset + count test would misjudge.
constexpr size_t kMax = std::numeric_limits<size_t>::max();

// All eight bytes differ, so a wrong offset or byte order changes the result. The first four have
// the high bit clear and the last four have it set, so sign extension would show only in words
// that touch the second half. The expected values in these tests are worked out from this table;
// changing a byte means changing them too.
const uint8_t kBytes[8] = {0x01, 0x02, 0x03, 0x04, 0x85, 0x86, 0x87, 0x88};

TEST(ByteView, HasTakesExactlyTheRangesInsideTheView) {
    const ByteView v(kBytes, sizeof kBytes);
    struct Case {
        size_t offset, count;
        bool inside;
        const char* what;
    } const cases[] = {
        {0, 0, true, "an empty range at the start"},
        {0, 8, true, "the whole view"},
        {0, 9, false, "one byte more than the view"},
        {7, 1, true, "the last byte"},
        {8, 0, true, "an empty range at the end"},
        {8, 1, false, "the byte after the end"},
        {9, 0, false, "an empty range past the end"},
        {4, 4, true, "the second half"},
        {4, 5, false, "the second half and one more"},
        {1, kMax, false, "a count that wraps the sum to 0"},
        {kMax, 1, false, "an offset that wraps the sum to 0"},
        {kMax, 0, false, "the largest offset"},
        {8, kMax - 7, false, "a sum that wraps to 0 from the end"},
        {2, kMax - 1, false, "a sum that wraps to exactly the size"},
        {kMax, kMax, false, "both largest"},
    };
    // Has compares the offset with the size first and then the count with what remains, so it
    // never adds. For {8, kMax - 7} the sum would wrap to 0, but the check sees a remainder of 8 -
    // 8 = 0 and refuses the count.
    for (const Case& c : cases) EXPECT_EQ(v.Has(c.offset, c.count), c.inside) << c.what;
}

// Every small range of every small view against the sum taken wide, and
// the same ranges moved next to the top of size_t, where the sum wraps.
TEST(ByteView, HasAgreesWithTheWideSumAndNeverWraps) {
    // Sizes stop at 6 so that each view stays within the eight bytes of kBytes; the offsets and
    // counts go two past the size, to cover both sides of the edge.
    for (size_t size = 0; size <= 6; ++size) {
        const ByteView v(kBytes, size);
        for (size_t offset = 0; offset <= size + 2; ++offset)
            for (size_t count = 0; count <= size + 2; ++count) {
                // The reference answer may use a plain sum because offset and count are at most 8
                // here, so it reaches 16 at most and cannot wrap.
                const bool inside = static_cast<unsigned long long>(offset) + count <= size;
                EXPECT_EQ(v.Has(offset, count), inside) << count << " at " << offset << " of " << size;
                // The offset is at least kMax - 8, far past the view, so the first comparison
                // refuses it. The + 1 keeps the count above zero, and the sum wraps whenever count
                // >= offset: offset 2 and count 3 give kMax - 2 + 4, which is 1.
                EXPECT_FALSE(v.Has(kMax - offset, count + 1)) << "an offset near the top";
            }
        // Counts with which offset + count wraps around to a small number
        // (extra), which a plain sum would take for inside.
        for (size_t offset = 1; offset <= size + 2; ++offset)
            for (size_t extra = 0; extra < offset && extra <= 2; ++extra) {
                // Offset 3 with extra 1 gives a count of kMax - 1, and 3 + kMax - 1 wraps to 1.
                // The loop keeps extra below offset because an equal extra would wrap the count
                // itself to 0, which is an ordinary empty range.
                const size_t count = kMax - offset + 1 + extra;
                EXPECT_FALSE(v.Has(offset, count)) << "a sum that wraps to " << extra << " from " << offset;
                ByteView part;
                EXPECT_FALSE(v.Sub(offset, count, &part));
            }
    }
}

TEST(ByteView, AnEmptyOrNullViewHoldsOnlyTheEmptyRangeAtZero) {
    const ByteView none;
    // The constructor drops the 100 because the pointer is null. If it were kept, Has(0, 1) would
    // pass and U8 would read through the null pointer.
    const ByteView null(nullptr, 100);
    for (const ByteView& v : {none, null}) {
        EXPECT_EQ(v.size(), 0u) << "a null pointer gives no bytes whatever the size";
        EXPECT_TRUE(v.Has(0, 0));
        EXPECT_FALSE(v.Has(0, 1));
        // Even an empty range needs an offset no greater than the size, so 1 fails in a view of
        // size 0 although no byte is asked for.
        EXPECT_FALSE(v.Has(1, 0));
        uint8_t b = 0x5A;
        EXPECT_FALSE(v.U8(0, &b));
        EXPECT_EQ(b, 0x5A) << "a failed read leaves its value";
    }
}

TEST(ByteView, WordsReadInBothByteOrders) {
    const ByteView v(kBytes, sizeof kBytes);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_TRUE(v.U8(4, &b));
    EXPECT_EQ(b, 0x85);
    ASSERT_TRUE(v.Le16(0, &w));
    EXPECT_EQ(w, 0x0201);
    ASSERT_TRUE(v.Be16(0, &w));
    EXPECT_EQ(w, 0x0102);
    ASSERT_TRUE(v.Le16(6, &w));
    EXPECT_EQ(w, 0x8887) << "the high bit of the last byte stays unsigned";
    ASSERT_TRUE(v.Le32(0, &d));
    EXPECT_EQ(d, 0x04030201u);
    ASSERT_TRUE(v.Be32(0, &d));
    EXPECT_EQ(d, 0x01020304u);
    ASSERT_TRUE(v.Le32(4, &d));
    EXPECT_EQ(d, 0x88878685u) << "all four high bits set: no sign extension";
    ASSERT_TRUE(v.Be32(4, &d));
    EXPECT_EQ(d, 0x85868788u);
    // Bytes 1 to 4 are 02 03 04 85. The word is put together byte by byte, so the read needs no
    // alignment.
    ASSERT_TRUE(v.Le32(1, &d));
    EXPECT_EQ(d, 0x85040302u) << "an odd offset";
    // The fallback 0 differs from each value expected here, so a read that wrongly failed would
    // show.
    EXPECT_EQ(v.Le16Or(2, 0), 0x0403);
    EXPECT_EQ(v.Le32Or(4, 0), 0x88878685u);
    EXPECT_EQ(v.U8Or(7, 0), 0x88);
}

// Each read at the last offset where it fits, at the first where it does
// not, and at offsets whose sum with its width wraps.
TEST(ByteView, EveryReadFailsPastTheEndAndLeavesItsValue) {
    const ByteView v(kBytes, sizeof kBytes);
    struct Case {
        size_t width;  // of the read
        size_t offset;
        bool fits;
    } const cases[] = {
        {1, 7, true},  {1, 8, false},    {1, kMax, false},     {2, 6, true},         {2, 7, false},
        {2, 8, false}, {2, kMax, false}, {2, kMax - 1, false}, {4, 4, true},         {4, 5, false},
        {4, 7, false}, {4, 8, false},    {4, kMax, false},     {4, kMax - 3, false},
    };
    // Among the wrapping cases, width 4 at kMax - 3 sums to 0 and width 2 at kMax sums to 1, both
    // of which a plain sum would take for inside an 8-byte view.
    for (const Case& c : cases) {
        // The fill byte 0xA5 does not occur in kBytes, so a value copied from the view would be
        // noticed. Variables the chosen width does not use keep the fill anyway, which lets the
        // failure branch check them all without asking for the width.
        uint8_t b = 0xA5;
        uint16_t le16 = 0xA5A5, be16 = 0xA5A5;
        uint32_t le32 = 0xA5A5A5A5, be32 = 0xA5A5A5A5, code = 0xA5A5A5A5;
        // One slot for each read of the width. Where a width has fewer than three reads, the spare
        // slots repeat a result so that the loop below can check all of them.
        bool read[3] = {};
        switch (c.width) {
            case 1:
                read[0] = read[1] = read[2] = v.U8(c.offset, &b);
                break;
            case 2:
                read[0] = v.Le16(c.offset, &le16);
                read[1] = v.Be16(c.offset, &be16);
                read[2] = read[0];
                break;
            case 4:
                read[0] = v.Le32(c.offset, &le32);
                read[1] = v.Be32(c.offset, &be32);
                read[2] = v.Code(c.offset, &code);
                break;
        }
        for (bool r : read) EXPECT_EQ(r, c.fits) << c.width << " bytes at " << c.offset;
        if (!c.fits) {
            EXPECT_EQ(b, 0xA5);
            EXPECT_EQ(le16, 0xA5A5);
            EXPECT_EQ(be16, 0xA5A5);
            EXPECT_EQ(le32, 0xA5A5A5A5u);
            EXPECT_EQ(be32, 0xA5A5A5A5u);
            EXPECT_EQ(code, 0xA5A5A5A5u) << "a read that fails writes nothing";
            // The three calls return different widths; 3 fits the narrowest, so one 32-bit
            // comparison serves them all.
            const uint32_t fallback = c.width == 1   ? v.U8Or(c.offset, 3)
                                      : c.width == 2 ? v.Le16Or(c.offset, 3)
                                                     : v.Le32Or(c.offset, 3);
            EXPECT_EQ(fallback, 3u) << "the fallback past the end";
        }
    }
}

TEST(ByteView, PartsAreViewsOfRangesInsideTheirParent) {
    const ByteView v(kBytes, sizeof kBytes);
    ByteView part;
    ASSERT_TRUE(v.Sub(2, 4, &part));
    EXPECT_EQ(part.data(), kBytes + 2);
    EXPECT_EQ(part.size(), 4u);
    uint32_t d = 0;
    ASSERT_TRUE(part.Be32(0, &d));
    EXPECT_EQ(d, 0x03048586u);
    // The null out pointer is never written because Le16 checks the range first. The byte after
    // the part does exist in the parent, so only the part's own size can refuse this read.
    EXPECT_FALSE(part.Le16(3, nullptr)) << "a part ends where it was cut, not where its parent does";

    ByteView untouched(kBytes, 1);
    struct Case {
        // The cases end one byte late, start past the end with nothing asked, wrap to 0, wrap to
        // 1, and ask for a byte at the very end.
        size_t offset, count;
    } const refused[] = {{2, 7}, {9, 0}, {1, kMax}, {kMax, 2}, {8, 1}};
    for (const Case& c : refused) {
        EXPECT_FALSE(v.Sub(c.offset, c.count, &untouched)) << c.count << " bytes at " << c.offset;
        EXPECT_EQ(untouched.size(), 1u) << "a refused part leaves the out view";
    }
    // The part's pointer is one past the last byte, which C++ allows to be formed but not read;
    // its size of 0 makes every read through it fail.
    ASSERT_TRUE(v.Sub(8, 0, &part));
    EXPECT_EQ(part.size(), 0u) << "an empty part at the end";

    ASSERT_TRUE(v.From(5, &part));
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part.U8Or(0, 0), 0x86);
    ASSERT_TRUE(v.From(8, &part));
    EXPECT_EQ(part.size(), 0u);
    // From compares the offset with the size before it subtracts, since 8 - 9 would wrap to kMax.
    EXPECT_FALSE(v.From(9, &part));
    EXPECT_FALSE(v.From(kMax, &part));
}

TEST(ByteView, FourCharacterCodesCompareWithWhatTheBytesHold) {
    static_assert(halvo::FourCC("acsp") == 0x61637370u, "the first character is the high byte");
    static_assert(halvo::FourCC("RGB ") == 0x52474220u, "a space is a character of the code");
    // Each character passes through uint8_t before it is shifted. Where char is signed, 0x80 would
    // otherwise widen to 0xFFFFFF80 and overwrite the first character's bits. The embedded zero
    // counts as a character because the parameter is an array of five.
    static_assert(halvo::FourCC("\xff\x80\x01\x00") == 0xFF800100u, "high characters stay unsigned");
    // The leading 'x' puts both codes at odd offsets. With nine bytes in all, the code at 5 ends
    // exactly at the end and one at 6 lacks a byte.
    const uint8_t profile[] = {'x', 'a', 'c', 's', 'p', 'm', 'n', 't', 'r'};
    const ByteView v(profile, sizeof profile);
    uint32_t code = 0;
    ASSERT_TRUE(v.Code(1, &code));
    EXPECT_EQ(code, halvo::FourCC("acsp"));
    ASSERT_TRUE(v.Code(5, &code));
    EXPECT_EQ(code, halvo::FourCC("mntr"));
    EXPECT_FALSE(v.Code(6, &code)) << "a code cut by the end";
}

TEST(ByteView, TheWritersPutWhatTheReaderReads) {
    uint8_t b[6] = {};
    halvo::PutLe16(b, 0xBEEF);
    halvo::PutLe32(b + 2, 0x89ABCDEFu);
    // The bytes are spelled out because a writer and a reader that shared the same wrong order
    // would still agree with each other.
    const uint8_t expected[6] = {0xEF, 0xBE, 0xEF, 0xCD, 0xAB, 0x89};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], expected[i]) << "byte " << i;
    const ByteView v(b, sizeof b);
    EXPECT_EQ(v.Le16Or(0, 0), 0xBEEF);
    EXPECT_EQ(v.Le32Or(2, 0), 0x89ABCDEFu);

    std::vector<uint8_t> out = {7};
    halvo::AppendLe16(&out, 0x1234);
    EXPECT_EQ(out, (std::vector<uint8_t>{7, 0x34, 0x12})) << "appended after what was there";
}

}  // namespace

namespace {

using halvo::ByteCursor;

// A layout read front to back: each read takes the bytes at the position
// and moves past them, in either byte order.
TEST(ByteCursor, ReadsFrontToBackAndMovesPastWhatItRead) {
    ByteCursor c(ByteView(kBytes, sizeof kBytes));
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_TRUE(c.U8(&b));
    EXPECT_EQ(b, 0x01);
    ASSERT_TRUE(c.Le16(&w));
    EXPECT_EQ(w, 0x0302) << "from byte 1";
    ASSERT_TRUE(c.Be16(&w));
    EXPECT_EQ(w, 0x0485) << "from byte 3";
    EXPECT_EQ(c.pos(), 5u);
    EXPECT_EQ(c.left(), 3u);
    ByteView rest;
    ASSERT_TRUE(c.Take(3, &rest));
    EXPECT_EQ(rest.data(), kBytes + 5) << "a view of the taken bytes, not a copy";
    EXPECT_EQ(rest.size(), 3u);
    EXPECT_EQ(c.left(), 0u);
    // The position equals the size here, and an empty range at the end is inside, so the take
    // succeeds and replaces rest with an empty view.
    EXPECT_TRUE(c.Take(0, &rest)) << "nothing is always there";
    EXPECT_EQ(rest.size(), 0u);

    // A cursor only moves forward, so the 32-bit reads each start from a new one.
    ByteCursor again(ByteView(kBytes, sizeof kBytes));
    ASSERT_TRUE(again.Skip(4));
    ASSERT_TRUE(again.Le32(&d));
    EXPECT_EQ(d, 0x88878685u);
    ByteCursor big(ByteView(kBytes, sizeof kBytes));
    ASSERT_TRUE(big.Be32(&d));
    EXPECT_EQ(d, 0x01020304u);
}

// A read that does not fit answers false, writes nothing and leaves the
// position, at every position of a short view and with counts that would
// wrap a sum.
TEST(ByteCursor, AShortReadFailsAndLeavesValueAndPosition) {
    struct Case {
        const char* what;
        size_t width;  // bytes the read needs
        // Wrapping each call in a std::function lets one loop drive reads whose value types
        // differ.
        std::function<bool(ByteCursor&)> read;
    };
    // The lambdas below capture these by reference, so they must be declared before the table and
    // outlive it.
    uint8_t b = 0xA5;
    uint16_t w = 0xA5A5;
    uint32_t d = 0xA5A5A5A5;
    ByteView part(kBytes, 1);
    const Case cases[] = {
        {"U8", 1, [&](ByteCursor& c) { return c.U8(&b); }},
        {"Le16", 2, [&](ByteCursor& c) { return c.Le16(&w); }},
        {"Be16", 2, [&](ByteCursor& c) { return c.Be16(&w); }},
        {"Le32", 4, [&](ByteCursor& c) { return c.Le32(&d); }},
        {"Be32", 4, [&](ByteCursor& c) { return c.Be32(&d); }},
        {"Take 3", 3, [&](ByteCursor& c) { return c.Take(3, &part); }},
        {"Skip 3", 3, [&](ByteCursor& c) { return c.Skip(3); }},
        {"Take of a wrapping count", kMax, [&](ByteCursor& c) { return c.Take(kMax, &part); }},
        {"Skip of a wrapping count", kMax, [&](ByteCursor& c) { return c.Skip(kMax - 1); }},
    };
    for (const Case& k : cases) {
        for (size_t start = 0; start <= 5; ++start) {
            // Reads that fitted at an earlier start have changed these, so they are refilled
            // before each read.
            b = 0xA5, w = 0xA5A5, d = 0xA5A5A5A5, part = ByteView(kBytes, 1);
            // The view covers five of the eight bytes, so a read that overran it would still land
            // in kBytes and show up as a failed expectation.
            ByteCursor c(ByteView(kBytes, 5));
            ASSERT_TRUE(c.Skip(start));
            // start is at most 5, so the subtraction cannot wrap. A 4-byte read fits at starts 0
            // and 1 only.
            const bool fits = k.width <= 5 - start;
            EXPECT_EQ(k.read(c), fits) << k.what << " at " << start;
            if (fits) {
                EXPECT_EQ(c.pos(), start + k.width) << k.what;
                continue;
            }
            EXPECT_EQ(c.pos(), start) << k.what << ": the position stays";
            EXPECT_EQ(b, 0xA5);
            EXPECT_EQ(w, 0xA5A5);
            EXPECT_EQ(d, 0xA5A5A5A5u);
            EXPECT_EQ(part.data(), kBytes) << k.what << ": a failed take leaves its view";
        }
    }
    // The extra parentheses matter: without them the line would declare a function named none
    // instead of a cursor.
    ByteCursor none((ByteView()));
    EXPECT_FALSE(none.U8(&b));
    EXPECT_TRUE(none.Skip(0));
    EXPECT_EQ(none.left(), 0u);
}

}  // namespace
