// The keyed record list: its block layout, the effects of put, and its
// failures through the fatal error box.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "shared/base/listman.h"
#include "shared/base/msgbox.h"
#include "shared/tests/fatal_boxes.h"

namespace {

// The block read back as the layout says it must be.
struct Layout {
    uint32_t total, count, offsetTable, keyTable;
    std::vector<uint32_t> offsets, keys;
    std::vector<std::string> records;  // by index
};

uint32_t Word(const MemHandle* list, uint32_t at) {
    uint32_t v;
    memcpy(&v, static_cast<const char*>(list->data) + at, 4);
    return v;
}

Layout Read(const MemHandle* list) {
    Layout l;
    l.total = Word(list, 0);
    l.count = Word(list, 4);
    l.offsetTable = Word(list, 8);
    l.keyTable = Word(list, 12);
    for (uint32_t i = 0; i <= l.count; ++i) l.offsets.push_back(Word(list, l.offsetTable + 4 * i));
    for (uint32_t i = 0; i < l.count; ++i) l.keys.push_back(Word(list, l.keyTable + 4 * i));
    for (uint32_t i = 0; i < l.count; ++i)
        l.records.emplace_back(static_cast<const char*>(list->data) + l.offsets[i],
                               l.offsets[i + 1] - l.offsets[i]);
    return l;
}

std::vector<unsigned char> Bytes(const MemHandle* list) {
    const unsigned char* p = static_cast<const unsigned char*>(list->data);
    return std::vector<unsigned char>(p, p + list->size);
}

// Every invariant of the layout, and the records against a model of them.
void ExpectConsistent(const MemHandle* list, int callerBytes, const std::map<uint32_t, std::string>& model) {
    Layout l = Read(list);
    ASSERT_EQ(l.count, model.size());
    EXPECT_EQ(l.total, list->size) << "the header's total is the block's size";
    EXPECT_EQ(l.offsetTable, uint32_t(LISTMAN_HEADER_SIZE + callerBytes)) << "the offset table never moves";
    EXPECT_EQ(l.keyTable, l.offsetTable + 4 * (l.count + 1)) << "the key table follows the offset table";
    EXPECT_EQ(l.offsets.front(), l.keyTable + 4 * l.count) << "record 0 follows the key table";
    EXPECT_EQ(l.offsets.back(), l.total) << "the last offset entry is the total size";
    // The model iterates in ascending key order, as the key table reads.
    size_t position = 0;
    for (const auto& entry : model) {
        ASSERT_EQ(l.keys[position], entry.first) << "the key table reads in ascending order from its start";
        EXPECT_EQ(l.records[l.count - 1 - position], entry.second)
            << "record i holds the data of the key at position count - 1 - i, key " << entry.first;
        ++position;
    }
}

std::string Get(MemHandle* list, uint32_t key) {
    int n = ListManGet(list, key, nullptr, INT_MAX);
    std::string data(n > 0 ? n : 0, '\0');
    if (n > 0) ListManGet(list, key, &data[0], n);
    return data;
}

class ListManTest : public ::testing::Test {
protected:
    void TearDown() override {
        MemHandleFailAfter(-1);
        ListManDestroy(list_);
    }
    MemHandle* list_ = nullptr;
};

TEST_F(ListManTest, ANewListIsAHeaderTheCallerAreaAndOneOffsetEntry) {
    for (int n : {8, 0, 3}) {
        MemHandle* list = ListManCreate(n);
        ASSERT_TRUE(list) << n;
        Layout l = Read(list);
        uint32_t size = uint32_t(n) + 20;
        EXPECT_EQ(list->size, size) << "an empty list takes N + 20 bytes";
        EXPECT_EQ(l.total, size);
        EXPECT_EQ(l.count, 0u);
        EXPECT_EQ(l.offsetTable, uint32_t(16 + n));
        EXPECT_EQ(l.keyTable, uint32_t(20 + n));
        EXPECT_EQ(l.offsets, std::vector<uint32_t>{size}) << "the one offset entry is the total size";
        const unsigned char* area = static_cast<const unsigned char*>(list->data) + 16;
        for (int i = 0; i < n; ++i) EXPECT_EQ(area[i], 0) << "the caller area starts zeroed";
        EXPECT_EQ(ListManDestroy(list), 1);
    }
    EXPECT_EQ(ListManDestroy(nullptr), 0);
}

TEST_F(ListManTest, RecordsStandInDescendingKeyOrderAndTheCallerAreaStaysPut) {
    for (int n : {0, 8, 3}) {
        SCOPED_TRACE(n);
        MemHandle* list = ListManCreate(n);
        ASSERT_TRUE(list);
        memset(static_cast<char*>(MemHandleLock(list)) + 16, 0xC7, n);
        ASSERT_EQ(ListManPut(list, 5, "a", 1), 0);
        ASSERT_EQ(ListManPut(list, 9, "bb", 2), 0);
        ASSERT_EQ(ListManPut(list, 7, "ccc", 3), 0);

        Layout l = Read(list);
        EXPECT_EQ(l.keys, (std::vector<uint32_t>{5, 7, 9}));
        EXPECT_EQ(l.records, (std::vector<std::string>{"bb", "ccc", "a"})) << "record 0 has the largest key";
        uint32_t u = n;
        EXPECT_EQ(l.offsets, (std::vector<uint32_t>{u + 44, u + 46, u + 49, u + 50}));
        EXPECT_EQ(l.total, u + 50) << "each record costs its length and 8 bytes";
        const unsigned char* area = static_cast<const unsigned char*>(list->data) + 16;
        for (int i = 0; i < n; ++i) EXPECT_EQ(area[i], 0xC7) << "the caller area is never moved or touched";
        ListManDestroy(list);
    }
}

TEST_F(ListManTest, GetCopiesAtMostTheMaximumAndTellsTheLength) {
    list_ = ListManCreate(0);
    ASSERT_TRUE(list_);
    ASSERT_EQ(ListManPut(list_, 1, "0123456789", 10), 0);
    char dest[8];
    memset(dest, '#', sizeof dest);
    EXPECT_EQ(ListManGet(list_, 1, dest, 4), 4);
    EXPECT_EQ(std::string(dest, 8), "0123####") << "only the maximum is copied";
    EXPECT_EQ(ListManGet(list_, 1, nullptr, 1000), 10) << "without a destination the length is given";
    EXPECT_EQ(ListManGet(list_, 1, dest, 0), 0);
    EXPECT_EQ(ListManGet(list_, 2, dest, 4), 0) << "an absent key gives 0";
    EXPECT_EQ(ListManExists(list_, 1), 1);
    EXPECT_EQ(ListManExists(list_, 2), 0);
}

TEST_F(ListManTest, PutInsertsReplacesAndDeletesByLengthAndKey) {
    struct Step {
        uint32_t key;
        const char* data;  // null: no data
        int length;
        std::map<uint32_t, std::string> after;
        const char* rule;
    } steps[] = {
        {20, "twenty", 6, {{20, "twenty"}}, "an absent key with data is inserted"},
        {10, "0123456789", 10, {{10, "0123456789"}, {20, "twenty"}}, "a smaller key goes behind"},
        {30, "x", 1, {{10, "0123456789"}, {20, "twenty"}, {30, "x"}}, "a larger key goes in front"},
        {99,
         "never",
         0,
         {{10, "0123456789"}, {20, "twenty"}, {30, "x"}},
         "an absent key of length 0 is nothing"},
        {20, "XY", 2, {{10, "0123456789"}, {20, "XY"}, {30, "x"}}, "a shorter record shrinks in place"},
        {30, "longer", 6, {{10, "0123456789"}, {20, "XY"}, {30, "longer"}}, "a longer record grows in place"},
        {10,
         nullptr,
         3,
         {{10, "012"}, {20, "XY"}, {30, "longer"}},
         "null data keeps the bytes that still fit"},
        {20,
         nullptr,
         4,
         {{10, "012"}, {20, std::string("XY\0\0", 4)}, {30, "longer"}},
         "null data grown: the new bytes are zero"},
        {25,
         nullptr,
         2,
         {{10, "012"}, {20, std::string("XY\0\0", 4)}, {25, std::string(2, '\0')}, {30, "longer"}},
         "a record inserted with null data is zero"},
        {5,
         nullptr,
         3,
         {{5, std::string(3, '\0')},
          {10, "012"},
          {20, std::string("XY\0\0", 4)},
          {25, std::string(2, '\0')},
          {30, "longer"}},
         "a record appended with null data is zero too"},
        {20,
         "",
         0,
         {{5, std::string(3, '\0')}, {10, "012"}, {25, std::string(2, '\0')}, {30, "longer"}},
         "length 0 deletes the record"},
        {30,
         nullptr,
         0,
         {{5, std::string(3, '\0')}, {10, "012"}, {25, std::string(2, '\0')}},
         "so does null data"},
        {5, "", 0, {{10, "012"}, {25, std::string(2, '\0')}}, "the last record can be deleted"},
    };
    for (int n : {0, 5}) {
        MemHandle* list = ListManCreate(n);
        ASSERT_TRUE(list);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.rule);
            uint32_t before = list->size;
            int oldLength = ListManGet(list, s.key, nullptr, INT_MAX);
            ASSERT_EQ(ListManPut(list, s.key, s.data, s.length), 0);
            ExpectConsistent(list, n, s.after);
            int newLength = ListManExists(list, s.key) ? s.length : 0;
            int records = (newLength > 0) - (oldLength > 0);
            EXPECT_EQ(int64_t(list->size) - before, int64_t(newLength) - oldLength + 8 * records)
                << "the block grows and shrinks by exactly what the records need";
        }
        ListManDestroy(list);
    }
}

TEST_F(ListManTest, KeysCompareUnsigned) {
    list_ = ListManCreate(0);
    ASSERT_TRUE(list_);
    for (uint32_t key : {0x80000000u, 0u, 0xFFFFFFFFu, 1u, 0x7FFFFFFFu})
        ASSERT_EQ(ListManPut(list_, key, &key, 4), 0);
    EXPECT_EQ(Read(list_).keys, (std::vector<uint32_t>{0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu}));
    for (uint32_t key : {0u, 0xFFFFFFFFu}) {
        uint32_t back = 1;
        EXPECT_EQ(ListManGet(list_, key, &back, 4), 4) << "key " << key << " is an ordinary key";
        EXPECT_EQ(back, key);
    }
}

struct Visit {
    uint32_t key;
    std::string data;
};

int Record(const void* data, uint32_t key, int length, void* user) {
    static_cast<std::vector<Visit>*>(user)->push_back(
        {key, std::string(static_cast<const char*>(data), length)});
    return 1;
}

int StopAtOnce(const void* data, uint32_t key, int length, void* user) {
    Record(data, key, length, user);
    return 0;
}

TEST_F(ListManTest, EnumWalksFromTheLargestKeyAndAlwaysCountsAll) {
    list_ = ListManCreate(4);
    ASSERT_TRUE(list_);
    std::vector<Visit> visits;
    EXPECT_EQ(ListManEnum(list_, Record, &visits), 0);
    EXPECT_TRUE(visits.empty()) << "an empty list calls nothing";

    ListManPut(list_, 2, "two", 3);
    ListManPut(list_, 3, "three", 5);
    ListManPut(list_, 1, "one", 3);
    EXPECT_EQ(ListManEnum(list_, Record, &visits), 3);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].key, 3u);
    EXPECT_EQ(visits[0].data, "three");
    EXPECT_EQ(visits[1].key, 2u);
    EXPECT_EQ(visits[2].key, 1u);
    EXPECT_EQ(visits[2].data, "one");

    visits.clear();
    EXPECT_EQ(ListManEnum(list_, StopAtOnce, &visits), 3) << "a stopped walk still gives the full count";
    EXPECT_EQ(visits.size(), 1u) << "a callback's 0 stops the walk";
    EXPECT_EQ(ListManEnum(list_, nullptr, nullptr), 3);
}

int DeleteAsItGoes(const void*, uint32_t key, int, void* user) {
    ListManPut(static_cast<MemHandle*>(user), key, nullptr, 0);
    ListManPut(static_cast<MemHandle*>(user), key + 1000, nullptr, 5000);
    return 1;
}

TEST_F(ListManTest, ACallbackThatChangesTheListEndsTheWalkSafely) {
    list_ = ListManCreate(0);
    ASSERT_TRUE(list_);
    for (uint32_t key = 1; key <= 4; ++key) ListManPut(list_, key, "abcd", 4);
    // Against the rule, but the walk must not read a block that moved.
    EXPECT_EQ(ListManEnum(list_, DeleteAsItGoes, list_), 4);
    Layout l = Read(list_);
    EXPECT_EQ(l.offsets.back(), l.total) << "the list is still whole";
}

TEST_F(ListManTest, DataFromTheListsOwnBlockIsCopiedBeforeTheBlockMoves) {
    list_ = ListManCreate(0);
    ASSERT_TRUE(list_);
    std::string pattern(4000, 'p');
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = char('a' + i % 26);
    ASSERT_EQ(ListManPut(list_, 7, pattern.data(), int(pattern.size())), 0);
    const char* inside = static_cast<const char*>(MemHandleLock(list_)) + Read(list_).offsets[0];
    ASSERT_EQ(ListManPut(list_, 8, inside, int(pattern.size())), 0);
    EXPECT_EQ(Get(list_, 8), pattern);
    inside = static_cast<const char*>(MemHandleLock(list_)) + Read(list_).offsets[0];
    ASSERT_EQ(Read(list_).keys.back(), 8u);
    ASSERT_EQ(ListManPut(list_, 8, inside + 1, 100), 0) << "a record may take part of itself";
    EXPECT_EQ(Get(list_, 8), pattern.substr(1, 100));
}

TEST_F(ListManTest, ManyRecordsGrowTheBlockAndFollowAModel) {
    const int n = 6;
    list_ = ListManCreate(n);
    ASSERT_TRUE(list_);
    std::map<uint32_t, std::string> model;
    std::mt19937 random(20240617);
    std::uniform_int_distribution<uint32_t> anyKey(0, 3000), anyLength(1, 40), anyByte('A', 'Z');
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 800; ++i) {
            uint32_t key = round == 5 ? 0xFFFFFFFFu - anyKey(random) : anyKey(random);
            uint32_t length = i % 7 == 0 ? 0 : anyLength(random);
            std::string data;
            for (uint32_t j = 0; j < length; ++j) data += char(anyByte(random));
            ASSERT_EQ(ListManPut(list_, key, data.data(), int(length)), 0);
            if (length) {
                model[key] = data;
            } else {
                model.erase(key);
            }
        }
        ExpectConsistent(list_, n, model);
        for (const auto& entry : model) ASSERT_EQ(Get(list_, entry.first), entry.second);
    }
    EXPECT_GT(model.size(), 1000u) << "the list grew well past its first block";
}

TEST_F(ListManTest, FailuresAreReportedAndLeaveTheListAsItWas) {
    FatalBoxes boxes;
    MemHandleFailAfter(0);
    EXPECT_EQ(ListManCreate(4), nullptr) << "no handle record";
    MemHandleFailAfter(1);
    EXPECT_EQ(ListManCreate(4), nullptr) << "no block";
    MemHandleFailAfter(-1);

    list_ = ListManCreate(4);
    ASSERT_TRUE(list_);
    ASSERT_EQ(ListManPut(list_, 5, "five", 4), 0);
    ASSERT_EQ(ListManPut(list_, 3, "three", 5), 0);
    std::vector<unsigned char> before = Bytes(list_);

    MemHandleFailAfter(0);
    EXPECT_EQ(ListManPut(list_, 4, "four", 4), -1) << "an insertion that cannot grow the block fails";
    EXPECT_EQ(Bytes(list_), before) << "a failed insertion leaves every byte as it was";
    MemHandleFailAfter(0);
    EXPECT_EQ(ListManPut(list_, 5, "fivefive", 8), -1) << "a record that cannot grow fails";
    EXPECT_EQ(Bytes(list_), before) << "a failed growth leaves every byte as it was";
    MemHandleFailAfter(-1);

    std::vector<FatalCall> calls = boxes.Calls(4);
    ASSERT_EQ(calls.size(), 4u);
    int codes[] = {FATAL_NO_MEMORY, FATAL_NO_MEMORY, FATAL_RESIZE, FATAL_RESIZE};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].code, codes[i]);
        EXPECT_EQ(calls[i].source, "LISTMAN") << "the box names the list manager";
        EXPECT_GT(calls[i].line, 0);
        EXPECT_EQ(calls[i].module, "(default)") << "the list manager names no module";
    }
    EXPECT_EQ(Get(list_, 5), "five") << "the list goes on working";
    EXPECT_EQ(ListManPut(list_, 4, "four", 4), 0);
}

TEST_F(ListManTest, ABlockThatCannotShrinkStaysLargerAndTheListStaysRight) {
    FatalBoxes boxes;
    list_ = ListManCreate(0);
    ASSERT_TRUE(list_);
    ListManPut(list_, 1, "0123456789", 10);
    ListManPut(list_, 2, "abc", 3);
    MemHandleFailAfter(0);
    EXPECT_EQ(ListManPut(list_, 1, "01", 2), 0) << "the record did shrink; only the block kept its size";
    MemHandleFailAfter(0);
    EXPECT_EQ(ListManPut(list_, 2, nullptr, 0), 0) << "the record was deleted";
    MemHandleFailAfter(-1);
    Layout l = Read(list_);
    EXPECT_EQ(l.count, 1u);
    EXPECT_EQ(l.total, 20u + 10) << "the header counts what the list uses";
    EXPECT_GT(list_->size, l.total) << "the block kept its larger size";
    EXPECT_EQ(Get(list_, 1), "01");
    ASSERT_EQ(ListManPut(list_, 3, "zz", 2), 0) << "later growth starts from the list's own size";
    EXPECT_EQ(Read(list_).total, list_->size);
    EXPECT_TRUE(boxes.Calls().empty()) << "nothing failed that the caller must hear of";
}

TEST_F(ListManTest, AMissingListIsReported) {
    FatalBoxes boxes;
    EXPECT_EQ(ListManEnum(nullptr, Record, nullptr), -1);
    EXPECT_EQ(ListManGet(nullptr, 1, nullptr, 4), -1);
    EXPECT_EQ(ListManPut(nullptr, 1, "x", 1), -1);
    EXPECT_EQ(ListManExists(nullptr, 1), 0) << "asking whether a key exists reports nothing";
    std::vector<FatalCall> calls = boxes.Calls(3);
    ASSERT_EQ(calls.size(), 3u);
    for (const FatalCall& c : calls) {
        EXPECT_EQ(c.code, FATAL_NO_DATA);
        EXPECT_EQ(c.source, "LISTMAN");
    }
}

TEST_F(ListManTest, BlocksPastTwoGigabytesAreRefusedWithoutABox) {
    FatalBoxes boxes;
    EXPECT_EQ(ListManCreate(INT_MAX - 19), nullptr);
    EXPECT_EQ(ListManCreate(-1), nullptr);
    list_ = ListManCreate(0);
    ASSERT_TRUE(list_);
    ASSERT_EQ(ListManPut(list_, 1, "a", 1), 0);
    EXPECT_EQ(ListManPut(list_, 2, nullptr, INT_MAX - 20), -1) << "an insertion past the limit fails";
    EXPECT_EQ(ListManPut(list_, 1, nullptr, INT_MAX - 20), -1) << "so does a growth past it";
    EXPECT_EQ(ListManPut(list_, 2, "x", -1), -1) << "a negative length is no length";
    EXPECT_EQ(Read(list_).count, 1u);
    EXPECT_TRUE(boxes.Calls().empty()) << "the limit fails without a message";
}

}  // namespace
