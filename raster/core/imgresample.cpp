// The scan-row callbacks of scaled merges: which source rows feed a
// destination row, each fetched resampled horizontally (converted into the
// working type first where it is not in it) and kept by row number, and
// their vertical combination into one row of the working type.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"
#include "raster/core/imgpixel.h"
#include "raster/fill/fillops.h"

namespace {

void Layout(int32_t type, int32_t* samples, int32_t* sampleBytes) {
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            *samples = 3, *sampleBytes = 1;
            return;
        case IMG_TYPE_CMYK32:
            *samples = 4, *sampleBytes = 1;
            return;
        case IMG_TYPE_HEXACHROME48:
            *samples = 6, *sampleBytes = 1;
            return;
        case IMG_TYPE_RGB48:
            *samples = 3, *sampleBytes = 2;
            return;
        case IMG_TYPE_GRAY16:
            *samples = 1, *sampleBytes = 2;
            return;
        default:
            *samples = 1, *sampleBytes = 1;
            return;
    }
}

uint32_t SampleAt(const IMGResampleState* s, const uint8_t* row, int64_t pixel, int32_t k) {
    const uint8_t* p = row + pixel * s->pixelBytes + k * s->sampleBytes;
    return s->sampleBytes == 1 ? p[0] : p[0] | uint32_t(p[1]) << 8;
}

void PutSample(const IMGResampleState* s, uint8_t* row, int64_t pixel, int32_t k, uint64_t v) {
    uint8_t* p = row + pixel * s->pixelBytes + k * s->sampleBytes;
    p[0] = uint8_t(v);
    if (s->sampleBytes == 2) p[1] = uint8_t(v >> 8);
}

// One source pixel of the source type from a solid tile's colour: its bytes
// at the start of pixel, and for 1-bit images the bit at offset 0.
bool SolidPixel(const IMGImage* image, const CLRColor* color, uint8_t* pixel) {
    memset(pixel, 0, 8);
    if (color->model == CLR_MODEL_PALETTE_INDEX) {
        uint8_t index = color->value.bytes[0];
        if (image->bitsPerPixel == 1)
            index &= 1;
        else if (image->bitsPerPixel == 4)
            index &= 0x0F;
        pixel[0] = index;
        return true;
    }
    if (!IMGColorToPixel(pixel, color)) return false;
    if (image->type == IMG_TYPE_BITMAP1) pixel[0] = pixel[0] ? 0x80 : 0;
    return true;
}

// Repeats the first pixel of row over count pixels: through the fill copy
// kernels for RGB24 and CMYK32, byte by byte for GRAY8.
void Replicate(int32_t workingType, uint8_t* row, int32_t count) {
    IMGFillKernelContext fill = {};
    switch (workingType) {
        case IMG_TYPE_RGB24:
            fill.color.model = CLR_MODEL_RGB255;
            memcpy(fill.color.value.bytes, row, 3);
            IMGFillRGB24Copy(&fill, count, row, nullptr);
            return;
        case IMG_TYPE_CMYK32:
            fill.color.model = CLR_MODEL_CMYK255;
            memcpy(fill.color.value.bytes, row, 4);
            IMGFillCMYK32Copy(&fill, count, row, nullptr);
            return;
        default:
            memset(row, row[0], size_t(count));
    }
}

// Kept rows belong to one piece: another piece drops them.
void ForPiece(IMGResampleState* s) {
    if (s->cachedLeft == s->pieceLeft && s->cachedWidth == s->pieceWidth) return;
    s->rowNumbers[0] = s->rowNumbers[1] = -1;
    s->nearestRow = -1;
    s->cachedLeft = s->pieceLeft;
    s->cachedWidth = s->pieceWidth;
}

// Fetches source row r for the current piece into slot's row (and mask
// row), horizontally resampled; through the conversion buffer when the
// source is not in the working type.
bool FetchRow(IMGResampleState* s, int32_t r, uint8_t* out, uint8_t* mask) {
    const int32_t sl = s->sourceRect.left, sw = IMGRectWidth(s->sourceRect), dw = IMGRectWidth(s->destRect);
    const int64_t i0 = int64_t(s->pieceLeft) - s->destRect.left;
    const int32_t count = s->pieceWidth;
    const bool enlarge = sw <= dw;
    int32_t x, carry = 0;
    int64_t offset = 0;
    if (enlarge) {
        offset = (2 * i0 + 1) * sw - dw;
        x = sl + int32_t((offset > 0 ? offset : 0) / (2 * int64_t(dw)));
    } else {
        int64_t product = i0 * sw;
        x = sl + int32_t(product / dw);
        carry = dw - int32_t(product % dw);
    }
    IMGImage* image = s->source;
    const uint8_t* src = nullptr;
    if (s->sourceToWorking.convert) {
        // The columns the piece reads: up to the last one its units reach,
        // one more for the right neighbour of interpolation.
        int64_t end = sl + ((i0 + count) * sw + dw - 1) / dw + 1;
        if (end > int64_t(sl) + sw - 1) end = int64_t(sl) + sw - 1;
        if (!IMGFetchConvertedRow(s, r, x, int32_t(end))) return false;
        image = nullptr;
        src = s->conversion;
        if (x < 0) x = 0;
    }
    const IMGFetchers& f = s->fetchers;
    if (s->masked) {
        return enlarge ? f.enlargeMasked(out, dw, src, sw, count, image, sl, x, r, mask, s->transparency,
                                         s->transparencyLeft, s->transparencyBottom, offset)
                       : f.reduceMasked(s->ramp, out, dw, src, sw, count, image, x, r, mask, s->transparency,
                                        s->transparencyLeft, s->transparencyBottom, carry);
    }
    return enlarge ? f.enlarge(out, dw, src, sw, count, image, sl, x, r, offset)
                   : f.reduce(s->ramp, out, dw, src, sw, count, image, x, r, carry);
}

// The slot holding source row r, fetched when no slot holds it; -1 when
// the fetch fails. The cached rows belong to one piece: a new walk clears
// the row numbers.
int32_t Row(IMGResampleState* s, int32_t r) {
    ForPiece(s);
    for (int32_t slot = 0; slot < 2; ++slot)
        if (s->rows[slot] && s->rowNumbers[slot] == r) return slot;
    int32_t slot = s->rows[1] ? s->nextSlot : 0;
    s->rowNumbers[slot] = -1;
    if (!FetchRow(s, r, s->rows[slot], s->maskRows[slot])) return -1;
    s->rowNumbers[slot] = r;
    if (s->rows[1]) s->nextSlot = slot ^ 1;
    return slot;
}

struct Vertical {
    int32_t first, last;
    int64_t units[2];  // by row from first (at most two rows when enlarging)
    int64_t n;
    bool reducing;
};

// The rows of destination row j (from the destination rect's bottom) and
// their units.
Vertical RowsOf(const IMGResampleState* s, int64_t j) {
    const int64_t sh = IMGRectHeight(s->sourceRect), dh = IMGRectHeight(s->destRect),
                  sb = s->sourceRect.bottom;
    Vertical v = {};
    if (sh > dh) {
        v.reducing = true;
        v.first = int32_t(j * sh / dh + sb);
        v.last = int32_t((j * sh + sh - 1) / dh + sb);
        v.n = sh;
    } else if (sh < dh) {
        int64_t u = (2 * j + 1) * sh;
        if (u < dh) {
            v.first = v.last = int32_t(sb);
            v.units[0] = 1, v.n = 1;
        } else if (2 * sh * dh - u <= dh) {
            v.first = v.last = int32_t(sb + sh - 1);
            v.units[0] = 1, v.n = 1;
        } else {
            int64_t k = (u - dh) / (2 * dh);
            v.first = int32_t(k + sb);
            v.last = v.first + 1;
            v.units[0] = (2 * k + 3) * dh - u;  // the distance to the other row's centre
            v.units[1] = u - (2 * k + 1) * dh;
            v.n = 2 * dh;
        }
    } else {
        v.first = v.last = int32_t(j + sb);
        v.units[0] = 1, v.n = 1;
    }
    return v;
}

// Units of source row r (absolute) in destination row j when reducing: the
// overlap of its DH units with the destination row's SH units.
int64_t ReduceUnits(const IMGResampleState* s, int64_t j, int64_t r) {
    const int64_t sh = IMGRectHeight(s->sourceRect), dh = IMGRectHeight(s->destRect);
    int64_t k = r - s->sourceRect.bottom;
    int64_t from = j * sh > k * dh ? j * sh : k * dh;
    int64_t to = (j + 1) * sh < (k + 1) * dh ? (j + 1) * sh : (k + 1) * dh;
    return to > from ? to - from : 0;
}

int32_t Resample(IMGResampleState* s, int32_t y, bool masked) {
    if (y < s->destClip.bottom || y > s->destClip.top) return 0;
    const int64_t j = int64_t(y) - s->destRect.bottom;
    Vertical v = RowsOf(s, j);
    const int32_t height = s->source->height, width = s->pieceWidth;
    int32_t first = v.first < 0 ? 0 : v.first, last = v.last > height - 1 ? height - 1 : v.last;
    if (first > last) return 0;
    if (!masked && IMGRectHeight(s->sourceRect) == IMGRectHeight(s->destRect)) {
        int32_t slot = Row(s, first);
        if (slot < 0) return 0;
        memcpy(s->output, s->rows[slot], size_t(width) * s->pixelBytes);
        return 1;
    }
    uint64_t p = 1;
    int32_t shift = 0;
    while (p < uint64_t(v.n)) p <<= 1, ++shift;
    const size_t values = size_t(width) * s->samples;
    uint64_t* sums = s->sums;
    uint64_t* weightSums = s->sums + values;
    memset(sums, 0, (values + size_t(width)) * sizeof *sums);
    uint64_t given = 0;
    for (int32_t r = first; r <= last; ++r) {
        int64_t units = v.reducing ? ReduceUnits(s, j, r) : v.units[r - v.first];
        uint64_t w;
        if (masked) {
            w = uint64_t(units);
        } else {
            w = uint64_t(units) * p / uint64_t(v.n);
            if (r == last) w = p - given;  // the weights add up to P
            given += w;
        }
        int32_t slot = Row(s, r);
        if (slot < 0) return 0;
        const uint8_t* row = s->rows[slot];
        const uint8_t* mask = s->maskRows[slot];
        for (int32_t i = 0; i < width; ++i) {
            if (masked && !mask[i]) continue;
            for (int32_t k = 0; k < s->samples; ++k)
                sums[size_t(i) * s->samples + k] += SampleAt(s, row, i, k) * w;
            weightSums[i] += w;
        }
    }
    bool any = false;
    for (int32_t i = 0; i < width; ++i) {
        if (masked) {
            s->outputMask[i] = weightSums[i] ? 255 : 0;
            if (!weightSums[i]) continue;
            any = true;
        }
        for (int32_t k = 0; k < s->samples; ++k) {
            uint64_t sum = sums[size_t(i) * s->samples + k];
            PutSample(s, s->output, i, k, masked ? sum / weightSums[i] : sum >> shift);
        }
    }
    return masked && !any ? 0 : 1;
}

}  // namespace

int32_t IMGResampleBegin(IMGResampleState* s) {
    const int32_t sw = IMGRectWidth(s->sourceRect), sh = IMGRectHeight(s->sourceRect);
    const int32_t dw = IMGRectWidth(s->destRect), dh = IMGRectHeight(s->destRect),
                  clip = IMGRectWidth(s->destClip);
    if (!s->source || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || clip <= 0) return 0;
    if (IMGIsNoOperation(s->sourceToWorking)) return 0;  // nothing reads the source type
    s->fetchers = IMGFetchersOfType(s->workingType);
    if (s->kind == 1 ? !s->fetchers.nearest
                     : s->kind != 2 || !(s->masked ? s->fetchers.reduceMasked && s->fetchers.enlargeMasked
                                                   : s->fetchers.reduce && s->fetchers.enlarge))
        return 0;
    Layout(s->workingType, &s->samples, &s->sampleBytes);
    s->pixelBytes = s->samples * s->sampleBytes;
    const int32_t rows = sh < dh ? 2 : 1;
    bool ok = true;
    auto take = [&ok](size_t bytes) {
        void* p = calloc(1, bytes);
        if (!p) ok = false;
        return static_cast<uint8_t*>(p);
    };
    // One row of working pixels, rounded for 1-bit rows and the converters
    // that build wider intermediate rows in place.
    size_t rowBytes = size_t(clip) * (s->pixelBytes > 3 ? s->pixelBytes : 4) + 16;
    s->output = take(rowBytes);
    s->outputMask = take(size_t(clip) + 16);
    if (s->sourceToWorking.convert) {
        s->conversionPixels = (sw > clip ? sw : clip) + 2;
        s->conversion = take(size_t(s->conversionPixels) * 4 + 16);
    }
    if (s->kind == 2) {
        IMGBuildRamp(s->ramp, dw);
        s->sums = reinterpret_cast<uint64_t*>(take((size_t(clip) * (s->samples + 1)) * sizeof(uint64_t)));
        for (int32_t r = 0; r < rows; ++r) {
            s->rows[r] = take(rowBytes);
            s->maskRows[r] = take(size_t(clip) + 16);
        }
    }
    s->rowNumbers[0] = s->rowNumbers[1] = -1;
    s->nextSlot = 0;
    s->nearestRow = -1;
    s->cachedLeft = s->cachedWidth = -1;
    if (!ok) IMGResampleEnd(s);
    return ok ? 1 : 0;
}

void IMGResampleEnd(IMGResampleState* s) {
    free(s->output);
    free(s->outputMask);
    free(s->conversion);
    free(s->sums);
    for (int32_t r = 0; r < 2; ++r) {
        free(s->rows[r]);
        free(s->maskRows[r]);
        s->rows[r] = s->maskRows[r] = nullptr;
    }
    s->output = s->outputMask = s->conversion = nullptr;
    s->sums = nullptr;
}

int32_t IMGScanRowResample(IMGResampleState* state, int32_t y) { return Resample(state, y, false); }
int32_t IMGScanRowResampleMasked(IMGResampleState* state, int32_t y) { return Resample(state, y, true); }

int32_t IMGScanRowNearest(IMGResampleState* s, int32_t y) {
    if (y < s->destClip.bottom || y > s->destClip.top) return 0;
    const int64_t sw = IMGRectWidth(s->sourceRect), sh = IMGRectHeight(s->sourceRect);
    const int64_t dw = IMGRectWidth(s->destRect), dh = IMGRectHeight(s->destRect);
    // Row j takes the source row whose units reach past the end of its own,
    // as the columns do.
    const int64_t j = int64_t(y) - s->destRect.bottom;
    int64_t r = s->sourceRect.bottom + ((j + 1) * sh + dh - 1) / dh - 1;
    if (r < 0) r = 0;
    if (r > s->source->height - 1) r = s->source->height - 1;
    ForPiece(s);
    if (r == s->nearestRow) return 1;
    s->nearestRow = -1;
    const int64_t product = (int64_t(s->pieceLeft) - s->destRect.left) * sw;
    int32_t x = s->sourceRect.left + int32_t(product / dw);
    const int32_t error = int32_t(dw - product % dw);
    const int32_t count = s->pieceWidth;
    int32_t ok;
    if (s->sourceToWorking.convert) {
        int64_t end = x + (int64_t(count) * sw + dw - 1) / dw + 1;
        if (end > int64_t(s->sourceRect.left) + sw - 1) end = int64_t(s->sourceRect.left) + sw - 1;
        if (!IMGFetchConvertedRow(s, int32_t(r), x, int32_t(end))) return 0;
        ok = s->fetchers.nearest(s->output, 0, s->conversion, 0, int32_t(dw), int32_t(sw), count, nullptr,
                                 x < 0 ? 0 : x, int32_t(r), error);
    } else {
        ok = s->fetchers.nearest(s->output, 0, nullptr, 0, int32_t(dw), int32_t(sw), count, s->source, x,
                                 int32_t(r), error);
    }
    if (!ok) return 0;
    s->nearestRow = int32_t(r);
    return 1;
}

int32_t IMGFetchConvertedRow(IMGResampleState* s, int32_t y, int32_t x0, int32_t x1) {
    IMGImage* image = s->source;
    if (!image || !s->sourceToWorking.convert || IMGIsNoOperation(s->sourceToWorking)) return 0;
    if (x0 < 0) x0 = 0;
    if (x1 > image->width - 1) x1 = image->width - 1;
    if (x1 < x0 || y < 0 || y >= image->height) return 0;
    if (x1 - x0 + 1 > s->conversionPixels) return 0;
    const int32_t workingBytes = s->pixelBytes;
    IMGRowConvertContext context = s->sourceContext;
    for (int32_t column = x0; column <= x1;) {
        IMGTile* tile = IMGTileAt(image, column, y);
        if (!tile || !IMGLockTileReadSolid(tile)) return 0;
        int32_t end = tile->rect.right < x1 ? tile->rect.right : x1;
        int32_t count = end - column + 1;
        uint8_t* out = s->conversion + int64_t(column - x0) * workingBytes;
        bool ok = true;
        if (tile->data) {
            int64_t bit = int64_t(column - tile->rect.left) * image->bitsPerPixel;
            const uint8_t* src = tile->data + int64_t(y - tile->rect.bottom) * tile->rowBytes + bit / 8;
            context.sourceBitOffset = int32_t(bit % 8);
            s->sourceToWorking.convert(&context, count, out, src);
        } else {
            // One pixel of the source type through the same converter, then
            // repeated: a solid tile gives what its pixels would.
            uint8_t pixel[8];
            const CLRColor* color = IMGTileSolidColor(tile);
            ok = color && SolidPixel(image, color, pixel);
            if (ok) {
                context.sourceBitOffset = 0;
                uint8_t one[16];
                s->sourceToWorking.convert(&context, 1, one, pixel);
                memcpy(out, one, size_t(workingBytes));
                Replicate(s->workingType, out, count);
            }
        }
        if (!IMGUnlockTile(tile) || !ok) return 0;
        column = end + 1;
    }
    return 1;
}
