// The operation context's defaults and setters, the mapping codes and the
// point, interval, rectangle and coordinate mappings against their rules
// worked by hand, and the rectangle functions.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "raster/core/imgcontext.h"
#include "raster/core/imgfilldesc.h"

namespace {

// The setters hand back the value they replace. The first call on the context therefore shows the
// default, 255 for opacity and 0 for merge mode, and the call after it shows that the new value
// was stored.
TEST(OpContext, DefaultsAndSetters) {
    IMGOpContext* c = IMGCreateOpContext();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(CLR_MODEL_RGB255, c->color1.model);
    EXPECT_EQ(CLR_KIND_CONVERTED, c->color1.kind);
    // Colour bytes run blue, green, red, so index 2 is the red byte, and color2 with 0, 255, 255
    // is yellow.
    EXPECT_EQ(200, c->color1.value.bytes[0]) << "blue 200";
    EXPECT_EQ(0, c->color1.value.bytes[2]);
    EXPECT_EQ(0, c->color2.value.bytes[0]);
    EXPECT_EQ(255, c->color2.value.bytes[1]);
    EXPECT_EQ(255, c->color2.value.bytes[2]);
    EXPECT_EQ(3, c->conversionKind);
    EXPECT_EQ(1, c->resamplingKind);
    EXPECT_EQ(1, c->xCode);
    EXPECT_EQ(1.0, c->yRatioAB);
    EXPECT_EQ(nullptr, c->progress);

    EXPECT_EQ(255, IMGSetOpacity(c, 40));
    EXPECT_EQ(40, IMGGetOpacity(c));
    EXPECT_EQ(0, IMGSetMergeMode(c, 9));
    EXPECT_EQ(9, IMGSetMergeMode(c, 0));
    // Without a context the opacity calls answer 255, the same as a fresh context does, so that
    // result does not tell the two apart. The merge mode call answers 32, which differs from the
    // default 0.
    EXPECT_EQ(255, IMGSetOpacity(nullptr, 3));
    EXPECT_EQ(255, IMGGetOpacity(nullptr));
    EXPECT_EQ(32, IMGSetMergeMode(nullptr, 1));
    EXPECT_EQ(1, IMGDestroyOpContext(c));
    EXPECT_EQ(1, IMGDestroyOpContext(nullptr));
}

CLRColor Rgb255(uint8_t red, uint8_t green, uint8_t blue) {
    CLRColor c;
    // The whole struct is cleared first because SameColor compares raw bytes; value bytes or
    // padding left over from the stack would make equal colours differ.
    memset(&c, 0, sizeof c);
    CLRSetConvertedHeader(&c, CLR_MODEL_RGB255);
    c.value.bytes[0] = blue;
    c.value.bytes[1] = green;
    c.value.bytes[2] = red;
    return c;
}

bool SameColor(const CLRColor& a, const CLRColor& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Each context owns its own descriptor, made with fill type 1, one black
// stop at position 0, black and green colours and nothing else set; the
// leak check sees one that the destroy leaves behind.
TEST(OpContext, OwnsItsDefaultFillDescriptor) {
    IMGOpContext* first = IMGCreateOpContext();
    IMGOpContext* second = IMGCreateOpContext();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    const IMGFillDesc* d = first->fillDesc;
    ASSERT_NE(nullptr, d);
    // Both contexts are alive at this point, so a descriptor shared between them would show as
    // equal pointers.
    EXPECT_NE(d, second->fillDesc);
    EXPECT_EQ(1, d->fillType);
    EXPECT_EQ(0, d->variant);
    EXPECT_EQ(50, d->midValue);
    EXPECT_TRUE(SameColor(Rgb255(0, 0, 0), d->firstColor));
    EXPECT_TRUE(SameColor(Rgb255(0, 255, 0), d->secondColor));
    EXPECT_EQ(CLR_KIND_CONVERTED, d->secondColor.kind);
    ASSERT_EQ(1u, d->stopCount);
    EXPECT_TRUE(SameColor(Rgb255(0, 0, 0), d->stops[0]));
    EXPECT_EQ(0, d->positions[0]);
    // positions[1] lies past the single stop, yet it has to be 0 as well.
    const int32_t unset[] = {d->parameter1, d->parameter2, d->parameter3, d->offsetX,     d->offsetY,
                             d->userValueA, d->userValueB, d->reserved,   d->positions[1]};
    for (int32_t v : unset) EXPECT_EQ(0, v);
    EXPECT_EQ(1, IMGDestroyOpContext(first));
    EXPECT_EQ(1, IMGDestroyOpContext(second));
}

// The destroy hands the context, its attachments still in place, to the
// release function of whoever attached them, once; without one it
// releases nothing.
IMGOpContext* g_released = nullptr;
// Copied while the callback runs, since the context must not be read once IMGDestroyOpContext has
// returned.
IMGOpImageRecord* g_releasedFirst = nullptr;
IMGOpMaskRecord* g_releasedSecond = nullptr;
// A count instead of a flag, so that a second release would show as 2. RecordRelease only adds to
// it, so a check has to set it to 0 first.
int g_releases = 0;
void RecordRelease(IMGOpContext* context) {
    g_released = context;
    g_releasedFirst = context->firstAttachment;
    g_releasedSecond = context->secondAttachment;
    ++g_releases;
}

TEST(OpContext, DestroyReleasesTheAttachmentsThroughTheAttachersFunction) {
    IMGOpContext* c = IMGCreateOpContext();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(nullptr, c->releaseAttachments);
    // Stack buffers serve as attachments, aligned to 8 for the casts. RecordRelease copies their
    // addresses and frees nothing, so their contents do not matter.
    alignas(8) unsigned char first[64], second[64];
    c->firstAttachment = reinterpret_cast<IMGOpImageRecord*>(first);
    c->secondAttachment = reinterpret_cast<IMGOpMaskRecord*>(second);
    c->releaseAttachments = RecordRelease;
    g_releases = 0;
    EXPECT_EQ(1, IMGDestroyOpContext(c));
    EXPECT_EQ(1, g_releases);
    // Only the pointer value is compared; the context behind it is already destroyed.
    EXPECT_EQ(c, g_released);
    EXPECT_EQ(reinterpret_cast<IMGOpImageRecord*>(first), g_releasedFirst);
    EXPECT_EQ(reinterpret_cast<IMGOpMaskRecord*>(second), g_releasedSecond);

    g_releases = 0;
    EXPECT_EQ(1, IMGDestroyOpContext(IMGCreateOpContext()));
    EXPECT_EQ(0, g_releases);
}

TEST(Mapping, CodesAndRatios) {
    // A size of 0 on either side gives code 0, equal sizes 1, and sizes that differ only in sign
    // 2. The rest go by signs: 3 for plus to plus, 4 for plus to minus, 5 for minus to plus, 6 for
    // minus to minus.
    struct Case {
        int a, b, code;
    };
    const Case cases[] = {{0, 5, 0}, {5, 0, 0},  {7, 7, 1},  {-7, -7, 1}, {7, -7, 2},
                          {3, 5, 3}, {3, -5, 4}, {-3, 5, 5}, {-3, -5, 6}};
    for (const Case& t : cases) EXPECT_EQ(t.code, IMGMappingCode(t.a, t.b)) << t.a << " to " << t.b;

    IMGOpContext* c = IMGCreateOpContext();
    // The first two sizes are those mapped from, the last two those mapped to, and xRatioAB is the
    // second over the first: 200 / 100 = 2.
    EXPECT_EQ(1, IMGSetMapping(c, 100, 30, 200, -30));
    EXPECT_EQ(3, c->xCode);
    EXPECT_EQ(2, c->yCode);
    EXPECT_EQ(2.0, c->xRatioAB);
    EXPECT_EQ(0.5, c->xRatioBA);
    EXPECT_EQ(1.0, c->yRatioAB) << "codes 0 to 2 keep ratio 1";
    // A refused mapping still changes the context: the x code drops to 0 and the ratio of 2 set
    // above goes back to 1.
    EXPECT_EQ(0, IMGSetMapping(c, 0, 30, 200, 30));
    EXPECT_EQ(0, c->xCode);
    EXPECT_EQ(1.0, c->xRatioAB);
    EXPECT_EQ(0, IMGSetMapping(nullptr, 1, 1, 1, 1));
    IMGDestroyOpContext(c);
}

TEST(Mapping, PointsScaleAboutTheirOrigins) {
    IMGOpContext* c = IMGCreateOpContext();
    // Scaled codes work from the pixel's centre: 0 goes to (0 + 0.5) x 2 = 1 and 99 to 99.5 x 2 =
    // 199. The y sizes are equal, so 3 passes through unchanged.
    IMGSetMapping(c, 100, 10, 200, 10);
    IMGPoint out, in = {0, 3};
    EXPECT_EQ(1, IMGMapPoint(&out, c, &in)->x);
    EXPECT_EQ(3, out.y);
    in.x = 99;
    EXPECT_EQ(199, IMGMapPoint(&out, c, &in)->x);
    IMGSetMapping(c, 100, 10, -200, -10);
    in.x = 0;
    EXPECT_EQ(-1, IMGMapPoint(&out, c, &in)->x) << "code 4";
    EXPECT_EQ(-3, out.y) << "code 2 mirrors";
    IMGSetMapping(c, -100, -10, 200, 20);
    in = {-1, -2};  // d = -1: (0.5 + 1) x 2
    EXPECT_EQ(3, IMGMapPoint(&out, c, &in)->x) << "code 5";
    EXPECT_EQ(5, out.y) << "code 5 on y: floor(2.5 x 2)";
    IMGSetMapping(c, -100, 10, -200, 10);
    EXPECT_EQ(-3, IMGMapPoint(&out, c, &in)->x) << "code 6";

    IMGPoint origin = {10, 20}, old;
    // Origin B is taken off before scaling and origin A added after it: x gives (10 - 10 + 0.5) x
    // 2 + 1000 = 1001, and y, unscaled, 20 - 20 + 2000. The pointer for the replaced origin may be
    // null.
    IMGSetMapping(c, 100, 10, 200, 10);
    IMGSetMappingOriginB(&old, c, &origin);
    EXPECT_EQ(0, old.x);
    IMGPoint aOrigin = {1000, 2000};
    IMGSetMappingOriginA(nullptr, c, &aOrigin);
    in = {10, 20};
    EXPECT_EQ(1, IMGMapPointToContext(c, &in));
    EXPECT_EQ(1001, c->mapped.x);
    EXPECT_EQ(2000, c->mapped.y);
    EXPECT_EQ(0, IMGMapPointToContext(nullptr, &in));
    IMGDestroyOpContext(c);
}

TEST(Mapping, IntervalsDivideTowardTheirCodesDirection) {
    struct Case {
        int code, a, b, c, d, low, high, ok, start, startRest, end, endRest;
    };
    const Case cases[] = {
        {3, 3, 2, 0, 0, 0, 1, 1, 0, 0, 2, 1},     // 3 x 0 / 2 and (3 x 2 - 1) / 2
        {3, 3, 2, 10, 5, 5, 6, 1, 10, 0, 12, 1},  // the same moved by the origins
        {4, 3, 2, 0, 0, 0, 1, 1, 0, 0, -2, -1},   // -5 / 2 toward plus infinity
        {5, 3, 2, 0, 0, 1, 0, 1, -1, 1, 0, 0},    // -3 / 2 down: -2 r 1 ... see below
        {6, 3, 2, 0, 0, 1, 0, 1, 2, 0, 0, 0},     // 3 / 2 up: 2 r -1
        {1, 9, 9, 4, 0, 2, 6, 1, 6, 0, 10, 0},   {2, 9, -9, 4, 0, 2, 6, 1, 2, 0, -2, 0},
        {3, 3, 2, 0, 0, 2, 1, 0, 0, 0, 0, 0},  // against the direction
        {5, 3, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0},    {3, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},  // size 0
        {7, 3, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& t : cases) {
        // Preset to 77 because many expected values are 0; an output that the function leaves
        // alone would otherwise pass.
        int32_t s = 77, sr = 77, e = 77, er = 77;
        int ok = IMGMapInterval(t.code, t.a, t.b, t.c, t.d, &s, &sr, &e, &er, t.low, t.high);
        ASSERT_EQ(t.ok, ok) << "code " << t.code << " low " << t.low;
        if (!ok) continue;
        // Recompute the expectation from the rule for the mirrored codes.
        int64_t h = abs(t.a), b = abs(t.b), l = t.low - t.d, u = t.high - t.d;
        // Numerators of the two ends. The end takes the last unit before the next pixel's start,
        // so that the interval is inclusive: size 3 over 2 for pixels 0 to 1 gives 0 and 3 x 2 - 1
        // = 5, hence 0 rest 0 and 2 rest 1.
        int64_t ns = 0, ne = 0;
        bool up = t.code == 4 || t.code == 6;
        if (t.code == 3) ns = h * l, ne = h * (u + 1) - 1;
        if (t.code == 4) ns = -(h * l), ne = -(h * (u + 1) - 1);
        if (t.code == 5) ns = -h * l, ne = h * (1 - u) - 1;
        if (t.code == 6) ns = h * l, ne = -(h * (1 - u) - 1);
        if (t.code >= 3) {
            // C++ integer division truncates toward zero, which is wrong for negative numerators,
            // so the quotient goes through floor or ceil. Codes 4 and 6 round up and leave rests
            // of 0 or less; codes 3 and 5 round down and leave rests of 0 or more.
            auto q = [&](int64_t n) {
                return up ? (int64_t)ceil((double)n / b) : (int64_t)floor((double)n / b);
            };
            EXPECT_EQ(q(ns) + t.c, s) << "code " << t.code;
            EXPECT_EQ(ns - b * q(ns), sr) << "code " << t.code;
            EXPECT_EQ(q(ne) + t.c, e) << "code " << t.code;
            EXPECT_EQ(ne - b * q(ne), er) << "code " << t.code;
            if (up)
                EXPECT_TRUE(sr <= 0 && sr > -b && er <= 0 && er > -b);
            else
                EXPECT_TRUE(sr >= 0 && sr < b && er >= 0 && er < b);
        }
        // The written results are compared for codes 1 to 4; codes 5 and 6 rest on the rule
        // computed above.
        if (t.code != 5 && t.code != 6) {
            EXPECT_EQ(t.start, s) << "code " << t.code;
            EXPECT_EQ(t.startRest, sr);
            EXPECT_EQ(t.end, e) << "code " << t.code;
            EXPECT_EQ(t.endRest, er);
        }
    }
    // Products of wide sizes do not wrap.
    int32_t s, sr, e, er;
    // The product is 9999899999, more than 32 bits hold.
    ASSERT_EQ(1, IMGMapInterval(3, 100000, 99999, 0, 0, &s, &sr, &e, &er, 0, 99998));
    EXPECT_EQ(99999, e) << "(100000 x 99999 - 1) / 99999";
    EXPECT_EQ(99998, er);
}

TEST(Mapping, RectanglesBothWaysAndTheInnerPart) {
    IMGOpContext* c = IMGCreateOpContext();
    // A: 200 x 100 at (10, 20); B: 100 x 50 at (0, 0): B pixel = two A pixels.
    IMGRect a, b;
    // Arguments run left, top, right, bottom, with both edges included and top above bottom: 209 -
    // 10 + 1 = 200 columns and 119 - 20 + 1 = 100 rows. The origin is the left bottom corner.
    IMGRectSet(&a, 10, 119, 209, 20);
    IMGRectSet(&b, 0, 49, 99, 0);
    ASSERT_EQ(1, IMGSetMappingRects(c, &a, &b, 0));
    EXPECT_EQ(100, c->bWidth);
    EXPECT_EQ(100, c->aHeight);
    EXPECT_EQ(10, c->aOriginX);
    EXPECT_EQ(20, c->aOriginY);

    IMGRect out, part;
    int32_t rest[4];
    IMGRectSet(&part, 0, 9, 9, 0);  // B pixels 0..9 cover A 10..29 and 20..39
    ASSERT_EQ(1, IMGMapRectToA(&out, rest, c, &part));
    IMGRect expectA = {10, 39, 29, 20};
    EXPECT_TRUE(IMGRectEqual(&expectA, &out))
        << out.left << " " << out.top << " " << out.right << " " << out.bottom;
    ASSERT_EQ(1, IMGMapRectToAPlain(&out, c, &part));
    EXPECT_TRUE(IMGRectEqual(&expectA, &out));

    // Relative to the origin, x is 1 to 6: the left end is 100 x 1 / 200 = 0 with rest 100, the
    // right end (100 x 7 - 1) / 200 = 3. Partly covered B pixels count here, while IMGMapRectInner
    // drops them.
    IMGRectSet(&part, 11, 24, 16, 21);  // A 11..16 meets B 0..3; y 21..24 meets B 0..2
    ASSERT_EQ(1, IMGMapRectToB(&out, rest, c, &part));
    IMGRect expectB = {0, 2, 3, 0};
    EXPECT_TRUE(IMGRectEqual(&expectB, &out))
        << out.left << " " << out.top << " " << out.right << " " << out.bottom;
    EXPECT_EQ(100, rest[0]) << "left remainder: 100 x 1 mod 200";
    ASSERT_EQ(1, IMGMapRectInner(&out, c, &part));
    // Wholly inside A 11..16: B 1 (A 12, 13) and 2 (14, 15); in y 21..24: B 1 (22, 23).
    IMGRect inner = {1, 1, 2, 1};
    EXPECT_TRUE(IMGRectEqual(&inner, &out))
        << out.left << " " << out.top << " " << out.right << " " << out.bottom;

    // A one-row B rectangle with the flag: height -1.
    IMGRectSet(&b, 0, 5, 99, 5);
    // A single row has no direction of its own, so the flag picks the sign of its height. The code
    // goes from the B size to the A size: -1 to 100 is code 5.
    IMGSetMappingRects(c, &a, &b, 1);
    EXPECT_EQ(-1, c->bHeight);
    EXPECT_EQ(5, c->yCode);
    IMGSetMappingRects(c, &a, &b, 0);
    EXPECT_EQ(1, c->bHeight);
    // A mirrored B side (right < left) runs its interval the other way.
    IMGRectSet(&b, 99, 49, 0, 0);
    ASSERT_EQ(1, IMGSetMappingRects(c, &a, &b, 0));
    EXPECT_EQ(-100, c->bWidth);
    EXPECT_EQ(5, c->xCode);
    // The origin is now B column 99, so columns 99 down to 90 are offsets 0 to -9 and cover A 10
    // to 29.
    IMGRectSet(&part, 99, 9, 90, 0);  // the first ten B columns from the origin
    ASSERT_EQ(1, IMGMapRectToA(&out, nullptr, c, &part));
    EXPECT_EQ(10, out.left);
    EXPECT_EQ(29, out.right);
    IMGRectSet(&part, 90, 9, 99, 0);
    EXPECT_EQ(0, IMGMapRectToA(&out, nullptr, c, &part)) << "against the mirrored direction";
    EXPECT_EQ(0, IMGMapRectToA(&out, nullptr, nullptr, &part));
    IMGDestroyOpContext(c);
}

TEST(Mapping, SingleCoordinates) {
    IMGOpContext* c = IMGCreateOpContext();
    IMGSetMapping(c, 3, 7, 2, -7);
    IMGPoint ob = {1, 0}, oa = {100, 50};
    IMGSetMappingOriginB(nullptr, c, &ob);
    IMGSetMappingOriginA(nullptr, c, &oa);
    int32_t v = 0, r = 0;
    int64_t raw = 0;
    ASSERT_EQ(1, IMGMapCoordinate(&v, &r, &raw, c, 6, 0));  // (6 - 1) x 2 = 10 = 3 x 3 + 1
    EXPECT_EQ(103, v);
    EXPECT_EQ(1, r);
    EXPECT_EQ(10, raw);
    ASSERT_EQ(1, IMGMapCoordinate(&v, &r, &raw, c, 4, 1));  // code 2
    // Equal sizes only mirror: 50 - 4 = 46, with no rest, although the raw product is still
    // reported.
    EXPECT_EQ(46, v);
    EXPECT_EQ(0, r);
    EXPECT_EQ(28, raw) << "-(4 x -7)";
    ASSERT_EQ(1, IMGMapCoordinate(nullptr, nullptr, nullptr, c, 4, 1));
    IMGSetMapping(c, 0, 7, 2, 7);
    EXPECT_EQ(0, IMGMapCoordinate(&v, &r, &raw, c, 4, 0));
    EXPECT_EQ(0, IMGMapCoordinate(&v, &r, &raw, nullptr, 4, 0));
    IMGDestroyOpContext(c);
}

TEST(Rect, IntersectEmptyOffset) {
    IMGRect a, b, out;
    IMGRectSet(&a, 0, 9, 9, 0);
    // Edges are inclusive, so both rectangles hold pixel (9, 9). Moved right by 1, b starts at
    // column 10 and nothing is shared; the output pointer may then be null.
    IMGRectSet(&b, 9, 19, 19, 9);
    EXPECT_EQ(1, IMGRectIntersect(&out, &a, &b)) << "touching at a corner";
    IMGRect corner = {9, 9, 9, 9};
    EXPECT_TRUE(IMGRectEqual(&corner, &out));
    IMGRectOffset(&b, 1, 0);
    EXPECT_EQ(0, IMGRectIntersect(nullptr, &a, &b));
    EXPECT_EQ(0, IMGRectIsEmpty(&a));
    // One has its right edge below its left, the other its top below its bottom; either is enough
    // to be empty.
    IMGRect empty = {5, 3, 4, 0}, low = {0, 0, 3, 1};
    EXPECT_EQ(1, IMGRectIsEmpty(&empty));
    EXPECT_EQ(1, IMGRectIsEmpty(&low));
    IMGRectOfSize(&out, 100, 60);
    IMGRect bounds = {0, 59, 99, 0};
    EXPECT_TRUE(IMGRectEqual(&bounds, &out));
}

}  // namespace
