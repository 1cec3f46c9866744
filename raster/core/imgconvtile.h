// What the tile converters share: where a converted area lies in a locked
// tile, and the frame of a converter that counts its tile as one progress
// step. No Windows header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "raster/core/imgengine.h"
#include "raster/core/imgprogress.h"

// Where an area starts in a locked tile: its first byte, the row stride and
// the bit offset of its first pixel in that byte.
struct IMGTileArea {
    uint8_t* data;
    int32_t stride;
    int32_t bitOffset;
};

// The area of width x height at (x, y), relative to the tile's left and
// bottom edges, in a tile of the image's depth; false when the tile has no
// memory (not locked, or locked solid) or the area is not inside it.
inline bool IMGTileAreaOf(const IMGImage* image, const IMGTile* tile, int32_t x, int32_t y, int32_t width,
                          int32_t height, IMGTileArea* area) {
    if (!image || !tile || !tile->data || x < 0 || y < 0 || width < 0 || height < 0) return false;
    int64_t tileWidth = static_cast<int64_t>(tile->rect.right) - tile->rect.left + 1;
    int64_t tileHeight = static_cast<int64_t>(tile->rect.top) - tile->rect.bottom + 1;
    if (x + static_cast<int64_t>(width) > tileWidth || y + static_cast<int64_t>(height) > tileHeight)
        return false;
    int64_t bit = static_cast<int64_t>(x) * image->bitsPerPixel;
    area->data = tile->data + static_cast<ptrdiff_t>(y) * tile->rowBytes + static_cast<ptrdiff_t>(bit / 8);
    area->stride = tile->rowBytes;
    area->bitOffset = static_cast<int32_t>(bit % 8);
    return true;
}

// Both areas of a tile pair; false when either tile has no memory or either
// area is outside its tile.
struct IMGTileAreaPair {
    IMGTileArea dst, src;
};
inline bool IMGTileAreaPairOf(const IMGImage* destination, const IMGTile* destinationTile, int32_t x,
                              int32_t y, const IMGImage* source, const IMGTile* sourceTile, int32_t sx,
                              int32_t sy, int32_t width, int32_t height, IMGTileAreaPair* pair) {
    return IMGTileAreaOf(destination, destinationTile, x, y, width, height, &pair->dst) &&
           IMGTileAreaOf(source, sourceTile, sx, sy, width, height, &pair->src);
}

// Converts a whole area in one step under the context's progress: a report
// (0, 1) before and (1, 1) after, 0 when either cancels. The work is
// skipped for an empty area; work that returns a result fails the step
// with 0.
template <class Work>
int32_t IMGConvertInOneStep(IMGOpContext* context, int32_t width, int32_t height, Work work) {
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, 1)) return 0;
    if (width > 0 && height > 0) {
        if constexpr (std::is_void<decltype(work())>::value) {
            work();
        } else if (!work()) {
            return 0;
        }
    }
    return IMGRowProgressAdvance(&progress, 1);
}
