// Regions from the pixels of images and back: the image side of masks,
// over the tile locks. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/imgimage.h"
#include "raster/core/imgprogress.h"
#include "raster/core/imgregion.h"

// Builds the mask's region (made at the mask's size with threshold 128 when
// missing) from the rows of a 1-bit image (set bits in) or an 8-bit one (in
// at or above the region's threshold; a threshold of 0, which would keep
// partial runs over tile memory, is refused) over the rectangle (null: the
// image bounds), which must fit the mask. Region row i takes image row
// rect.bottom + i. 1/0.
int32_t IMGRegionFromImage(IMGMask* mask, IMGImage* image, const IMGRect* rect);
// Appends the runs of image row y of a locked tile, count pixels from
// column (counted from the tile's left): set bits in for a 1-bit tile, the
// byte rule of the threshold for an 8-bit one, whose partial runs keep the
// tile's bytes as weights. A tile locked solid gives one run of its colour
// (a partial weight, which has no bytes to lie in, gives 0). 0 when the
// pixels lie outside the tile or memory fails.
int32_t IMGRegionRowFromTile(IMGRegionRow* row, IMGTile* tile, int32_t y, int32_t column, int32_t count,
                             uint8_t threshold);
// Frees the image's region and clears the link; null is allowed.
void IMGFreeImageRegion(IMGImage* image);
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

// The walker's callbacks: user data; begin (0 skips the walk); next row
// (or null); span (0 stops); end (or null).
struct IMGSpanCallbacks {
    void* data;
    int32_t (*begin)(void* data, const IMGRect* clipped);
    void (*nextRow)(void* data);
    int32_t (*span)(void* data, int32_t x, int32_t y, int32_t length, const IMGBlendWeights* weights);
    void (*end)(void* data);
};

// Walks the target rectangle row by row from bottom to top, cut by the
// masks (the first pair, a mask record and a mask image, placed by their
// rectangles in target space, the second pair in source space), and calls
// span for each span where every mask is in or partly in; the weights of up to two partial runs are passed
// as weight rows. Without masks span is called once per row when there is
// a next-row callback, else once for the whole rectangle. The op context
// (or null) gives the opacity and the progress callback. 1, or 0 when a
// callback stops it, progress is cancelled, or the masks cannot be walked.
// A mask image is read through its own region when it has one, else through
// its tiles, read-locked row by row as the walk advances (8-bit weights
// with partial runs, or 1-bit in and out); other types are refused.
int32_t IMGWalkSpans(IMGOpContext* context, const IMGSpanCallbacks* callbacks, const IMGRect* target,
                     const IMGRect* source, const IMGMask* mask1, const IMGRect* rect1, IMGImage* image1,
                     const IMGRect* imageRect1, const IMGMask* mask2, const IMGRect* rect2, IMGImage* image2,
                     const IMGRect* imageRect2);
