// The raster engine's rectangle: four signed values, inclusive; rows are
// numbered by y from 0 upward and top is the larger y, so an image of w x h
// pixels has the bounds (0, h - 1, w - 1, 0). No Windows header.
#pragma once

#include <stdint.h>

struct IMGRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The width and height of a rectangle (its edges are inclusive).
inline int32_t IMGRectWidth(const IMGRect& r) { return r.right - r.left + 1; }
inline int32_t IMGRectHeight(const IMGRect& r) { return r.top - r.bottom + 1; }

// The common part (into out, or only tested when out is null; out is
// written even when the part is empty); 1 when not empty.
int32_t IMGRectIntersect(IMGRect* out, const IMGRect* a, const IMGRect* b);

// The older spelling, which leaves out unchanged when the part is empty;
// kept for callers in other files until they move to IMGRectIntersect.
inline int32_t IMGIntersectRect(IMGRect* out, const IMGRect& a, const IMGRect& b) {
    IMGRect r;
    if (!IMGRectIntersect(&r, &a, &b)) return 0;
    *out = r;
    return 1;
}
