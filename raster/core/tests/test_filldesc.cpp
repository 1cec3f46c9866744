// The fill descriptor: creation defaults, what each fill type stores, the
// stop limits and positions, and the release of the context's attachments.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::Rgb;

// The comparison is bytewise, so each field counts, and so does any padding. Both sides must have
// been built or copied in a way that makes the whole object match.
bool SameColor(const CLRColor& a, const CLRColor& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Lets a test leave early through a failed ASSERT and still destroy its descriptor. unique_ptr
// skips the deleter for a null pointer, so a refused creation needs no special handling here.
struct DescDeleter {
    void operator()(IMGFillDesc* d) const { IMGDestroyFillDesc(d); }
};
typedef std::unique_ptr<IMGFillDesc, DescDeleter> DescPtr;

// The red channel carries the index, so a stop copied to the wrong slot compares unequal. The cast
// wraps at 256: in Stops(257) the last entry has red 0, the same as entry 0, and so can't be told
// apart from it.
std::vector<CLRColor> Stops(size_t n) {
    std::vector<CLRColor> stops(n);
    for (size_t i = 0; i < n; ++i) stops[i] = Rgb(static_cast<uint8_t>(i), 1, 2);
    return stops;
}

TEST(FillDesc, CreationDefaultsAndStops) {
    std::vector<CLRColor> stops = Stops(3);
    const int32_t positions[3] = {0, 40, 100};
    // The seven trailing numbers all differ so that a swapped argument shows. Their order is
    // parameter1, offsetX, offsetY, parameter2, parameter3, userValueB, userValueA, which is why
    // 77, the last one, is expected in userValueA and 66 in userValueB.
    DescPtr d(
        IMGCreateFillDesc(1, 6, 3, stops.data(), positions, nullptr, nullptr, 11, 22, 33, 44, 55, 66, 77));
    ASSERT_TRUE(d);
    EXPECT_EQ(1, d->fillType);
    EXPECT_EQ(6, d->variant);
    // No argument supplies this value; it is set by creation itself.
    EXPECT_EQ(50, d->midValue);
    EXPECT_EQ(0, d->reserved);
    // Type 1 stores no type parameters.
    EXPECT_EQ(0, d->parameter1);
    EXPECT_EQ(0, d->parameter2);
    EXPECT_EQ(0, d->parameter3);
    EXPECT_EQ(0, d->offsetX);
    EXPECT_EQ(0, d->offsetY);
    EXPECT_EQ(77, d->userValueA);
    EXPECT_EQ(66, d->userValueB);
    // Both colour arguments were null, and at creation that yields black in each slot.
    CLRColor black = Rgb(0, 0, 0);
    EXPECT_TRUE(SameColor(black, d->firstColor));
    EXPECT_TRUE(SameColor(black, d->secondColor));
    EXPECT_EQ(CLR_MODEL_RGB255, d->firstColor.model);
    EXPECT_EQ(CLR_KIND_USER, d->firstColor.kind);
    ASSERT_EQ(3u, d->stopCount);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameColor(stops[i], d->stops[i])) << i;
        EXPECT_EQ(positions[i], d->positions[i]) << i;
    }
}

// A stop count without a stop array keeps the stops the record holds
// (cleared ones at creation) and still numbers the positions.
TEST(FillDesc, NullStopsKeepTheRecordsStops) {
    DescPtr d(IMGCreateFillDesc(1, 0, 2, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(d);
    // Cleared with memset rather than built with Rgb, because SameColor looks at the raw bytes,
    // including model and kind.
    CLRColor cleared;
    memset(&cleared, 0, sizeof cleared);
    EXPECT_TRUE(SameColor(cleared, d->stops[1]));
    std::vector<CLRColor> stops = Stops(2);
    const int32_t positions[2] = {10, 90};
    ASSERT_EQ(
        1, IMGSetFillDesc(d.get(), 1, 0, 2, stops.data(), positions, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0));
    // Same count, but both arrays are null. The colours from the previous set must survive, while
    // the positions 10 and 90 are overwritten by the indices 0 and 1.
    ASSERT_EQ(1, IMGSetFillDesc(d.get(), 1, 0, 2, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(2u, d->stopCount);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(SameColor(stops[i], d->stops[i])) << i;
        EXPECT_EQ(i, d->positions[i]) << i;
    }
}

TEST(FillDesc, StopLimitIs256ForCreateAndSet) {
    std::vector<CLRColor> stops = Stops(257);
    DescPtr full(IMGCreateFillDesc(1, 0, 256, stops.data(), nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(full);
    EXPECT_EQ(256u, full->stopCount);
    for (int i : {0, 1, 255}) {
        EXPECT_EQ(i, full->positions[i]) << "without positions stop i sits at i";
        EXPECT_TRUE(SameColor(stops[i], full->stops[i])) << i;
    }
    // One stop over the limit makes creation return null, so there is nothing to destroy.
    EXPECT_EQ(nullptr,
              IMGCreateFillDesc(1, 0, 257, stops.data(), nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0));

    CLRColor red = Rgb(255, 0, 0);
    // The refused set below passes a type, variant, colours and user values that differ from those
    // in this snapshot, so a partial write before the count check would show up in the comparison.
    IMGFillDesc before = *full;
    EXPECT_EQ(0,
              IMGSetFillDesc(full.get(), 4, 9, 257, stops.data(), nullptr, &red, &red, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(0, memcmp(&before, full.get(), sizeof before)) << "a refused set leaves the record";
    // The count of 1 is within the limit, so the null descriptor alone causes the refusal.
    EXPECT_EQ(0, IMGSetFillDesc(nullptr, 4, 9, 1, stops.data(), nullptr, &red, &red, 1, 2, 3, 4, 5, 6, 7));
}

TEST(FillDesc, EachTypeStoresItsParameters) {
    struct Case {
        int32_t type;
        int32_t p1, p2, p3, ox, oy;  // what the record holds after the set
    } cases[] = {
        {1, 0, 0, 0, 0, 0},       {2, 0, 0, 0, 0, 0},       {3, 11, 22, 0, 0, 0},
        {4, 0, 22, 0, 100, -100}, {5, 0, 22, 0, 100, -100}, {6, 0, 22, 0, 100, -100},
        {7, 11, 0, 0, 100, -100}, {8, 0, 0, 33, 0, 0},      {9, 0, 0, 33, 0, 0},
        {10, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0},       {-3, 0, 0, 0, 0, 0},
    };
    // Each case starts from a fresh type 1 descriptor with zeroed parameters. Reusing one would
    // mix up the results, since a type that stores nothing leaves earlier values in place.
    for (const Case& c : cases) {
        DescPtr d(IMGCreateFillDesc(1, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0));
        ASSERT_TRUE(d);
        // Parameter1 is 11, the offsets are 250 and -250, parameter2 is 22 and parameter3 is 33.
        // Types 4 to 7 limit the offsets to 100 and -100; type 7 also takes 11, while types 4 to 6
        // take 22. Types 0 and -3 are accepted too, but store no parameters.
        ASSERT_EQ(1, IMGSetFillDesc(d.get(), c.type, 0, 0, nullptr, nullptr, nullptr, nullptr, 11, 250, -250,
                                    22, 33, 0, 0));
        EXPECT_EQ(c.type, d->fillType);
        EXPECT_EQ(c.p1, d->parameter1) << c.type;
        EXPECT_EQ(c.p2, d->parameter2) << c.type;
        EXPECT_EQ(c.p3, d->parameter3) << c.type;
        EXPECT_EQ(c.ox, d->offsetX) << c.type;
        EXPECT_EQ(c.oy, d->offsetY) << c.type;
    }
    // Offsets inside the range are kept; a later type 2 keeps them and the
    // parameters; given colours are copied, null ones kept.
    DescPtr d(IMGCreateFillDesc(4, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, -37, 99, 5, 0, 0, 0));
    ASSERT_TRUE(d);
    EXPECT_EQ(-37, d->offsetX);
    EXPECT_EQ(99, d->offsetY);
    CLRColor green = Rgb(0, 255, 0);
    // The five 8s would replace the stored values if type 2 wrote any of them. Only the second
    // colour is given, so the first must stay black.
    ASSERT_EQ(1, IMGSetFillDesc(d.get(), 2, 3, 0, nullptr, nullptr, nullptr, &green, 8, 8, 8, 8, 8, 1, 2));
    EXPECT_EQ(-37, d->offsetX);
    EXPECT_EQ(99, d->offsetY);
    EXPECT_EQ(5, d->parameter2);
    EXPECT_EQ(0, d->parameter1);
    EXPECT_TRUE(SameColor(Rgb(0, 0, 0), d->firstColor));
    EXPECT_TRUE(SameColor(green, d->secondColor));
    EXPECT_EQ(3, d->variant);
    EXPECT_EQ(2, d->userValueA);
    EXPECT_EQ(1, d->userValueB);
    // Destroying null reports 1, unlike the record releases tested below, which return 0 for null.
    EXPECT_EQ(1, IMGDestroyFillDesc(nullptr));
}

using Attachments = imgtest::EngineFixture;

TEST_F(Attachments, ReleasesDestroyTheirImages) {
    // The sanitizers' leak check finds an image or mask left behind.
    imgtest::Shape shape = {IMG_TYPE_GRAY8, 8, 40, 30};
    // The record comes from calloc because the release call takes it over and frees it; zeroing
    // leaves the fields not set here empty. The pointer must not be used after the release.
    IMGOpImageRecord* image = static_cast<IMGOpImageRecord*>(calloc(1, sizeof(IMGOpImageRecord)));
    ASSERT_TRUE(image);
    image->image = imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr);
    ASSERT_TRUE(image->image);
    EXPECT_EQ(1, IMGReleaseOpImageRecord(image));
    EXPECT_EQ(0, IMGReleaseOpImageRecord(nullptr));

    IMGOpMaskRecord* masked = static_cast<IMGOpMaskRecord*>(calloc(1, sizeof(IMGOpMaskRecord)));
    ASSERT_TRUE(masked);
    masked->image = imgtest::NewImage(shape, IMG_STORAGE_HEAP, nullptr);
    ASSERT_TRUE(masked->image);
    IMGMask* mask = IMGCreateMask(40, 30);
    ASSERT_TRUE(mask);
    ASSERT_EQ(1, IMGCreateMaskRegion(mask));
    // From here the image owns the mask, so the test doesn't destroy it separately. Its 40 by 30
    // size matches the image.
    masked->image->mask = mask;
    EXPECT_EQ(1, IMGReleaseOpMaskRecord(masked));
    EXPECT_EQ(0, IMGReleaseOpMaskRecord(nullptr));
}

// A context destroyed with both records attached and the engine's release
// set frees the records, their images and the mask (the leak check); a
// release called before the destroy leaves nothing for it to free again.
TEST_F(Attachments, TheContextsDestroyReleasesThem) {
    imgtest::Shape shape = {IMG_TYPE_GRAY8, 8, 16, 8};
    // The first pass leaves all the freeing to the context's destroy; the second releases by hand
    // first.
    for (bool releasedBefore : {false, true}) {
        IMGOpContext* context = IMGCreateOpContext();
        ASSERT_TRUE(context);
        context->firstAttachment = static_cast<IMGOpImageRecord*>(calloc(1, sizeof(IMGOpImageRecord)));
        context->secondAttachment = static_cast<IMGOpMaskRecord*>(calloc(1, sizeof(IMGOpMaskRecord)));
        ASSERT_TRUE(context->firstAttachment && context->secondAttachment);
        context->firstAttachment->image = imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr);
        context->secondAttachment->image = imgtest::NewImage(shape, IMG_STORAGE_HEAP, nullptr);
        ASSERT_TRUE(context->firstAttachment->image && context->secondAttachment->image);
        context->secondAttachment->image->mask = IMGCreateMask(16, 8);
        ASSERT_TRUE(context->secondAttachment->image->mask);
        // Destroying the context reaches the attachments through this hook, so it has to be set
        // before the destroy.
        context->releaseAttachments = IMGReleaseOpAttachments;
        if (releasedBefore) {
            IMGReleaseOpAttachments(context);
            // The cleared pointers are what keep the later destroy, whose hook is still set, from
            // freeing the same records twice.
            EXPECT_EQ(nullptr, context->firstAttachment);
            EXPECT_EQ(nullptr, context->secondAttachment);
        }
        EXPECT_EQ(1, IMGDestroyOpContext(context));
    }
    // A null context must be tolerated; the check is simply that the call returns.
    IMGReleaseOpAttachments(nullptr);
}

}  // namespace
