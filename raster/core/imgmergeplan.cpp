// The conversion plan of a working-type merge: the cell of the plan table
// for the two images' types, with the palettes its converters read.
#include "raster/core/imgengine.h"

int32_t IMGLookupMergePlan(IMGImage* dest, IMGImage* source, IMGComposeState* state) {
    int32_t from = IMGTypeIndex(source), to = IMGTypeIndex(dest);
    if (from < 0 || to < 0) return 0;
    const IMGConvertPlan& plan = IMGConvertPlanTable[from][to];
    // An empty converter would leave the working row as it was: the merge
    // would lay uninitialised pixels.
    if (IMGIsNoOperation(plan.sourceToWorking) || IMGIsNoOperation(plan.destToWorking) ||
        IMGIsNoOperation(plan.workingToDest))
        return 0;
    state->slots[IMG_MERGE_SOURCE_TO_WORKING].convert = plan.sourceToWorking;
    state->slots[IMG_MERGE_DEST_TO_WORKING].convert = plan.destToWorking;
    state->slots[IMG_MERGE_WORKING_TO_DEST].convert = plan.workingToDest;
    state->planDestBits = plan.destBits;
    state->workingBits = plan.workingBits;
    state->workingType = plan.workingType;
    state->slots[IMG_MERGE_SOURCE_TO_WORKING].context.sourcePalette = source->palette;
    state->slots[IMG_MERGE_DEST_TO_WORKING].context.sourcePalette = dest->palette;
    state->slots[IMG_MERGE_WORKING_TO_DEST].context.destPalette = dest->palette;
    return 1;
}
