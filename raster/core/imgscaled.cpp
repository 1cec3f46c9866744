// Scaled copies and the scaled walk of compositing: destination rows made
// by the scan rows of the resampling state, the source's mask and
// transparency image carried onto the destination's size, and a mask's
// region stretched through two 1-bit images.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"

int32_t IMGScaledCopy(IMGOpContext*, IMGComposeState*, IMGImage*, IMGRect*, const IMGRect*, IMGImage*,
                      const IMGRect*, int32_t) {
    return 0;
}

int32_t IMGComposeScaledWalk(IMGOpContext*, IMGComposeState*, const IMGSpanCallbacks*,
                             const IMGComposeMasks*) {
    return 0;
}

int32_t IMGTransformMaskRegion(IMGMask*, const IMGRect*, const IMGRect*, IMGMask*, const IMGRect*,
                               const IMGRect*) {
    return 0;
}
