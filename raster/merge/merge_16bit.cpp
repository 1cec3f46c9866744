// GRAY16 and RGB48 merge kernels: whole-pixel copies and, for RGB48, the
// channel replacements, with the 16-bit blend Q16(s w + d (255 - w)).
#include "raster/merge/mergearith16.h"
#include "raster/merge/mergeops.h"

using namespace imgmerge;

#define GRAY16(name, Weight) IMG_WALK_KERNEL(name, Words1<Copy16>, Weight, 2)
#define RGB48(name, Weight) IMG_WALK_KERNEL(name, Words3<Copy16>, Weight, 6)
// Channel 0 of each 6-byte pixel; channel 1 or 2 is the channel-0 kernel of
// the same slot on the rows moved 2 or 4 bytes on.
#define RGB48_CHANNEL0(name, Weight) IMG_WALK_KERNEL(name, Words1<Copy16>, Weight, 6)

// GRAY16 0 copy (also row 18): the plain copy is a block copy of 2 count bytes.
void IMGMergeGray16Copy(IMG_MERGE_KERNEL_ARGS) {
    if (count > 0) CopyForward(dst, src, 2 * static_cast<size_t>(count));
}
GRAY16(IMGMergeGray16CopyRow, WeightRow)
GRAY16(IMGMergeGray16CopyOpacity, WeightOpacity)
GRAY16(IMGMergeGray16CopyRow2, WeightRow2)
GRAY16(IMGMergeGray16CopyRowOpacity, WeightRowOpacity)
GRAY16(IMGMergeGray16CopyRow2Opacity, WeightRow2Opacity)

// RGB48 0 copy: the plain copy is a block copy of 6 count bytes.
void IMGMergeRGB48Copy(IMG_MERGE_KERNEL_ARGS) {
    if (count > 0) CopyForward(dst, src, 6 * static_cast<size_t>(count));
}
RGB48(IMGMergeRGB48CopyRow, WeightRow)
RGB48(IMGMergeRGB48CopyOpacity, WeightOpacity)
RGB48(IMGMergeRGB48CopyRow2, WeightRow2)
RGB48(IMGMergeRGB48CopyRowOpacity, WeightRowOpacity)
RGB48(IMGMergeRGB48CopyRow2Opacity, WeightRow2Opacity)

// RGB48 18 channel 0
RGB48_CHANNEL0(IMGMergeRGB48Channel0, WeightNone)
RGB48_CHANNEL0(IMGMergeRGB48Channel0Row, WeightRow)
RGB48_CHANNEL0(IMGMergeRGB48Channel0Opacity, WeightOpacity)
RGB48_CHANNEL0(IMGMergeRGB48Channel0Row2, WeightRow2)
RGB48_CHANNEL0(IMGMergeRGB48Channel0RowOpacity, WeightRowOpacity)
RGB48_CHANNEL0(IMGMergeRGB48Channel0Row2Opacity, WeightRow2Opacity)

// RGB48 19 channel 1
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel1, IMGMergeRGB48Channel0, 2)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel1Row, IMGMergeRGB48Channel0Row, 2)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel1Opacity, IMGMergeRGB48Channel0Opacity, 2)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel1Row2, IMGMergeRGB48Channel0Row2, 2)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel1RowOpacity, IMGMergeRGB48Channel0RowOpacity, 2)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel1Row2Opacity, IMGMergeRGB48Channel0Row2Opacity, 2)

// RGB48 20 channel 2
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel2, IMGMergeRGB48Channel0, 4)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel2Row, IMGMergeRGB48Channel0Row, 4)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel2Opacity, IMGMergeRGB48Channel0Opacity, 4)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel2Row2, IMGMergeRGB48Channel0Row2, 4)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel2RowOpacity, IMGMergeRGB48Channel0RowOpacity, 4)
IMG_OFFSET_KERNEL(IMGMergeRGB48Channel2Row2Opacity, IMGMergeRGB48Channel0Row2Opacity, 4)
