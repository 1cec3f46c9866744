// Reading one pixel of an image as a colour record in the model of its type,
// and the mapped reads and writes of single pixels through an operation
// context. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/imgcontext.h"
#include "raster/core/imgimage.h"

// The tile holding (x, y) is locked for reading with solid tiles kept solid
// and unlocked again by each reader.
// 0 for a clear bit, non-zero for a set one (a solid tile: its colour's value
// word); 0 when the tile cannot be locked or the point is outside.
uint32_t IMGReadPixelBit(IMGImage* image, int32_t x, int32_t y);
// The pixel byte (a solid tile: its colour's first value byte); 0 when the
// tile cannot be locked or the point is outside.
uint8_t IMGReadPixelByte(IMGImage* image, int32_t x, int32_t y);
// The pixel of an RGB24, LAB24, CMYK32, RGB48 or GRAY16 image as a record of
// the type's model; a solid tile's record is copied whole. 1, or 0 when the
// tile could not be locked or unlocked.
int32_t IMGGetPixelRGB24(CLRColor* color, IMGImage* image, int32_t x, int32_t y);
int32_t IMGGetPixelLab24(CLRColor* color, IMGImage* image, int32_t x, int32_t y);
int32_t IMGGetPixelCMYK32(CLRColor* color, IMGImage* image, int32_t x, int32_t y);
int32_t IMGGetPixelRGB48(CLRColor* color, IMGImage* image, int32_t x, int32_t y);
int32_t IMGGetPixelGray16(CLRColor* color, IMGImage* image, int32_t x, int32_t y);

// The pixel as a colour record: RGB 0..255 for grey, mask, 1-bit and palette
// images (a palette index takes its entry; an index past the entries takes
// entry 0), the type's own model for the others. A point outside the image
// gives black and 0; a type that cannot be read (4-bit palette,
// Hexachrome, unknown codes) gives 0 with the record untouched.
int32_t IMGGetPixel(CLRColor* color, IMGImage* image, int32_t x, int32_t y);

// Clears the record's model, maps the point through the context's mapping
// when a context is given (a failed mapping gives 0) and reads the pixel.
// A null record or image gives 0.
int32_t IMGGetPixelMapped(CLRColor* color, IMGOpContext* context, IMGImage* image, int32_t x, int32_t y);
