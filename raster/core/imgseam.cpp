// The part of the seam that both sides share: the tests' fault hook.
#include "raster/core/imgseam.h"

#include <atomic>

namespace {
std::atomic<IMGFileFaultHook> faultHook{nullptr};
std::atomic<void*> faultContext{nullptr};
}  // namespace

void IMGSetFileFaultHook(IMGFileFaultHook hook, void* context) {
    faultContext.store(context);
    faultHook.store(hook);
}

bool IMGFileFaultRequested(IMGFileOp op) {
    IMGFileFaultHook hook = faultHook.load();
    return hook && hook(faultContext.load(), op);
}
