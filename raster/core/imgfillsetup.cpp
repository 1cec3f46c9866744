// Laying one colour onto an image: the fill set-up (the kernels of the
// image's type, or of a working type with row converters into it and back),
// the rectangle fill over the span walker and the single-pixel paint, with
// the two small palette functions of the converters.
#include <stdlib.h>
#include <string.h>

#include <new>

#include "colour/clrconvert.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgprogress.h"

namespace {

// Paints one colour into the tiles of an image, over a rectangle or at one pixel. Both entry
// points prepare an IMGFillContext in the same order: the weighted flag, the set-up that judges
// the kernels by it, a scratch row if conversion is needed, then the kernel slots. The rectangle
// fill passes the context to the span walker, whose callbacks keep the current row and paint runs;
// the pixel paint calls the same callbacks itself for a run of one. If the image's own type has no
// usable kernels, runs are painted in a working type and converted back.
bool IsPaletteIndex(const CLRColor* color) { return color->model == CLR_MODEL_PALETTE_INDEX; }

// A palette-index colour names an entry of the palette; an index at or past
// the entry count names entry 0, so no kernel or converter reads past them.
CLRColor IndexInPalette(const CLRColor& color, const IMGPalette* palette) {
    // Changes a copy, so the caller's colour keeps its index. With 16 entries, index 15 stays and
    // index 20 becomes 0.
    CLRColor out = color;
    if (out.value.bytes[0] >= palette->count) out.value.bytes[0] = 0;
    out.value.bytes[1] = out.value.bytes[2] = out.value.bytes[3] = 0;
    return out;
}

// The colour for the kernels of a working type: the RGB colour (a palette
// index takes its entry), and for working GRAY8 a grey record of the grey
// that the row converters give the same RGB pixel.
bool WorkingColor(CLRColor* out, const CLRColor* color, const IMGImage* image, int32_t workingType) {
    CLRColor rgb;
    if (IsPaletteIndex(color)) {
        CLRColor index = IndexInPalette(*color, image->palette);
        IMGPaletteIndexToColor(&rgb, image->palette, &index);
    } else if (color->model == CLR_MODEL_RGB255) {
        rgb = *color;
    } else {
        CLRConvertColor(&rgb, CLR_MODEL_RGB255, color);
        if (rgb.model != CLR_MODEL_RGB255) return false;
    }
    // Both one-byte working types get the same record: cleared first, then the grey in byte 0.
    if (workingType == IMG_TYPE_GRAY8 || workingType == IMG_TYPE_MASK8) {
        uint8_t grey = static_cast<uint8_t>(IMGGreySum(rgb.value.bytes) / 10);
        memset(out, 0, sizeof *out);
        out->model = CLR_MODEL_GRAY255;
        out->kind = CLR_KIND_CONVERTED;
        out->value.bytes[0] = grey;
        return true;
    }
    *out = rgb;
    return true;
}

// Calls a kernel cell unless it is the shared empty function (which changes
// nothing and may not be called through a kernel pointer) or empty.
void CallKernel(const IMGFillKernelContext& kernel, int32_t slot, int32_t count, uint8_t* row,
                const IMGBlendWeights* weights) {
    // Taken from the ops table by slot and not from kernel.kernels, because the tests below need
    // the whole cell and not just its fill function.
    const IMGKernelCell& cell = kernel.ops->cells[slot];
    if (!cell.any || IMGIsNoOperation(cell) || count <= 0) return;
    cell.fill(&kernel, count, row, weights);
}

// Needs kernel.ops, so it runs after a set-up that found work to do. The opacity decides three
// slots, and IMGFillSpan later picks one of them by the number of weight rows that come with a
// run.
void ChooseKernels(IMGFillContext* fill, int32_t opacity) {
    int32_t slots[3];
    IMGWeightingSlots(opacity, slots);
    for (int i = 0; i < 3; ++i) fill->kernel.kernels[i] = fill->kernel.ops->cells[slots[i]].fill;
    for (int i = 0; i < 3; ++i) fill->slots[i] = slots[i];
}

}  // namespace

// Reads the diagonal of the plan table, since a fill has one image as both source and destination.
// The same palette therefore serves as the source on the way into the working type and as the
// destination on the way back. Gives 0 for a type without a table index.
int32_t IMGLookupFillPlan(IMGImage* image, IMGFillContext* context) {
    int32_t t = IMGTypeIndex(image);
    if (t < 0) return 0;
    const IMGConvertPlan& plan = IMGConvertPlanTable[t][t];
    context->destToWorking = plan.destToWorking;
    context->workingToDest = plan.workingToDest;
    context->destBits = plan.destBits;
    context->workingBits = plan.workingBits;
    context->workingType = plan.workingType;
    memset(&context->destToWorkingContext, 0, sizeof context->destToWorkingContext);
    memset(&context->workingToDestContext, 0, sizeof context->workingToDestContext);
    context->destToWorkingContext.sourcePalette = image->palette;
    context->workingToDestContext.destPalette = image->palette;
    return 1;
}

// Selects the kernels and brings the colour into the form they take. The caller must set
// context->weighted first, because support is judged with it. A result of 1 with nothingToDo at 0
// means the context is ready; 1 with nothingToDo at 1 means the mode changes nothing, and then
// context->image is not set; 0 means the fill cannot be done.
int32_t IMGSetupFill(IMGFillContext* context, IMGImage* image, const CLRColor* color, int32_t flags,
                     int32_t* nothingToDo) {
    if (!context || !image || !color || !nothingToDo) return 0;
    int32_t mode = flags & IMG_FILL_MODE_MASK;
    if (mode >= IMG_MODE_COUNT) return 0;
    *nothingToDo = 0;
    // The scratch fields are reset here, so a caller attaches its buffer after this call; one
    // attached earlier would be lost.
    context->scratch = nullptr;
    context->scratchSize = 0;
    context->wholePiece = 0;
    context->convert = 0;
    context->destToWorking = nullptr;
    context->workingToDest = nullptr;
    context->kernel.palette = image->palette;
    context->kernel.bitOffset = 0;
    // Rounded up to whole bytes: 1 bit per pixel gives 1, 24 bits give 3.
    context->kernel.pixelSize = (image->bitsPerPixel + 7) / 8;
    // A palette index means nothing to an image without a palette.
    if (IsPaletteIndex(color) && !image->palette) return 0;

    const IMGRowOps* ops = IMGSelectFillOps(image->type, image->bitsPerPixel, mode);
    if (!ops) return 0;
    // The image's own type comes first; the detour through a working type is taken when these
    // kernels do not support the fill with the given weighting.
    if (IMGCheckRowOps(ops, context->weighted) != IMG_OPS_UNSUPPORTED) {
        context->workingType = image->type;
        context->workingBits = context->destBits = image->bitsPerPixel;
        // Palette kernels paint an index, so a colour of another model is turned into one here,
        // and an index is first brought into the palette's range.
        if (image->type == IMG_TYPE_PALETTE) {
            CLRColor index = IsPaletteIndex(color) ? IndexInPalette(*color, image->palette) : *color;
            IMGColorToPaletteIndex(&context->kernel.color, image->palette, &index);
        } else {
            IMGColorForImage(&context->kernel.color, image, color);
        }
    } else {
        context->convert = 1;
        if (!IMGLookupFillPlan(image, context)) return 0;
        ops = IMGSelectFillOps(context->workingType, context->workingBits, mode);
        if (!WorkingColor(&context->kernel.color, color, image, context->workingType)) return 0;
    }
    // Asked again because ops may now belong to the working type, which can lack support as well.
    int32_t usable = IMGCheckRowOps(ops, context->weighted);
    if (usable == IMG_OPS_UNSUPPORTED) return 0;
    context->kernel.ops = ops;
    if (usable == IMG_OPS_NOTHING) {
        *nothingToDo = 1;
        return 1;
    }
    context->image = image;
    return 1;
}

// Sets the row pointer to the lowest row of the piece; higher y lies further on in memory. For
// runs it stays at the tile's left edge, because IMGFillSpan adds x itself. For a whole piece it
// moves to the first pixel, because IMGFillRectRows ignores x: 10 pixels in at 24 bits adds 30
// bytes.
int32_t IMGFillBeginTile(void* data, const IMGRect* rect) {
    IMGFillContext* fill = static_cast<IMGFillContext*>(data);
    const IMGTile* tile = fill->tile;
    uint8_t* row = tile->data + static_cast<size_t>(rect->bottom - tile->rect.bottom) * tile->rowBytes;
    if (fill->wholePiece)
        row += static_cast<size_t>(rect->left - tile->rect.left) * fill->image->bitsPerPixel / 8;
    fill->row = row;
    return 1;
}

// Has to be called for rows without runs too, as IMGFillSpan does not look at y and would
// otherwise paint later runs in too low a row.
void IMGFillNextRow(void* data) {
    IMGFillContext* fill = static_cast<IMGFillContext*>(data);
    fill->row += fill->tile->rowBytes;
}

// Paints one run in the current row, directly or through the working type. It gives 0 just when
// the run does not fit the scratch row; an empty run counts as done.
int32_t IMGFillSpan(void* data, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights) {
    (void)y;  // the row is the current one: begin and next row keep it
    IMGFillContext* fill = static_cast<IMGFillContext*>(data);
    if (count <= 0) return 1;
    // Counted in bits so that packed pixels work: 13 pixels in at 1 bit each gives byte 1 and bit
    // offset 5.
    int64_t bit = static_cast<int64_t>(x - fill->tile->rect.left) * fill->image->bitsPerPixel;
    uint8_t* pixel = fill->row + bit / 8;
    int32_t offset = static_cast<int32_t>(bit % 8);
    int32_t slot = fill->slots[IMGWeightRowCount(weights)];
    if (!fill->convert) {
        fill->kernel.bitOffset = offset;
        CallKernel(fill->kernel, slot, count, pixel, weights);
        return 1;
    }
    // Through the working type: the span into the scratch row, the kernel
    // there, the row back.
    if (static_cast<int64_t>(count) * ((fill->workingBits + 7) / 8) > fill->scratchSize) return 0;
    uint8_t* work = fill->scratch;
    // Without a converter the kernel works on the image's own bytes, and the test of work against
    // pixel below then skips the way back.
    if (fill->destToWorking.convert) {
        fill->destToWorkingContext.sourceBitOffset = offset;
        IMGRunRowConverter(fill->destToWorking, &fill->destToWorkingContext, count, work, pixel);
    } else {
        work = pixel;
    }
    // The scratch row begins on a whole byte; the bit offset within the image matters to the
    // converters.
    fill->kernel.bitOffset = 0;
    CallKernel(fill->kernel, slot, count, work, weights);
    if (fill->workingToDest.convert && work != pixel) {
        fill->workingToDestContext.destBitOffset = offset;
        IMGRunRowConverter(fill->workingToDest, &fill->workingToDestContext, count, pixel, work);
    }
    return 1;
}

// Stands in for IMGFillSpan when no weights and no conversion are involved. One call paints every
// row of the piece, so the row count comes from fill->piece, which must be set before the walk.
int32_t IMGFillRectRows(void* data, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights) {
    (void)x;
    (void)y;
    (void)weights;
    IMGFillContext* fill = static_cast<IMGFillContext*>(data);
    const IMGTile* tile = fill->tile;
    int32_t rows = fill->piece.top - fill->piece.bottom + 1;
    int32_t pixelSize = fill->kernel.pixelSize;
    // One call for the whole piece only when its rows follow each other
    // with no bytes between them that are not whole pixels.
    if (count == fill->image->tileWidth && rows > 1 && tile->rowBytes % pixelSize == 0) {
        // Whole pixels of padding are counted and painted too: 48 bytes per row at 3 bytes per
        // pixel make 16 pixels, so 10 rows are one run of 160, even if the tile is 15 wide.
        int64_t pixels = static_cast<int64_t>(tile->rowBytes / pixelSize) * rows;
        CallKernel(fill->kernel, IMG_WEIGHT_NONE, static_cast<int32_t>(pixels), fill->row, nullptr);
        return 1;
    }
    uint8_t* row = fill->row;
    for (int32_t r = 0; r < rows; ++r, row += tile->rowBytes)
        CallKernel(fill->kernel, IMG_WEIGHT_NONE, count, row, nullptr);
    return 1;
}

// Gives 1 also when there is nothing to paint, an argument is missing or the set-up refuses; 0
// stands for lack of memory, a walk that stopped early or a tile iteration that ended badly.
int32_t IMGFillRect(IMGOpContext* opContext, IMGImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, const IMGMask* region, const IMGRect* regionRect, IMGImage* weightImage,
                    const IMGRect* weightRect, const CLRColor* color, int32_t flags) {
    if (!image || !color) return 1;
    if ((region && !regionRect) || (weightImage && !weightRect)) return 1;
    if (width < 1 || height < 1) return 1;
    if (image->type == IMG_TYPE_PALETTE && image->bitsPerPixel != 8) return 1;
    // The far edges are summed in 64 bits so that a large width cannot overflow. The rectangle
    // includes its edges, hence the -1: x = -5 with width 20 in an image 100 wide gives 0 to 14.
    int64_t right = static_cast<int64_t>(x) + width, top = static_cast<int64_t>(y) + height;
    IMGRect rect = {x > 0 ? x : 0, static_cast<int32_t>((top < image->height ? top : image->height) - 1),
                    static_cast<int32_t>((right < image->width ? right : image->width) - 1), y > 0 ? y : 0};
    if (rect.left > rect.right || rect.bottom > rect.top) return 1;
    if (!(flags & IMG_FILL_IGNORE_MASK) && !IMGIntersectRect(&rect, rect, image->bounds)) return 1;

    IMGFillContext* fill = new (std::nothrow) IMGFillContext();
    if (!fill) return 0;
    // Frees the scratch row and the context on every return below; a scratch that is still null
    // does no harm.
    struct Owner {
        IMGFillContext* fill;
        ~Owner() {
            free(fill->scratch);
            delete fill;
        }
    } owner = {fill};
    // The flags work in two directions: region and weight image are dropped unless their flag asks
    // for them, while the image's own mask and transparency apply unless their flag turns them
    // off.
    if (!(flags & IMG_FILL_USE_REGION)) region = nullptr;
    if (!(flags & IMG_FILL_USE_WEIGHTS)) weightImage = nullptr;
    const IMGMask* mask = flags & IMG_FILL_IGNORE_MASK ? nullptr : image->mask;
    if (mask && !mask->region) mask = nullptr;  // a mask without region selects everything
    IMGImage* transparency = flags & IMG_FILL_IGNORE_TRANSPARENCY ? nullptr : image->transparency;
    int32_t opacity = IMGGetOpacity(opContext);
    // Masks count as weights: their partial runs come to the kernels as
    // weight rows.
    fill->weighted = weightImage || transparency || mask || region || opacity != 255;

    int32_t nothing = 0;
    if (!IMGSetupFill(fill, image, color, flags, &nothing) || nothing) return 1;
    if (fill->convert) {
        // Four bytes for each pixel of the clipped width, at least 32: 100 pixels take 400 bytes,
        // 5 pixels take 32. IMGFillSpan checks its runs against this size.
        int64_t bytes = 4 * static_cast<int64_t>(rect.right - rect.left + 1);
        fill->scratchSize = static_cast<int32_t>(bytes > 32 ? bytes : 32);
        fill->scratch = static_cast<uint8_t*>(malloc(static_cast<size_t>(fill->scratchSize)));
        if (!fill->scratch) return 0;
    }
    ChooseKernels(fill, opacity);
    // Whole pieces need pixels that start on a byte and equal treatment of all pixels, so 1-bit
    // images, conversion and every kind of weight lead to painting by runs.
    fill->wholePiece =
        image->type != IMG_TYPE_BITMAP1 && !fill->convert && !fill->weighted && !mask && !region;

    IMGSpanCallbacks callbacks = {fill, IMGFillBeginTile, fill->wholePiece ? nullptr : IMGFillNextRow,
                                  fill->wholePiece ? IMGFillRectRows : IMGFillSpan, nullptr};
    IMGRect transparencyRect, weightPlace;
    if (transparency) IMGImageBounds(&transparencyRect, transparency);
    if (weightImage) weightPlace = *weightRect;

    // Number of tiles touched, as the total for the progress steps: columns 10 to 130 with tiles
    // 64 wide give 2 - 0 + 1 = 3.
    int32_t across = rect.right / image->tileWidth - rect.left / image->tileWidth + 1;
    int32_t down = rect.top / image->tileHeight - rect.bottom / image->tileHeight + 1;
    IMGProgressNode node;
    IMGProgressPush(&node, opContext, 1, static_cast<uint32_t>(across) * static_cast<uint32_t>(down));
    IMGTileIter iter;
    int32_t result = 1;
    for (IMGTile* tile = IMGTileIterBegin(&iter, image, &rect, IMGLockTileWrite); tile;
         tile = IMGTileIterNext(&iter)) {
        // The callbacks find the tile and its piece through the context, so both are set before
        // the walk.
        fill->tile = tile;
        fill->piece = iter.part;
        if (!IMGWalkSpans(opContext, &callbacks, &iter.part, nullptr, mask, mask ? &image->clip : nullptr,
                          transparency, transparency ? &transparencyRect : nullptr, region, regionRect,
                          weightImage, weightImage ? &weightPlace : nullptr)) {
            result = 0;
            break;
        }
        IMGProgressStep(&node, 1);
    }
    // Reached after a broken walk as well; a failure here turns a complete fill into 0.
    if (!IMGTileIterEnd(&iter)) result = 0;
    IMGProgressPop(&node, opContext);
    return result;
}

namespace {

// The tile holding the point, or null outside the grid.
IMGTile* TileOfPoint(const IMGImage* image, int32_t x, int32_t y) {
    // Negative points are refused before the division, which rounds towards zero and would place
    // -1 in the first tile.
    if (x < 0 || y < 0 || !image->tileRows) return nullptr;
    int32_t column = x / image->tileWidth, row = y / image->tileHeight;
    if (column >= image->tilesAcross || row >= image->tilesDown) return nullptr;
    return &image->tileRows[row][column];
}

// All four edges belong to the rectangle, and bottom is the smaller y.
bool Inside(const IMGRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

// Unlocks a locked tile when it goes out of scope.
struct TileLock {
    IMGTile* tile = nullptr;
    bool Lock(IMGTile* t, IMGLockTileProc lock) {
        // The tile is remembered only once its lock has succeeded, so the destructor never unlocks
        // one that was not locked.
        if (!t || !lock(t)) return false;
        tile = t;
        return true;
    }
    bool Unlock() {
        // Cleared before unlocking, so the destructor does nothing after an explicit call. Callers
        // make that call where a failed unlock has to show in their result.
        IMGTile* t = tile;
        tile = nullptr;
        return !t || IMGUnlockTile(t);
    }
    ~TileLock() { Unlock(); }
};

// The weight of the transparency pixel at (x, y) of the transparency image:
// 8-bit images give their byte, 1-bit ones 255 for a set bit and 0 for a
// clear one. -1 when its tile cannot be read.
int32_t TransparencyWeight(IMGImage* transparency, int32_t x, int32_t y) {
    IMGTile* tile = TileOfPoint(transparency, x, y);
    TileLock lock;
    if (!lock.Lock(tile, IMGLockTileRead)) return -1;
    const uint8_t* pixel =
        IMGTilePixelAddress(transparency, tile, x - tile->rect.left, y - tile->rect.bottom);
    if (!pixel) return -1;
    int32_t weight = *pixel;
    if (transparency->bitsPerPixel == 1) {
        // The leftmost pixel sits in the highest bit: column 10 of the tile is bit 2 of its byte,
        // read with a shift by 5.
        int32_t bit = (x - tile->rect.left) % 8;
        weight = (*pixel >> (7 - bit)) & 1 ? 255 : 0;
    }
    return lock.Unlock() ? weight : -1;
}

}  // namespace

// Gives 1 when the pixel was painted or when mask, a zero transparency weight or the mode leaves
// it as it is; 0 for a point outside the image or its bounds, a refused set-up or a tile that
// cannot be locked or unlocked.
int32_t IMGPutPixel(IMGImage* image, int32_t x, int32_t y, const CLRColor* color, int32_t opacity,
                    int32_t flags) {
    if (!image || !color) return 0;
    if (x < 0 || y < 0 || x >= image->width || y >= image->height || !Inside(image->bounds, x, y)) return 0;
    opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
    const IMGMask* mask = image->mask;
    if (!(flags & IMG_FILL_IGNORE_MASK) && mask && mask->region && Inside(image->clip, x, y) &&
        !IMGRegionPointIn(mask->region, y, x))
        return 1;
    uint8_t weight = 255;
    IMGImage* transparency = image->transparency;
    if (!(flags & IMG_FILL_IGNORE_TRANSPARENCY) && transparency) {
        IMGRect rect;
        IMGImageBounds(&rect, transparency);
        if (Inside(rect, x, y)) {
            // The coordinates are made relative to the transparency image's own corner. A point
            // outside that image keeps the full weight of 255.
            int32_t w = TransparencyWeight(transparency, x - rect.left, y - rect.bottom);
            if (w < 0) return 0;
            if (w == 0) return 1;
            weight = static_cast<uint8_t>(w);
        }
    }
    IMGFillContext fill = {};
    // The mask does not count as a weight here, unlike in IMGFillRect, because for a single pixel
    // it has already been decided above.
    fill.weighted = weight != 255 || opacity != 255;
    int32_t nothing = 0;
    if (!IMGSetupFill(&fill, image, color, flags & IMG_FILL_MODE_MASK, &nothing)) return 0;
    if (nothing) return 1;
    // Room for one working pixel of up to 32 bits; IMGFillSpan refuses a larger one.
    uint8_t scratch[4];
    if (fill.convert) {
        fill.scratch = scratch;
        fill.scratchSize = sizeof scratch;
    }
    ChooseKernels(&fill, opacity);

    IMGTile* tile = TileOfPoint(image, x, y);
    TileLock lock;
    if (!lock.Lock(tile, IMGLockTileWrite)) return 0;
    fill.tile = tile;
    IMGRect one = {x, y, x, y};
    fill.piece = one;
    // Does the walker's part for a single row: begin the tile, then paint one run. The context
    // started out zeroed, so wholePiece is off and x is added by IMGFillSpan.
    IMGFillBeginTile(&fill, &one);
    // A full weight is passed as no weight row, so the slot is chosen as for an unweighted run;
    // opacity travels separately.
    IMGBlendWeights weights = {weight != 255 ? &weight : nullptr, nullptr, static_cast<uint8_t>(opacity)};
    IMGFillSpan(&fill, x, y, 1, &weights);
    return lock.Unlock() ? 1 : 0;
}

// Puts the same 4-bit index into both halves of the byte. If no component exceeds 170 the
// threshold is 85, otherwise it is 170 and the 8 bit is set in each half. So (170, 90, 0) gives
// 0x33 and (200, 100, 0) gives 0x99.
uint8_t IMGVgaIndexPair(uint8_t c0, uint8_t c1, uint8_t c2) {
    bool dark = c0 <= 170 && c1 <= 170 && c2 <= 170;
    int32_t threshold = dark ? 85 : 170;
    int32_t result = dark ? 0 : 0x88;
    if (c0 > threshold) result += 0x11;
    if (c1 > threshold) result += 0x22;
    if (c2 > threshold) result += 0x44;
    return static_cast<uint8_t>(result);
}

// Indices below 216 are a cube of six levels per component in steps of 51, weighted 3, 6 and 1
// tenths; from 216 a grey ramp begins, with 216 giving 0 and 235 giving 255. Index 100 splits into
// 2, 4, 4, and (306 + 1224 + 204) / 10 gives 173.
uint8_t IMGGreyOfUniformIndex(int32_t index) {
    if (index >= 216) return static_cast<uint8_t>((index - 216) * 255 / 19);
    int32_t q = index / 36, r = (index % 36) / 6, s = index % 6;
    return static_cast<uint8_t>((3 * 51 * q + 6 * 51 * r + 51 * s) / 10);
}
