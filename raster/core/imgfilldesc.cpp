// The fill descriptor of an operation context.
#include "raster/core/imgfilldesc.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Makes, updates and frees the plain record that holds a fill type with its parameters, colours
// and stops. Creation clears the record, gives it defaults and then hands its arguments to the
// setter, so the rule for which parameters belong to which type stands in one place. Offsets are
// cut to -100..100 as they are stored, so 150 becomes 100.
int32_t ClampPercent(int32_t v) { return v < -100 ? -100 : v > 100 ? 100 : v; }

CLRColor Black() {
    CLRColor c;
    memset(&c, 0, sizeof c);
    c.model = CLR_MODEL_RGB255;
    c.kind = CLR_KIND_CONVERTED;
    return c;
}

}  // namespace

IMGFillDesc* IMGCreateFillDesc(int32_t fillType, int32_t variant, uint32_t stopCount, const CLRColor* stops,
                               const int32_t* positions, const CLRColor* firstColor,
                               const CLRColor* secondColor, int32_t parameter1, int32_t offsetX,
                               int32_t offsetY, int32_t parameter2, int32_t parameter3, int32_t userValueB,
                               int32_t userValueA) {
    // Refused before a record is made, because the setter's own check ends in a result that is not
    // looked at here.
    if (stopCount > IMG_FILL_STOPS_MAX) return nullptr;
    IMGFillDesc* desc = static_cast<IMGFillDesc*>(calloc(1, sizeof(IMGFillDesc)));
    if (!desc) return nullptr;
    // Set before the setter runs, which leaves a colour alone when its pointer is null.
    desc->firstColor = desc->secondColor = Black();
    desc->midValue = 50;
    desc->fillType = fillType;
    desc->stopCount = stopCount;
    IMGSetFillDesc(desc, fillType, variant, stopCount, stops, positions, firstColor, secondColor, parameter1,
                   offsetX, offsetY, parameter2, parameter3, userValueB, userValueA);
    return desc;
}

int32_t IMGSetFillDesc(IMGFillDesc* desc, int32_t fillType, int32_t variant, uint32_t stopCount,
                       const CLRColor* stops, const int32_t* positions, const CLRColor* firstColor,
                       const CLRColor* secondColor, int32_t parameter1, int32_t offsetX, int32_t offsetY,
                       int32_t parameter2, int32_t parameter3, int32_t userValueB, int32_t userValueA) {
    if (!desc || stopCount > IMG_FILL_STOPS_MAX) return 0;
    desc->fillType = fillType;
    // Writes just the parameters listed for the type; the others keep what they held. Going from
    // type 3 to type 7 renews parameter1 and both offsets, while parameter2 stays.
    switch (fillType) {
        case 3:
            desc->parameter1 = parameter1;
            desc->parameter2 = parameter2;
            break;
        case 4:
        case 5:
        case 6:
            desc->parameter2 = parameter2;
            desc->offsetX = ClampPercent(offsetX);
            desc->offsetY = ClampPercent(offsetY);
            break;
        case 7:
            desc->parameter1 = parameter1;
            desc->offsetX = ClampPercent(offsetX);
            desc->offsetY = ClampPercent(offsetY);
            break;
        case 8:
        case 9:
            desc->parameter3 = parameter3;
            break;
        default:
            break;
    }
    if (firstColor) desc->firstColor = *firstColor;
    if (secondColor) desc->secondColor = *secondColor;
    desc->userValueA = userValueA;
    desc->variant = variant;
    desc->stopCount = stopCount;
    desc->userValueB = userValueB;
    // Entries from stopCount on are not touched: after a change from 5 stops to 2, entries 2 to 4
    // still hold old values.
    for (uint32_t i = 0; i < stopCount; ++i) {
        if (stops) desc->stops[i] = stops[i];
        desc->positions[i] = positions ? positions[i] : static_cast<int32_t>(i);
    }
    return 1;
}

int32_t IMGDestroyFillDesc(IMGFillDesc* desc) {
    free(desc);
    return 1;
}
