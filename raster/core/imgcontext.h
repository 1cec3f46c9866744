// The operation context that every compositing, conversion, fill and scaled
// copy takes (colours, conversion and resampling kinds, merge mode, opacity,
// fill descriptor, progress callback) with the mapping between a source-side
// rectangle B and a target-side rectangle A, and the engine's rectangle.
// No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/clrcolor.h"
#include "raster/core/imgrect.h"

struct IMGPoint {
    int32_t x, y;
};

// The progress callback: done of total; 0 cancels.
typedef int32_t (*IMGProgressProc)(uint32_t done, uint32_t total, void* data);

struct IMGFillDesc;
struct IMGOpImageRecord;
struct IMGOpMaskRecord;

// Mapping codes per axis from the signed sizes of the B side (a) and the A
// side (b).
enum IMGMapCode {
    IMG_MAP_NONE = 0,     // a or b is 0
    IMG_MAP_SAME = 1,     // a = b
    IMG_MAP_MIRROR = 2,   // a = -b
    IMG_MAP_POS_POS = 3,  // a > 0, b > 0
    IMG_MAP_POS_NEG = 4,  // a > 0, b < 0
    IMG_MAP_NEG_POS = 5,  // a < 0, b > 0
    IMG_MAP_NEG_NEG = 6,  // a < 0, b < 0
};

struct IMGOpContext {
    IMGOpImageRecord* firstAttachment;
    IMGOpMaskRecord* secondAttachment;
    CLRColor color1;         // RGB 0, 0, 200
    CLRColor color2;         // RGB 255, 255, 0
    int32_t conversionKind;  // 3: ordered dither, 8 x 8
    int32_t resamplingKind;  // 1 nearest pixel, 2 averaging and interpolation
    uint16_t mergeMode;
    uint8_t opacity;
    IMGFillDesc* fillDesc;
    IMGPoint mapped;  // the last point IMGMapPointToContext mapped
    int32_t bWidth, bHeight;
    int32_t aWidth, aHeight;
    int32_t xCode, yCode;
    double xRatioBA, yRatioBA;  // |B size / A size|
    double xRatioAB, yRatioAB;  // |A size / B size|
    int32_t bOriginX, bOriginY;
    int32_t aOriginX, aOriginY;
    IMGProgressProc progress;
    void* progressData;
    // Called by the destroy when set: whoever attaches a record sets it,
    // because the core cannot destroy images (null: nothing attached).
    void (*releaseAttachments)(IMGOpContext* context);
};

// A context with its defaults, or null when memory fails. The context owns
// a fill descriptor made here (fill type 1, one stop; null when it could not
// be made). The two attachments and their release function start null;
// their records and release belong to the engine (raster/core/imgengine.h).
IMGOpContext* IMGCreateOpContext();
// Releases the attachments (through releaseAttachments), frees the fill
// descriptor and the record; 1, null allowed.
int32_t IMGDestroyOpContext(IMGOpContext* context);

// Previous opacity (255 for null); the opacity (255 for null); previous mode
// (32 for null).
int32_t IMGSetOpacity(IMGOpContext* context, int32_t opacity);
int32_t IMGGetOpacity(const IMGOpContext* context);
int32_t IMGSetMergeMode(IMGOpContext* context, int32_t mode);

// The code of one axis from the B size a and the A size b.
int32_t IMGMappingCode(int32_t a, int32_t b);
// Sizes, codes and ratios; 1 when both codes are not 0.
int32_t IMGSetMapping(IMGOpContext* context, int32_t bWidth, int32_t bHeight, int32_t aWidth,
                      int32_t aHeight);
// Sizes and origins (left, bottom) from two rectangles; a B rectangle of one
// row gets height -1 when flag is not 0. 1 when both codes are not 0.
int32_t IMGSetMappingRects(IMGOpContext* context, const IMGRect* a, const IMGRect* b, int32_t flag);
void IMGSetMappingOriginB(IMGPoint* old, IMGOpContext* context, const IMGPoint* point);
void IMGSetMappingOriginA(IMGPoint* old, IMGOpContext* context, const IMGPoint* point);

// A point of B space in A space. Returns out.
IMGPoint* IMGMapPoint(IMGPoint* out, const IMGOpContext* context, const IMGPoint* point);
// The same into the context's mapped point; 0 for null arguments.
int32_t IMGMapPointToContext(IMGOpContext* context, const IMGPoint* point);

// Maps the interval low..high of this side (origin d, size b) to the other
// side (origin c, size a) by the code: start and end with their remainders
// (codes 3 and 5 divide toward minus infinity, 4 and 6 toward plus
// infinity). 0 for size b 0, an interval against the code's direction or an
// unknown code. Products are 64-bit.
int32_t IMGMapInterval(int32_t code, int32_t a, int32_t b, int32_t c, int32_t d, int32_t* start,
                       int32_t* startRemainder, int32_t* end, int32_t* endRemainder, int32_t low,
                       int32_t high);
// An A-space rectangle in B space, and a B-space one in A space. The result
// follows the signs of the sizes (a side of negative size runs from left
// down to right); remainders (or null) come in
// the order left, top, right, bottom of the result. 1/0.
int32_t IMGMapRectToB(IMGRect* out, int32_t* remainders, const IMGOpContext* context, const IMGRect* a);
int32_t IMGMapRectToA(IMGRect* out, int32_t* remainders, const IMGOpContext* context, const IMGRect* b);
int32_t IMGMapRectToAPlain(IMGRect* out, const IMGOpContext* context, const IMGRect* b);
// The B pixels whose whole extent lies inside the A-space rectangle.
int32_t IMGMapRectInner(IMGRect* out, const IMGOpContext* context, const IMGRect* a);
// One coordinate of B space in A space (axis 0 x, else y); null outputs are
// skipped. 0 for code 0 or an unknown one.
int32_t IMGMapCoordinate(int32_t* coordinate, int32_t* remainder, int64_t* raw, const IMGOpContext* context,
                         int32_t value, int32_t axis);

int32_t IMGRectIsEmpty(const IMGRect* r);
int32_t IMGRectEqual(const IMGRect* a, const IMGRect* b);
void IMGRectOffset(IMGRect* r, int32_t dx, int32_t dy);
// IMGRectIntersect is in imgrect.h.
void IMGRectSet(IMGRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
// (0, height - 1, width - 1, 0).
void IMGRectOfSize(IMGRect* r, int32_t width, int32_t height);
