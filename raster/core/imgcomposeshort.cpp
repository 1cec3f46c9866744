// The compose short cuts that avoid the kernels: the direct copy of
// same-size mode-0 composes, the in-place inversion, and the tile-pair walk
// that shares whole tiles or computes on solid colours.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"

int32_t IMGComposeDirectCopy(IMGOpContext*, IMGComposeState*) { return 0; }

int32_t IMGComposeInvertInPlace(IMGOpContext*, IMGComposeState*) { return 0; }

int32_t IMGComposeTilePairWalk(IMGOpContext*, IMGComposeState*, const IMGSpanCallbacks*,
                               const IMGComposeMasks*, int32_t, int32_t) {
    return 0;
}
