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

// The common part of a and b into out; 0 (out unchanged) when it is empty.
inline int32_t IMGIntersectRect(IMGRect* out, const IMGRect& a, const IMGRect& b) {
    IMGRect r = {a.left > b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
    if (r.left > r.right || r.bottom > r.top) return 0;
    *out = r;
    return 1;
}
