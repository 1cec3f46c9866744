// Formatting and parsing of lengths, and look-ups in the keyed record list.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>

#include "shared/base/listman.h"
#include "shared/base/units.h"

// The native library leaves the fatal error box to its program; nothing here
// should raise one.
int FatalErrorBox(int code, const char* sourceFile, int line, const char*, int) {
    fprintf(stderr, "fatal error %d in %s, line %d\n", code, sourceFile, line);
    return 1;
}

namespace {

void BM_FormatLength(benchmark::State& state) {
    double value = 123456.789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(unitsFormatEx(value, UNIT_MILLIMETRE, 0, 3, 1));
        value += 1.0;
    }
}
BENCHMARK(BM_FormatLength);

void BM_FormatPica(benchmark::State& state) {
    double value = 148166.67;
    for (auto _ : state) {
        benchmark::DoNotOptimize(unitsFormat(value, UNIT_PICA, 0, 2));
        value += 1.0;
    }
}
BENCHMARK(BM_FormatPica);

void BM_ParseLength(benchmark::State& state, const char* text, UnitType unit) {
    double result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(unitsParse(text, unit, &result));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_CAPTURE(BM_ParseLength, number, "12.345", UNIT_MILLIMETRE);
BENCHMARK_CAPTURE(BM_ParseLength, abbreviation, "2.54 cm", UNIT_INCH);
BENCHMARK_CAPTURE(BM_ParseLength, feet_inches, "5' 3\"", UNIT_INCH);
BENCHMARK_CAPTURE(BM_ParseLength, pica, "3,6", UNIT_PICA);

// A list of n records of 4 bytes under the keys 0, 3, 6, ..., made once
// for all benchmarks (100,000 insertions take seconds: each one moves the
// whole block and every offset entry).
struct Lists {
    std::map<int, MemHandle*> byCount;
    ~Lists() {
        for (auto& entry : byCount) ListManDestroy(entry.second);
    }
};

MemHandle* ListOf(int n) {
    static Lists lists;
    MemHandle*& list = lists.byCount[n];
    if (!list) {
        list = ListManCreate(0);
        for (int i = n - 1; i >= 0; --i) {
            uint32_t key = 3u * i;
            ListManPut(list, key, &key, 4);
        }
    }
    return list;
}

// Keys all over the list: steps of a prime through the n records.
uint32_t NextRecord(uint32_t i, int n) { return (i + 7919) % static_cast<uint32_t>(n); }

void BM_ListGet(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    MemHandle* list = ListOf(n);
    uint32_t i = 0, data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListManGet(list, 3 * i, &data, 4));
        i = NextRecord(i, n);
    }
}
BENCHMARK(BM_ListGet)->Arg(10)->Arg(1000)->Arg(100000);

void BM_ListExistsAbsent(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    MemHandle* list = ListOf(n);
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListManExists(list, 3 * i + 1));
        i = NextRecord(i, n);
    }
}
BENCHMARK(BM_ListExistsAbsent)->Arg(10)->Arg(1000)->Arg(100000);

// For comparison: the walk from record 0 down the key table, which gives the
// same index as the binary search the list uses.
int LinearFind(MemHandle* list, uint32_t key) {
    const uint8_t* b = static_cast<const uint8_t*>(MemHandleLock(list));
    uint32_t count, keyTable;
    memcpy(&count, b + 4, 4);
    memcpy(&keyTable, b + 12, 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t k;
        memcpy(&k, b + keyTable + 4 * (count - 1 - i), 4);
        if (k == key) return static_cast<int>(i);
        if (k < key) break;
    }
    return -1;
}

void BM_ListLinearWalk(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    MemHandle* list = ListOf(n);
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinearFind(list, 3 * i));
        i = NextRecord(i, n);
    }
}
BENCHMARK(BM_ListLinearWalk)->Arg(10)->Arg(1000)->Arg(100000);

void BM_ListInsertDelete(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    MemHandle* list = ListOf(n);
    uint32_t key = 3u * (n / 2) + 1;
    for (auto _ : state) {
        ListManPut(list, key, "abcd", 4);
        ListManPut(list, key, nullptr, 0);
    }
}
BENCHMARK(BM_ListInsertDelete)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
