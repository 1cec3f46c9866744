// The compositing entry: one rectangle of a source image laid onto a
// rectangle of a destination image in a merge mode, through the masks and
// transparency images that take part, scaled when the two differ in size.
// The entry refuses what it cannot do, makes the compose state, takes the
// short cuts that avoid kernels where the images allow them, and otherwise
// walks the destination tiles against the source tiles with the callbacks
// of the merge set-up.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"
#include "raster/core/imggetpixel.h"
#include "raster/core/imgprogress.h"

namespace {

// A PALETTE image is usable only at 8 bits and with a palette: its pixels
// are indices, which mean nothing without entries to name.
bool PaletteRefused(const IMGImage* image) {
    return image->type == IMG_TYPE_PALETTE && (image->bitsPerPixel != 8 || !image->palette);
}

bool Inverted(const IMGRect* r) { return r->right < r->left || r->top < r->bottom; }

// The rect of an area (x, y, w, h); false when its far edges pass the
// coordinate range.
bool AreaRect(IMGRect* out, int32_t x, int32_t y, int32_t w, int32_t h) {
    int64_t right = static_cast<int64_t>(x) + w - 1, top = static_cast<int64_t>(y) + h - 1;
    if (right > INT32_MAX || top > INT32_MAX) return false;
    IMGRectSet(out, x, static_cast<int32_t>(top), static_cast<int32_t>(right), y);
    return true;
}

int64_t Width(const IMGRect& r) { return static_cast<int64_t>(r.right) - r.left + 1; }
int64_t Height(const IMGRect& r) { return static_cast<int64_t>(r.top) - r.bottom + 1; }

bool FullImage(const IMGRect& r, const IMGImage* image) {
    return r.left == 0 && r.bottom == 0 && r.right == image->width - 1 && r.top == image->height - 1;
}

// The destination rect and the source rect stand at whole tiles from each
// other and the two grids have one tile size, so that the tiles pair up.
bool TilesAligned(const IMGComposeState* s) {
    const IMGImage* d = s->dest;
    const IMGImage* src = s->source;
    if (d->storage != IMG_STORAGE_CACHE || src->storage != IMG_STORAGE_CACHE) return false;
    if (d->tileWidth != src->tileWidth || d->tileHeight != src->tileHeight) return false;
    int64_t dx = static_cast<int64_t>(s->destRect.left) - s->sourceRect.left;
    int64_t dy = static_cast<int64_t>(s->destRect.bottom) - s->sourceRect.bottom;
    return dx % d->tileWidth == 0 && dy % d->tileHeight == 0;
}

// The modes whose result on two solid grey or 1-bit tiles is a colour of
// its own.
bool SolidArithmeticMode(int32_t mode) {
    return mode == IMG_MODE_AND || mode == IMG_MODE_XOR || mode == IMG_MODE_INVERT ||
           mode == IMG_MODE_COPY_INVERTED || mode == IMG_MODE_ADD || mode == IMG_MODE_SUBTRACT;
}

bool Has(const IMGRowConverter& c) { return c.convert != nullptr && !IMGIsNoOperation(c); }

// The point of the source that the area's first pixel maps to, in floating
// point and truncated; a point outside the source gives its centre.
void GuardPoint(int32_t* x, int32_t* y, const IMGComposeState* s, int32_t dx, int32_t dy) {
    double fx =
        static_cast<double>(static_cast<int64_t>(dx) - s->destRect.left) * s->sourceWidth / s->destWidth +
        s->sourceRect.left;
    double fy =
        static_cast<double>(static_cast<int64_t>(dy) - s->destRect.bottom) * s->sourceHeight / s->destHeight +
        s->sourceRect.bottom;
    const IMGImage* src = s->source;
    if (fx < 0 || fy < 0 || fx >= src->width || fy >= src->height) {
        *x = src->width / 2;
        *y = src->height / 2;
        return;
    }
    *x = static_cast<int32_t>(fx);
    *y = static_cast<int32_t>(fy);
}

// The weight that the source's masks give the point: 0 outside the source
// mask's region (bit 16) or under a clear transparency pixel (bit 17), else
// the transparency byte (255 without one). -1 when a tile cannot be read.
int32_t GuardWeight(const IMGComposeMasks& masks, int32_t x, int32_t y) {
    if (masks.sourceMask) {
        const IMGRect& r = masks.sourceMaskRect;
        if (x < r.left || x > r.right || y < r.bottom || y > r.top) return 0;
        if (!IMGRegionPointIn(masks.sourceMask->region, y, x)) return 0;
    }
    if (!masks.sourceTransparency) return 255;
    IMGImage* t = masks.sourceTransparency;
    if (x >= t->width || y >= t->height) return 0;
    if (t->type == IMG_TYPE_BITMAP1) return IMGReadPixelBit(t, x, y) ? 255 : 0;
    if (t->type != IMG_TYPE_GRAY8 && t->type != IMG_TYPE_MASK8) return -1;
    IMGTile* tile = IMGTileAt(t, x, y);
    if (!tile || !IMGLockTileRead(tile)) return -1;
    const uint8_t* pixel = IMGTilePixelAddress(t, tile, x - tile->rect.left, y - tile->rect.bottom);
    int32_t weight = pixel ? *pixel : -1;
    if (!IMGUnlockTile(tile)) weight = -1;
    return weight;
}

// A scale factor too large to resample: the destination area takes the one
// source pixel at its mapped point, laid by the fill in the compose's mode
// and opacity, through the destination's masks (the same flag bits) and the
// source's masks at that point.
int32_t GuardFill(IMGOpContext* context, const IMGComposeState* s, int32_t dx, int32_t dy, int32_t dw,
                  int32_t dh, uint32_t flags, const IMGComposeMasks& masks) {
    int32_t x, y;
    GuardPoint(&x, &y, s, dx, dy);
    CLRColor color;
    if (!IMGGetPixelMapped(&color, nullptr, s->source, x, y)) return 0;
    int32_t weight = GuardWeight(masks, x, y);
    if (weight < 0) return 0;
    if (weight == 0) return 1;
    int32_t fillFlags = static_cast<int32_t>(flags & (IMG_COMPOSE_MODE_MASK | IMG_COMPOSE_IGNORE_DEST_MASK |
                                                      IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY));
    if (weight == 255)
        return IMGFillRect(context, s->dest, dx, dy, dw, dh, nullptr, nullptr, nullptr, nullptr, &color,
                           fillFlags);
    // A partial weight scales the opacity, in a context of the fill's own
    // so that the caller's stays as it was.
    IMGOpContext* own = IMGCreateOpContext();
    if (!own) return 0;
    if (context) {
        own->progress = context->progress;
        own->progressData = context->progressData;
    }
    IMGSetOpacity(own, (IMGGetOpacity(context) * weight + 127) / 255);
    int32_t result = 1;
    if (IMGGetOpacity(own) > 0)
        result =
            IMGFillRect(own, s->dest, dx, dy, dw, dh, nullptr, nullptr, nullptr, nullptr, &color, fillFlags);
    IMGDestroyOpContext(own);
    return result;
}

// Owns the state for the length of the compose.
struct StateOwner {
    IMGComposeState* state = nullptr;
    ~StateOwner() { IMGFreeComposeState(state); }
};

}  // namespace

uint32_t IMGComposeTileCount(const IMGImage* image, const IMGRect* r) {
    uint32_t across = static_cast<uint32_t>(r->right / image->tileWidth - r->left / image->tileWidth + 1);
    uint32_t down = static_cast<uint32_t>(r->top / image->tileHeight - r->bottom / image->tileHeight + 1);
    return across * down;
}

IMGComposeState* IMGCreateComposeState(IMGImage* destination, IMGRect* clip, const IMGRect* destinationRect,
                                       IMGImage* source, const IMGRect* sourceRect, uint32_t maskFlags,
                                       int32_t* nothingToDo) {
    int32_t nothingLocal = 0;
    if (!nothingToDo) nothingToDo = &nothingLocal;
    *nothingToDo = 0;
    if (!destination || !clip || !destinationRect || !source || !sourceRect || Inverted(destinationRect) ||
        Inverted(sourceRect)) {
        *nothingToDo = 1;
        return nullptr;
    }
    IMGComposeState* s = static_cast<IMGComposeState*>(calloc(1, sizeof(IMGComposeState)));
    if (!s) return nullptr;
    s->source = source;
    s->dest = destination;
    s->mapping = IMGCreateOpContext();
    if (!s->mapping || !IMGSetMappingRects(s->mapping, destinationRect, sourceRect, 0)) {
        IMGFreeComposeState(s);
        return nullptr;
    }
    s->destRect = *destinationRect;
    s->sourceRect = *sourceRect;
    s->destWidth = static_cast<int32_t>(Width(s->destRect));
    s->destHeight = static_cast<int32_t>(Height(s->destRect));
    s->sourceWidth = static_cast<int32_t>(Width(s->sourceRect));
    s->sourceHeight = static_cast<int32_t>(Height(s->sourceRect));

    // The area that may be written.
    IMGRect c = *clip;
    bool any = IMGRectIntersect(&c, &c, &s->destRect) && IMGRectIntersect(&c, &c, &destination->bounds);
    if (any && !(maskFlags & IMG_COMPOSE_IGNORE_DEST_MASK) && destination->mask && destination->mask->region)
        any = IMGRectIntersect(&c, &c, &destination->clip);
    if (any && !(maskFlags & IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY) && destination->transparency) {
        IMGRect t;
        IMGImageBounds(&t, destination->transparency);
        any = IMGRectIntersect(&c, &c, &t);
    }
    // The area that may be read.
    IMGRect sc;
    IMGImageBounds(&sc, source);
    if (any) any = IMGRectIntersect(&sc, &sc, &s->sourceRect) && IMGRectIntersect(&sc, &sc, &source->bounds);
    if (any && (maskFlags & IMG_COMPOSE_SOURCE_MASK) && source->mask && source->mask->region)
        any = IMGRectIntersect(&sc, &sc, &source->clip);
    if (any && (maskFlags & IMG_COMPOSE_SOURCE_TRANSPARENCY) && source->transparency) {
        IMGRect t;
        IMGImageBounds(&t, source->transparency);
        any = IMGRectIntersect(&sc, &sc, &t);
    }
    // Only destination pixels that some source pixel reaches are written.
    IMGRect mapped;
    if (any) any = IMGMapRectToA(&mapped, nullptr, s->mapping, &sc) && IMGRectIntersect(&c, &c, &mapped);
    IMGRect back;
    if (any) any = IMGMapRectToB(&back, nullptr, s->mapping, &c) && !IMGRectIsEmpty(&back);
    if (!any) {
        *nothingToDo = 1;
        IMGFreeComposeState(s);
        return nullptr;
    }
    *clip = c;
    s->destClip = c;
    s->sourceClip = back;
    s->destClipWidth = static_cast<int32_t>(Width(c));
    s->sourceClipWidth = static_cast<int32_t>(Width(back));
    return s;
}

void IMGFreeComposeState(IMGComposeState* state) {
    if (!state) return;
    IMGMergeEnd(state);
    IMGDestroyOpContext(state->mapping);
    free(state);
}

void IMGComposeMasksOf(const IMGComposeState* state, uint32_t flags, IMGComposeMasks* masks) {
    memset(masks, 0, sizeof *masks);
    if (!state || !state->dest || !state->source) return;
    IMGImage* d = state->dest;
    IMGImage* s = state->source;
    // A mask without region selects everything: it takes no part.
    if (!(flags & IMG_COMPOSE_IGNORE_DEST_MASK) && d->mask && d->mask->region) {
        masks->destMask = d->mask;
        masks->destMaskRect = d->clip;
    }
    if (!(flags & IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY) && d->transparency) {
        masks->destTransparency = d->transparency;
        IMGImageBounds(&masks->destTransparencyRect, d->transparency);
    }
    if ((flags & IMG_COMPOSE_SOURCE_MASK) && s->mask && s->mask->region) {
        masks->sourceMask = s->mask;
        masks->sourceMaskRect = s->clip;
    }
    if ((flags & IMG_COMPOSE_SOURCE_TRANSPARENCY) && s->transparency) {
        masks->sourceTransparency = s->transparency;
        IMGImageBounds(&masks->sourceTransparencyRect, s->transparency);
    }
}

int32_t IMGComposeGeneralWalk(IMGOpContext* context, IMGComposeState* state,
                              const IMGSpanCallbacks* callbacks, const IMGComposeMasks* masks) {
    if (!state || !callbacks || !masks) return 0;
    IMGImage* dest = state->dest;
    IMGImage* source = state->source;
    const IMGRect clip = state->destClip;
    // Source coordinates of a destination pixel: the offset between the
    // source area and the clip rect.
    const int32_t ox = state->sourceClip.left - clip.left, oy = state->sourceClip.bottom - clip.bottom;
    IMGLockTileProc sourceLock = IMGComposeSourceLock(state);
    IMGProgressNode outer;
    IMGProgressPush(&outer, context, 1, IMGComposeTileCount(dest, &clip));
    int32_t result = 1;
    IMGTileIter di;
    for (IMGTile* dt = IMGTileIterBegin(&di, dest, &clip, IMGLockTileWrite); dt; dt = IMGTileIterNext(&di)) {
        IMGRect piece = di.part;
        IMGRectOffset(&piece, ox, oy);
        IMGRect readable;
        if (!IMGRectIntersect(&readable, &piece, &source->bounds)) {
            IMGProgressStep(&outer, 1);
            continue;
        }
        IMGProgressNode inner;
        IMGProgressPush(&inner, context, 1, IMGComposeTileCount(source, &readable));
        IMGTileIter si;
        for (IMGTile* st = IMGTileIterBegin(&si, source, &readable, sourceLock); st && result;
             st = IMGTileIterNext(&si)) {
            state->destTile = dt;
            state->sourceTile = st;
            state->sourcePiece = si.part;
            state->destPiece = si.part;
            IMGRectOffset(&state->destPiece, -ox, -oy);
            IMGRect target = state->destPiece, from = state->sourcePiece;
            if (!IMGWalkSpans(context, callbacks, &target, &from, masks->destMask,
                              masks->destMask ? &masks->destMaskRect : nullptr, masks->destTransparency,
                              masks->destTransparency ? &masks->destTransparencyRect : nullptr,
                              masks->sourceMask, masks->sourceMask ? &masks->sourceMaskRect : nullptr,
                              masks->sourceTransparency,
                              masks->sourceTransparency ? &masks->sourceTransparencyRect : nullptr) ||
                state->failed) {
                result = 0;
                break;
            }
            IMGProgressStep(&inner, 1);
        }
        if (!IMGTileIterEnd(&si)) result = 0;
        IMGProgressPop(&inner, context);
        // Stop before the iterator locks the next tile for writing.
        if (!result) break;
        IMGProgressStep(&outer, 1);
    }
    if (!IMGTileIterEnd(&di)) result = 0;
    IMGProgressPop(&outer, context);
    return result;
}

int32_t IMGCompose(IMGOpContext* context, IMGImage* destination, int32_t dx, int32_t dy, int32_t dw,
                   int32_t dh, const IMGRect* destinationRect, IMGImage* source, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, const IMGRect* sourceRect, uint32_t flags) {
    // Refusals: nothing written, reported as done.
    if (!destination || dw < 1 || dh < 1) return 1;
    const bool rectsGiven = destinationRect && sourceRect;
    if (!source) {
        source = destination;
        sx = dx;
        sy = dy;
        sw = dw;
        sh = dh;
    } else if (!rectsGiven && (sw < 1 || sh < 1)) {
        return 1;
    }
    const int32_t opacity = IMGGetOpacity(context);
    const int32_t mode = static_cast<int32_t>(flags & IMG_COMPOSE_MODE_MASK);
    if (opacity == 0 || mode >= IMG_MODE_COUNT) return 1;
    if (PaletteRefused(destination) || PaletteRefused(source)) return 1;
    const int32_t pair = static_cast<int32_t>(flags >> IMG_COMPOSE_PAIR_SHIFT) & 0xFF;

    // The mapping pair: the rect arguments, else the two areas. An empty or
    // inverted rect has no size to scale by.
    IMGRect destRect, srcRect, clip;
    if (!AreaRect(&clip, dx, dy, dw, dh)) return 1;
    if (rectsGiven) {
        if (Inverted(destinationRect) || Inverted(sourceRect)) return 1;
        destRect = *destinationRect;
        srcRect = *sourceRect;
    } else {
        destRect = clip;
        if (!AreaRect(&srcRect, sx, sy, sw, sh)) return 1;
    }
    const int64_t DW = Width(destRect), DH = Height(destRect), SW = Width(srcRect), SH = Height(srcRect);
    if (DW > INT32_MAX || DH > INT32_MAX || SW > INT32_MAX || SH > INT32_MAX) return 1;
    const bool sameSize = DW == SW && DH == SH;

    StateOwner owner;
    int32_t nothing = 0;
    owner.state = IMGCreateComposeState(destination, &clip, &destRect, source, &srcRect, flags, &nothing);
    IMGComposeState* state = owner.state;
    if (!state) return nothing ? 1 : 0;
    IMGSetOpacity(state->mapping, opacity);
    IMGComposeMasks masks;
    IMGComposeMasksOf(state, flags, &masks);
    const bool anyMask = IMGComposeAnyMask(&masks) != 0;
    const bool sameImage = source == destination;

    // A scale whose products pass the resampling's range: one source pixel
    // fills the area when the destination is the larger, else nothing is
    // done and the compose fails.
    const int64_t limit = int64_t(1) << 30;
    if (!sameSize && (limit / DW <= SW || limit / SW <= DW || limit / DH <= SH || limit / SH <= DH)) {
        if (DW > SW || DH > SH) return GuardFill(context, state, dx, dy, dw, dh, flags, masks);
        return 0;
    }

    const bool plain = pair == 0 && !anyMask && opacity == 255 && destination->bitsPerPixel % 8 == 0 &&
                       source->palette == destination->palette;
    if (sameSize) {
        if (plain && IMGSameKernelType(source->type, destination->type)) {
            // The whole of one cached image onto the whole of another goes
            // to the tile-pair walk (below), which shares tile by tile: a
            // cancelled or failed copy keeps the tiles not yet shared, where a
            // whole-image copy would leave the destination without tiles.
            bool shareAll = destination->type != IMG_TYPE_HEXACHROME48 && TilesAligned(state) &&
                            FullImage(state->destClip, destination) && FullImage(state->sourceClip, source) &&
                            destination->width == source->width && destination->height == source->height;
            if (mode == IMG_MODE_COPY && !sameImage && !shareAll) return IMGComposeDirectCopy(context, state);
            // Mode 6 reads the source: in place only when the source area
            // is the destination area itself.
            const bool ownArea = sameImage && IMGRectEqual(&state->sourceClip, &state->destClip);
            if ((mode == IMG_MODE_INVERT || (mode == IMG_MODE_COPY_INVERTED && ownArea)) &&
                destination->type != IMG_TYPE_PALETTE)
                return IMGComposeInvertInPlace(context, state);
        }
    } else {
        state->scaling = 1;
        state->resamplingKind = context ? context->resamplingKind : 1;
        const bool kind2 = state->resamplingKind == 2;
        if (kind2 &&
            (flags & (IMG_COMPOSE_SOURCE_TRANSPARENCY | IMG_COMPOSE_RESAMPLE_THROUGH_TRANSPARENCY)) &&
            source->transparency)
            state->maskFlag = 1;
        if (plain && mode == IMG_MODE_COPY && source->type == destination->type && !sameImage &&
            !(kind2 && (destination->type == IMG_TYPE_PALETTE || source->transparency)))
            return IMGScaledCopy(context, state, destination, &state->destClip, &state->destRect, source,
                                 &state->sourceRect, state->maskFlag);
    }

    // The merge set-up; a merge it cannot do is nothing to do, except on a
    // Hexachrome image of either side: nothing reads its rows (no working
    // form, no channel kernel), so what the short cuts above did not take
    // fails, as its conversion does.
    state->weighted = masks.destTransparency || masks.sourceTransparency || opacity < 255;
    state->masks = &masks;
    IMGSpanCallbacks callbacks = {state, nullptr, nullptr, nullptr, nullptr};
    if (!IMGSetupMerge(state, &callbacks, mode, pair))
        return source->type == IMG_TYPE_HEXACHROME48 || destination->type == IMG_TYPE_HEXACHROME48 ? 0 : 1;
    state->sameImage = sameImage;
    if ((masks.destMask || masks.sourceMask) && !callbacks.nextRow) {
        // Selection masks cut rows into runs: the general callbacks, which
        // read expanded source tiles.
        callbacks.begin = IMGMergeBeginFull;
        callbacks.nextRow = IMGMergeNextRow;
        callbacks.span = IMGMergeSpan;
        callbacks.end = IMGMergeEnd;
        state->keepSolid = 0;
    }
    if (IMGCheckRowOps(state->kernel.ops, state->weighted) == IMG_OPS_NOTHING) return 1;
    if (callbacks.span == IMGMergeSpanDirect && !anyMask) {
        // Weighted by the opacity alone: the same weights on every row, so
        // the piece takes its rows in one span.
        callbacks.span = IMGMergeRectWeighted;
        callbacks.nextRow = nullptr;
    }
    if (state->convert && !state->weighted) {
        // Copies never read the destination and inversions never the
        // source: those conversions are left out.
        IMGMergeConvertSlot* slots = state->slots;
        if ((mode == IMG_MODE_COPY || mode == IMG_MODE_COPY_INVERTED) &&
            Has(slots[IMG_MERGE_WORKING_TO_DEST].convert))
            slots[IMG_MERGE_DEST_TO_WORKING].convert = nullptr;
        if (mode == IMG_MODE_INVERT) slots[IMG_MERGE_SOURCE_TO_WORKING].convert = nullptr;
    }

    if (state->scaling) return IMGComposeScaledWalk(context, state, &callbacks, &masks);
    if (callbacks.span == IMGMergeRectCopy && TilesAligned(state)) {
        // Whole tiles are shared with the source. The whole image onto
        // itself has nothing to do.
        if (sameImage && FullImage(state->destClip, destination) && FullImage(state->sourceClip, source))
            return 1;
        return IMGComposeTilePairWalk(context, state, &callbacks, &masks, 1, 0);
    }
    if (SolidArithmeticMode(mode) && pair == 0 && !anyMask && !state->weighted && !state->convert &&
        (source->type == IMG_TYPE_GRAY8 || source->type == IMG_TYPE_MASK8 ||
         source->type == IMG_TYPE_BITMAP1) &&
        !source->palette && TilesAligned(state))
        return IMGComposeTilePairWalk(context, state, &callbacks, &masks, 0, mode);
    return IMGComposeGeneralWalk(context, state, &callbacks, &masks);
}
