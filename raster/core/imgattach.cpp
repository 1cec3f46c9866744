// The release of an operation context's two optional attachments, records
// holding an image (and, for the second, the image's selection mask).
#include <stdlib.h>

#include "raster/core/imgengine.h"

int32_t IMGReleaseOpImageRecord(IMGOpImageRecord* record) {
    if (!record) return 0;
    int32_t result = IMGDestroyImage(record->image);
    free(record);
    return result;
}

int32_t IMGReleaseOpMaskRecord(IMGOpMaskRecord* record) {
    if (!record) return 0;
    IMGImage* image = record->image;
    int32_t maskFreed = 0;
    if (image) {
        maskFreed = IMGDestroyMask(image->mask);
        image->mask = nullptr;
    }
    int32_t destroyed = IMGDestroyImage(image);
    free(record);
    return maskFreed && destroyed ? 1 : 0;
}

void IMGReleaseOpAttachments(IMGOpContext* context) {
    if (!context) return;
    IMGReleaseOpImageRecord(context->firstAttachment);
    IMGReleaseOpMaskRecord(context->secondAttachment);
    context->firstAttachment = nullptr;
    context->secondAttachment = nullptr;
}
