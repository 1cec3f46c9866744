// Injected swap-file faults for tests: while a FileFaults object lives, the
// seam asks it before every swap-file operation. Fail(op, n) makes the n-th
// next operation of that kind fail (1 = the next one), FailAll(op) every one
// until Clear(op). Counts of the operations seen are kept per kind.
#pragma once

#include "raster/core/imgseam.h"

class FileFaults {
public:
    FileFaults() { IMGSetFileFaultHook(&FileFaults::Hook, this); }
    ~FileFaults() { IMGSetFileFaultHook(nullptr, nullptr); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    void Fail(IMGFileOp op, int nth = 1) { countdown_[op] = nth; }
    void FailAll(IMGFileOp op) { always_[op] = true; }
    void Clear(IMGFileOp op) {
        countdown_[op] = 0;
        always_[op] = false;
    }
    int Seen(IMGFileOp op) const { return seen_[op]; }
    int Failed(IMGFileOp op) const { return failed_[op]; }

private:
    static bool Hook(void* context, IMGFileOp op) { return static_cast<FileFaults*>(context)->Ask(op); }
    bool Ask(IMGFileOp op) {
        ++seen_[op];
        bool fail = always_[op] || (countdown_[op] > 0 && --countdown_[op] == 0);
        if (fail) ++failed_[op];
        return fail;
    }

    int countdown_[3] = {0, 0, 0};
    bool always_[3] = {false, false, false};
    int seen_[3] = {0, 0, 0};
    int failed_[3] = {0, 0, 0};
};
