// The scan-row callbacks of scaled merges: which source rows feed a
// destination row, each fetched resampled horizontally (converted into the
// working type first where it is not in it) and kept by row number, and
// their vertical combination into one row of the working type.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgkernel.h"

namespace {

// The samples of one pixel of a working type and their size, from the
// type's bits per pixel: a palette's index (read as a grey) and a 1-bit
// pixel are one byte sample. False for a type of no known pixel size.
bool Layout(int32_t type, int32_t* samples, int32_t* sampleBytes) {
    const int32_t bits = type == IMG_TYPE_PALETTE ? 8 : IMGBitsPerPixelOf(type);
    if (bits <= 0) return false;
    *sampleBytes = IMGHasWordSamples(type) ? 2 : 1;
    *samples = bits < 8 ? 1 : bits / (8 * *sampleBytes);
    return true;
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
// kernels for RGB24 and CMYK32, byte by byte for the one-byte grey types.
// The plan converts into no other working type; any other is refused
// (false) rather than filled with its first byte.
bool Replicate(int32_t workingType, uint8_t* row, int32_t count) {
    IMGFillKernelContext fill = {};
    switch (workingType) {
        case IMG_TYPE_RGB24:
            fill.color.model = CLR_MODEL_RGB255;
            memcpy(fill.color.value.bytes, row, 3);
            IMGFillRGB24Copy(&fill, count, row, nullptr);
            return true;
        case IMG_TYPE_CMYK32:
            fill.color.model = CLR_MODEL_CMYK255;
            memcpy(fill.color.value.bytes, row, 4);
            IMGFillCMYK32Copy(&fill, count, row, nullptr);
            return true;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            memset(row, row[0], size_t(count));
            return true;
        default:
            return false;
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

// The source row of destination row y by the nearest road: the one whose
// units reach past the end of the row's own, as the columns do, clamped
// to the image.
int32_t NearestSourceRow(const IMGResampleState* s, int32_t y) {
    const int64_t sh = IMGRectHeight(s->sourceRect), dh = IMGRectHeight(s->destRect);
    const int64_t j = int64_t(y) - s->destRect.bottom;
    int64_t r = s->sourceRect.bottom + ((j + 1) * sh + dh - 1) / dh - 1;
    if (r < 0) r = 0;
    if (r > s->source->height - 1) r = s->source->height - 1;
    return int32_t(r);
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

int32_t IMGScaledRowsAhead = 1;

// The rows made ahead: the source columns (nearest) or the horizontal taps
// (averaging) of one piece, the source pixels of a block of rows, those
// rows resampled across, and rows made for the scan rows.
struct IMGResampleAhead {
    int32_t left, width;    // the piece the columns and taps are for
    int32_t* columns;       // nearest: the source column of each output pixel
    int32_t* sourceRows;    // the source row (the low one when halving) of each row made
    size_t sourceRowsRoom;  // bytes
    // Averaging: output i takes the taps i x taps .. (i + 1) x taps - 1,
    // each a column (from minColumn) and its units; the sum of the units is
    // the divisor. pairs: two of equal units an output.
    int32_t taps;
    int32_t* tapColumn;
    uint32_t* tapUnits;
    bool pairs;
    // blend: two taps, their units per sample.
    bool blend, divisorPower;
    uint16_t *weights0, *weights1;
    float divisorFloat;
    int32_t minColumn, maxColumn;
    uint64_t divisor, magic;
    int32_t magicShift;
    bool byMagic;
    uint8_t* block;  // source pixels of the rows, minColumn first
    size_t blockRoom;
    uint8_t* across;  // the same rows resampled across
    size_t acrossRoom;
    uint8_t* scratch;  // a row of pairs' means
    size_t scratchRoom;
    uint32_t* sums;  // a row's values summed down
    size_t sumsRoom;
    uint8_t* ownOutput;  // the state's output row while output is a made row
    uint8_t* made;       // rows made for the scan rows
    size_t madeRoom;
    int32_t madeFirst, madeLast, madeLeft, madeWidth;
};

namespace {

enum : size_t {
    AHEAD_BUDGET = size_t(1) << 20,  // bytes of source pixels a block
    AHEAD_SLACK = 8,                 // bytes after the block and the picked rows
};

bool Room(uint8_t** p, size_t* room, size_t bytes) {
    if (*room >= bytes) return true;
    free(*p);
    *p = static_cast<uint8_t*>(malloc(bytes));
    *room = *p ? bytes : 0;
    return *p != nullptr;
}

void FreeAhead(IMGResampleAhead* a) {
    if (!a) return;
    free(a->columns);
    free(a->sourceRows);
    free(a->tapColumn);
    free(a->tapUnits);
    free(a->block);
    free(a->across);
    free(a->scratch);
    free(a->weights0);
    free(a->weights1);
    free(a->sums);
    free(a->made);
    free(a);
}

// The state's record of rows made ahead, made on first use; null when it
// cannot be had.
IMGResampleAhead* Ahead(IMGResampleState* s) {
    if (!s->ahead) {
        s->ahead = static_cast<IMGResampleAhead*>(calloc(1, sizeof(IMGResampleAhead)));
        if (!s->ahead) return nullptr;
        s->ahead->width = s->ahead->madeWidth = -1;
    }
    return s->ahead;
}

bool AheadApplies(const IMGResampleState* s) {
    return IMGScaledRowsAhead && s->rowsAhead && !s->masked && !s->sourceToWorking.convert &&
           (s->kind == 1 || s->kind == 2) && s->workingType != IMG_TYPE_BITMAP1 && s->source &&
           s->source->bitsPerPixel == s->pixelBytes * 8 && s->pieceWidth > 0;
}

// The source column of each output pixel of the piece.
bool NearestColumns(IMGResampleState* s, IMGResampleAhead* a) {
    if (a->columns && a->left == s->pieceLeft && a->width == s->pieceWidth) return true;
    free(a->columns);
    a->width = -1;
    a->columns = static_cast<int32_t*>(malloc(size_t(s->pieceWidth) * sizeof(int32_t)));
    if (!a->columns) return false;
    const int64_t sw = IMGRectWidth(s->sourceRect), dw = IMGRectWidth(s->destRect);
    const int64_t i0 = int64_t(s->pieceLeft) - s->destRect.left;
    for (int32_t i = 0; i < s->pieceWidth; ++i)
        a->columns[i] = int32_t(s->sourceRect.left + ((i0 + i + 1) * sw + dw - 1) / dw - 1);
    a->left = s->pieceLeft;
    a->width = s->pieceWidth;
    return true;
}

// The taps of each output pixel of the piece: the overlapped source pixels
// with their units (reduction, divisor SW), the two neighbours of the
// centred interpolation (one at the edges, divisor 2 x DW), or the pixel
// itself (equal widths). Every output gets the same number of taps, the
// missing ones of no units.
bool Taps(IMGResampleState* s, IMGResampleAhead* a) {
    if (a->tapColumn && a->left == s->pieceLeft && a->width == s->pieceWidth) return true;
    const int64_t sw = IMGRectWidth(s->sourceRect), dw = IMGRectWidth(s->destRect), sl = s->sourceRect.left;
    const int64_t i0 = int64_t(s->pieceLeft) - s->destRect.left;
    const int32_t count = s->pieceWidth;
    const int64_t perOutput = sw > dw ? (sw + dw - 1) / dw + 1 : 2;
    if (perOutput > 64) return false;
    free(a->tapColumn);
    free(a->tapUnits);
    a->width = -1;
    a->taps = int32_t(perOutput);
    a->tapColumn = static_cast<int32_t*>(malloc(size_t(count) * size_t(perOutput) * sizeof(int32_t)));
    a->tapUnits = static_cast<uint32_t*>(malloc(size_t(count) * size_t(perOutput) * sizeof(uint32_t)));
    if (!a->tapColumn || !a->tapUnits) return false;
    int64_t low = INT64_MAX, high = INT64_MIN;
    int32_t most = 1;
    const int64_t h = 2 * dw, last = sl + sw - 1;
    for (int32_t i = 0; i < count; ++i) {
        int32_t* column = a->tapColumn + size_t(i) * perOutput;
        uint32_t* units = a->tapUnits + size_t(i) * perOutput;
        int32_t n = 0;
        auto tap = [&](int64_t c, int64_t u) {
            column[n] = int32_t(c);
            units[n++] = uint32_t(u);
            if (c < low) low = c;
            if (c > high) high = c;
        };
        const int64_t o = i0 + i;
        if (sw > dw) {
            const int64_t u0 = o * sw, u1 = u0 + sw;
            for (int64_t k = u0 / dw; k <= (u1 - 1) / dw; ++k) {
                int64_t from = u0 > k * dw ? u0 : k * dw, to = u1 < (k + 1) * dw ? u1 : (k + 1) * dw;
                if (to > from) tap(sl + k, to - from);
            }
        } else if (sw == dw) {
            tap(sl + o, 1);
        } else {
            const int64_t position = (2 * o + 1) * sw - dw;
            const int64_t c = position < 0 ? sl : sl + position / h;
            if (position < 0 || c >= last) {
                tap(position < 0 ? sl : last, h);
            } else {
                const int64_t f = position % h;
                tap(c, h - f);
                if (f) tap(c + 1, f);
            }
        }
        if (n > most) most = n;
        for (int32_t t = n; t < perOutput; ++t) column[t] = column[0], units[t] = 0;
    }
    if (low < 0 || high >= s->source->width) return false;
    // Fewer taps when no output needs them all.
    if (most < perOutput) {
        for (int32_t i = 0; i < count; ++i)
            for (int32_t t = 0; t < most; ++t) {
                a->tapColumn[size_t(i) * most + t] = a->tapColumn[size_t(i) * perOutput + t];
                a->tapUnits[size_t(i) * most + t] = a->tapUnits[size_t(i) * perOutput + t];
            }
        a->taps = most;
    }
    for (size_t t = 0; t < size_t(count) * a->taps; ++t) a->tapColumn[t] -= int32_t(low);
    a->minColumn = int32_t(low);
    a->maxColumn = int32_t(high);
    a->divisor = uint64_t(sw > dw ? sw : sw == dw ? 1 : h);
    a->pairs = sw == 2 * dw && s->sampleBytes == 1 && i0 >= 0;
    // Division by the divisor as a multiply and shift where the sums allow
    // it: for x below 2^b, d <= 2^l and m = floor(2^(b + l) / d) + 1,
    // x x m >> (b + l) is floor(x / d); a power of two is a shift.
    const uint64_t largest = (s->sampleBytes == 1 ? 255u : 65535u) * a->divisor;
    int32_t b = 0, l = 0;
    while (b < 63 && (uint64_t(1) << b) <= largest) ++b;
    while ((uint64_t(1) << l) < a->divisor) ++l;
    a->byMagic = b <= 31;
    if ((uint64_t(1) << l) == a->divisor) {
        a->byMagic = true;
        a->magic = 1;
        a->magicShift = l;
    } else if (a->byMagic) {
        a->magicShift = b + l;
        a->magic = (uint64_t(1) << a->magicShift) / a->divisor + 1;
    }
    // Two taps of 8-bit samples and a divisor below 2^16: the weights per
    // sample, for the blend in vector lanes.
    free(a->weights0);
    free(a->weights1);
    a->weights0 = a->weights1 = nullptr;
    a->blend = a->taps == 2 && s->sampleBytes == 1 && a->divisor <= 65535;
    if (a->blend) {
        const size_t values = size_t(count) * s->samples;
        a->weights0 = static_cast<uint16_t*>(malloc(values * sizeof(uint16_t)));
        a->weights1 = static_cast<uint16_t*>(malloc(values * sizeof(uint16_t)));
        if (!a->weights0 || !a->weights1) return false;
        for (int32_t i = 0; i < count; ++i)
            for (int32_t k = 0; k < s->samples; ++k) {
                a->weights0[size_t(i) * s->samples + k] = uint16_t(a->tapUnits[2 * size_t(i)]);
                a->weights1[size_t(i) * s->samples + k] = uint16_t(a->tapUnits[2 * size_t(i) + 1]);
            }
        a->divisorFloat = float(a->divisor);
        a->divisorPower = (a->divisor & (a->divisor - 1)) == 0;
    }
    a->left = s->pieceLeft;
    a->width = s->pieceWidth;
    return true;
}

// Moves of M bytes a pixel of B bytes (M = 4 for B = 3: the spare byte
// lands on the next pixel's place, or in the rows' slack).
template <int B, int M = B>
void PickPairs(const IMGResampleAhead* a, const uint8_t* src, int32_t count, uint8_t* first,
               uint8_t* second) {
    for (int32_t i = 0; i < count; ++i) {
        memcpy(first + size_t(i) * B, src + size_t(a->tapColumn[2 * i]) * B, M);
        memcpy(second + size_t(i) * B, src + size_t(a->tapColumn[2 * i + 1]) * B, M);
    }
}

// Two taps an output: the pixels of each tap picked into a row of their
// own, then (a w0 + b w1) / d over the samples, which is exact in single
// precision (every sum is below 2^24 and the quotient below 256, so the
// correctly rounded quotient never reaches the next integer) and made in
// vector lanes by the compiler.
void AcrossBlend(const IMGResampleState* s, IMGResampleAhead* a, const uint8_t* src, uint8_t* dst) {
    const int32_t count = s->pieceWidth;
    // Both rows have slack after them (the block's rows too).
    uint8_t* first = a->scratch;
    uint8_t* second = a->scratch + size_t(count) * s->pixelBytes + AHEAD_SLACK;
    switch (s->pixelBytes) {
        case 1:
            PickPairs<1>(a, src, count, first, second);
            break;
        case 3:
            PickPairs<3, 4>(a, src, count, first, second);
            break;
        case 4:
            PickPairs<4>(a, src, count, first, second);
            break;
        default:
            for (int32_t i = 0; i < count; ++i) {
                memcpy(first + size_t(i) * s->pixelBytes, src + size_t(a->tapColumn[2 * i]) * s->pixelBytes,
                       size_t(s->pixelBytes));
                memcpy(second + size_t(i) * s->pixelBytes,
                       src + size_t(a->tapColumn[2 * i + 1]) * s->pixelBytes, size_t(s->pixelBytes));
            }
    }
    const size_t values = size_t(count) * s->samples;
    const uint16_t *w0 = a->weights0, *w1 = a->weights1;
    if (a->divisorPower) {
        const float scale = 1.0f / a->divisorFloat;
        for (size_t q = 0; q < values; ++q) {
            const uint16_t x = first[q], y = second[q];
            const int32_t sum = int32_t(uint32_t(x) * w0[q] + uint32_t(y) * w1[q]);
            dst[q] = uint8_t(int32_t(float(sum) * scale));
        }
    } else {
        const float d = a->divisorFloat;
        for (size_t q = 0; q < values; ++q) {
            const uint16_t x = first[q], y = second[q];
            const int32_t sum = int32_t(uint32_t(x) * w0[q] + uint32_t(y) * w1[q]);
            dst[q] = uint8_t(int32_t(float(sum) / d));
        }
    }
}

template <int S, int SB, int T>
void AcrossRow(const IMGResampleAhead* a, const uint8_t* src, uint8_t* dst, int32_t count) {
    const int32_t taps = T ? T : a->taps;
    const uint64_t magic = a->magic, divisor = a->divisor;
    const int32_t shift = a->magicShift;
    const bool byMagic = a->byMagic;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* column = a->tapColumn + size_t(i) * taps;
        const uint32_t* units = a->tapUnits + size_t(i) * taps;
        uint64_t sums[S] = {};
        for (int32_t t = 0; t < taps; ++t) {
            const uint8_t* p = src + size_t(column[t]) * (S * SB);
            const uint64_t w = units[t];
            for (int32_t k = 0; k < S; ++k)
                sums[k] += (SB == 1 ? uint64_t(p[k]) : uint64_t(p[2 * k] | uint32_t(p[2 * k + 1]) << 8)) * w;
        }
        uint8_t* q = dst + size_t(i) * (S * SB);
        for (int32_t k = 0; k < S; ++k) {
            uint64_t v = byMagic ? (sums[k] * magic) >> shift : sums[k] / divisor;
            if (SB == 1) {
                q[k] = uint8_t(v);
            } else {
                q[2 * k] = uint8_t(v);
                q[2 * k + 1] = uint8_t(v >> 8);
            }
        }
    }
}

template <int S, int SB>
void AcrossBy(const IMGResampleAhead* a, const uint8_t* src, uint8_t* dst, int32_t count) {
    switch (a->taps) {
        case 1:
            return AcrossRow<S, SB, 1>(a, src, dst, count);
        case 2:
            return AcrossRow<S, SB, 2>(a, src, dst, count);
        case 3:
            return AcrossRow<S, SB, 3>(a, src, dst, count);
        default:
            return AcrossRow<S, SB, 0>(a, src, dst, count);
    }
}

// Exactly two source pixels an output, of equal units: the mean of the
// pair, floored. Every byte with the byte one pixel on, then every other
// pixel kept.
void AcrossPairs(const IMGResampleAhead* a, const uint8_t* src, uint8_t* dst, int32_t count,
                 int32_t pixelBytes, uint8_t* scratch) {
    const uint8_t* from = src + size_t(a->tapColumn[0]) * pixelBytes;
    const size_t bytes = (size_t(2) * count - 1) * pixelBytes;
    for (size_t n = 0; n < bytes; ++n) {
        const uint8_t x = from[n], y = from[n + pixelBytes];
        scratch[n] = uint8_t((x & y) + ((x ^ y) >> 1));
    }
    IMGKeepEveryOtherPixel(dst, scratch, count, pixelBytes);
}

void Across(const IMGResampleState* s, IMGResampleAhead* a, const uint8_t* src, uint8_t* dst) {
    const int32_t count = s->pieceWidth;
    if (a->pairs) return AcrossPairs(a, src, dst, count, s->pixelBytes, a->scratch);
    if (a->blend) return AcrossBlend(s, a, src, dst);
    if (s->sampleBytes == 2) {
        if (s->samples == 3) return AcrossBy<3, 2>(a, src, dst, count);
        return AcrossBy<1, 2>(a, src, dst, count);
    }
    switch (s->samples) {
        case 3:
            return AcrossBy<3, 1>(a, src, dst, count);
        case 4:
            return AcrossBy<4, 1>(a, src, dst, count);
        case 6:
            return AcrossBy<6, 1>(a, src, dst, count);
        default:
            return AcrossBy<1, 1>(a, src, dst, count);
    }
}

// Values of a row across, by sample size.
inline uint32_t ValueAt(const uint8_t* row, size_t v, int32_t sampleBytes) {
    return sampleBytes == 1 ? row[v] : row[2 * v] | uint32_t(row[2 * v + 1]) << 8;
}

// Destination row j from its source rows resampled across (row first of
// the block at across): the weights as the scan row gives them.
void Down(const IMGResampleState* s, IMGResampleAhead* a, const uint8_t* across, int32_t blockFirst,
          int64_t j, uint8_t* out) {
    Vertical v = RowsOf(s, j);
    const int32_t first = v.first < 0 ? 0 : v.first,
                  last = v.last > s->source->height - 1 ? s->source->height - 1 : v.last;
    const size_t rowBytes = size_t(s->pieceWidth) * s->pixelBytes,
                 values = size_t(s->pieceWidth) * s->samples;
    if (IMGRectHeight(s->sourceRect) == IMGRectHeight(s->destRect)) {
        memcpy(out, across + size_t(first - blockFirst) * rowBytes, rowBytes);
        return;
    }
    uint64_t p = 1;
    int32_t shift = 0;
    while (p < uint64_t(v.n)) p <<= 1, ++shift;
    uint64_t weights[64];
    const uint8_t* rows[64];
    int32_t n = 0;
    uint64_t given = 0;
    for (int32_t r = first; r <= last; ++r, ++n) {
        int64_t units = v.reducing ? ReduceUnits(s, j, r) : v.units[r - v.first];
        uint64_t w = uint64_t(units) * p / uint64_t(v.n);
        if (r == last) w = p - given;
        given += w;
        weights[n] = w;
        rows[n] = across + size_t(r - blockFirst) * rowBytes;
    }
    const int32_t sb = s->sampleBytes;
    if (n == 1) {
        // One row of weight P: the row itself.
        memcpy(out, rows[0], rowBytes);
        return;
    }
    if (sb == 1 && 255 * p < (uint64_t(1) << 32)) {
        const uint8_t *r0 = rows[0], *r1 = rows[1];
        if (n == 2 && weights[0] == weights[1]) {
            // Two rows of P / 2: their mean, floored.
            for (size_t x = 0; x < values; ++x) out[x] = uint8_t((r0[x] & r1[x]) + ((r0[x] ^ r1[x]) >> 1));
            return;
        }
        const uint32_t w0 = uint32_t(weights[0]), w1 = uint32_t(weights[1]);
        if (n == 2 && p <= 65536) {
            // (a w0 + b w1) >> k with w0 + w1 = 2^k is a + floor((b - a) w1
            // / 2^k), from the row of the larger weight; with the smaller
            // weight below 2^(k - 1) its product with 2^(16 - k) fits a
            // signed 16-bit lane, and the floor is the high half of the
            // 16 x 16-bit product, which the compiler does in vector lanes.
            const bool fromFirst = w1 <= w0;
            const uint8_t *base = fromFirst ? r0 : r1, *other = fromFirst ? r1 : r0;
            const int32_t scaled = int32_t((fromFirst ? w1 : w0) << (16 - shift));
            const int16_t weight = int16_t(scaled);
            for (size_t x = 0; x < values; ++x) {
                const int16_t d = int16_t(int16_t(other[x]) - int16_t(base[x]));
                out[x] = uint8_t(base[x] + int16_t((int32_t(d) * weight) >> 16));
            }
            return;
        }
        if (n == 2) {
            for (size_t x = 0; x < values; ++x) out[x] = uint8_t((r0[x] * w0 + r1[x] * w1) >> shift);
            return;
        }
        uint32_t* sums = a->sums;
        for (size_t x = 0; x < values; ++x) sums[x] = r0[x] * w0 + r1[x] * w1;
        for (int32_t r = 2; r < n; ++r) {
            const uint8_t* row = rows[r];
            const uint32_t w = uint32_t(weights[r]);
            for (size_t x = 0; x < values; ++x) sums[x] += row[x] * w;
        }
        for (size_t x = 0; x < values; ++x) out[x] = uint8_t(sums[x] >> shift);
        return;
    }
    for (size_t x = 0; x < values; ++x) {
        uint64_t sum = 0;
        for (int32_t r = 0; r < n; ++r) sum += ValueAt(rows[r], x, sb) * weights[r];
        sum >>= shift;
        if (sb == 1) {
            out[x] = uint8_t(sum);
        } else {
            out[2 * x] = uint8_t(sum);
            out[2 * x + 1] = uint8_t(sum >> 8);
        }
    }
}

// The source rows (clamped) of destination row j.
void SourceRowsOf(const IMGResampleState* s, int64_t j, int32_t* first, int32_t* last) {
    Vertical v = RowsOf(s, j);
    *first = v.first < 0 ? 0 : v.first;
    *last = v.last > s->source->height - 1 ? s->source->height - 1 : v.last;
}

int32_t HalvedRows(IMGResampleState* s, IMGResampleAhead* a, int32_t y0, int32_t y1, uint8_t* out,
                   ptrdiff_t stride) {
    const size_t rows = size_t(y1 - y0 + 1);
    if (!Room(reinterpret_cast<uint8_t**>(&a->sourceRows), &a->sourceRowsRoom, rows * sizeof(int32_t)))
        return -1;
    for (int32_t y = y0; y <= y1; ++y) {
        int32_t first, last;
        SourceRowsOf(s, int64_t(y) - s->destRect.bottom, &first, &last);
        if (last != first + 1) return -1;  // a row clamped at the image's edge
        a->sourceRows[y - y0] = first;
    }
    if (!Room(&a->scratch, &a->scratchRoom, size_t(8) * s->pieceWidth * s->pixelBytes)) return -1;
    return IMGFetchHalvedRows(s->source, s->pixelBytes, a->minColumn, s->pieceWidth, a->sourceRows,
                              int32_t(rows), out, stride, a->scratch);
}

int32_t AveragedRows(IMGResampleState* s, IMGResampleAhead* a, int32_t y0, int32_t y1, uint8_t* out,
                     ptrdiff_t stride) {
    if (!Taps(s, a)) return -1;
    const size_t span = size_t(a->maxColumn - a->minColumn + 1) * s->pixelBytes;
    const size_t rowBytes = size_t(s->pieceWidth) * s->pixelBytes;
    const int64_t bottom = s->destRect.bottom;
    if (a->pairs && IMGRectHeight(s->sourceRect) == 2 * int64_t(IMGRectHeight(s->destRect))) {
        // Halving both ways: each row the floored mean of two rows of
        // pairs' floored means (their weights are equal), straight from the
        // tiles.
        const int32_t halved = HalvedRows(s, a, y0, y1, out, stride);
        if (halved >= 0) return halved;
    }
    // Every row must have a source row; more than 64 rows a destination row
    // take the scan rows' road.
    for (int32_t y = y0; y <= y1; ++y) {
        int32_t first, last;
        SourceRowsOf(s, y - bottom, &first, &last);
        if (first > last || last - first >= 64 || span * size_t(last - first + 1) > 16 * AHEAD_BUDGET)
            return -1;
    }
    for (int32_t y = y0; y <= y1;) {
        // As many destination rows as the budget of source pixels holds.
        int32_t r0, r1, first, last;
        SourceRowsOf(s, y - bottom, &r0, &r1);
        int32_t end = y;
        while (end < y1) {
            SourceRowsOf(s, end + 1 - bottom, &first, &last);
            if (span * size_t(last - r0 + 1) > AHEAD_BUDGET) break;
            r1 = last;
            ++end;
        }
        const size_t rows = size_t(r1 - r0 + 1);
        if (!Room(&a->block, &a->blockRoom, span * rows + AHEAD_SLACK) ||
            !Room(&a->across, &a->acrossRoom, rowBytes * rows) ||
            !Room(&a->scratch, &a->scratchRoom, 2 * (rowBytes + AHEAD_SLACK)) ||
            !Room(reinterpret_cast<uint8_t**>(&a->sums), &a->sumsRoom, rowBytes * sizeof(uint32_t)))
            return -1;
        if (!IMGFetchBlock(s->source, s->pixelBytes, a->minColumn, a->maxColumn, r0, r1, a->block,
                           ptrdiff_t(span)))
            return 0;
        for (size_t r = 0; r < rows; ++r) Across(s, a, a->block + r * span, a->across + r * rowBytes);
        for (int32_t row = y; row <= end; ++row)
            Down(s, a, a->across, r0, row - bottom, out + ptrdiff_t(row - y0) * stride);
        y = end + 1;
    }
    return 1;
}

int32_t NearestRows(IMGResampleState* s, IMGResampleAhead* a, int32_t y0, int32_t y1, uint8_t* out,
                    ptrdiff_t stride) {
    if (!NearestColumns(s, a)) return -1;
    const int32_t count = s->pieceWidth;
    if (a->columns[0] < 0 || a->columns[count - 1] >= s->source->width) return -1;
    const size_t rows = size_t(y1 - y0 + 1);
    if (!Room(reinterpret_cast<uint8_t**>(&a->sourceRows), &a->sourceRowsRoom, rows * sizeof(int32_t)))
        return -1;
    for (int32_t y = y0; y <= y1; ++y) a->sourceRows[y - y0] = NearestSourceRow(s, y);
    return IMGFetchNearestRows(s->source, s->pixelBytes, a->columns, count, a->sourceRows, int32_t(rows), out,
                               stride);
}

// The scan row's road through rows made ahead: -1 when it is not taken.
int32_t ScanAhead(IMGResampleState* s, int32_t y) {
    if (!AheadApplies(s) || y < s->pieceBottom || y > s->pieceTop) return -1;
    IMGResampleAhead* a = s->ahead;
    const size_t rowBytes = size_t(s->pieceWidth) * s->pixelBytes;
    if (!a || a->madeLeft != s->pieceLeft || a->madeWidth != s->pieceWidth || y < a->madeFirst ||
        y > a->madeLast) {
        int32_t top = s->pieceTop < s->destClip.top ? s->pieceTop : s->destClip.top;
        const int32_t most = int32_t(AHEAD_BUDGET / 4 / rowBytes) + 1;
        if (top - y + 1 > most) top = y + most - 1;
        a = Ahead(s);
        if (!a) return -1;
        a->madeWidth = -1;
        if (!Room(&a->made, &a->madeRoom, rowBytes * size_t(top - y + 1))) return -1;
        int32_t made = IMGResampleRows(s, y, top, a->made, ptrdiff_t(rowBytes));
        if (made != 1) return made;
        a->madeFirst = y;
        a->madeLast = top;
        a->madeLeft = s->pieceLeft;
        a->madeWidth = s->pieceWidth;
    }
    // The output row is the made row itself; the state's own row comes back
    // for the rows made one by one (OwnOutput).
    if (!a->ownOutput) a->ownOutput = s->output;
    s->output = a->made + size_t(y - a->madeFirst) * rowBytes;
    s->nearestRow = -1;  // the output no longer holds the nearest road's row
    return 1;
}

// The state's own output row again, for the roads that write into it.
void OwnOutput(IMGResampleState* s) {
    if (s->ahead && s->ahead->ownOutput) s->output = s->ahead->ownOutput;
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
    if (!Layout(s->workingType, &s->samples, &s->sampleBytes)) return 0;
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
        s->conversion = take(size_t(s->conversionPixels) * (s->pixelBytes > 4 ? s->pixelBytes : 4) + 16);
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

int32_t IMGResampleRows(IMGResampleState* s, int32_t y0, int32_t y1, uint8_t* out, ptrdiff_t stride) {
    if (!AheadApplies(s) || y0 > y1 || y0 < s->destClip.bottom || y1 > s->destClip.top) return -1;
    IMGResampleAhead* a = Ahead(s);
    if (!a) return -1;
    return s->kind == 1 ? NearestRows(s, a, y0, y1, out, stride) : AveragedRows(s, a, y0, y1, out, stride);
}

void IMGResampleEnd(IMGResampleState* s) {
    OwnOutput(s);
    FreeAhead(s->ahead);
    s->ahead = nullptr;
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

int32_t IMGScanRowResample(IMGResampleState* state, int32_t y) {
    int32_t made = ScanAhead(state, y);
    if (made >= 0) return made;
    OwnOutput(state);
    return Resample(state, y, false);
}
int32_t IMGScanRowResampleMasked(IMGResampleState* state, int32_t y) {
    OwnOutput(state);
    return Resample(state, y, true);
}

int32_t IMGScanRowNearest(IMGResampleState* s, int32_t y) {
    if (y < s->destClip.bottom || y > s->destClip.top) return 0;
    const int32_t made = ScanAhead(s, y);
    if (made >= 0) return made;
    OwnOutput(s);
    const int64_t sw = IMGRectWidth(s->sourceRect), dw = IMGRectWidth(s->destRect);
    const int32_t r = NearestSourceRow(s, y);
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
        if (!IMGFetchConvertedRow(s, r, x, int32_t(end))) return 0;
        ok = s->fetchers.nearest(s->output, 0, s->conversion, 0, int32_t(dw), int32_t(sw), count, nullptr,
                                 x < 0 ? 0 : x, r, error);
    } else {
        ok = s->fetchers.nearest(s->output, 0, nullptr, 0, int32_t(dw), int32_t(sw), count, s->source, x, r,
                                 error);
    }
    if (!ok) return 0;
    s->nearestRow = r;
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
                ok = Replicate(s->workingType, out, count);
            }
        }
        if (!IMGUnlockTile(tile) || !ok) return 0;
        column = end + 1;
    }
    return 1;
}
