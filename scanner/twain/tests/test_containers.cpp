// Capability containers and crackers: every item type read and written,
// ranges expanded, and containers from a source that lie about their size.
#include "scanner/twain/twcontainer.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The memory is sized to the bytes given, so a block too short for its container is built by
// giving fewer bytes. No test frees the handle itself; it goes on to a container or a capability
// record.
HGLOBAL Block(const std::vector<unsigned char>& bytes) {
    HGLOBAL h = GlobalAlloc(GHND, bytes.size());
    memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Low byte first, as the items lie in memory: 0x1234 gives 34 12. Written byte by byte, the fields
// follow each other without padding, so a 32-bit field can start at byte 2.
void Put16(std::vector<unsigned char>& b, TW_UINT16 v) {
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}

void Put32(std::vector<unsigned char>& b, TW_UINT32 v) {
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}

// One item of a list in its type's width.
void PutItem(std::vector<unsigned char>& b, TW_UINT16 type, TW_UINT32 raw) {
    for (TW_UINT32 i = 0; i < TwItemSize(type); ++i) b.push_back((unsigned char)(raw >> (8 * i)));
}

// The header takes 2 + 3 * 4 = 14 bytes and the items follow. numItems is given apart from the
// list, so that a block can claim more items than it holds.
std::vector<unsigned char> Enumeration(TW_UINT16 type, TW_UINT32 numItems, TW_UINT32 current, TW_UINT32 def,
                                       const std::vector<TW_UINT32>& items) {
    std::vector<unsigned char> b;
    Put16(b, type);
    Put32(b, numItems);
    Put32(b, current);
    Put32(b, def);
    for (TW_UINT32 v : items) PutItem(b, type, v);
    return b;
}

std::vector<unsigned char> Array(TW_UINT16 type, const std::vector<TW_UINT32>& items) {
    std::vector<unsigned char> b;
    Put16(b, type);
    Put32(b, (TW_UINT32)items.size());
    for (TW_UINT32 v : items) PutItem(b, type, v);
    return b;
}

// Five 32-bit fields follow the type whatever its width, which makes 22 bytes. The default comes
// before the current value, both in the block and in the parameters.
std::vector<unsigned char> Range(TW_UINT16 type, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step,
                                 TW_UINT32 def = 0, TW_UINT32 cur = 0) {
    std::vector<unsigned char> b;
    Put16(b, type);
    for (TW_UINT32 v : {min, max, step, def, cur}) Put32(b, v);
    return b;
}

// A fixed-point number as it lies in a 32-bit field: 300.5 is Whole 300 and Frac 0x8000, so the
// raw value is 0x8000012C.
TW_UINT32 Fix(float f) { return CTwFix32(f).Raw(); }

std::vector<long> Longs(CContainerLongArray& a) {
    std::vector<long> v;
    for (int i = 0; i < a.GetSize(); ++i) v.push_back(a.GetAt(i));
    return v;
}

std::vector<float> Floats(CContainerFloatArray& a) {
    std::vector<float> v;
    for (int i = 0; i < a.GetSize(); ++i) v.push_back(a.GetAt(i));
    return v;
}

}  // namespace

TEST(Containers, OneValuesOfEveryItemTypeAreWrittenAndCracked) {
    // A long read from a fixed-point number is its Whole part alone, so it is rounded down: 300.5
    // gives 300 and -1.25 gives -2. The float of the last row is 1/65536 above -1.25 because of
    // the rounding in the conversion. An unsigned 0xFFFFFFF6 keeps its bits as a long, which is
    // -10 where a long has 32 bits, but keeps its value as a float.
    struct Case {
        TW_UINT16 type;
        TW_UINT32 raw;
        long asLong;
        float asFloat;
    } cases[] = {
        {TWTY_INT8, 0xFF, -1, -1},
        {TWTY_UINT8, 0xFF, 255, 255},
        {TWTY_INT16, 0xFFFE, -2, -2},
        {TWTY_UINT16, 0xFFFE, 65534, 65534},
        {TWTY_BOOL, 1, 1, 1},
        {TWTY_INT32, 0xFFFFFFF6, -10, -10},
        {TWTY_UINT32, 0xFFFFFFF6, (long)0xFFFFFFF6, 4294967286.0f},
        {TWTY_FIX32, Fix(300.5f), 300, 300.5f},
        {TWTY_FIX32, Fix(-1.25f), -2, -1.25f + 1.0f / 65536},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        CTwainOneValue one(k.type);
        EXPECT_EQ(one.GetSize(), 6u) << "2 + max(4, item size) bytes";
        EXPECT_EQ(one.GetItemType(), k.type);
        EXPECT_EQ(one.GetContainerType(), TWON_ONEVALUE);
        // Set takes 16 bits, so it serves the rows whose raw value fits. The item is filled with
        // ones first, so that a Set that wrote only the low half would leave 0xFFFF above it.
        if (k.raw <= 0xFFFF) {
            one.SetRaw(0xFFFFFFFF);
            one.Set((TW_UINT16)k.raw);
            TW_UINT32 item;
            memcpy(&item, one.ItemAddress(), 4);
            EXPECT_EQ(item, k.raw) << "Set clears the high 16 bits";
        } else {
            one.SetRaw(k.raw);
        }
        CContainerLong l;
        EXPECT_EQ(l.Crack(&one), 1);
        EXPECT_EQ(l.Value(), k.asLong);
        CContainerFloat f;
        EXPECT_EQ(f.Crack(&one), 1);
        EXPECT_FLOAT_EQ(f.Value(), k.asFloat);
        CContainerLongArray la;
        EXPECT_EQ(la.Crack(&one), 1);
        EXPECT_EQ(Longs(la), std::vector<long>{k.asLong});
        CContainerFloatArray fa;
        EXPECT_EQ(fa.Crack(&one), 1);
        ASSERT_EQ(fa.GetSize(), 1);
        EXPECT_FLOAT_EQ(fa.GetAt(0), k.asFloat);
    }
}

// The size is 2 bytes of type and then the item: 16 for a frame, and for the texts 34, 66, 130 and
// 256.
TEST(Containers, OneValuesOfFramesAndTextsHaveTheirOwnSizes) {
    struct Case {
        TW_UINT16 type;
        TW_UINT32 size;
    } cases[] = {
        {TWTY_FRAME, 18}, {TWTY_STR32, 36}, {TWTY_STR64, 68}, {TWTY_STR128, 132}, {TWTY_STR255, 258}};
    for (const Case& k : cases) {
        CTwainOneValue one(k.type);
        EXPECT_EQ(one.GetSize(), k.size) << k.type;
    }
    CTwainOneValue frame(TWTY_FRAME);
    CContainerLong l;
    l.Crack(&frame);
    EXPECT_EQ(l.Crack(&frame), 0) << "a frame has no number";
    EXPECT_EQ(l.Value(), 0) << "and leaves the value";

    CTwainOneValue text(TWTY_STR32);
    char* item = (char*)GlobalLock(text.GetHandle()) + 2;
    strcpy(item, " 42.5 dpi");
    GlobalUnlock(text.GetHandle());
    CContainerLong asLong;
    ASSERT_EQ(asLong.Crack(&text), 1);
    EXPECT_EQ(asLong.Value(), 42) << "a text's decimal value";
    CContainerFloat asFloat;
    ASSERT_EQ(asFloat.Crack(&text), 1);
    EXPECT_FLOAT_EQ(asFloat.Value(), 42.5f);
}

TEST(Containers, TextsAreReadWithinTheirItemAndTheirBlock) {
    // 34 digits and no terminator: only the item's own bytes are read.
    std::vector<unsigned char> b;
    Put16(b, TWTY_STR32);
    for (int i = 0; i < 34; ++i) b.push_back('7');
    // Reading on into these would give 54 digits, far beyond what a float can hold.
    for (int i = 0; i < 20; ++i) b.push_back('1');
    CTwainOneValue full(Block(b));
    CContainerFloat f;
    ASSERT_EQ(f.Crack(&full), 1);
    EXPECT_FLOAT_EQ(f.Value(), 7.7777777e33f) << "34 digits, the bytes after the item left alone";

    // A block that ends inside the item.
    std::vector<unsigned char> cut;
    Put16(cut, TWTY_STR255);
    for (char c : std::string("12345")) cut.push_back((unsigned char)c);
    CTwainOneValue shortText(Block(cut));
    CContainerLong l;
    ASSERT_EQ(l.Crack(&shortText), 1);
    EXPECT_EQ(l.Value(), 12345);
}

TEST(Containers, ListsOfEveryNumericItemTypeAreCracked) {
    // The outer values of the signed types show the sign being taken from the item's own width:
    // 0x80 is -128 as TWTY_INT8 and 128 as TWTY_UINT8. A fixed-point -3.5 is Whole -4 and a half
    // on top, so it reads as -4.
    struct Case {
        TW_UINT16 type;
        std::vector<TW_UINT32> raw;
        std::vector<long> asLong;
    } cases[] = {
        {TWTY_INT8, {0x80, 0x01, 0x7F}, {-128, 1, 127}},
        {TWTY_UINT8, {0x80, 0x01, 0xFF}, {128, 1, 255}},
        {TWTY_INT16, {0x8000, 0x0001, 0x7FFF}, {-32768, 1, 32767}},
        {TWTY_UINT16, {50, 100, 0xFFFF}, {50, 100, 65535}},
        {TWTY_BOOL, {0, 1, 1}, {0, 1, 1}},
        {TWTY_INT32, {0x80000000, 1, 0x7FFFFFFF}, {(long)0x80000000, 1, 0x7FFFFFFF}},
        {TWTY_UINT32, {7, 8, 9}, {7, 8, 9}},
        {TWTY_FIX32, {Fix(75.5f), Fix(150), Fix(-3.5f)}, {75, 150, -4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        CTwainEnumeration en(Block(Enumeration(k.type, 3, 2, 0, k.raw)));
        EXPECT_EQ(en.NumItems(), 3u);
        ASSERT_TRUE(en.IsWellFormed());
        EXPECT_EQ(en.ItemAddress(1), en.Data() + 14 + TwItemSize(k.type)) << "items follow at byte 14";
        EXPECT_FALSE(en.ItemAddress(3)) << "no item past NumItems";
        CContainerLong current;
        ASSERT_EQ(current.Crack(&en), 1);
        EXPECT_EQ(current.Value(), k.asLong[2]) << "the current value is the item at CurrentIndex";
        CContainerLong def(MSG_GETDEFAULT);
        ASSERT_EQ(def.Crack(&en), 1);
        EXPECT_EQ(def.Value(), k.asLong[0]) << "the default the item at DefaultIndex";
        CContainerLongArray all;
        ASSERT_EQ(all.Crack(&en), 1);
        EXPECT_EQ(Longs(all), k.asLong);

        CTwainArray array(Block(Array(k.type, k.raw)));
        EXPECT_EQ(array.ItemAddress(0), array.Data() + 6) << "items follow at byte 6";
        CContainerLongArray items;
        ASSERT_EQ(items.Crack(&array), 1);
        EXPECT_EQ(Longs(items), k.asLong);
        CContainerLong single;
        EXPECT_EQ(single.Crack(&array), 0) << "an array has no single value";
    }
    CTwainEnumeration fix(Block(Enumeration(TWTY_FIX32, 2, 1, 0, {Fix(0.25f), Fix(1200.5f)})));
    CContainerFloatArray floats;
    ASSERT_EQ(floats.Crack(&fix), 1);
    EXPECT_EQ(Floats(floats), (std::vector<float>{0.25f, 1200.5f}));
    CContainerFloat current;
    ASSERT_EQ(current.Crack(&fix), 1);
    EXPECT_FLOAT_EQ(current.Value(), 1200.5f);
}

// The number of values is the whole steps from min to max plus one: 100 to 150 by 100 has no whole
// step and gives 100 alone, and 50 to 1200 by 50 has 23 steps and gives 24 values.
TEST(Containers, RangesExpandFromMinInWholeSteps) {
    // The bounds are stored as 32-bit fields, and the -10 of the TWTY_INT16 row is 0x0000FFF6
    // there, so the sign must be taken from the low 16 bits. The range from 0 to 0xFFFFFFFF by 1
    // has 2^32 values, a count that becomes 0 in 32 bits, and it is refused.
    struct Case {
        const char* what;
        TW_UINT16 type;
        TW_UINT32 min, max, step;
        bool ok;
        std::vector<long> asLong;
    } cases[] = {
        {"single value, min equal to max", TWTY_UINT16, 300, 300, 50, true, {300}},
        {"one step too short for a second value", TWTY_UINT16, 100, 150, 100, true, {100}},
        {"a step of 0 gives min", TWTY_UINT16, 100, 600, 0, true, {100}},
        {"signed values", TWTY_INT16, (TW_UINT16)-10, 10, 5, true, {-10, -5, 0, 5, 10}},
        {"a negative step walks down", TWTY_INT32, 10, 0, (TW_UINT32)-5, true, {10, 5, 0}},
        {"max below min", TWTY_UINT16, 600, 100, 50, false, {}},
        {"more values than can be listed", TWTY_UINT32, 0, 0xFFFFFFFF, 1, false, {}},
        {"frames have no range", TWTY_FRAME, 0, 10, 1, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CTwainRange range(Block(Range(k.type, k.min, k.max, k.step)));
        CContainerLongArray list;
        EXPECT_EQ(list.Crack(&range), k.ok ? 1 : 0);
        EXPECT_EQ(Longs(list), k.asLong);
    }
    CTwainRange wide(Block(Range(TWTY_UINT16, 50, 1200, 50)));
    CContainerLongArray list;
    ASSERT_EQ(list.Crack(&wide), 1);
    ASSERT_EQ(list.GetSize(), 24);
    EXPECT_EQ(list.GetAt(0), 50);
    EXPECT_EQ(list.GetAt(23), 1200);

    CTwainRange fix(Block(Range(TWTY_FIX32, Fix(0.5f), Fix(2.0f), Fix(0.5f), Fix(1.0f), Fix(1.5f))));
    // The steps are made before the values are cut to integers. Cut first, the step of 0.5 would
    // be 0 and only min would be listed.
    ASSERT_EQ(list.Crack(&fix), 1);
    EXPECT_EQ(Longs(list), (std::vector<long>{0, 1, 1, 2})) << "each value cut to an integer";
    CContainerFloatArray floats;
    ASSERT_EQ(floats.Crack(&fix), 1);
    EXPECT_EQ(Floats(floats), (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
    CContainerFloat current, def(MSG_GETDEFAULT);
    ASSERT_EQ(current.Crack(&fix), 1);
    ASSERT_EQ(def.Crack(&fix), 1);
    EXPECT_FLOAT_EQ(current.Value(), 1.5f);
    EXPECT_FLOAT_EQ(def.Value(), 1.0f);

    // A crack replaces what the list held.
    CTwainRange one(Block(Range(TWTY_UINT16, 7, 7, 1)));
    ASSERT_EQ(list.Crack(&one), 1);
    EXPECT_EQ(Longs(list), std::vector<long>{7});
}

TEST(Containers, IntsOfUnsigned32BitItemsFollowOneRuleInEveryContainer) {
    // An int is the item's 32 bits: 3,000,000,000 reads as the 32-bit
    // number with those bits, whether it comes alone, in a list or out of
    // a range, and never as a value that does not fit an int.
    const long wrapped = (long)(3000000000LL - 0x100000000LL);
    ASSERT_EQ(wrapped, -1294967296L);
    CTwainOneValue one(TWTY_UINT32);
    one.SetRaw(3000000000u);
    CTwainEnumeration en(Block(Enumeration(TWTY_UINT32, 2, 1, 0, {7, 3000000000u})));
    CTwainArray array(Block(Array(TWTY_UINT32, {3000000000u})));
    CTwainRange range(Block(Range(TWTY_UINT32, 2999999999u, 3000000001u, 1, 3000000000u, 3000000001u)));
    // The range ends at the largest 32-bit number, where one more step would wrap to 0 and be
    // below max again, so a plain 32-bit comparison with max could not end the expansion. Its
    // current value lies outside min and max and is still given as it stands.
    CTwainRange top(Block(Range(TWTY_UINT32, 0xFFFFFFFEu, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0x7FFFFFFFu)));

    CContainerLong value;
    ASSERT_EQ(value.Crack(&one), 1);
    EXPECT_EQ(value.Value(), wrapped) << "a one value";
    ASSERT_EQ(value.Crack(&en), 1);
    EXPECT_EQ(value.Value(), wrapped) << "the current item of an enumeration";
    ASSERT_EQ(value.Crack(&range), 1);
    EXPECT_EQ(value.Value(), wrapped + 1) << "a range's current value";
    CContainerLong def(MSG_GETDEFAULT);
    ASSERT_EQ(def.Crack(&range), 1);
    EXPECT_EQ(def.Value(), wrapped) << "a range's default value";

    CContainerLongArray list;
    ASSERT_EQ(list.Crack(&en), 1);
    EXPECT_EQ(Longs(list), (std::vector<long>{7, wrapped}));
    ASSERT_EQ(list.Crack(&array), 1);
    EXPECT_EQ(Longs(list), std::vector<long>{wrapped});
    ASSERT_EQ(list.Crack(&range), 1);
    EXPECT_EQ(Longs(list), (std::vector<long>{wrapped - 1, wrapped, wrapped + 1}))
        << "the expanded range reads its values as the one value does";
    ASSERT_EQ(list.Crack(&top), 1);
    EXPECT_EQ(Longs(list), (std::vector<long>{-2, -1})) << "the top of the range";
    ASSERT_EQ(value.Crack(&top), 1);
    EXPECT_EQ(value.Value(), 0x7FFFFFFFL) << "the largest value that is an int as it stands";

    // Floats keep the unsigned value.
    CContainerFloatArray floats;
    ASSERT_EQ(floats.Crack(&range), 1);
    ASSERT_EQ(floats.GetSize(), 3);
    EXPECT_FLOAT_EQ(floats.GetAt(1), 3e9f);
    CContainerFloat asFloat;
    ASSERT_EQ(asFloat.Crack(&one), 1);
    EXPECT_FLOAT_EQ(asFloat.Value(), 3e9f);

    // A text holds its value to the 32-bit range instead: it has no bits.
    struct Text {
        const char* text;
        long value;
    } texts[] = {{"3000000000", 2147483647L}, {"-99999999999999999999", -2147483647L - 1}, {"-5", -5}};
    // Values beyond the range stop at its ends. The lowest long is written as -2147483647L - 1
    // because 2147483648 does not fit a 32-bit long.
    for (const Text& t : texts) {
        CTwainOneValue str(TWTY_STR32);
        char* item = (char*)GlobalLock(str.GetHandle()) + 2;
        strcpy(item, t.text);
        GlobalUnlock(str.GetHandle());
        ASSERT_EQ(value.Crack(&str), 1) << t.text;
        EXPECT_EQ(value.Value(), t.value) << t.text;
    }
}

TEST(Containers, CountsAndIndicesAreCheckedAgainstTheBlock) {
    // NumItems says 100, the block holds 3.
    CTwainEnumeration liar(Block(Enumeration(TWTY_UINT16, 100, 1, 0, {1, 2, 3})));
    EXPECT_FALSE(liar.IsWellFormed());
    EXPECT_FALSE(liar.ItemAddress(3)) << "no item beyond the block";
    CContainerLongArray list;
    EXPECT_EQ(list.Crack(&liar), 0);
    EXPECT_EQ(list.GetSize(), 0) << "a container that does not hold its items gives none";
    CContainerLong current;
    ASSERT_EQ(current.Crack(&liar), 1) << "an index inside the block still reads";
    EXPECT_EQ(current.Value(), 2);

    // An index past the items spoils the single value but not the list. The wrapping row claims
    // 0x40000001 items of 4 bytes, which is 4 bytes in 32-bit arithmetic and would seem to fit the
    // one item held; its current index times 4 wraps to 0 in the same way and would read the first
    // item.
    struct Case {
        const char* what;
        std::vector<unsigned char> block;
        bool listReads;
    } cases[] = {
        {"current index past the items", Enumeration(TWTY_UINT16, 3, 3, 0, {1, 2, 3}), true},
        {"current index far out", Enumeration(TWTY_UINT16, 3, 0xFFFFFFFF, 0, {1, 2, 3}), true},
        {"a count whose size wraps in 32 bits", Enumeration(TWTY_UINT32, 0x40000001, 0x40000000, 0, {1}),
         false},
        {"a structure cut short", {TWTY_UINT16, 0, 3, 0, 0}, false},
        {"an unknown item type", Enumeration(0x55, 1, 0, 0, {1, 2}), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CTwainEnumeration en(Block(k.block));
        CContainerLong l;
        EXPECT_EQ(l.Crack(&en), 0) << "no single value";
        EXPECT_EQ(l.Value(), 0) << "the value stays as it was";
        CContainerFloatArray all;
        EXPECT_EQ(all.Crack(&en), k.listReads ? 1 : 0)
            << "the items are read only when they lie in the block";
    }
    CTwainEnumeration wrap(Block(Enumeration(TWTY_UINT32, 0x40000001, 0, 0, {1})));
    // The index is below the claimed count, so only a check of the offset without wrapping can
    // refuse it: 0x40000000 * 4 is 0 in 32 bits.
    EXPECT_FALSE(wrap.ItemAddress(0x40000000));

    // Ten bytes hold the type, min and max, but not the step, the default or the current value.
    CTwainRange cut(Block(std::vector<unsigned char>(10, 0)));
    CContainerLong fromRange;
    EXPECT_EQ(fromRange.Crack(&cut), 0) << "a range without its current value";
    CContainerLongArray expanded;
    EXPECT_EQ(expanded.Crack(&cut), 0);

    CTwainOneValue tiny(Block({TWTY_UINT32, 0, 1}));
    CContainerLong fromTiny;
    EXPECT_EQ(fromTiny.Crack(&tiny), 0) << "a one value shorter than its item";
    // One byte is less than the type itself, so there is none to read and TWON_DONTCARE16 is
    // given.
    CTwainOneValue empty(Block({7}));
    EXPECT_EQ(empty.GetItemType(), TWON_DONTCARE16);
}

// One TW_CAPABILITY wrapper takes the containers one after another, so each Attach also has to
// replace the container of the one before. The blocks describe the same single value in different
// forms, and the crack must give 5 from each.
TEST(Containers, ACapabilityRecordIsWrappedByItsContainerType) {
    struct Case {
        TW_UINT16 con;
        std::vector<unsigned char> block;
    } cases[] = {
        {TWON_ONEVALUE, {TWTY_UINT16, 0, 5, 0, 0, 0}},
        {TWON_ENUMERATION, Enumeration(TWTY_UINT16, 1, 0, 0, {5})},
        {TWON_ARRAY, Array(TWTY_UINT16, {5})},
        {TWON_RANGE, Range(TWTY_UINT16, 5, 5, 1, 5, 5)},
    };
    CTwCapability cap;
    EXPECT_EQ(cap.Attach(nullptr), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.con);
        TW_CAPABILITY record = {ICAP_UNITS, k.con, Block(k.block)};
        ASSERT_EQ(cap.Attach(&record), 1);
        ASSERT_TRUE(cap.Container());
        EXPECT_EQ(cap.Container()->GetContainerType(), k.con);
        EXPECT_EQ(cap.Container()->GetHandle(), record.hContainer);
        CContainerLongArray values;
        ASSERT_EQ(values.Crack(cap.Container()), 1);
        EXPECT_EQ(Longs(values), std::vector<long>{5});
    }
    // The refusal also drops the container left from the loop, and it clears the record's handle,
    // so the caller has nothing left to free.
    TW_CAPABILITY odd = {ICAP_UNITS, 9, Block({1, 2, 3})};
    EXPECT_EQ(cap.Attach(&odd), 0) << "another container type is not wrapped";
    EXPECT_FALSE(cap.Container());
    EXPECT_FALSE(odd.hContainer) << "and its memory is given back";
    TW_CAPABILITY none = {ICAP_UNITS, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(cap.Attach(&none), 0);

    TW_CAPABILITY query;
    // A query carries no container: the container type is left open and the handle is null.
    TwMakeCapability(query, ICAP_PIXELTYPE);
    EXPECT_EQ(query.Cap, ICAP_PIXELTYPE);
    EXPECT_EQ(query.ConType, TWON_DONTCARE16);
    EXPECT_FALSE(query.hContainer);
    CTwainOneValue value(TWTY_UINT16);
    TW_CAPABILITY set;
    // The record only borrows the handle, and value goes on using it. Clearing the record
    // therefore empties the field without freeing; a free there would take the memory from under
    // value.
    TwMakeCapability(set, ICAP_UNITS, value);
    EXPECT_EQ(set.ConType, TWON_ONEVALUE);
    EXPECT_EQ(set.hContainer, value.GetHandle());
    TwClearCapability(set);
    EXPECT_FALSE(set.hContainer);
    EXPECT_TRUE(GlobalSize(value.GetHandle())) << "clearing the record leaves the container's memory";
}

TEST(Fix32, ConvertsWithTheStandardsRounding) {
    // Adding 0.5 to the scaled number and cutting toward zero gives these results: -1.25 * 65536 =
    // -81920 becomes -81919, which is Whole -2 and Frac 0xC001. Numbers that do not fit stop at
    // the ends, 0x7FFF with 0xFFFF and 0x8000 with 0.
    struct Case {
        float f;
        TW_INT16 whole;
        TW_UINT16 frac;
    } cases[] = {
        {8.5f, 8, 0x8000},
        {-1.25f, -2, 0xC001},
        {0.0f, 0, 0},
        {300.0f, 300, 0},
        {1.0f / 65536, 0, 1},
        {1e12f, 0x7FFF, 0xFFFF},
        {-1e12f, (TW_INT16)0x8000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.f);
        CTwFix32 fix(k.f);
        EXPECT_EQ(fix.Fix().Whole, k.whole);
        EXPECT_EQ(fix.Fix().Frac, k.frac);
    }
    TW_FIX32 raw = {300, 32768};
    EXPECT_FLOAT_EQ(CTwFix32(raw).Get(), 300.5f);
    EXPECT_EQ(CTwFix32(8.5f).Raw(), 0x80000008u) << "Whole in the low word, Frac in the high word";
    // The order is left, top, right, bottom. Each edge is split alike, so 0.25 is 0x4000 / 65536
    // and 8.5 keeps its 8 in Whole.
    CTwFrame frame(0.25f, 0.5f, 8.5f, 14.0f);
    EXPECT_EQ(frame.Frame().Left.Frac, 0x4000);
    EXPECT_EQ(frame.Frame().Top.Frac, 0x8000);
    EXPECT_EQ(frame.Frame().Right.Whole, 8);
    EXPECT_EQ(frame.Frame().Bottom.Whole, 14);
}
