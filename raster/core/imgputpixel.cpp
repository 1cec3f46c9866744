// Painting one pixel at a point given in the terms of an operation
// context's mapping.
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"

int32_t IMGPutPixelMapped(IMGOpContext* context, IMGImage* image, const CLRColor* color, int32_t x,
                          int32_t y) {
    if (!context || !image || !color) return 0;
    if (context->xCode == IMG_MAP_NONE || context->yCode == IMG_MAP_NONE) return 0;
    IMGPoint point = {x, y};
    if (!IMGMapPointToContext(context, &point)) return 0;
    point = context->mapped;
    CLRColor own = *color;
    if (image->type == IMG_TYPE_PALETTE) {
        // An index names nothing without the palette it indexes.
        if (!image->palette) return 0;
        IMGColorToPaletteIndex(&own, image->palette, color);
    } else {
        IMGColorForImage(&own, image, color);
    }
    return IMGPutPixel(image, point.x, point.y, &own, IMGGetOpacity(context), context->mergeMode);
}
