// The wide (SSE2) sections of the merge kernels, built in the _sse2.cpp files
// with their own flags; the kernels reach them through widepath.h. (The scalar
// headers stay out of those files: their inline code must not be built with
// the SSE2 flags.)
#pragma once

#include <stdint.h>

namespace imgmerge {

// A section changes `bytes` bytes of dst from the same bytes of src, each
// channel byte on its own. weights holds one weight per byte, and `bytes` is
// then a multiple of 16; without it every byte takes `weight` (255 is the
// plain mode) and `bytes` may be any count, the last few bytes read and
// written as a part of a block (none past the span).
typedef void (*WideSection)(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight,
                            int32_t bytes);

// The channel modes of mergearith.h (Copy8 is WideCopy, and so on); the
// weighted forms as the modes give them. Lighter and darker are those of
// one-value pixels. The Ink sections work on light values 255 - x, as the
// CMYK32 kernels' add, multiply and multiply inverted do.
void WideCopy(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideAdd(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideSubtract(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideDifference(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideMultiply(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideMultiplyInverted(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight,
                          int32_t bytes);
void WideWeighted(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideScreen(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideOverlay(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideSoftLight(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideHardLight(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideLighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideDarker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideAddInk(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideMultiplyInk(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideMultiplyInvertedInk(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight,
                             int32_t bytes);

// Whole-pixel sections: `bytes` a multiple of 48 (16 pixels of 3 bytes) or of
// 16 (4 pixels of 4 bytes); weights as above, one per byte, all bytes of a
// pixel alike. Lighter and darker move the pixel (the source, or weighted its
// blend with the destination) that the mode's comparison picks: RGB24 by the
// largest channel, LAB24 by the lightness byte, CMYK32 by the brightness of
// its inks. The LAB24 multiply and screen treat the lightness byte as the
// channel modes do and the two chroma bytes by the chroma rule.
void WideRGB24Lighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideRGB24Darker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideLab24Lighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideLab24Darker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideLab24Multiply(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideLab24Screen(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideCMYK32Lighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);
void WideCMYK32Darker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes);

}  // namespace imgmerge
