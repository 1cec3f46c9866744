// The wide (SSE2) halves of the conversion pair between RGB24 pixels and hue,
// saturation and brightness, built in hsb_sse2.cpp with its own flags; the
// colour-mode kernels reach them through hsbwide.h. Each gives the scalar
// conversion's values exactly (the tests compare every input). (The scalar
// headers stay out of that file: their inline code must not be built with
// the SSE2 flags.)
#pragma once

#include <stdint.h>

namespace imgmerge {

// The components a conversion forms besides the brightness, which it always
// forms; those left out are stored as 0.
enum { kHsbBrightness = 0, kHsbHue = 1, kHsbSaturation = 2, kHsbAll = 3 };

// Hue (0 to 359), saturation and brightness of `pixels` pixels (a multiple of
// 8) of blue, green and red bytes, as CLRHsbFromRgbNearest gives them: one
// value per pixel in each array; `parts` says which besides the brightness.
void WideRgbToHsb(const uint8_t* bgr, int32_t pixels, int parts, uint16_t* hue, uint16_t* saturation,
                  uint16_t* brightness);

// The way back, as CLRHsbToRgb: `pixels` pixels (a multiple of 8) of blue,
// green and red bytes from hue (any value; 360 and more go round),
// saturation and brightness (0 to 255).
void WideHsbToRgb(const uint16_t* hue, const uint16_t* saturation, const uint16_t* brightness, int32_t pixels,
                  uint8_t* bgr);

}  // namespace imgmerge
