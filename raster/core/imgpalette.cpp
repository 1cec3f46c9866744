#include "raster/core/imgpalette.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "colour/clrconvert.h"

namespace {

// Candidate lists and colour boxes are carved from a chain of blocks and
// freed with the chain.
enum { BLOCK_ROOM = 16000, CELL_WIDTH = 8, CELL_BITS = 5 };

struct Block {
    Block* previous;
    uint8_t* limit;
    uint8_t* next;
    alignas(8) uint8_t room[BLOCK_ROOM];
};

}  // namespace

// A cube of colours (ranges inclusive, red, green, blue) and the entries
// that can be nearest to one of its colours, in index order.
struct IMGColorBox {
    IMGColorBox* parent;
    IMGColorBox* children[8];  // octant bit 4 upper red, 2 upper green, 1 upper blue
    int32_t bound;             // IMG_DISTANCE_ABOVE_ALL until computed
    int16_t depth;
    int16_t count;
    int16_t min[3];
    int16_t max[3];
    uint8_t boundDone;
    uint8_t candidates[1];  // room for the parent's count
};

struct IMGInverseLookup {
    int32_t count;
    int32_t cellWidth;
    int32_t cellBits;
    int32_t squares[511];
    const int32_t* middle;  // squares + 255
    IMGColorBox* root;
    Block* block;
    int32_t cellBytes;
    // Per cell: null until first used, else a byte n - 1 and n entry indices
    // in ascending order.
    uint8_t* cells[IMG_INVERSE_CELLS];
};

namespace {

void* Carve(IMGInverseLookup* lookup, size_t bytes) {
    bytes = (bytes + 7) & ~static_cast<size_t>(7);
    Block* block = lookup->block;
    if (!block || static_cast<size_t>(block->limit - block->next) < bytes) {
        Block* fresh = static_cast<Block*>(malloc(sizeof(Block)));
        if (!fresh) return nullptr;
        fresh->previous = block;
        fresh->limit = fresh->room + BLOCK_ROOM;
        fresh->next = fresh->room;
        lookup->block = block = fresh;
    }
    void* at = block->next;
    block->next += bytes;
    return at;
}

IMGColorBox* NewBox(IMGInverseLookup* lookup, IMGColorBox* parent, int32_t room) {
    size_t bytes = offsetof(IMGColorBox, candidates) + (room > 0 ? room : 1);
    IMGColorBox* box = static_cast<IMGColorBox*>(Carve(lookup, bytes));
    if (!box) return nullptr;
    memset(box, 0, offsetof(IMGColorBox, candidates));
    box->parent = parent;
    box->bound = IMG_DISTANCE_ABOVE_ALL;
    return box;
}

// The whole cube with every entry.
IMGColorBox* Root(IMGInverseLookup* lookup) {
    if (lookup->root) return lookup->root;
    if (lookup->count <= 0) return nullptr;
    IMGColorBox* root = NewBox(lookup, nullptr, lookup->count);
    if (!root) return nullptr;
    for (int c = 0; c < 3; ++c) root->max[c] = 255;
    root->count = static_cast<int16_t>(lookup->count);
    for (int32_t n = 0; n < lookup->count; ++n) root->candidates[n] = static_cast<uint8_t>(n);
    return lookup->root = root;
}

// Channel c of an entry in box order (red, green, blue).
inline int32_t Channel(const uint8_t* entry, int c) { return entry[2 - c]; }

// The squared largest and smallest distances from an entry to the box.
int32_t Farthest(const IMGInverseLookup* lookup, const IMGColorBox* box, const uint8_t* entry) {
    int32_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        int32_t v = Channel(entry, c), lo = box->min[c], hi = box->max[c];
        int32_t d = v < lo ? hi - v : v > hi ? v - lo : (hi - v > v - lo ? hi - v : v - lo);
        sum += lookup->middle[d];
    }
    return sum;
}
int32_t Nearest(const IMGInverseLookup* lookup, const IMGColorBox* box, const uint8_t* entry) {
    int32_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        int32_t v = Channel(entry, c), lo = box->min[c], hi = box->max[c];
        sum += lookup->middle[v < lo ? lo - v : v > hi ? v - hi : 0];
    }
    return sum;
}

// Every colour of the box is at most `bound` from one of the parent's
// candidates; the box keeps those of them that can be as near as that. An
// entry exactly at the bound stays: it may tie with the bounding entry at a
// corner and then win as the lower index.
void ComputeBound(const IMGInverseLookup* lookup, IMGColorBox* box, const uint8_t (*entries)[3]) {
    const IMGColorBox* parent = box->parent;
    int32_t bound = IMG_DISTANCE_ABOVE_ALL;
    for (int32_t k = 0; k < parent->count; ++k) {
        int32_t far = Farthest(lookup, box, entries[parent->candidates[k]]);
        if (far < bound) bound = far;
    }
    box->bound = bound;
    box->boundDone = 1;
}
void Prune(const IMGInverseLookup* lookup, IMGColorBox* box, const uint8_t (*entries)[3]) {
    const IMGColorBox* parent = box->parent;
    int16_t count = 0;
    for (int32_t k = 0; k < parent->count; ++k) {
        uint8_t n = parent->candidates[k];
        if (Nearest(lookup, box, entries[n]) <= box->bound) box->candidates[count++] = n;
    }
    box->count = count;
}

// The child of the octant, made with halved ranges, its bound and its list.
IMGColorBox* Child(IMGInverseLookup* lookup, IMGColorBox* box, int octant, const uint8_t (*entries)[3]) {
    IMGColorBox* child = box->children[octant];
    if (!child) {
        child = NewBox(lookup, box, box->count);
        if (!child) return nullptr;
        for (int c = 0; c < 3; ++c) {
            int32_t mid = (box->min[c] + box->max[c] + 1) / 2;
            bool upper = (octant >> (2 - c)) & 1;
            child->min[c] = static_cast<int16_t>(upper ? mid : box->min[c]);
            child->max[c] = static_cast<int16_t>(upper ? box->max[c] : mid - 1);
        }
        child->depth = static_cast<int16_t>(box->depth + 1);
        box->children[octant] = child;
    }
    if (!child->boundDone) ComputeBound(lookup, child, entries);
    if (child->count == 0) Prune(lookup, child, entries);
    return child;
}

uint8_t* BuildCellCandidates(IMGInverseLookup* lookup, int32_t cell, const uint8_t (*entries)[3]) {
    IMGColorBox* box = Root(lookup);
    if (!box) return nullptr;
    const int32_t corner[3] = {(cell >> 10) * CELL_WIDTH, ((cell >> 5) & 31) * CELL_WIDTH,
                               (cell & 31) * CELL_WIDTH};
    while (box->max[0] - box->min[0] >= CELL_WIDTH) {
        int octant = 0;
        for (int c = 0; c < 3; ++c) {
            if (corner[c] >= (box->min[c] + box->max[c] + 1) / 2) octant |= 4 >> c;
        }
        box = Child(lookup, box, octant, entries);
        if (!box) return nullptr;
    }
    uint8_t* list = static_cast<uint8_t*>(Carve(lookup, 1 + box->count));
    if (!list) return nullptr;
    list[0] = static_cast<uint8_t>(box->count - 1);
    memcpy(list + 1, box->candidates, box->count);
    return lookup->cells[cell] = list;
}

// Builds every box down to depth 3; a box above that bounds by its worst
// child. 0 when memory fails.
int32_t BoundFromChildren(IMGInverseLookup* lookup, IMGColorBox* box, const uint8_t (*entries)[3]) {
    if (box->depth >= 3) return 1;
    int32_t worst = 0;
    for (int octant = 0; octant < 8; ++octant) {
        IMGColorBox* child = Child(lookup, box, octant, entries);
        if (!child || !BoundFromChildren(lookup, child, entries)) return 0;
        if (child->bound > worst) worst = child->bound;
    }
    box->bound = worst;
    box->boundDone = 1;
    return 1;
}

inline int32_t Square(const int32_t* squares, int32_t d) {
    return squares && d >= -255 && d <= 255 ? squares[d] : d * d;
}

int32_t Vga(const int32_t* squares, int32_t red, int32_t green, int32_t blue) {
    const int32_t v[3] = {red, green, blue};
    int32_t darkIndex = 0, brightIndex = 8, dark = 0, bright = 0, grey = 0;
    for (int c = 0; c < 3; ++c) {
        int32_t darkLevel = v[c] >= 64 ? 128 : 0, brightLevel = v[c] >= 128 ? 255 : 0;
        if (darkLevel) darkIndex |= 1 << c;
        if (brightLevel) brightIndex |= 1 << c;
        dark += Square(squares, v[c] - darkLevel);
        bright += Square(squares, v[c] - brightLevel);
        grey += Square(squares, v[c] - 192);
    }
    if (dark <= bright) return dark <= grey ? darkIndex : 8;
    return bright <= grey ? brightIndex : 8;
}

void SetEntry(IMGPalette* p, int32_t n, int32_t blue, int32_t green, int32_t red) {
    p->entries[n][0] = static_cast<uint8_t>(blue);
    p->entries[n][1] = static_cast<uint8_t>(green);
    p->entries[n][2] = static_cast<uint8_t>(red);
}

uint8_t Cube(int32_t v) {
    v += 25;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint8_t>(v / 51);
}

}  // namespace

IMGPalette* IMGCreatePalette(int32_t kind, int32_t count) {
    switch (kind) {
        case IMG_PALETTE_KIND_BW:
            count = 2;
            break;
        case IMG_PALETTE_KIND_GREY:
            count = 256;
            break;
        case IMG_PALETTE_KIND_UNIFORM:
            count = 236;
            break;
        case IMG_PALETTE_KIND_VGA:
            count = 16;
            break;
        case IMG_PALETTE_KIND_CUSTOM:
        case IMG_PALETTE_KIND_CUSTOM4:
            if (count <= 0 || count > IMG_PALETTE_MAX_ENTRIES) return nullptr;
            break;
        default:
            return nullptr;
    }
    IMGPalette* p = static_cast<IMGPalette*>(calloc(1, sizeof(IMGPalette)));
    if (!p) return nullptr;
    p->kind = static_cast<uint16_t>(kind);
    p->count = static_cast<int16_t>(count);
    switch (kind) {
        case IMG_PALETTE_KIND_BW:
            SetEntry(p, 1, 255, 255, 255);
            break;
        case IMG_PALETTE_KIND_GREY:
            for (int32_t i = 0; i < 256; ++i) SetEntry(p, i, i, i, i);
            break;
        case IMG_PALETTE_KIND_UNIFORM:
            for (int32_t n = 0; n < 216; ++n) SetEntry(p, n, 51 * (n % 6), 51 * (n / 6 % 6), 51 * (n / 36));
            for (int32_t k = 0; k < 20; ++k) {
                int32_t g = 255 * k / 19;
                SetEntry(p, 216 + k, g, g, g);
            }
            break;
        case IMG_PALETTE_KIND_VGA:
            for (int32_t n = 0; n < 16; ++n) {
                int32_t level = n < 8 ? 128 : 255;
                SetEntry(p, n, (n >> 2 & 1) * level, (n >> 1 & 1) * level, (n & 1) * level);
            }
            SetEntry(p, 8, 192, 192, 192);
            break;
    }
    return p;
}

void IMGDestroyPalette(IMGPalette* palette) {
    if (!palette) return;
    IMGDestroyInverseLookup(palette->inverse);
    free(palette);
}

int32_t IMGGetPaletteKind(const IMGPalette* palette) { return palette ? palette->kind : 0; }

uint8_t IMGPaletteIndexOf(IMGPalette* palette, int32_t red, int32_t green, int32_t blue) {
    if (!palette) return 0;
    if (!palette->inverse && !IMGBuildInverseLookup(palette, 1)) return 0;
    return IMGNearestPaletteIndex(palette->inverse, red, green, blue, palette->entries);
}

int32_t IMGColorToPaletteIndex(CLRColor* out, IMGPalette* palette, const CLRColor* color) {
    int32_t index;
    if (color->model == CLR_MODEL_PALETTE_INDEX) {
        index = static_cast<int32_t>(CLRGetWord(color, 8));
    } else if (CLRConvertColor(out, CLR_MODEL_RGB255, color) && out->model == CLR_MODEL_RGB255) {
        const uint8_t* b = CLRColorBytes(out);
        index = IMGPaletteIndexOf(palette, b[10], b[9], b[8]);
    } else {
        index = 0;  // a colour that cannot be converted
    }
    CLRSetConvertedHeader(out, CLR_MODEL_PALETTE_INDEX);
    memset(out->value.bytes, 0, 4);
    CLRSetWord(out, 8, static_cast<unsigned>(index));
    return index;
}

CLRColor* IMGPaletteIndexToColor(CLRColor* out, const IMGPalette* palette, const CLRColor* color) {
    if (color->model != CLR_MODEL_PALETTE_INDEX) return CLRConvertColor(out, CLR_MODEL_RGB255, color);
    int32_t index = static_cast<int32_t>(CLRGetWord(color, 8));
    if (!palette || index >= palette->count) index = 0;
    CLRSetConvertedHeader(out, CLR_MODEL_RGB255);
    memset(out->value.bytes, 0, 4);
    if (palette) memcpy(out->value.bytes, palette->entries[index], 3);
    return out;
}

uint8_t IMGUniformPaletteIndex(int32_t red, int32_t green, int32_t blue) {
    if (red == green && green == blue) {
        if (red <= 0) return 0;
        if (red >= 249) return 215;
        return static_cast<uint8_t>(216 + (5 * red + 33) / 67);
    }
    return static_cast<uint8_t>(36 * Cube(red) + 6 * Cube(green) + Cube(blue));
}

int32_t IMGNearestGrey(const IMGPalette* palette, int32_t grey) {
    int32_t best = -1, bestDistance = 0;
    for (int32_t n = 0, count = IMGPaletteEntryCount(palette); n < count; ++n) {
        const uint8_t* e = palette->entries[n];
        if (e[0] != e[1] || e[1] != e[2]) continue;
        int32_t d = (e[0] - grey) * (e[0] - grey);
        if (best < 0 || d < bestDistance) best = n, bestDistance = d;
    }
    return best < 0 ? palette->count + 1 : best;
}

int32_t IMGVgaIndex(int32_t red, int32_t green, int32_t blue) { return Vga(nullptr, red, green, blue); }

int32_t IMGVgaIndexSquares(const int32_t* squares, int32_t red, int32_t green, int32_t blue) {
    return Vga(squares, red, green, blue);
}

void IMGBuildSquaresTable(int32_t* middle) {
    for (int32_t i = -255; i <= 255; ++i) middle[i] = i * i;
}

int32_t IMGBuildInverseLookup(IMGPalette* palette, int32_t mode) {
    if (!palette || mode != 1) return 0;
    IMGFreeInverseLookup(palette);
    palette->inverse = IMGCreateInverseLookup(palette->count);
    if (!palette->inverse) return 0;
    palette->inverseState = 1;
    return 1;
}

void IMGFreeInverseLookup(IMGPalette* palette) {
    if (!palette) return;
    IMGDestroyInverseLookup(palette->inverse);
    palette->inverse = nullptr;
    palette->inverseState = 0;
}

IMGInverseLookup* IMGCreateInverseLookup(int32_t count) {
    if (count > IMG_PALETTE_MAX_ENTRIES) return nullptr;
    IMGInverseLookup* lookup = static_cast<IMGInverseLookup*>(calloc(1, sizeof(IMGInverseLookup)));
    if (!lookup) return nullptr;
    lookup->count = count < 0 ? 0 : count;
    lookup->cellWidth = CELL_WIDTH;
    lookup->cellBits = CELL_BITS;
    lookup->middle = lookup->squares + 255;
    IMGBuildSquaresTable(lookup->squares + 255);
    lookup->cellBytes = static_cast<int32_t>(sizeof lookup->cells);
    return lookup;
}

void IMGDestroyInverseLookup(IMGInverseLookup* lookup) {
    if (!lookup) return;
    for (Block* block = lookup->block; block;) {
        Block* previous = block->previous;
        free(block);
        block = previous;
    }
    free(lookup);
}

int32_t IMGSearchPaletteIndex(IMGInverseLookup* lookup, int32_t red, int32_t green, int32_t blue,
                              const uint8_t (*entries)[3]) {
    // Only the low byte of each value counts: the cell array has 32,768 cells.
    red &= 255;
    green &= 255;
    blue &= 255;
    int32_t cell = (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
    const uint8_t* list = lookup->cells[cell];
    if (!list) {
        list = BuildCellCandidates(lookup, cell, entries);
        if (!list) return -1;
    }
    if (list[0] == 0) return list[1];
    const int32_t* sq = lookup->middle;
    int32_t best = IMG_DISTANCE_ABOVE_ALL, bestIndex = list[1];
    for (int32_t k = 1; k <= list[0] + 1; ++k) {
        const uint8_t* e = entries[list[k]];
        int32_t d = sq[e[2] - red];
        if (d >= best) continue;
        d += sq[e[1] - green];
        if (d >= best) continue;
        d += sq[e[0] - blue];
        if (d >= best) continue;
        best = d;
        bestIndex = list[k];
    }
    return bestIndex;
}

uint8_t IMGNearestPaletteIndex(IMGInverseLookup* lookup, int32_t red, int32_t green, int32_t blue,
                               const uint8_t (*entries)[3]) {
    int32_t index = IMGSearchPaletteIndex(lookup, red, green, blue, entries);
    return index < 0 ? 0 : static_cast<uint8_t>(index);
}

int32_t IMGPaletteMaxError(IMGInverseLookup* lookup, const uint8_t (*entries)[3]) {
    IMGColorBox* root = Root(lookup);
    if (!root) return -1;
    if (!root->boundDone && !BoundFromChildren(lookup, root, entries)) return -1;
    return root->bound;
}
