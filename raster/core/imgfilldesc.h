// The fill descriptor of an operation context: a fill type with its
// parameters, two colours and up to 256 colour stops with positions. Every
// context makes one at creation and frees it with itself, so the record
// lives in the engine core. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/clrcolor.h"

enum { IMG_FILL_STOPS_MAX = 256 };

struct IMGFillDesc {
    int32_t fillType;
    int32_t variant;
    int32_t parameter2;
    int32_t offsetX, offsetY;  // percentages, -100..100
    int32_t parameter1;
    int32_t midValue;
    CLRColor firstColor;
    CLRColor secondColor;
    int32_t parameter3;
    int32_t userValueA;
    uint32_t stopCount;
    CLRColor stops[IMG_FILL_STOPS_MAX];
    int32_t positions[IMG_FILL_STOPS_MAX];
    int32_t reserved;
    int32_t userValueB;
};

// The record (fill type and its parameters, two colours, up to 256 stops),
// or null for more than 256 stops or no memory. Null colours stay black,
// null stops stay as they are (cleared at creation), null positions give
// stop i the position i.
IMGFillDesc* IMGCreateFillDesc(int32_t fillType, int32_t variant, uint32_t stopCount, const CLRColor* stops,
                               const int32_t* positions, const CLRColor* firstColor,
                               const CLRColor* secondColor, int32_t parameter1, int32_t offsetX,
                               int32_t offsetY, int32_t parameter2, int32_t parameter3, int32_t userValueB,
                               int32_t userValueA);
// 1, or 0 (record unchanged) for a null record or more than 256 stops.
int32_t IMGSetFillDesc(IMGFillDesc* desc, int32_t fillType, int32_t variant, uint32_t stopCount,
                       const CLRColor* stops, const int32_t* positions, const CLRColor* firstColor,
                       const CLRColor* secondColor, int32_t parameter1, int32_t offsetX, int32_t offsetY,
                       int32_t parameter2, int32_t parameter3, int32_t userValueB, int32_t userValueA);
// Frees the record (null allowed); 1.
int32_t IMGDestroyFillDesc(IMGFillDesc* desc);
