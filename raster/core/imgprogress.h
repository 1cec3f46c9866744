// Progress of long operations: the callback of the operation context, the
// nodes by which an operation maps the progress of its parts into its own
// range, and the report schedule of the engine's row loops. No Windows
// header.
#pragma once

#include <stdint.h>

#include "raster/core/imgcontext.h"

enum { IMG_PROGRESS_STEPS = 20, IMG_PROGRESS_UNIT = 128 };

// Kept by the caller (usually on its stack) from push to pop; positions in
// 1/128 of the parent's units.
struct IMGProgressNode {
    uint32_t base;   // start of the current step
    uint32_t span;   // width of the current step
    uint32_t end;    // the parent's total
    uint32_t steps;  // reports a sub-operation should make
    void* parentData;
    IMGProgressProc parentCallback;
};

// Takes over the context's callback for sub-operations, the first step of
// the given span of end; no effect when the context or its callback is null
// or the node is the current one.
void IMGProgressPush(IMGProgressNode* node, IMGOpContext* context, uint32_t span, uint32_t end);
// Restores the context when the node is its current one.
void IMGProgressPop(IMGProgressNode* node, IMGOpContext* context);
// The current step is done; the next one has the given span.
void IMGProgressStep(IMGProgressNode* node, uint32_t span);
// The current step is done; the next one takes the rest of the range.
void IMGProgressFinish(IMGProgressNode* node);
// The callback a push installs: done of total into the current step of the
// parent (64-bit arithmetic; a total of 0 counts as the step done). The
// parent's answer, or 1 without parent.
int32_t IMGProgressForward(uint32_t done, uint32_t total, void* node);
// The number of reports an operation of the context should make: 20 under
// a plain callback, the current node's share under a node (at least 1).
uint32_t IMGProgressStepCount(const IMGOpContext* context);

// The report schedule of a loop over a number of units (rows, tiles): one
// report (0, total) at the start, then every total / steps units (at least
// 1), the first of them after total - steps x (total / steps) units when
// that is not 0. Without a context or callback nothing is reported.
struct IMGRowProgress {
    IMGOpContext* context;
    uint32_t total;
    uint32_t done;
    uint32_t every;
    uint32_t next;  // done count of the next report
};
// Makes the first report; 0 when it cancels.
int32_t IMGRowProgressBegin(IMGRowProgress* progress, IMGOpContext* context, uint32_t total);
// Counts units done and reports when the schedule says; 0 when a report
// cancels.
int32_t IMGRowProgressAdvance(IMGRowProgress* progress, uint32_t units);
