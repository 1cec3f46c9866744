// Test support for the raster engine: images of every pixel type in each of
// the four storages (heap, cache, solid cache tiles, tiles shared with a
// source image), their pixels read and written through tile locks, and a
// runner that applies one operation to every storage of the same image and
// requires the same pixels from all. The cache tests and the later
// compositing tests share it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "raster/core/imgcache.h"
#include "raster/core/imgcontext.h"
#include "raster/core/imgimage.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgregion.h"
#include "raster/core/imgregionimage.h"

namespace imgtest {

// An RGB colour record in the converted form (value bytes blue, green, red).
inline CLRColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    CLRColor c = {};
    CLRSetConvertedHeader(&c, CLR_MODEL_RGB255);
    c.value.bytes[0] = b;
    c.value.bytes[1] = g;
    c.value.bytes[2] = r;
    return c;
}

// A palette-index colour record in the converted form.
inline CLRColor Index(uint8_t index) {
    CLRColor c = {};
    CLRSetConvertedHeader(&c, CLR_MODEL_PALETTE_INDEX);
    c.value.bytes[0] = index;
    return c;
}

enum class Storage { Heap, Cached, Solid, Shared };

inline const char* StorageName(Storage s) {
    switch (s) {
        case Storage::Heap:
            return "heap";
        case Storage::Cached:
            return "cached";
        case Storage::Solid:
            return "solid";
        case Storage::Shared:
            return "shared";
    }
    return "?";
}

// A pixel type with its bits (palette images: 1, 4 or 8) and a size.
struct Shape {
    int32_t type;
    int32_t bits;
    int32_t width, height;
};

inline std::string ShapeName(const Shape& s) {
    return "type " + std::to_string(s.type) + "/" + std::to_string(s.bits) + " bits " +
           std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Every type the engine creates, at a size of several tiles with partial
// last tiles.
inline std::vector<Shape> EveryType(int32_t width = 300, int32_t height = 270) {
    return {{IMG_TYPE_RGB24, 24, width, height},  {IMG_TYPE_CMYK32, 32, width, height},
            {IMG_TYPE_GRAY8, 8, width, height},   {IMG_TYPE_BITMAP1, 1, width * 3, height * 3},
            {IMG_TYPE_PALETTE, 8, width, height}, {IMG_TYPE_PALETTE, 4, width, height},
            {IMG_TYPE_PALETTE, 1, width, height}, {IMG_TYPE_LAB24, 24, width, height},
            {IMG_TYPE_RGB48, 48, width, height},  {IMG_TYPE_HEXACHROME48, 48, width, height},
            {IMG_TYPE_GRAY16, 16, width, height}, {IMG_TYPE_MASK8, 8, width, height}};
}

// A palette of 256 greys, or of 2 and 16 entries for the narrow widths.
inline IMGPalette* TestPalette(int32_t bits) {
    static IMGPalette palettes[3];
    int slot = bits == 1 ? 0 : bits == 4 ? 1 : 2;
    IMGPalette* p = &palettes[slot];
    p->count = static_cast<int16_t>(bits == 1 ? 2 : bits == 4 ? 16 : 256);
    for (int i = 0; i < p->count; ++i) {
        uint8_t v = static_cast<uint8_t>(i * 255 / (p->count - 1));
        p->entries[i][0] = p->entries[i][1] = p->entries[i][2] = v;
    }
    return p;
}

struct ContextDeleter {
    void operator()(IMGOpContext* c) const { IMGDestroyOpContext(c); }
};
typedef std::unique_ptr<IMGOpContext, ContextDeleter> ContextPtr;

struct PaletteDeleter {
    void operator()(IMGPalette* p) const { IMGDestroyPalette(p); }
};
typedef std::unique_ptr<IMGPalette, PaletteDeleter> PalettePtr;

// A palette of the caller's kind with count random entries.
inline PalettePtr RandomPalette(int32_t count, uint32_t seed) {
    PalettePtr p(IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, count));
    std::mt19937 random(seed);
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) p->entries[i][c] = static_cast<uint8_t>(random());
    return p;
}

// A selection mask whose every row holds the weights (partly-in runs where
// a weight is neither 0 nor 255).
inline IMGMask* PartialMask(int32_t width, int32_t height, const std::vector<uint8_t>& weights) {
    IMGMask* mask = IMGCreateMask(width, height);
    if (!mask || !IMGCreateRegion(&mask->region, width, height, nullptr, 0)) return mask;
    for (int32_t y = 0; y < height; ++y) {
        IMGRegionRow* row = &mask->region->row[y];
        IMGRegionRowFree(row);
        IMGRegionRowInit(row);
        IMGRegionRowFromBytes(row, nullptr, weights.data(), 0, width, 0);
    }
    return mask;
}

// Bytes of one packed image row (no padding).
inline size_t RowBytes(const Shape& s) { return (static_cast<size_t>(s.width) * s.bits + 7) / 8; }

inline IMGImage* NewImage(const Shape& s, int32_t storage, const CLRColor* fill, void* source = nullptr) {
    if (s.type == IMG_TYPE_PALETTE)
        return IMGCreatePalettedImage(TestPalette(s.bits), s.width, s.height, s.bits, 1, 0, 0, storage, fill,
                                      source);
    return IMGCreateImage(s.type, s.width, s.height, 0, 0, storage, fill, source);
}

struct ImageDeleter {
    void operator()(IMGImage* image) const { IMGDestroyImage(image); }
};
typedef std::unique_ptr<IMGImage, ImageDeleter> ImagePtr;

// Visits each image row of each tile with a pointer to its first byte and
// the byte range of the row that lies in the tile; false when a lock fails.
inline bool EachTileRow(IMGImage* image, IMGLockTileProc lock,
                        const std::function<void(int32_t y, size_t from, size_t to, uint8_t* bytes)>& visit) {
    IMGTileIter it;
    bool ok = true;
    for (IMGTile* t = IMGTileIterBegin(&it, image, &image->bounds, lock); t; t = IMGTileIterNext(&it)) {
        size_t from = static_cast<size_t>(t->rect.left) * image->bitsPerPixel / 8;
        size_t to = (static_cast<size_t>(t->rect.right + 1) * image->bitsPerPixel + 7) / 8;
        for (int32_t y = t->rect.bottom; y <= t->rect.top; ++y) {
            uint8_t* row = IMGTilePixelAddress(image, t, 0, y - t->rect.bottom);
            if (!row) {
                ok = false;
                continue;
            }
            visit(y, from, to, row);
        }
    }
    return IMGTileIterEnd(&it) && ok;
}

// The image's pixels as packed rows from y = 0, bits beyond the width
// cleared; empty when a lock fails.
inline std::vector<uint8_t> ReadPixels(IMGImage* image) {
    Shape s = {image->type, image->bitsPerPixel, image->width, image->height};
    size_t rowBytes = RowBytes(s);
    std::vector<uint8_t> out(rowBytes * image->height);
    bool ok = EachTileRow(image, IMGLockTileRead, [&](int32_t y, size_t from, size_t to, uint8_t* bytes) {
        memcpy(&out[y * rowBytes + from], bytes, to - from);
    });
    if (!ok) return {};
    int32_t spare =
        static_cast<int32_t>(rowBytes * 8 - static_cast<size_t>(image->width) * image->bitsPerPixel);
    if (spare > 0) {
        uint8_t keep = static_cast<uint8_t>(0xFF << spare);
        for (int32_t y = 0; y < image->height; ++y) out[y * rowBytes + rowBytes - 1] &= keep;
    }
    return out;
}

// Writes packed rows (as ReadPixels gives them) through write locks.
inline bool WritePixels(IMGImage* image, const std::vector<uint8_t>& pixels) {
    Shape s = {image->type, image->bitsPerPixel, image->width, image->height};
    size_t rowBytes = RowBytes(s);
    return EachTileRow(image, IMGLockTileWrite, [&](int32_t y, size_t from, size_t to, uint8_t* bytes) {
        memcpy(bytes, &pixels[y * rowBytes + from], to - from);
    });
}

// An image of the shape and storage holding the packed pixels; null when it
// cannot be made or written.
inline ImagePtr Made(const Shape& shape, int32_t storage, const std::vector<uint8_t>& pixels) {
    ImagePtr image(NewImage(shape, storage, nullptr));
    if (image && !WritePixels(image.get(), pixels)) image.reset();
    return image;
}

// A selection mask of the size whose region holds the pixels where in(x, y).
inline IMGMask* MaskOf(int32_t width, int32_t height, const std::function<bool(int32_t, int32_t)>& in) {
    Shape bits = {IMG_TYPE_BITMAP1, 1, width, height};
    std::vector<uint8_t> rows(RowBytes(bits) * height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (in(x, y)) rows[y * RowBytes(bits) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    ImagePtr image = Made(bits, IMG_STORAGE_HEAP, rows);
    IMGMask* mask = IMGCreateMask(width, height);
    if (!image || !mask || !IMGRegionFromImage(mask, image.get(), nullptr)) {
        IMGDestroyMask(mask);
        return nullptr;
    }
    return mask;
}

// A MASK8 image of the size and storage holding weight(x, y).
inline IMGImage* WeightsOf(int32_t width, int32_t height, int32_t storage,
                           const std::function<uint8_t(int32_t, int32_t)>& weight) {
    Shape s = {IMG_TYPE_MASK8, 8, width, height};
    std::vector<uint8_t> bytes(RowBytes(s) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bytes[y * RowBytes(s) + x] = weight(x, y);
    return Made(s, storage, bytes).release();
}

inline std::vector<uint8_t> RandomPixels(const Shape& s, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(RowBytes(s) * s.height);
    for (auto& b : out) b = static_cast<uint8_t>(random());
    int32_t spare = static_cast<int32_t>(RowBytes(s) * 8 - static_cast<size_t>(s.width) * s.bits);
    if (spare > 0) {
        for (int32_t y = 0; y < s.height; ++y) out[y * RowBytes(s) + RowBytes(s) - 1] &= 0xFF << spare;
    }
    if (s.type == IMG_TYPE_PALETTE && s.bits == 8) {
        for (auto& b : out) b = static_cast<uint8_t>(b % 256);
    }
    return out;
}

// The same image in each storage. A colour start gives all four (the solid
// one created with the colour, the others filled or written); a pixel start
// gives heap, cached and shared. The shared image's source is kept, and
// SourcesKept says whether it still holds the start pixels.
class Variants {
public:
    Variants(const Shape& shape, const CLRColor& start) : shape_(shape) {
        ImagePtr heap(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
        if (heap) IMGFillImage(heap.get(), &start);
        start_ = heap ? ReadPixels(heap.get()) : std::vector<uint8_t>();
        Add(Storage::Heap, std::move(heap));
        ImagePtr cached(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        if (cached) WritePixels(cached.get(), start_);
        Add(Storage::Cached, std::move(cached));
        Add(Storage::Solid, ImagePtr(NewImage(shape, IMG_STORAGE_CACHE, &start)));
        AddShared(ImagePtr(NewImage(shape, IMG_STORAGE_CACHE, &start)));
    }
    Variants(const Shape& shape, const std::vector<uint8_t>& pixels) : shape_(shape), start_(pixels) {
        for (Storage s : {Storage::Heap, Storage::Cached}) {
            ImagePtr image(
                NewImage(shape, s == Storage::Heap ? IMG_STORAGE_HEAP : IMG_STORAGE_CACHE, nullptr));
            if (image) WritePixels(image.get(), pixels);
            Add(s, std::move(image));
        }
        ImagePtr source(NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        if (source) WritePixels(source.get(), pixels);
        AddShared(std::move(source));
    }

    // Every image made, in the expected storage.
    ::testing::AssertionResult Made() const {
        for (const auto& v : items_) {
            if (!v.image) return ::testing::AssertionFailure() << StorageName(v.storage) << " image not made";
            int32_t want = v.storage == Storage::Heap ? IMG_STORAGE_HEAP : IMG_STORAGE_CACHE;
            if (v.image->storage != want)
                return ::testing::AssertionFailure()
                       << StorageName(v.storage) << " image in storage " << v.image->storage;
        }
        return ::testing::AssertionSuccess();
    }

    // Runs the operation on every storage; each must report the same result.
    ::testing::AssertionResult Apply(const std::function<int32_t(IMGImage*)>& op) {
        int32_t first = -1;
        for (auto& v : items_) {
            int32_t r = op(v.image.get());
            if (first < 0) first = r;
            if (r != first)
                return ::testing::AssertionFailure() << StorageName(v.storage) << " returned " << r << ", "
                                                     << StorageName(items_[0].storage) << " " << first;
        }
        return ::testing::AssertionSuccess();
    }

    // All storages hold the same pixels (given to *pixels, the heap's).
    ::testing::AssertionResult Same(std::vector<uint8_t>* pixels = nullptr) {
        std::vector<uint8_t> heap = ReadPixels(items_[0].image.get());
        if (heap.empty()) return ::testing::AssertionFailure() << "the heap image could not be read";
        for (auto& v : items_) {
            std::vector<uint8_t> got = ReadPixels(v.image.get());
            if (got != heap) {
                size_t at = 0;
                while (at < got.size() && got[at] == heap[at]) ++at;
                return ::testing::AssertionFailure()
                       << ShapeName(shape_) << ": " << StorageName(v.storage) << " differs from heap at byte "
                       << at << " of " << heap.size();
            }
        }
        if (pixels) *pixels = heap;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult SourcesKept() {
        for (auto& s : sources_) {
            if (ReadPixels(s.get()) != start_)
                return ::testing::AssertionFailure() << "the source of the shared image changed";
        }
        return ::testing::AssertionSuccess();
    }

    const std::vector<uint8_t>& Start() const { return start_; }
    IMGImage* Image(Storage s) {
        for (auto& v : items_) {
            if (v.storage == s) return v.image.get();
        }
        return nullptr;
    }

private:
    struct Item {
        Storage storage;
        ImagePtr image;
    };
    void Add(Storage s, ImagePtr image) { items_.push_back({s, std::move(image)}); }
    void AddShared(ImagePtr source) {
        ImagePtr copy(NewImage(shape_, IMG_STORAGE_CACHE, nullptr));
        if (copy && source && !IMGCopyImage(nullptr, copy.get(), source.get())) copy.reset();
        Add(Storage::Shared, std::move(copy));
        sources_.push_back(std::move(source));
    }

    Shape shape_;
    std::vector<uint8_t> start_;
    std::vector<Item> items_;
    std::vector<ImagePtr> sources_;
};

// Sets up the engine for a test and removes the cache after it: settings
// that put every image of storage kind 1 into the cache (limit 4 bytes),
// memory pages of one block, the given number of them.
class EngineFixture : public ::testing::Test {
protected:
    void Start(uint32_t blocks = 64, int32_t compress = 1, IMGTileSourceProc source = nullptr) {
        IMGEngineSettings s = {};
        s.cacheSizeLimit = 4;
        s.pageBlocks = 1;
        s.pageMaximum = blocks;
        s.compress = compress;
        s.source = source;
        IMGInitialize(&s);
    }
    void SetUp() override { Start(); }
    void TearDown() override { IMGShutdown(); }
};

}  // namespace imgtest
