// What the two CMYK32 kernel modules share: ink bytes (0 no ink, 255 full)
// whose light value is 255 - x. Internal to the merge kernels.
#pragma once

#include "raster/merge/mergearith.h"

namespace imgmerge {

// 255 - T[q w + (255 - d)(255 - w)]: the standard blend of a light-value
// result q with the destination's light value, turned back into ink.
inline int MixLight(Table T, int q, int d, int w) { return 255 - T[q * w + (255 - d) * (255 - w)]; }

}  // namespace imgmerge

#define CMYK32(name, Mode, Weight) IMG_WALK_KERNEL(name, Bytes4<Mode>, Weight, 4)
#define CMYK32_PIXEL(name, Mode, Weight) IMG_WALK_KERNEL(name, Mode, Weight, 4)
#define CMYK32_PACKED(name, Mode, packed) IMG_PACKED_KERNEL(name, Bytes4<Mode>, 4, packed)
