// The converters by conversion kind of paletted destinations and paletted
// sources: index maps between palettes, the grey threshold of palette
// entries, and the dithered or nearest-colour roads of RGB24 and GRAY8
// tiles into palettes. No Windows header.
#include <stdint.h>

#include "raster/core/imgengine.h"

#define IMG_KIND_STUB(Name)                                                                         \
    int32_t Name(IMGOpContext*, int32_t, int32_t, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, \
                 IMGTile*, int32_t, int32_t, int32_t* handled) {                                    \
        if (handled) *handled = 0;                                                                  \
        return 1;                                                                                   \
    }
IMG_KIND_STUB(IMGConvertPaletteToBitmap)
IMG_KIND_STUB(IMGConvertPaletteToPalette)
IMG_KIND_STUB(IMGConvertRGBToPalette)
IMG_KIND_STUB(IMGConvertGrayToPalette)
