// Regions from the pixels of images and back: the image side of masks,
// over the tile locks. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/imgimage.h"
#include "raster/core/imgregion.h"

// Builds the mask's region (made at the mask's size with threshold 128 when
// missing) from the rows of a 1-bit image (set bits in) or an 8-bit one (in
// at or above the region's threshold; a threshold of 0, which would keep
// partial runs over tile memory, is refused) over the rectangle (null: the
// image bounds), which must fit the mask. Region row i takes image row
// rect.bottom + i. 1/0.
int32_t IMGRegionFromImage(IMGMask* mask, IMGImage* image, const IMGRect* rect);
// Draws the in runs of the mask's region over the rectangle (null: the
// mask's size) into a 1-bit image at column x and row y (region row i into
// image row y + i, rows past the image end the copy); out and partial runs
// clear their bits. 1/0.
int32_t IMGRegionToBitmap(IMGMask* mask, const IMGRect* rect, IMGImage* image, int32_t x, int32_t y);
// The colour in the image's own model (copied or converted); a type
// without model leaves out unchanged. Returns out.
CLRColor* IMGColorForImage(CLRColor* out, const IMGImage* image, const CLRColor* color);
// (0, height - 1, width - 1, 0).
void IMGImageBounds(IMGRect* out, const IMGImage* image);
