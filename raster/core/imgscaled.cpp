// Scaled copies and the scaled walk of compositing: destination rows made
// by the scan rows of the resampling state, the source's mask and
// transparency image carried onto the destination's size, and a mask's
// region stretched through two 1-bit images.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"
#include "raster/core/imgprogress.h"

namespace {

bool SameLayout(const IMGImage* a, const IMGImage* b) {
    return IMGSameKernelType(a->type, b->type) && a->bitsPerPixel == b->bitsPerPixel;
}

// A colour that makes the pixels of a 1-bit or 8-bit image 0.
CLRColor Zero() {
    CLRColor c = {};
    CLRSetConvertedHeader(&c, CLR_MODEL_GRAY255);
    return c;
}

// The source pixels (counted from the source rect's start, m of them) that
// destination pixel i of n is made from, by kind.
void Needed(int64_t i, int64_t m, int64_t n, int32_t kind, int64_t* first, int64_t* last) {
    if (kind != 2) {
        *first = *last = ((i + 1) * m + n - 1) / n - 1;
    } else if (m > n) {
        *first = i * m / n;
        *last = ((i + 1) * m - 1) / n;
    } else if (m == n) {
        *first = *last = i;
    } else {
        int64_t position = (2 * i + 1) * m - n, a = position < 0 ? 0 : position / (2 * n);
        *first = a;
        *last = position < 0 || a >= m - 1 ? a < m - 1 ? a : m - 1 : a + 1;
        if (*first > *last) *first = *last;
    }
}

// Cuts [*low, *high] of one axis (destination coordinates) to the pixels
// whose source pixels all lie in 0..extent - 1; false when none do.
bool InsideAxis(int32_t* low, int32_t* high, int64_t destStart, int64_t n, int64_t sourceStart, int64_t m,
                int64_t extent, int32_t kind) {
    auto inside = [&](int64_t x) {
        int64_t first, last;
        Needed(x - destStart, m, n, kind, &first, &last);
        return sourceStart + first >= 0 && sourceStart + last <= extent - 1;
    };
    int32_t a = *low, b = *high;
    while (a <= b && !inside(a)) ++a;
    while (b >= a && !inside(b)) --b;
    *low = a;
    *high = b;
    return a <= b;
}

// A destination pixel is written only when every source pixel it is made
// from lies in the source image: a source rect reaching past the image
// leaves the pixels at its edges. False when nothing is left.
bool CutToSource(IMGComposeState* s, int32_t kind) {
    IMGRect& c = s->destClip;
    return InsideAxis(&c.left, &c.right, s->destRect.left, IMGRectWidth(s->destRect), s->sourceRect.left,
                      IMGRectWidth(s->sourceRect), s->source->width, kind) &&
           InsideAxis(&c.bottom, &c.top, s->destRect.bottom, IMGRectHeight(s->destRect), s->sourceRect.bottom,
                      IMGRectHeight(s->sourceRect), s->source->height, kind);
}

// The resampling state of a scaled copy: the destination's type is the
// working type, so no converter; kind 2 may read through the source's
// transparency image.
bool BeginCopy(IMGComposeState* s) {
    IMGResampleState* r = static_cast<IMGResampleState*>(calloc(1, sizeof(IMGResampleState)));
    if (!r) return false;
    r->source = s->source;
    r->sourceRect = s->sourceRect;
    r->destRect = s->destRect;
    r->destClip = s->destClip;
    r->workingType = s->dest->type;
    r->kind = s->resamplingKind;
    IMGImage* transparency = s->source->transparency;
    if (r->kind == 2 && s->maskFlag && transparency) {
        r->masked = 1;
        r->transparency = transparency;
        r->transparencyLeft = transparency->bounds.left;
        r->transparencyBottom = transparency->bounds.bottom;
    }
    r->pieceLeft = s->destClip.left;
    r->pieceWidth = IMGRectWidth(s->destClip);
    r->rowsAhead = 1;  // the scaled copy's images differ
    if (!IMGResampleBegin(r)) {
        free(r);
        return false;
    }
    s->resample = r;
    s->scanRow = r->kind == 1 ? IMGScanRowNearest : r->masked ? IMGScanRowResampleMasked : IMGScanRowResample;
    return true;
}

// Moves the resampled row into the tile row: whole, or (masked) the runs of
// pixels that got weight, the others keeping the destination's pixels.
void PutRow(const IMGResampleState* r, uint8_t* dst, int32_t width, int32_t pixelBytes) {
    if (!r->masked) {
        memcpy(dst, r->output, size_t(width) * pixelBytes);
        return;
    }
    for (int32_t i = 0; i < width;) {
        if (!r->outputMask[i]) {
            ++i;
            continue;
        }
        int32_t from = i;
        while (i < width && r->outputMask[i]) ++i;
        memcpy(dst + size_t(from) * pixelBytes, r->output + size_t(from) * pixelBytes,
               size_t(i - from) * pixelBytes);
    }
}

int32_t Copy(IMGOpContext* context, IMGComposeState* s) {
    IMGImage* dest = s->dest;
    IMGImage* source = s->source;
    if (dest->type == IMG_TYPE_BITMAP1 || dest->type == IMG_TYPE_HEXACHROME48 || dest->bitsPerPixel % 8 ||
        !SameLayout(dest, source))
        return 0;
    const int32_t pixelBytes = dest->bitsPerPixel / 8;
    s->kernel.sourcePixelSize = s->kernel.destPixelSize = pixelBytes;
    s->scaling = IMGRectWidth(s->sourceRect) != IMGRectWidth(s->destRect) ||
                 IMGRectHeight(s->sourceRect) != IMGRectHeight(s->destRect);
    // Equal sizes take the nearest pixel, which is the pixel itself; indices
    // of a palette are never averaged.
    s->resamplingKind =
        s->scaling && context && context->resamplingKind == 2 && dest->type != IMG_TYPE_PALETTE ? 2 : 1;
    s->workingType = dest->type;
    s->workingBits = dest->bitsPerPixel;
    if (!CutToSource(s, s->resamplingKind)) return 1;
    if (s->resample) IMGMergeEnd(s);
    if (!BeginCopy(s)) return 0;
    IMGResampleState* r = s->resample;

    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, IMGComposeTileCount(dest, &s->destClip))) return 0;
    int32_t result = 1;
    IMGTileIter iter;
    for (IMGTile* tile = IMGTileIterBegin(&iter, dest, &s->destClip, IMGLockTileWrite); tile;
         tile = IMGTileIterNext(&iter)) {
        s->destTile = tile;
        s->destPiece = iter.part;
        r->pieceLeft = iter.part.left;
        r->pieceWidth = IMGRectWidth(iter.part);
        r->pieceBottom = iter.part.bottom;
        r->pieceTop = iter.part.top;
        uint8_t* row = tile->data + ptrdiff_t(iter.part.bottom - tile->rect.bottom) * tile->rowBytes +
                       ptrdiff_t(iter.part.left - tile->rect.left) * pixelBytes;
        // The piece's rows made at once straight into the tile where the
        // road allows it, else one by one.
        const int32_t made =
            r->masked ? -1 : IMGResampleRows(r, iter.part.bottom, iter.part.top, row, tile->rowBytes);
        if (made == 0) result = 0;
        for (int32_t y = iter.part.bottom; made < 0 && y <= iter.part.top; ++y, row += tile->rowBytes) {
            if (!IMGComposeScanRow(s, y)) {
                result = 0;
                break;
            }
            PutRow(r, row, r->pieceWidth, pixelBytes);
        }
        // Stop before the iterator locks the next tile for writing.
        if (!result || !IMGRowProgressAdvance(&progress, 1)) {
            result = 0;
            break;
        }
    }
    if (iter.failed) result = 0;
    if (!IMGTileIterEnd(&iter)) result = 0;
    return result;
}

// Every destination tile of the clip, span-walked with the destination's
// masks and the stretched source ones (placed at the clip), under a nested
// progress range of one step per tile.
int32_t Walk(IMGOpContext* context, IMGComposeState* s, const IMGSpanCallbacks* callbacks,
             const IMGComposeMasks* m, IMGMask* mask, IMGImage* weights) {
    const IMGRect clip = s->destClip;
    IMGProgressNode node;
    IMGProgressPush(&node, context, 1, IMGComposeTileCount(s->dest, &clip));
    int32_t result = 1;
    IMGTileIter iter;
    for (IMGTile* tile = IMGTileIterBegin(&iter, s->dest, &clip, IMGLockTileWrite); tile;
         tile = IMGTileIterNext(&iter)) {
        s->destTile = tile;
        s->sourceTile = nullptr;
        s->destPiece = iter.part;
        s->failed = 0;
        if (!IMGWalkSpans(context, callbacks, &iter.part, nullptr, m->destMask,
                          m->destMask ? &m->destMaskRect : nullptr, m->destTransparency,
                          m->destTransparency ? &m->destTransparencyRect : nullptr, mask,
                          mask ? &clip : nullptr, weights, weights ? &clip : nullptr) ||
            s->failed) {
            result = 0;
            break;
        }
        IMGProgressStep(&node, 1);
    }
    if (iter.failed) result = 0;
    if (!IMGTileIterEnd(&iter)) result = 0;
    IMGProgressPop(&node, context);
    return result;
}

// The source area widened by a pixel or two, inside the source rect: what
// the nearest pixels of the clip can reach.
IMGRect Reach(const IMGComposeState* s) {
    IMGRect r = s->sourceClip;
    r.left -= 2, r.bottom -= 2, r.right += 2, r.top += 2;
    IMGRectIntersect(&r, &r, &s->sourceRect);
    return r;
}

}  // namespace

int32_t IMGScaledCopy(IMGOpContext* context, IMGComposeState* state, IMGImage* destination, IMGRect* clip,
                      const IMGRect* destinationRect, IMGImage* source, const IMGRect* sourceRect,
                      int32_t maskFlag) {
    if (!destination || !source || !clip || !destinationRect || !sourceRect) return 0;
    IMGComposeState* own = nullptr;
    if (!state) {
        int32_t nothingToDo = 0;
        own = IMGCreateComposeState(destination, clip, destinationRect, source, sourceRect, 0, &nothingToDo);
        if (!own) return nothingToDo ? 1 : 0;
        own->maskFlag = maskFlag;
        state = own;
    }
    int32_t result = state->dest && state->source ? Copy(context, state) : 0;
    IMGMergeEnd(state);
    if (own) IMGFreeComposeState(own);
    return result;
}

int32_t IMGComposeScaledWalk(IMGOpContext* context, IMGComposeState* state, const IMGSpanCallbacks* callbacks,
                             const IMGComposeMasks* masks) {
    if (!state || !callbacks || !state->dest || !state->source) return 0;
    IMGComposeMasks none = {};
    const IMGComposeMasks* m = masks ? masks : &none;
    if (!CutToSource(state, state->resamplingKind)) return 1;
    const IMGRect clip = state->destClip;
    const int32_t width = IMGRectWidth(clip), height = IMGRectHeight(clip);
    if (width <= 0 || height <= 0) return 1;
    IMGMask* mask = nullptr;
    IMGImage* weights = nullptr;
    int32_t result = 1;
    if (m->sourceMask) {
        // The mask lies over the source at its rect's left and bottom.
        IMGRect rect = state->sourceRect, reach = Reach(state);
        IMGRectOffset(&rect, -m->sourceMaskRect.left, -m->sourceMaskRect.bottom);
        IMGRectOffset(&reach, -m->sourceMaskRect.left, -m->sourceMaskRect.bottom);
        mask = IMGCreateMask(width, height);
        if (!mask || !IMGTransformMaskRegion(mask, &state->destRect, &clip, m->sourceMask, &rect, &reach))
            result = 0;
    }
    if (result && m->sourceTransparency) {
        // The transparency stretched by the nearest pixel, as the source.
        CLRColor zero = Zero();
        weights = IMGCreateImage(IMG_TYPE_MASK8, width, height, 0, 0, IMG_STORAGE_CACHE, &zero, nullptr);
        IMGRect to = state->destRect, from = state->sourceRect;
        IMGRectOffset(&to, -clip.left, -clip.bottom);
        IMGRectOffset(&from, -m->sourceTransparencyRect.left, -m->sourceTransparencyRect.bottom);
        if (!weights || !IMGCompose(nullptr, weights, 0, 0, width, height, &to, m->sourceTransparency, 0, 0,
                                    0, 0, &from, 0))
            result = 0;
    }
    if (result) result = Walk(context, state, callbacks, m, mask, weights);
    if (mask) IMGDestroyMask(mask);
    if (weights) IMGDestroyImage(weights);
    return result;
}

int32_t IMGTransformMaskRegion(IMGMask* out, const IMGRect* targetRect, const IMGRect* targetClip,
                               IMGMask* sourceMask, const IMGRect* sourceRect, const IMGRect* sourceClip) {
    if (!out || !targetRect || !targetClip || !sourceMask || !sourceMask->region || !sourceRect ||
        !sourceClip)
        return 0;
    const IMGRect tc = *targetClip, sc = *sourceClip;
    const int32_t tw = IMGRectWidth(tc), th = IMGRectHeight(tc), sw = IMGRectWidth(sc),
                  sh = IMGRectHeight(sc);
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0 || IMGRectWidth(*targetRect) <= 0 ||
        IMGRectHeight(*targetRect) <= 0 || IMGRectWidth(*sourceRect) <= 0 || IMGRectHeight(*sourceRect) <= 0)
        return 0;
    CLRColor zero = Zero();
    IMGImage* from = IMGCreateImage(IMG_TYPE_BITMAP1, sw, sh, 0, 0, IMG_STORAGE_CACHE, &zero, nullptr);
    IMGImage* to = IMGCreateImage(IMG_TYPE_BITMAP1, tw, th, 0, 0, IMG_STORAGE_CACHE, &zero, nullptr);
    int32_t result = from && to ? 1 : 0;
    // The mask's part of the source clip; the rest is out.
    IMGRect drawn = sc, bounds;
    IMGRectOfSize(&bounds, sourceMask->region->width, sourceMask->region->rows);
    IMGRectIntersect(&drawn, &drawn, &bounds);
    if (result && !IMGRectIsEmpty(&drawn) &&
        !IMGRegionToBitmap(sourceMask, &drawn, from, drawn.left - sc.left, drawn.bottom - sc.bottom))
        result = 0;
    // Both rects moved with their clips to the images' origins: the
    // mapping stays that of the two rects.
    IMGRect targetPlace = *targetRect, sourcePlace = *sourceRect;
    IMGRectOffset(&targetPlace, -tc.left, -tc.bottom);
    IMGRectOffset(&sourcePlace, -sc.left, -sc.bottom);
    if (result && !IMGCompose(nullptr, to, 0, 0, tw, th, &targetPlace, from, 0, 0, 0, 0, &sourcePlace, 0))
        result = 0;
    if (result) {
        IMGFreeMaskRegion(out);
        out->width = tw;
        out->height = th;
        result = IMGRegionFromImage(out, to, nullptr);
        if (!result) IMGFreeMaskRegion(out);
    }
    if (from) IMGDestroyImage(from);
    if (to) IMGDestroyImage(to);
    return result;
}
