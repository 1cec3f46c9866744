// The row fetchers: one source row resampled horizontally into a row of the
// working type, read from a row in memory or straight from an image's tiles.
// Sums and interpolation products are 64-bit, so no destination or source
// width can overflow them.
#include <string.h>

#include "raster/core/imgengine.h"
#include "raster/core/imgpixel.h"

namespace {

// The sample layout of a family member: samples of one or two bytes (16-bit
// samples low byte first), or single bits.
struct Layout {
    int32_t samples;
    int32_t sampleBytes;
    bool bits;
    int32_t Bytes() const { return samples * sampleBytes; }
};
constexpr Layout kRGB24 = {3, 1, false}, kCMYK32 = {4, 1, false}, kGray8 = {1, 1, false},
                 kHexa48 = {6, 1, false}, kRGB48 = {3, 2, false}, kGray16 = {1, 2, false},
                 kBitmap1 = {1, 1, true};
enum { MAX_SAMPLES = 6 };

struct Samples {
    uint32_t v[MAX_SAMPLES];
};

bool BitAt(const uint8_t* row, int64_t index) { return (row[index >> 3] >> (7 - (index & 7))) & 1; }

void Decode(const Layout& l, const uint8_t* p, int64_t bitIndex, Samples* s) {
    if (l.bits) {
        s->v[0] = BitAt(p, bitIndex) ? 1 : 0;
    } else if (l.sampleBytes == 1) {
        for (int32_t k = 0; k < l.samples; ++k) s->v[k] = p[k];
    } else {
        for (int32_t k = 0; k < l.samples; ++k) s->v[k] = p[2 * k] | uint32_t(p[2 * k + 1]) << 8;
    }
}

void Store(const Layout& l, uint8_t* dst, int32_t dstBitOffset, int32_t i, const Samples& s) {
    if (l.bits) {
        int64_t at = int64_t(dstBitOffset) + i;
        uint8_t mask = uint8_t(0x80 >> (at & 7));
        if (s.v[0])
            dst[at >> 3] |= mask;
        else
            dst[at >> 3] &= uint8_t(~mask);
        return;
    }
    uint8_t* p = dst + int64_t(i) * l.Bytes();
    if (l.sampleBytes == 1) {
        for (int32_t k = 0; k < l.samples; ++k) p[k] = uint8_t(s.v[k]);
    } else {
        for (int32_t k = 0; k < l.samples; ++k) {
            p[2 * k] = uint8_t(s.v[k]);
            p[2 * k + 1] = uint8_t(s.v[k] >> 8);
        }
    }
}

// The pixel of a solid tile: the value bytes of its colour (a 1-bit
// image's pixel set when any value is), or its palette index.
bool SolidPixelBytes(const IMGImage* image, const CLRColor* color, bool bits, uint8_t* pixel) {
    if (!color) return false;
    memset(pixel, 0, 8);
    if (color->model == CLR_MODEL_PALETTE_INDEX) {
        pixel[0] = bits ? ((color->value.bytes[0] & 1) ? 0x80 : 0) : color->value.bytes[0];
        return true;
    }
    if (image->type == IMG_TYPE_HEXACHROME48) {
        memcpy(pixel, reinterpret_cast<const uint8_t*>(color) + 6, 6);
        return true;
    }
    if (!IMGColorToPixel(pixel, color)) return false;
    if (bits) pixel[0] = pixel[0] ? 0x80 : 0;
    return true;
}

// Pixels of one source row by column: from a row in memory whose first pixel
// is column `first` (at a bit offset for 1-bit rows), or from the tiles of
// an image row, each locked for reading (solid tiles stay solid) while the
// walk is on it.
class RowReader {
public:
    RowReader(const Layout& layout, const uint8_t* row, int32_t bitOffset, IMGImage* image, int32_t first,
              int32_t y)
        : l_(layout), row_(row), bitOffset_(bitOffset), image_(image), first_(first), y_(y) {}
    ~RowReader() { Release(); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // False when the column lies outside the image or a tile cannot be
    // locked.
    bool Read(int32_t column, Samples* s) {
        if (!image_) {
            int64_t i = int64_t(column) - first_;
            if (l_.bits)
                Decode(l_, row_, bitOffset_ + i, s);
            else
                Decode(l_, row_ + i * l_.Bytes(), 0, s);
            return true;
        }
        if (column < 0 || column >= image_->width || y_ < 0 || y_ >= image_->height) return false;
        if (!tile_ || column < tile_->rect.left || column > tile_->rect.right) {
            Release();
            IMGTile* tile = IMGTileAt(image_, column, y_);
            if (!tile || !IMGLockTileReadSolid(tile)) return false;
            tile_ = tile;
            if (!tile->data) {
                if (!SolidPixelBytes(image_, IMGTileSolidColor(tile), l_.bits, solid_)) return false;
            } else {
                tileRow_ = tile->data + int64_t(y_ - tile->rect.bottom) * tile->rowBytes;
            }
        }
        if (!tile_->data) {
            Decode(l_, solid_, 0, s);
            return true;
        }
        int64_t i = int64_t(column) - tile_->rect.left;
        if (l_.bits)
            Decode(l_, tileRow_, i, s);
        else
            Decode(l_, tileRow_ + i * l_.Bytes(), 0, s);
        return true;
    }

private:
    void Release() {
        if (tile_) IMGUnlockTile(tile_);
        tile_ = nullptr;
    }

    Layout l_;
    const uint8_t* row_;
    int32_t bitOffset_;
    IMGImage* image_;
    int32_t first_, y_;
    IMGTile* tile_ = nullptr;
    const uint8_t* tileRow_ = nullptr;
    uint8_t solid_[8] = {};
};

// The transparency of source pixels: a pixel counts where the transparency
// image's pixel at the same point less (left, bottom) is not 0. Points
// outside the transparency image do not count; without one every pixel
// counts.
class Transparency {
public:
    Transparency(IMGImage* image, int32_t left, int32_t bottom, int32_t y)
        : image_(image), left_(left), reader_(kGray8, nullptr, 0, image, 0, y - bottom), y_(y - bottom) {}
    // -1 when a tile cannot be locked, else 1 (counts) or 0.
    int32_t Counts(int32_t column) {
        if (!image_) return 1;
        int64_t x = int64_t(column) - left_;
        if (x < 0 || x >= image_->width || y_ < 0 || y_ >= image_->height) return 0;
        Samples s = {};
        if (!reader_.Read(int32_t(x), &s)) return -1;
        return s.v[0] != 0;
    }

private:
    IMGImage* image_;
    int32_t left_;
    RowReader reader_;
    int32_t y_;
};

int32_t FetchNearest(const Layout& l, uint8_t* dst, int32_t dstBitOffset, const uint8_t* src,
                     int32_t srcBitOffset, int32_t dw, int32_t sw, int32_t count, IMGImage* image, int32_t x,
                     int32_t y, int32_t error) {
    if (dw <= 0 || sw <= 0) return 0;
    RowReader reader(l, src, srcBitOffset, image, x, y);
    int64_t e = error;
    int32_t column = x, done = 0;
    Samples s;
    while (done < count) {
        if (e >= sw) {
            if (!reader.Read(column, &s)) return 0;
            while (e >= sw && done < count) {
                Store(l, dst, dstBitOffset, done++, s);
                e -= sw;
            }
        }
        e += dw;
        ++column;
    }
    return 1;
}

// Adds units of the samples of s to the sums: through the ramp for a whole
// source pixel of 8-bit samples when the ramp holds the products exactly.
inline void Add(const Layout& l, uint64_t* sums, const Samples& s, uint64_t units, const uint32_t* ramp,
                int32_t dw) {
    if (ramp && units == uint64_t(dw) && l.sampleBytes == 1 && uint64_t(dw) * 255 <= 0xFFFFFFFFu) {
        for (int32_t k = 0; k < l.samples; ++k) sums[k] += ramp[s.v[k]];
    } else {
        for (int32_t k = 0; k < l.samples; ++k) sums[k] += uint64_t(s.v[k]) * units;
    }
}

int32_t FetchReduce(const Layout& l, const uint32_t* ramp, uint8_t* dst, int32_t dw, const uint8_t* src,
                    int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y, int32_t carry,
                    uint8_t* maskOut, bool masked, IMGImage* transparency, int32_t transLeft,
                    int32_t transBottom) {
    if (dw <= 0 || sw <= 0) return 0;
    RowReader reader(l, src, 0, image, x, y);
    Transparency trans(masked ? transparency : nullptr, transLeft, transBottom, y);
    int32_t column = x;
    int64_t avail = carry > 0 && carry <= dw ? carry : dw;  // units left in the current source pixel
    bool loaded = false;
    int32_t counts = 1;
    Samples s;
    for (int32_t i = 0; i < count; ++i) {
        uint64_t sums[MAX_SAMPLES] = {}, units = 0;
        int64_t need = sw;
        while (need > 0) {
            if (!loaded) {
                if (!reader.Read(column, &s)) return 0;
                counts = trans.Counts(column);
                if (counts < 0) return 0;
                loaded = true;
            }
            int64_t take = avail < need ? avail : need;
            if (counts) {
                Add(l, sums, s, uint64_t(take), ramp, dw);
                units += uint64_t(take);
            }
            need -= take;
            avail -= take;
            if (avail == 0) {
                ++column;
                avail = dw;
                loaded = false;
            }
        }
        if (masked) {
            maskOut[i] = units ? 255 : 0;
            if (!units) continue;
        } else {
            units = uint64_t(sw);
        }
        Samples out;
        for (int32_t k = 0; k < l.samples; ++k) out.v[k] = uint32_t(sums[k] / units);
        Store(l, dst, 0, i, out);
    }
    return 1;
}

// Interpolation between neighbouring source pixels, centred: output i sits
// at (2i + 1) x SW - DW in units of 1/(2 x DW) source pixel; offset is that
// position for the first output.
int32_t FetchEnlarge(const Layout& l, uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw, int32_t count,
                     IMGImage* image, int32_t srcLeft, int32_t x, int32_t y, int64_t offset, uint8_t* maskOut,
                     bool masked, IMGImage* transparency, int32_t transLeft, int32_t transBottom) {
    if (dw <= 0 || sw <= 0) return 0;
    RowReader reader(l, src, 0, image, x, y);
    Transparency trans(masked ? transparency : nullptr, transLeft, transBottom, y);
    // The two columns last read, so that a pair crossing a tile edge does
    // not lock the tiles in turn.
    int32_t cachedColumn[2] = {-1, -1}, cachedCounts[2] = {0, 0};
    Samples cached[2];
    int32_t next = 0;
    auto read = [&](int32_t column, Samples* s, int32_t* counts) {
        for (int32_t c = 0; c < 2; ++c) {
            if (cachedColumn[c] == column) {
                *s = cached[c];
                *counts = cachedCounts[c];
                return true;
            }
        }
        if (!reader.Read(column, s)) return false;
        *counts = trans.Counts(column);
        if (*counts < 0) return false;
        cachedColumn[next] = column;
        cached[next] = *s;
        cachedCounts[next] = *counts;
        next ^= 1;
        return true;
    };
    // One source pixel as the output (the equal-width copy and the repeated
    // edges).
    auto single = [&](int32_t i, int32_t column) {
        Samples s;
        int32_t counts;
        if (!read(column, &s, &counts)) return false;
        if (masked) maskOut[i] = counts ? 255 : 0;
        if (!masked || counts) Store(l, dst, 0, i, s);
        return true;
    };
    if (dw == sw) {
        for (int32_t i = 0; i < count; ++i)
            if (!single(i, x + i)) return 0;
        return 1;
    }
    const int64_t h = 2 * int64_t(dw), last = int64_t(srcLeft) + sw - 1;
    int64_t position = offset;
    for (int32_t i = 0; i < count; ++i, position += 2 * int64_t(sw)) {
        if (position < 0) {
            if (!single(i, srcLeft)) return 0;
            continue;
        }
        int64_t column = srcLeft + position / h, f = position % h;
        if (column >= last) {
            if (!single(i, int32_t(last))) return 0;
            continue;
        }
        Samples a, b;
        int32_t ca, cb;
        if (!read(int32_t(column), &a, &ca) || !read(int32_t(column + 1), &b, &cb)) return 0;
        if (masked && !(ca && cb)) {
            maskOut[i] = (ca || cb) ? 255 : 0;
            if (ca)
                Store(l, dst, 0, i, a);
            else if (cb)
                Store(l, dst, 0, i, b);
            continue;
        }
        if (masked) maskOut[i] = 255;
        Samples out;
        for (int32_t k = 0; k < l.samples; ++k)
            out.v[k] =
                uint32_t((uint64_t(a.v[k]) * uint64_t(h - f) + uint64_t(b.v[k]) * uint64_t(f)) / uint64_t(h));
        Store(l, dst, 0, i, out);
    }
    return 1;
}

}  // namespace

#define IMG_FETCH_MEMBERS(Name, layout)                                                                     \
    int32_t IMGFetchReduce##Name(const uint32_t* ramp, uint8_t* dst, int32_t dw, const uint8_t* src,        \
                                 int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y,          \
                                 int32_t carry) {                                                           \
        return FetchReduce(layout, ramp, dst, dw, src, sw, count, image, x, y, carry, nullptr, false,       \
                           nullptr, 0, 0);                                                                  \
    }                                                                                                       \
    int32_t IMGFetchEnlarge##Name(uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw, int32_t count,  \
                                  IMGImage* image, int32_t srcLeft, int32_t x, int32_t y, int64_t offset) { \
        return FetchEnlarge(layout, dst, dw, src, sw, count, image, srcLeft, x, y, offset, nullptr, false,  \
                            nullptr, 0, 0);                                                                 \
    }                                                                                                       \
    int32_t IMGFetchReduceMasked##Name(const uint32_t* ramp, uint8_t* dst, int32_t dw, const uint8_t* src,  \
                                       int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y,    \
                                       uint8_t* maskOut, IMGImage* transparency, int32_t transLeft,         \
                                       int32_t transBottom, int32_t carry) {                                \
        return FetchReduce(layout, ramp, dst, dw, src, sw, count, image, x, y, carry, maskOut, true,        \
                           transparency, transLeft, transBottom);                                           \
    }                                                                                                       \
    int32_t IMGFetchEnlargeMasked##Name(uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw,           \
                                        int32_t count, IMGImage* image, int32_t srcLeft, int32_t x,         \
                                        int32_t y, uint8_t* maskOut, IMGImage* transparency,                \
                                        int32_t transLeft, int32_t transBottom, int64_t offset) {           \
        return FetchEnlarge(layout, dst, dw, src, sw, count, image, srcLeft, x, y, offset, maskOut, true,   \
                            transparency, transLeft, transBottom);                                          \
    }

#define IMG_FETCH_NEAREST(Name, layout)                                                               \
    int32_t IMGFetchNearest##Name(uint8_t* dst, int32_t dstBitOffset, const uint8_t* src,             \
                                  int32_t srcBitOffset, int32_t dw, int32_t sw, int32_t count,        \
                                  IMGImage* image, int32_t x, int32_t y, int32_t error) {             \
        return FetchNearest(layout, dst, dstBitOffset, src, srcBitOffset, dw, sw, count, image, x, y, \
                            error);                                                                   \
    }

IMG_FETCH_NEAREST(RGB24, kRGB24)
IMG_FETCH_NEAREST(CMYK32, kCMYK32)
IMG_FETCH_NEAREST(Gray8, kGray8)
IMG_FETCH_NEAREST(Hexachrome48, kHexa48)
IMG_FETCH_NEAREST(RGB48, kRGB48)
IMG_FETCH_NEAREST(Gray16, kGray16)
IMG_FETCH_NEAREST(Bitmap1, kBitmap1)
IMG_FETCH_MEMBERS(RGB24, kRGB24)
IMG_FETCH_MEMBERS(CMYK32, kCMYK32)
IMG_FETCH_MEMBERS(Gray8, kGray8)
IMG_FETCH_MEMBERS(Hexachrome48, kHexa48)
IMG_FETCH_MEMBERS(RGB48, kRGB48)
IMG_FETCH_MEMBERS(Gray16, kGray16)

IMGFetchers IMGFetchersOfType(int32_t workingType) {
#define IMG_FETCHERS_OF(Name)                                                                           \
    IMGFetchers {                                                                                       \
        IMGFetchNearest##Name, IMGFetchReduce##Name, IMGFetchEnlarge##Name, IMGFetchReduceMasked##Name, \
            IMGFetchEnlargeMasked##Name                                                                 \
    }
    switch (workingType) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            return IMG_FETCHERS_OF(RGB24);
        case IMG_TYPE_CMYK32:
            return IMG_FETCHERS_OF(CMYK32);
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
        case IMG_TYPE_PALETTE:
            return IMG_FETCHERS_OF(Gray8);
        case IMG_TYPE_HEXACHROME48:
            return IMG_FETCHERS_OF(Hexachrome48);
        case IMG_TYPE_RGB48:
            return IMG_FETCHERS_OF(RGB48);
        case IMG_TYPE_GRAY16:
            return IMG_FETCHERS_OF(Gray16);
        case IMG_TYPE_BITMAP1:
            return IMGFetchers{IMGFetchNearestBitmap1, nullptr, nullptr, nullptr, nullptr};
        default:
            return IMGFetchers{nullptr, nullptr, nullptr, nullptr, nullptr};
    }
#undef IMG_FETCHERS_OF
}

void IMGBuildRamp(uint32_t* ramp, int32_t step) {
    for (uint32_t v = 0; v < 256; ++v) ramp[v] = v * uint32_t(step);
}

IMGTile* IMGTileAt(const IMGImage* image, int32_t x, int32_t y) {
    if (!image || x < 0 || y < 0 || !image->tileRows || image->tileWidth <= 0 || image->tileHeight <= 0)
        return nullptr;
    int32_t column = x / image->tileWidth, row = y / image->tileHeight;
    if (column >= image->tilesAcross || row >= image->tilesDown) return nullptr;
    return &image->tileRows[row][column];
}

namespace {

// The moves of a run's pixels into dst, pixel i from at(i): moves of a
// fixed size, so that the compiler makes each one or two plain moves.
// Three-byte pixels move as four bytes for the first `wide` (the next
// pixel's move writes over the spare byte), then as three.
template <int B, typename At>
void GatherPixels(uint8_t* dst, At at, int32_t count) {
    for (int32_t i = 0; i < count; ++i) memcpy(dst + size_t(i) * B, at(i), B);
}

template <typename At>
void GatherThree(uint8_t* dst, At at, int32_t from, int32_t count, int32_t wide) {
    int32_t i = from;
    for (; i < wide; ++i) memcpy(dst + size_t(i) * 3, at(i), 4);
    for (; i < count; ++i) memcpy(dst + size_t(i) * 3, at(i), 3);
}

template <typename At>
void GatherBy(int32_t pixelBytes, uint8_t* dst, At at, int32_t count, int32_t wide) {
    switch (pixelBytes) {
        case 1:
            return GatherPixels<1>(dst, at, count);
        case 2:
            return GatherPixels<2>(dst, at, count);
        case 3:
            return GatherThree(dst, at, 0, count, wide);
        case 4:
            return GatherPixels<4>(dst, at, count);
        case 6:
            return GatherPixels<6>(dst, at, count);
        default:
            for (int32_t i = 0; i < count; ++i)
                memcpy(dst + size_t(i) * pixelBytes, at(i), size_t(pixelBytes));
    }
}

// Pixels at the run's byte offsets in the tile row.
void Gather(int32_t pixelBytes, uint8_t* dst, const uint8_t* tileRow, const uint32_t* offsets, int32_t count,
            int32_t wide) {
    GatherBy(
        pixelBytes, dst, [tileRow, offsets](int32_t i) { return tileRow + offsets[i]; }, count, wide);
}

// The same moves when the run's columns are evenly spaced: from is the
// run's first pixel in the tile row, step the bytes between two of its
// pixels, so no offset is read a pixel. Three-byte pixels of every other
// column (a 2x reduction) move two outputs a step: the first pixel's three
// bytes and the second's four in one eight-byte write, whose last bytes the
// next outputs write over.
void GatherEvenly(int32_t pixelBytes, uint8_t* dst, const uint8_t* from, size_t step, int32_t count,
                  int32_t wide) {
    auto at = [from, step](int32_t i) { return from + size_t(i) * step; };
    if (pixelBytes != 3 || step != 6) return GatherBy(pixelBytes, dst, at, count, wide);
    int32_t i = 0;
    for (; i + 1 < wide; i += 2) {
        uint64_t low;
        uint32_t high;
        memcpy(&low, at(i), 8);
        memcpy(&high, at(i + 1), 4);
        const uint64_t pair = (low & 0xFFFFFFu) | (uint64_t(high) << 24);
        memcpy(dst + size_t(i) * 3, &pair, 8);
    }
    GatherThree(dst, at, i, count, wide);
}

// count copies of one pixel.
void Repeat(uint8_t* dst, const uint8_t* pixel, int32_t pixelBytes, int64_t count) {
    if (count <= 0) return;
    memcpy(dst, pixel, size_t(pixelBytes));
    size_t done = size_t(pixelBytes), all = size_t(count) * pixelBytes;
    while (done < all) {
        size_t step = done < all - done ? done : all - done;
        memcpy(dst + done, dst, step);
        done += step;
    }
}

// The rows ahead of the one being moved whose pixels the nearest rows ask
// for: a tile's row is a few hundred bytes, too short a stream for the
// processor's own prefetch to meet in time (measured on the 2x reduction of
// 64 megapixels: one row ahead 27 ms, four rows 21 ms).
constexpr int32_t kRowsPrefetched = 4;
// The most output pixels of one run through a tile: their byte offsets in
// the tile row are formed once for all the rows of the run.
constexpr int32_t kRunMost = 1024;

// The tile holding (x, y), locked for reading with solid tiles kept solid,
// and its solid pixel; null when it cannot be had.
IMGTile* LockAt(IMGImage* image, int32_t x, int32_t y, uint8_t* solid) {
    IMGTile* tile = IMGTileAt(image, x, y);
    if (!tile || !IMGLockTileReadSolid(tile)) return nullptr;
    if (!tile->data && !SolidPixelBytes(image, IMGTileSolidColor(tile), false, solid)) {
        IMGUnlockTile(tile);
        return nullptr;
    }
    return tile;
}

}  // namespace

int32_t IMGFetchNearestRows(IMGImage* image, int32_t pixelBytes, const int32_t* columns, int32_t count,
                            const int32_t* sourceRows, int32_t rows, uint8_t* out, ptrdiff_t stride) {
    if (!image || count <= 0 || rows <= 0 || image->bitsPerPixel != pixelBytes * 8) return 0;
    if (columns[0] < 0 || columns[count - 1] >= image->width || sourceRows[0] < 0 ||
        sourceRows[rows - 1] >= image->height)
        return 0;
    uint8_t solid[8];
    for (int32_t n = 0; n < rows;) {
        // The rows of one band of tiles, each tile of the band locked once.
        const int32_t band = sourceRows[n] / image->tileHeight;
        int32_t end = n + 1;
        while (end < rows && sourceRows[end] / image->tileHeight == band) ++end;
        for (int32_t a = 0; a < count;) {
            const int32_t across = columns[a] / image->tileWidth;
            int32_t b = a + 1;
            while (b < count && b - a < kRunMost && columns[b] / image->tileWidth == across) ++b;
            IMGTile* tile = LockAt(image, columns[a], sourceRows[n], solid);
            if (!tile) return 0;
            const size_t first = size_t(columns[a] - tile->rect.left) * pixelBytes,
                         last = size_t(columns[b - 1] - tile->rect.left) * pixelBytes;
            uint32_t offsets[kRunMost];
            for (int32_t k = a; k < b; ++k)
                offsets[k - a] = uint32_t(columns[k] - tile->rect.left) * pixelBytes;
            // Evenly spaced columns (a reduction by a whole factor) take
            // the moves without the offsets.
            const int32_t spacing = b - a > 1 ? columns[a + 1] - columns[a] : 0;
            bool even = spacing > 0;
            for (int32_t k = a + 2; even && k < b; ++k) even = columns[k] - columns[k - 1] == spacing;
            const size_t step = size_t(spacing) * pixelBytes;
            // Three-byte pixels move as four bytes, except from the tile row's
            // last column (whose fourth byte may lie past the tile's memory)
            // and for the run's last pixel (whose fourth byte is not the
            // run's).
            int32_t wide = b - a - 1;
            while (wide > 0 && columns[a + wide - 1] >= tile->rect.right) --wide;
            // A later row's pixels on their way while this one moves: at
            // the first row the rows up to the distance, then one a row.
            auto prefetch = [&](int32_t m) {
                if (!tile->data || m >= end || sourceRows[m] == sourceRows[m - 1]) return;
                const uint8_t* row =
                    tile->data + ptrdiff_t(sourceRows[m] - tile->rect.bottom) * tile->rowBytes;
                const uint8_t* to = row + last + pixelBytes - 1;
                for (const uint8_t* at = row + first; at < to; at += 64) __builtin_prefetch(at);
                __builtin_prefetch(to);
            };
            for (int32_t k = 1; k < kRowsPrefetched; ++k) prefetch(n + k);
            for (int32_t m = n; m < end; ++m) {
                if (m > n && sourceRows[m] == sourceRows[m - 1]) continue;
                uint8_t* dst = out + m * stride + ptrdiff_t(a) * pixelBytes;
                prefetch(m + kRowsPrefetched);
                const uint8_t* tileRow =
                    tile->data ? tile->data + ptrdiff_t(sourceRows[m] - tile->rect.bottom) * tile->rowBytes
                               : nullptr;
                if (tileRow && even)
                    GatherEvenly(pixelBytes, dst, tileRow + first, step, b - a, wide);
                else if (tileRow)
                    Gather(pixelBytes, dst, tileRow, offsets, b - a, wide);
                else
                    Repeat(dst, solid, pixelBytes, b - a);
                // The rows that take the same source row are copied at once,
                // so that the rows are written in their order.
                for (int32_t k = m + 1; k < end && sourceRows[k] == sourceRows[m]; ++k)
                    memcpy(dst + (k - m) * stride, dst, size_t(b - a) * pixelBytes);
            }
            if (!IMGUnlockTile(tile)) return 0;
            a = b;
        }
        n = end;
    }
    return 1;
}

int32_t IMGFetchBlock(IMGImage* image, int32_t pixelBytes, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                      uint8_t* out, ptrdiff_t stride) {
    if (!image || x1 < x0 || y1 < y0 || x0 < 0 || y0 < 0 || x1 >= image->width || y1 >= image->height ||
        image->bitsPerPixel != pixelBytes * 8)
        return 0;
    uint8_t solid[8];
    for (int32_t y = y0; y <= y1;) {
        // One band of tiles: every tile of it locked once for its rows.
        const int32_t top = (y / image->tileHeight + 1) * image->tileHeight - 1;
        const int32_t last = top < y1 ? top : y1;
        for (int32_t x = x0; x <= x1;) {
            IMGTile* tile = LockAt(image, x, y, solid);
            if (!tile) return 0;
            const int32_t end = tile->rect.right < x1 ? tile->rect.right : x1;
            const size_t bytes = size_t(end - x + 1) * pixelBytes;
            for (int32_t r = y; r <= last; ++r) {
                uint8_t* dst = out + ptrdiff_t(r - y0) * stride + ptrdiff_t(x - x0) * pixelBytes;
                if (tile->data)
                    memcpy(dst,
                           tile->data + ptrdiff_t(r - tile->rect.bottom) * tile->rowBytes +
                               ptrdiff_t(x - tile->rect.left) * pixelBytes,
                           bytes);
                else
                    Repeat(dst, solid, pixelBytes, end - x + 1);
            }
            if (!IMGUnlockTile(tile)) return 0;
            x = end + 1;
        }
        y = last + 1;
    }
    return 1;
}

namespace {

inline uint8_t FlooredMean(uint8_t x, uint8_t y) { return uint8_t((x & y) + ((x ^ y) >> 1)); }

// Moves of M bytes a pixel of B bytes; the last pixel by B bytes, so that
// nothing is written past it.
template <int B, int M = B>
void KeepEveryOtherPixel(uint8_t* dst, const uint8_t* from, int32_t count) {
    for (int32_t i = 0; i + 1 < count; ++i) memcpy(dst + size_t(i) * B, from + size_t(2 * i) * B, M);
    if (count > 0) memcpy(dst + size_t(count - 1) * B, from + size_t(2 * (count - 1)) * B, B);
}

// count outputs from 2 x count pixels of two rows: the floored mean of the
// floored means of each row's pair. Every byte with the byte a pixel on,
// then every other pixel kept.
void HalvePairs(uint8_t* dst, const uint8_t* low, const uint8_t* high, int32_t count, int32_t pixelBytes,
                uint8_t* means) {
    const size_t bytes = (size_t(2) * count - 1) * pixelBytes;
    for (size_t n = 0; n < bytes; ++n)
        means[n] =
            FlooredMean(FlooredMean(low[n], low[n + pixelBytes]), FlooredMean(high[n], high[n + pixelBytes]));
    IMGKeepEveryOtherPixel(dst, means, count, pixelBytes);
}

}  // namespace

void IMGKeepEveryOtherPixel(uint8_t* dst, const uint8_t* from, int32_t count, int32_t pixelBytes) {
    switch (pixelBytes) {
        case 1:
            return KeepEveryOtherPixel<1>(dst, from, count);
        case 3:
            return KeepEveryOtherPixel<3, 4>(dst, from, count);
        case 4:
            return KeepEveryOtherPixel<4>(dst, from, count);
        case 6:
            return KeepEveryOtherPixel<6>(dst, from, count);
        default:
            for (int32_t i = 0; i < count; ++i)
                memcpy(dst + size_t(i) * pixelBytes, from + size_t(2 * i) * pixelBytes, size_t(pixelBytes));
    }
}

int32_t IMGFetchHalvedRows(IMGImage* image, int32_t pixelBytes, int32_t x0, int32_t count,
                           const int32_t* lowRows, int32_t rows, uint8_t* out, ptrdiff_t stride,
                           uint8_t* scratch) {
    if (!image || count <= 0 || rows <= 0 || image->bitsPerPixel != pixelBytes * 8) return 0;
    const int32_t x1 = x0 + 2 * count - 1, th = image->tileHeight, tw = image->tileWidth;
    if (x0 < 0 || x1 >= image->width || lowRows[0] < 0 || lowRows[rows - 1] + 1 >= image->height) return 0;
    if (tw % 2 || x0 % 2) return -1;  // a pair would lie across two tiles
    const size_t span = size_t(2) * count * pixelBytes;
    uint8_t* stitch[2] = {scratch, scratch + span};  // low rows kept from the band below
    uint8_t* solidRow = scratch + 2 * span;
    uint8_t* means = scratch + 3 * span;
    uint8_t solid[8];
    int32_t kept = -1;  // the row in stitch[0]
    for (int32_t n = 0; n < rows;) {
        // The rows whose high row lies in this band; the first may have its
        // low row in the band below, kept in a stitch row.
        const int32_t band = (lowRows[n] + 1) / th;
        int32_t end = n + 1;
        while (end < rows && (lowRows[end] + 1) / th == band) ++end;
        const bool lowBelow = lowRows[n] / th != band;
        const bool keepNext = end < rows && lowRows[end] / th == band;
        // A low row whose band no group before went through.
        if (lowBelow && kept != lowRows[n] &&
            !IMGFetchBlock(image, pixelBytes, x0, x1, lowRows[n], lowRows[n], stitch[0], ptrdiff_t(span)))
            return 0;
        for (int32_t c = x0; c <= x1;) {
            IMGTile* tile = LockAt(image, c, band * th, solid);
            if (!tile) return 0;
            const int32_t last = tile->rect.right < x1 ? tile->rect.right : x1;
            const int32_t a = (c - x0) / 2, pairs = (last - c + 1) / 2;
            const size_t at = size_t(c - x0) * pixelBytes;
            auto rowOf = [&](int32_t r) -> const uint8_t* {
                if (!tile->data) return solidRow;
                return tile->data + ptrdiff_t(r - tile->rect.bottom) * tile->rowBytes +
                       ptrdiff_t(c - tile->rect.left) * pixelBytes;
            };
            if (!tile->data) Repeat(solidRow, solid, pixelBytes, int64_t(last - c + 1));
            for (int32_t m = n; m < end; ++m) {
                const uint8_t* low = m == n && lowBelow ? stitch[0] + at : rowOf(lowRows[m]);
                HalvePairs(out + m * stride + ptrdiff_t(a) * pixelBytes, low, rowOf(lowRows[m] + 1), pairs,
                           pixelBytes, means);
            }
            if (keepNext) memcpy(stitch[1] + at, rowOf(lowRows[end]), size_t(last - c + 1) * pixelBytes);
            if (!IMGUnlockTile(tile)) return 0;
            c = last + 1;
        }
        uint8_t* swap = stitch[0];
        stitch[0] = stitch[1];
        stitch[1] = swap;
        kept = keepNext ? lowRows[end] : -1;
        n = end;
    }
    return 1;
}
