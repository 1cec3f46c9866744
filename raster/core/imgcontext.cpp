/*
 * Builds the operation context with its defaults and keeps in it a per-axis linear mapping between
 * B space and A space. The sizes are reduced to a code and two ratios per axis, and the mapping
 * functions read these together with the two origins. Single points go through the double ratios,
 * intervals and rectangles through exact 64-bit integer division that also yields remainders.
 * Codes and ratios are derived only when the sizes are set, so sizes must not be changed in the
 * context directly, while origins may be moved at any time.
 */
#include "raster/core/imgcontext.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgfilldesc.h"

namespace {

// The channels lie in the order blue, green, red. The clearing has to come first, since it would
// otherwise wipe the header.
void SetRgb(CLRColor* c, int32_t red, int32_t green, int32_t blue) {
    memset(c, 0, sizeof *c);
    CLRSetConvertedHeader(c, CLR_MODEL_RGB255);
    c->value.bytes[0] = static_cast<uint8_t>(blue);
    c->value.bytes[1] = static_cast<uint8_t>(green);
    c->value.bytes[2] = static_cast<uint8_t>(red);
}

// Sizes from one rectangle side: right - left + 1 when right >= left, else
// right - left - 1.
int32_t Extent(int32_t from, int32_t to) { return to >= from ? to - from + 1 : to - from - 1; }

void Ratios(int32_t code, int32_t b, int32_t a, double* ratioBA, double* ratioAB) {
    // Code 0 means that a size is 0, so leaving here also keeps the division below from a zero
    // divisor. The exact codes have a magnitude ratio of 1 anyway.
    if (code <= IMG_MAP_MIRROR) {
        *ratioBA = *ratioAB = 1.0;
        return;
    }
    // Only magnitudes are kept; the direction of each side lives in the code, and MapAxis applies
    // the sign from there.
    long double lb = b, la = a;
    *ratioBA = static_cast<double>(fabsl(lb / la));
    *ratioAB = static_cast<double>(fabsl(la / lb));
}

// Maps the centre of a pixel and takes the target pixel that contains it. With 4 pixels onto 2
// (ratio 0.5), offsets 0, 1, 2, 3 give 0.25, 0.75, 1.25, 1.75 and so 0, 0, 1, 1.
int32_t MapAxis(int32_t code, double ratio, int32_t value, int32_t fromOrigin, int32_t toOrigin) {
    // The conversion comes before the subtraction, so a distant origin cannot overflow 32 bits.
    double d = static_cast<double>(value) - fromOrigin;
    double m;
    switch (code) {
        case IMG_MAP_SAME:
            m = d;
            break;
        case IMG_MAP_MIRROR:
            m = -d;
            break;
        case IMG_MAP_POS_POS:
            m = floor((d + 0.5) * ratio);
            break;
        case IMG_MAP_POS_NEG:
            // The floor is taken on the positive distance and negated afterwards, which makes this
            // the mirror image of the case above.
            m = -floor((d + 0.5) * ratio);
            break;
        case IMG_MAP_NEG_POS:
            // On a negative side the offsets run 0, -1, -2, so 0.5 - d is the distance of the
            // pixel centre from the origin: offset -3 gives 3.5.
            m = floor((0.5 - d) * ratio);
            break;
        case IMG_MAP_NEG_NEG:
            m = -floor((0.5 - d) * ratio);
            break;
        default:
            // An axis without a mapping sends every value to the target origin.
            m = 0;
            break;
    }
    return static_cast<int32_t>(m) + toOrigin;
}

// Quotient and remainder of n / b (b > 0): toward minus infinity (0 <= r <
// b) or toward plus infinity (-b < r <= 0).
void Divide(int64_t n, int64_t b, bool up, int32_t* q, int32_t* r) {
    // C++ division truncates toward zero, so a remainder of the wrong sign is moved by one step.
    // For -3 / 2 it gives -1 rest -1; rounding down turns that into -2 rest 1, rounding up keeps
    // it. For 3 / 2, rounding up gives 2 rest -1.
    int64_t quotient = n / b, rest = n % b;
    if (!up && rest < 0) rest += b, --quotient;
    if (up && rest > 0) rest -= b, ++quotient;
    *q = static_cast<int32_t>(quotient);
    *r = static_cast<int32_t>(rest);
}

// The interval of one axis of a rectangle, its start at the rectangle's
// left (or bottom) and its end at the right (or top); mirrored sides follow
// the sign of their size (a B side of negative width has right < left).
struct Side {
    // The remainder counts in parts of the source side's size, so its magnitude stays below that
    // size.
    int32_t value, remainder;
};
bool MapSides(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t lo, int32_t hi, Side* first,
              Side* second) {
    return IMGMapInterval(code, a, b, c, d, &first->value, &first->remainder, &second->value,
                          &second->remainder, lo, hi) != 0;
}

// The context stores its codes for the direction B to A. Going back exchanges the roles of the two
// sides, which changes only the codes with differing signs.
int32_t SwapDirection(int32_t code) {
    return code == IMG_MAP_POS_NEG ? IMG_MAP_NEG_POS : code == IMG_MAP_NEG_POS ? IMG_MAP_POS_NEG : code;
}

// Both axes of a rectangle; sides in the order left, top, right, bottom.
bool MapRect(Side sides[4], int32_t xCode, int32_t yCode, int32_t aw, int32_t ah, int32_t bw, int32_t bh,
             int32_t cx, int32_t cy, int32_t dx, int32_t dy, const IMGRect* r) {
    // The vertical axis runs from bottom to top, so bottom is the start and lands in sides[3], top
    // in sides[1]. If one axis fails, some sides stay unset, and callers must not store them.
    return MapSides(xCode, aw, bw, cx, dx, r->left, r->right, &sides[0], &sides[2]) &&
           MapSides(yCode, ah, bh, cy, dy, r->bottom, r->top, &sides[3], &sides[1]);
}

// Runs after both axes have been mapped, so the output may be the same rectangle as the input. A
// remainder array must hold four values.
void Store(IMGRect* out, int32_t* remainders, const Side sides[4]) {
    IMGRectSet(out, sides[0].value, sides[1].value, sides[2].value, sides[3].value);
    if (remainders)
        for (int i = 0; i < 4; ++i) remainders[i] = sides[i].remainder;
}

}  // namespace

IMGOpContext* IMGCreateOpContext() {
    // The zeroed memory matters: origins, mapped point, progress callback and attachments get no
    // other initial value.
    IMGOpContext* c = static_cast<IMGOpContext*>(calloc(1, sizeof(IMGOpContext)));
    if (!c) return nullptr;
    SetRgb(&c->color1, 0, 0, 200);
    SetRgb(&c->color2, 255, 255, 0);
    c->conversionKind = 3;
    c->resamplingKind = 1;
    c->mergeMode = 0;
    c->opacity = 255;
    // Equal sizes, code 1 and zero origins make the identity mapping, so a new context can map
    // before any sizes are set.
    c->bWidth = c->bHeight = c->aWidth = c->aHeight = 1;
    c->xCode = c->yCode = IMG_MAP_SAME;
    c->xRatioBA = c->yRatioBA = c->xRatioAB = c->yRatioAB = 1.0;
    // Fill type 1 with one stop; the two colours black and green. A
    // descriptor that cannot be made leaves the field null.
    CLRColor colors[2];
    SetRgb(&colors[0], 0, 0, 0);
    SetRgb(&colors[1], 0, 255, 0);
    c->fillDesc = IMGCreateFillDesc(1, 0, 1, colors, nullptr, &colors[0], &colors[1], 0, 0, 0, 0, 0, 0, 0);
    return c;
}

int32_t IMGDestroyOpContext(IMGOpContext* context) {
    if (!context) return 1;
    // Must run before the frees, because the function receives the context itself and finds the
    // attachments through it.
    if (context->releaseAttachments) context->releaseAttachments(context);
    IMGDestroyFillDesc(context->fillDesc);
    free(context);
    return 1;
}

int32_t IMGSetOpacity(IMGOpContext* context, int32_t opacity) {
    if (!context) return 255;
    int32_t previous = context->opacity;
    // Only the low 8 bits are kept, without clamping: 256 is stored as 0 and -1 as 255.
    context->opacity = static_cast<uint8_t>(opacity);
    return previous;
}

int32_t IMGGetOpacity(const IMGOpContext* context) { return context ? context->opacity : 255; }

int32_t IMGSetMergeMode(IMGOpContext* context, int32_t mode) {
    if (!context) return 32;
    int32_t previous = context->mergeMode;
    // Only the low 16 bits of the mode are kept.
    context->mergeMode = static_cast<uint16_t>(mode);
    return previous;
}

// Equality is tested before the signs, so -5 and -5 give code 1, not 6. 100 and -100 give 2, 100
// and -50 give 4.
int32_t IMGMappingCode(int32_t a, int32_t b) {
    if (a == 0 || b == 0) return IMG_MAP_NONE;
    if (a == b) return IMG_MAP_SAME;
    // Widened because the negative of the smallest 32-bit value does not fit in 32 bits.
    if (static_cast<int64_t>(a) == -static_cast<int64_t>(b)) return IMG_MAP_MIRROR;
    if (a > 0) return b > 0 ? IMG_MAP_POS_POS : IMG_MAP_POS_NEG;
    return b > 0 ? IMG_MAP_NEG_POS : IMG_MAP_NEG_NEG;
}

int32_t IMGSetMapping(IMGOpContext* context, int32_t bWidth, int32_t bHeight, int32_t aWidth,
                      int32_t aHeight) {
    if (!context) return 0;
    // The sizes are stored even when one is 0 and the result is 0, so a failed call still replaces
    // the previous mapping. The origins are left alone.
    context->bWidth = bWidth;
    context->bHeight = bHeight;
    context->aWidth = aWidth;
    context->aHeight = aHeight;
    context->xCode = IMGMappingCode(bWidth, aWidth);
    context->yCode = IMGMappingCode(bHeight, aHeight);
    Ratios(context->xCode, bWidth, aWidth, &context->xRatioBA, &context->xRatioAB);
    Ratios(context->yCode, bHeight, aHeight, &context->yRatioBA, &context->yRatioAB);
    return context->xCode != IMG_MAP_NONE && context->yCode != IMG_MAP_NONE;
}

int32_t IMGSetMappingRects(IMGOpContext* context, const IMGRect* a, const IMGRect* b, int32_t flag) {
    if (!context || !a || !b) return 0;
    // Extent gives 1 for equal edges and -2 or less for reversed ones, so a height of -1 comes
    // only from the flag. It lets a single row, which shows no direction itself, count as running
    // downward.
    int32_t bHeight = b->top == b->bottom && flag ? -1 : Extent(b->bottom, b->top);
    context->aOriginX = a->left;
    context->aOriginY = a->bottom;
    context->bOriginX = b->left;
    context->bOriginY = b->bottom;
    return IMGSetMapping(context, Extent(b->left, b->right), bHeight, Extent(a->left, a->right),
                         Extent(a->bottom, a->top));
}

void IMGSetMappingOriginB(IMGPoint* old, IMGOpContext* context, const IMGPoint* point) {
    if (!context) return;
    // Written before point is read, so old and point must be different objects, or the origin
    // would keep its value. A null point just queries the origin.
    if (old) *old = {context->bOriginX, context->bOriginY};
    if (point) context->bOriginX = point->x, context->bOriginY = point->y;
}

void IMGSetMappingOriginA(IMGPoint* old, IMGOpContext* context, const IMGPoint* point) {
    if (!context) return;
    if (old) *old = {context->aOriginX, context->aOriginY};
    if (point) context->aOriginX = point->x, context->aOriginY = point->y;
}

// The pointers are not checked. Each output coordinate depends only on the same input coordinate,
// so out may be the point itself.
IMGPoint* IMGMapPoint(IMGPoint* out, const IMGOpContext* c, const IMGPoint* p) {
    out->x = MapAxis(c->xCode, c->xRatioAB, p->x, c->bOriginX, c->aOriginX);
    out->y = MapAxis(c->yCode, c->yRatioAB, p->y, c->bOriginY, c->aOriginY);
    return out;
}

int32_t IMGMapPointToContext(IMGOpContext* context, const IMGPoint* point) {
    if (!context || !point) return 0;
    IMGMapPoint(&context->mapped, context, point);
    return 1;
}

// Treats each source pixel as h parts and each target pixel as size parts, then finds the target
// pixels holding the interval's first and last part. With a = 3, b = 2 and origins 0, source pixel
// 1 covers parts 3 to 5, giving start 1 rest 1 and end 2 rest 1. When it returns 0, the outputs
// are untouched.
int32_t IMGMapInterval(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t* start,
                       int32_t* startRemainder, int32_t* end, int32_t* endRemainder, int32_t low,
                       int32_t high) {
    int64_t size = b < 0 ? -static_cast<int64_t>(b) : b;
    if (size == 0) return 0;
    // A positive source side must run upward and a negative one downward; a single pixel passes
    // both tests. The exact codes accept either order.
    if ((code == IMG_MAP_POS_POS || code == IMG_MAP_POS_NEG) && low > high) return 0;
    if ((code == IMG_MAP_NEG_POS || code == IMG_MAP_NEG_NEG) && low < high) return 0;
    int64_t h = a < 0 ? -static_cast<int64_t>(a) : a;
    int64_t l = static_cast<int64_t>(low) - d, u = static_cast<int64_t>(high) - d;
    int64_t s, e;
    switch (code) {
        case IMG_MAP_SAME:
        case IMG_MAP_MIRROR:
            // Mirroring negates both offsets but keeps start and end in their roles: 2..5 with
            // zero origins becomes -2..-5.
            s = code == IMG_MAP_SAME ? l : -l;
            e = code == IMG_MAP_SAME ? u : -u;
            *start = static_cast<int32_t>(s + c);
            *end = static_cast<int32_t>(e + c);
            *startRemainder = *endRemainder = 0;
            return 1;
        case IMG_MAP_POS_POS:
            // The end is the last part of pixel u, one before the first part of pixel u + 1. A
            // remainder of size - 1 therefore means the interval ends exactly on a target pixel's
            // edge, which IMGMapRectInner relies on.
            s = h * l, e = h * (u + 1) - 1;
            break;
        case IMG_MAP_POS_NEG:
            s = -(h * l), e = -(h * (u + 1) - 1);
            break;
        case IMG_MAP_NEG_POS:
            // The offsets are zero or negative on such a side, so 1 - u counts the pixels up to
            // and including the end.
            s = -h * l, e = h * (1 - u) - 1;
            break;
        case IMG_MAP_NEG_NEG:
            s = h * l, e = -(h * (1 - u) - 1);
            break;
        default:
            return 0;
    }
    // On a negative target side, rounding up mirrors rounding down on a positive one: parts -3 and
    // -5 over 2 give -1 and -2, where 3 and 5 give 1 and 2.
    bool up = code == IMG_MAP_POS_NEG || code == IMG_MAP_NEG_NEG;
    Divide(s, size, up, start, startRemainder);
    Divide(e, size, up, end, endRemainder);
    *start += c;
    *end += c;
    return 1;
}

int32_t IMGMapRectToB(IMGRect* out, int32_t* remainders, const IMGOpContext* c, const IMGRect* a) {
    if (!out || !c || !a) return 0;
    Side sides[4];
    // B is the target here, so its sizes and origin come first and the codes are swapped. The
    // result holds every B pixel the rectangle touches: with B 4 wide, A 8 wide and zero origins,
    // A pixels 3..6 give 1..3.
    if (!MapRect(sides, SwapDirection(c->xCode), SwapDirection(c->yCode), c->bWidth, c->bHeight, c->aWidth,
                 c->aHeight, c->bOriginX, c->bOriginY, c->aOriginX, c->aOriginY, a))
        return 0;
    Store(out, remainders, sides);
    return 1;
}

int32_t IMGMapRectToA(IMGRect* out, int32_t* remainders, const IMGOpContext* c, const IMGRect* b) {
    if (!out || !c || !b) return 0;
    Side sides[4];
    if (!MapRect(sides, c->xCode, c->yCode, c->aWidth, c->aHeight, c->bWidth, c->bHeight, c->aOriginX,
                 c->aOriginY, c->bOriginX, c->bOriginY, b))
        return 0;
    Store(out, remainders, sides);
    return 1;
}

int32_t IMGMapRectToAPlain(IMGRect* out, const IMGOpContext* context, const IMGRect* b) {
    return IMGMapRectToA(out, nullptr, context, b);
}

// Starts from the touched pixels, as in IMGMapRectToB, and drops the partly covered ends. With B 4
// wide and A 8 wide, A 3..6 gives start 1 rest 4 and end 3 rest 3; both are partial, leaving only
// pixel 2, which covers A 4..5. The ends may cross when no whole pixel fits.
int32_t IMGMapRectInner(IMGRect* out, const IMGOpContext* c, const IMGRect* a) {
    if (!out || !c || !a) return 0;
    Side sides[4];
    int32_t xCode = SwapDirection(c->xCode), yCode = SwapDirection(c->yCode);
    if (!MapRect(sides, xCode, yCode, c->bWidth, c->bHeight, c->aWidth, c->aHeight, c->bOriginX, c->bOriginY,
                 c->aOriginX, c->aOriginY, a))
        return 0;
    // Exact mappings (codes 1 and 2) keep every pixel. Otherwise a start
    // (left, bottom) with a remainder lies partly outside, and so does an
    // end (right, top) whose remainder falls short of the A pixel's last
    // part; each moves one pixel toward the other end.
    const int32_t codes[2] = {xCode, yCode};
    // The A sizes, because mapping toward B divides by them and the remainders are measured
    // against them.
    const int64_t sizes[2] = {c->aWidth, c->aHeight};
    for (int axis = 0; axis < 2; ++axis) {
        // Exact codes report remainder 0 at both ends, which the end test below would take for a
        // partial pixel.
        if (codes[axis] <= IMG_MAP_MIRROR) continue;
        Side& start = sides[axis == 0 ? 0 : 3];
        Side& end = sides[axis == 0 ? 2 : 1];
        int64_t size = sizes[axis] < 0 ? -sizes[axis] : sizes[axis];
        bool down = codes[axis] == IMG_MAP_POS_NEG || codes[axis] == IMG_MAP_NEG_NEG;
        // Inward follows the order of the two ends. When both fall in one pixel they show no
        // order, so the sign of the B side decides.
        int32_t step = end.value > start.value ? 1 : end.value < start.value ? -1 : down ? -1 : 1;
        // Codes 4 and 6 leave remainders of zero or below, so the magnitude is compared.
        int64_t endRest = end.remainder < 0 ? -static_cast<int64_t>(end.remainder) : end.remainder;
        bool startPartial = start.remainder != 0, endPartial = endRest < size - 1;
        if (startPartial) start.value += step;
        if (endPartial) end.value -= step;
    }
    Store(out, nullptr, sides);
    return 1;
}

// For code 3 this maps the pixel's lower edge, where IMGMapPoint maps its centre: from B size 2 to
// A size 4, offset 0 gives 0 here and 1 there.
int32_t IMGMapCoordinate(int32_t* coordinate, int32_t* remainder, int64_t* raw, const IMGOpContext* c,
                         int32_t value, int32_t axis) {
    if (!c) return 0;
    int32_t code = axis ? c->yCode : c->xCode;
    int64_t bSize = axis ? c->bHeight : c->bWidth, aSize = axis ? c->aHeight : c->aWidth;
    int64_t aOrigin = axis ? c->aOriginY : c->aOriginX;
    int64_t v = static_cast<int64_t>(value) - (axis ? c->bOriginY : c->bOriginX);
    int64_t result, rest, product;
    switch (code) {
        case IMG_MAP_SAME:
        case IMG_MAP_MIRROR:
            result = code == IMG_MAP_SAME ? aOrigin + v : aOrigin - v;
            rest = 0;
            // The raw value is still scaled by the A size: offset 2 with size 10 gives 20 for code
            // 1.
            product = code == IMG_MAP_SAME ? v * aSize : -(v * aSize);
            break;
        case IMG_MAP_POS_POS:
        case IMG_MAP_POS_NEG:
        case IMG_MAP_NEG_POS:
        case IMG_MAP_NEG_NEG:
            product = v * aSize;
            if (code == IMG_MAP_POS_NEG || code == IMG_MAP_NEG_POS) product = -product;
            if (bSize > 0) {
                int64_t q = product / bSize;
                // Turns truncation into rounding down, so the remainder lies in 0 to bSize - 1: a
                // product of -3 over 2 gives -2 rest 1.
                if (product % bSize < 0) --q;
                result = aOrigin + q;
                rest = product - bSize * q;
            } else {
                result = aOrigin + v;
                rest = v;
            }
            break;
        default:
            return 0;
    }
    if (coordinate) *coordinate = static_cast<int32_t>(result);
    if (remainder) *remainder = static_cast<int32_t>(rest);
    if (raw) *raw = product;
    return 1;
}

// Edges are inclusive and top is the upper bound, so equal edges still hold one pixel. A mirrored
// mapping result with right below left counts as empty.
int32_t IMGRectIsEmpty(const IMGRect* r) { return r->right < r->left || r->bottom > r->top; }

int32_t IMGRectEqual(const IMGRect* a, const IMGRect* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

void IMGRectOffset(IMGRect* r, int32_t dx, int32_t dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

int32_t IMGRectIntersect(IMGRect* out, const IMGRect* a, const IMGRect* b) {
    IMGRect local;
    IMGRect* r = out ? out : &local;
    // Built completely before it is stored, so out may be a or b. For disjoint inputs the crossed
    // edges are stored too: 0..4 and 6..9 give left 6, right 4 and the result 0, while 0..4 and
    // 4..9 share one column.
    IMGRect x = {a->left > b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                 a->right < b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    *r = x;
    return r->right >= r->left && r->top >= r->bottom;
}

void IMGRectSet(IMGRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

// A width or height of 0 gives an edge of -1, which IMGRectIsEmpty reports as empty.
void IMGRectOfSize(IMGRect* r, int32_t width, int32_t height) { IMGRectSet(r, 0, height - 1, width - 1, 0); }
