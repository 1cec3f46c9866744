// Reading single pixels as colour records: every type on every storage,
// solid tiles, points outside, palette entries, and the mapped read.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/imggetpixel.h"
#include "raster/core/tests/imageharness.h"

using namespace imgtest;

namespace {

// Checks pixel reads and mapped paints against answers worked out apart from the engine. Expected
// derives a record directly from the packed bytes that were written into the image, and SameRecord
// compares it byte for byte with what IMGGetPixel returned. The mapped tests first ask IMGMapPoint
// where a point lands, then look at that place in the byte vector, so they test that the read and
// the paint agree with the mapping. Records must start zeroed, as Record does, because stray bytes
// count in the comparison.
class GetPixelTest : public EngineFixture {};

// Zeroes the whole record before the header goes in. SameRecord compares raw memory, so padding
// and unused value bytes need a known content, and clearing after the header would wipe the model.
CLRColor Record(int32_t model) {
    CLRColor c;
    memset(&c, 0, sizeof c);
    CLRSetConvertedHeader(&c, model);
    return c;
}

// Bytes lie in the order blue, green, red: Rgb(1, 2, 3) has red 3 in bytes[2].
CLRColor Rgb(uint8_t blue, uint8_t green, uint8_t red) {
    CLRColor c = Record(CLR_MODEL_RGB255);
    c.value.bytes[0] = blue, c.value.bytes[1] = green, c.value.bytes[2] = red;
    return c;
}

::testing::AssertionResult SameRecord(const CLRColor& want, const CLRColor& got) {
    // Compares the full record, not just the channels in use, so a read that leaves an unused
    // value byte unset fails here.
    if (memcmp(&want, &got, sizeof want) == 0) return ::testing::AssertionSuccess();
    ::testing::AssertionResult f = ::testing::AssertionFailure();
    f << "want";
    for (int i = 0; i < 12; ++i) f << " " << int(CLRColorBytes(&want)[i]);
    f << ", got";
    for (int i = 0; i < 12; ++i) f << " " << int(CLRColorBytes(&got)[i]);
    return f;
}

// The record IMGGetPixel gives for pixel (x, y) of packed rows, by type.
bool Expected(const Shape& s, const std::vector<uint8_t>& pixels, int32_t x, int32_t y, CLRColor* out) {
    const uint8_t* row = &pixels[static_cast<size_t>(y) * RowBytes(s)];
    // Multiplies before dividing so that narrow pixels find their byte: at 1 bit, x = 13 gives
    // byte 1; at 24 bits, x = 5 gives byte 15.
    const uint8_t* p = row + static_cast<size_t>(x) * s.bits / 8;
    // The leftmost pixel is the highest bit: x = 5 shifts by 2 and so tests 0x04. It is computed
    // for wider types too, where x / 8 still lies inside the row, but only the 1-bit cases use it.
    bool bit = (row[x / 8] >> (7 - x % 8)) & 1;
    switch (s.type) {
        case IMG_TYPE_RGB24:
            *out = Rgb(p[0], p[1], p[2]);
            return true;
        case IMG_TYPE_LAB24:
            *out = Record(CLR_MODEL_LAB255);
            memcpy(out->value.bytes, p, 3);
            return true;
        case IMG_TYPE_CMYK32:
            *out = Record(CLR_MODEL_CMYK255);
            memcpy(out->value.bytes, p, 4);
            return true;
        case IMG_TYPE_RGB48:
            *out = Record(CLR_MODEL_RGB48);
            // The first sample is little-endian and goes into word, apart from the other two:
            // bytes 0x34, 0x12 give 0x1234. The remaining four bytes go into the value unchanged.
            out->word = static_cast<uint16_t>(p[0] | p[1] << 8);
            memcpy(out->value.bytes, p + 2, 4);
            return true;
        case IMG_TYPE_GRAY16:
            *out = Record(CLR_MODEL_GRAY16);
            memcpy(out->value.bytes, p, 2);
            return true;
        case IMG_TYPE_GRAY8:
        // Eight-bit greys and masks are expected as RGB records with the value in all three
        // channels, not as a grey model.
        case IMG_TYPE_MASK8:
            *out = Rgb(p[0], p[0], p[0]);
            return true;
        case IMG_TYPE_BITMAP1:
            *out = bit ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
            return true;
        case IMG_TYPE_PALETTE: {
            const IMGPalette* palette = TestPalette(s.bits);
            // Only 1-bit and 8-bit indices are looked up. Another width, such as 4 bits, yields -1
            // and thus false, which tells the caller to expect a refused read.
            int32_t index = s.bits == 1 ? bit : s.bits == 8 ? p[0] : -1;
            if (index < 0) return false;
            *out = Rgb(palette->entries[index][0], palette->entries[index][1], palette->entries[index][2]);
            return true;
        }
    }
    return false;
}

// Runs the same points over three storages of identical pixels, so a difference between storages
// shows up as a mismatch with one common answer.
TEST_F(GetPixelTest, EveryTypeOnEveryStorageGivesItsRecord) {
    for (const Shape& shape : EveryType()) {
        SCOPED_TRACE(ShapeName(shape));
        std::vector<uint8_t> pixels = RandomPixels(shape, 17);
        Variants images(shape, pixels);
        ASSERT_TRUE(images.Made());
        // Besides the corners, (143, 150) and (144, 151) sit on either side of the corner where
        // 144 x 151 tiles meet, and (255, 256) is in the last column and just past the last row of
        // a 256 x 256 tile. Expected does no bounds check, so the shapes must be at least 256 wide
        // and 257 high.
        const IMGPoint points[] = {{0, 0},
                                   {shape.width - 1, shape.height - 1},
                                   {shape.width / 2 + 5, shape.height / 3},
                                   {143, 150},
                                   {144, 151},
                                   {255, 256},
                                   {5, 1}};
        for (Storage storage : {Storage::Heap, Storage::Cached, Storage::Shared}) {
            IMGImage* image = images.Image(storage);
            for (const IMGPoint& pt : points) {
                SCOPED_TRACE(std::string(StorageName(storage)) + " at " + std::to_string(pt.x) + "," +
                             std::to_string(pt.y));
                CLRColor want, got;
                // The 0xEE pattern makes an unwritten byte visible, and the copy taken next serves
                // to prove that a refused read wrote nothing.
                memset(&got, 0xEE, sizeof got);
                CLRColor untouched = got;
                if (!Expected(shape, pixels, pt.x, pt.y, &want)) {
                    EXPECT_EQ(0, IMGGetPixel(&got, image, pt.x, pt.y));
                    EXPECT_TRUE(SameRecord(untouched, got));
                    continue;
                }
                ASSERT_EQ(1, IMGGetPixel(&got, image, pt.x, pt.y));
                EXPECT_TRUE(SameRecord(want, got));
            }
        }
    }
}

// A point outside differs from an unreadable pixel width: both return 0, but here the record is
// overwritten with RGB black, whatever the image's own model.
TEST_F(GetPixelTest, PointsOutsideGiveBlackAndZero) {
    for (const Shape& shape : EveryType(40, 30)) {
        ImagePtr image(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
        ASSERT_TRUE(image);
        // Covers the first column and row past each edge, then extreme coordinates, for which
        // working out an offset before the range check could overflow.
        const IMGPoint outside[] = {
            {shape.width, 0}, {-1, 0}, {0, shape.height}, {0, -1}, {INT32_MIN, INT32_MAX}};
        for (const IMGPoint& pt : outside) {
            CLRColor got;
            memset(&got, 0xEE, sizeof got);
            EXPECT_EQ(0, IMGGetPixel(&got, image.get(), pt.x, pt.y)) << ShapeName(shape);
            EXPECT_TRUE(SameRecord(Rgb(0, 0, 0), got)) << ShapeName(shape);
        }
    }
}

// A solid tile gives its colour: the record whole for the types of their own
// model, the pixel's meaning for the others.
TEST_F(GetPixelTest, SolidTilesGiveTheirColour) {
    CLRColor rgb48 = Record(CLR_MODEL_RGB48);
    rgb48.word = 0x1234;
    // The offsets count bytes from the start of the record: the second and third samples go to 8
    // and 10, while the first is in word.
    CLRSetWord(&rgb48, 8, 0xBEEF);
    CLRSetWord(&rgb48, 10, 0x0102);
    CLRColor gray16 = Record(CLR_MODEL_GRAY16);
    CLRSetWord(&gray16, 8, 0xA55A);
    CLRColor cmyk = Record(CLR_MODEL_CMYK255);
    cmyk.value.bytes[0] = 9, cmyk.value.bytes[3] = 250;
    CLRColor lab = Record(CLR_MODEL_LAB255);
    lab.value.bytes[0] = 70, lab.value.bytes[1] = 128, lab.value.bytes[2] = 3;
    // The fill is in the grey model but the expected result is RGB, as for greys read from
    // ordinary pixels.
    CLRColor grey = Record(CLR_MODEL_GRAY255);
    grey.value.bytes[0] = 77;
    CLRColor white = Rgb(255, 255, 255);
    // A palette fill names an index, not a colour; the read must look up its entry.
    CLRColor index1 = Record(CLR_MODEL_PALETTE_INDEX);
    CLRSetWord(&index1, 8, 1);
    CLRColor index200 = Record(CLR_MODEL_PALETTE_INDEX);
    CLRSetWord(&index200, 8, 200);
    struct Case {
        Shape shape;
        CLRColor fill, want;
    };
    // Each shape is larger than one tile in both directions, so the first and last pixels read
    // below come from different tiles.
    const Case cases[] = {
        {{IMG_TYPE_RGB48, 48, 300, 250}, rgb48, rgb48},
        {{IMG_TYPE_GRAY16, 16, 300, 250}, gray16, gray16},
        {{IMG_TYPE_CMYK32, 32, 300, 250}, cmyk, cmyk},
        {{IMG_TYPE_LAB24, 24, 300, 250}, lab, lab},
        {{IMG_TYPE_RGB24, 24, 300, 250}, Rgb(1, 2, 3), Rgb(1, 2, 3)},
        {{IMG_TYPE_GRAY8, 8, 300, 270}, grey, Rgb(77, 77, 77)},
        {{IMG_TYPE_MASK8, 8, 300, 270}, grey, Rgb(77, 77, 77)},
        {{IMG_TYPE_BITMAP1, 1, 900, 800}, white, white},
        {{IMG_TYPE_PALETTE, 1, 300, 270}, index1, white},
        {{IMG_TYPE_PALETTE, 8, 300, 270}, index200, Rgb(200, 200, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShapeName(c.shape));
        ImagePtr image(NewImage(c.shape, IMG_STORAGE_CACHE, &c.fill));
        ASSERT_TRUE(image);
        // Asking for the cache does not guarantee it, since small images are laid out on the heap;
        // the solid tile checks need real cache tiles.
        ASSERT_EQ(IMG_STORAGE_CACHE, image->storage);
        // Without this check, tiles already expanded to pixels would pass the reads and the solid
        // path would go untested.
        ASSERT_NE(nullptr, IMGTileSolidColor(&image->tileRows[0][0]));
        for (IMGPoint pt : {IMGPoint{0, 0}, IMGPoint{c.shape.width - 1, c.shape.height - 1}}) {
            CLRColor got;
            ASSERT_EQ(1, IMGGetPixel(&got, image.get(), pt.x, pt.y));
            EXPECT_TRUE(SameRecord(c.want, got));
        }
        // The tiles stay solid: reading does not expand them.
        EXPECT_NE(nullptr, IMGTileSolidColor(&image->tileRows[0][0]));
    }
}

TEST_F(GetPixelTest, PaletteIndicesTakeTheirEntries) {
    IMGPalette* two = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 2);
    ASSERT_TRUE(two);
    // The image does not own a caller's palette. This owner is declared before the image and is
    // therefore destroyed after it.
    std::unique_ptr<IMGPalette, void (*)(IMGPalette*)> ownTwo(two, IMGDestroyPalette);
    // Three different values per entry, so that swapped channels cannot go unnoticed.
    const uint8_t e0[3] = {1, 2, 3}, e1[3] = {50, 100, 200};
    memcpy(two->entries[0], e0, 3);
    memcpy(two->entries[1], e1, 3);
    ImagePtr bits(IMGCreatePalettedImage(two, 16, 2, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(bits);
    Shape shape = {IMG_TYPE_PALETTE, 1, 16, 2};
    std::vector<uint8_t> pixels(RowBytes(shape) * 2, 0);
    pixels[0] = 0x04;  // pixel 5 of the first byte
    ASSERT_TRUE(WritePixels(bits.get(), pixels));
    CLRColor got;
    ASSERT_EQ(1, IMGGetPixel(&got, bits.get(), 5, 0));
    EXPECT_TRUE(SameRecord(Rgb(50, 100, 200), got));
    ASSERT_EQ(1, IMGGetPixel(&got, bits.get(), 4, 0));
    EXPECT_TRUE(SameRecord(Rgb(1, 2, 3), got));
    // Any nonzero value counts as a set bit; the test does not require 1.
    EXPECT_NE(0u, IMGReadPixelBit(bits.get(), 5, 0));
    EXPECT_EQ(0u, IMGReadPixelBit(bits.get(), 6, 0));

    // An 8-bit image whose palette has fewer entries than an index names:
    // such indices take entry 0.
    IMGPalette* few = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 16);
    ASSERT_TRUE(few);
    std::unique_ptr<IMGPalette, void (*)(IMGPalette*)> ownFew(few, IMGDestroyPalette);
    memcpy(few->entries[0], e1, 3);
    ImagePtr bytes(IMGCreatePalettedImage(few, 4, 1, 8, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    if (bytes) {
        // With 16 entries the last valid index is 15, so 16 is the first past the end and 255 the
        // farthest.
        ASSERT_TRUE(WritePixels(bytes.get(), {3, 16, 255, 0}));
        ASSERT_EQ(1, IMGGetPixel(&got, bytes.get(), 1, 0));
        EXPECT_TRUE(SameRecord(Rgb(50, 100, 200), got));
        ASSERT_EQ(1, IMGGetPixel(&got, bytes.get(), 2, 0));
        EXPECT_TRUE(SameRecord(Rgb(50, 100, 200), got));
    }
}

TEST_F(GetPixelTest, MappedReadMapsThePointFirst) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 20, 10};
    std::vector<uint8_t> pixels(RowBytes(shape) * shape.height);
    // The 200 pixels each hold their own offset, so a value identifies its place: (7, 3) holds 3 *
    // 20 + 7 = 67.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
    ImagePtr image(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(image && WritePixels(image.get(), pixels));
    CLRColor got;
    // Without a context the point is read as it is.
    ASSERT_EQ(1, IMGGetPixelMapped(&got, nullptr, image.get(), 7, 3));
    EXPECT_EQ(pixels[3 * RowBytes(shape) + 7], got.value.bytes[0]);
    EXPECT_EQ(0, IMGGetPixelMapped(nullptr, nullptr, image.get(), 7, 3));

    IMGOpContext* context = IMGCreateOpContext();
    ASSERT_TRUE(context);
    // A context whose mapping has a side of size 0 cannot map: 0 and no
    // colour.
    EXPECT_EQ(0, IMGSetMapping(context, 0, 20, 20, 10));
    // Sets a valid model beforehand so that CLR_MODEL_NONE can only come from the failed call.
    got.model = CLR_MODEL_RGB255;
    EXPECT_EQ(0, IMGGetPixelMapped(&got, context, image.get(), 7, 3));
    EXPECT_EQ(CLR_MODEL_NONE, got.model);
    // A B side twice the image's size.
    ASSERT_EQ(1, IMGSetMapping(context, 40, 20, 20, 10));
    IMGPoint b = {15, 7}, a;
    IMGMapPoint(&a, context, &b);
    // If the mapping left the point where it was, a read that ignored the context would pass too.
    ASSERT_TRUE(a.x != b.x || a.y != b.y);
    ASSERT_EQ(1, IMGGetPixelMapped(&got, context, image.get(), b.x, b.y));
    EXPECT_EQ(pixels[a.y * RowBytes(shape) + a.x], got.value.bytes[0]);
    // A point mapped outside the image gives black and 0.
    EXPECT_EQ(0, IMGGetPixelMapped(&got, context, image.get(), 41, 0));
    IMGDestroyOpContext(context);
}

// The mapped paint: the point goes through the mapping, the colour into
// the image's terms, and the context's mode and opacity apply.
TEST_F(GetPixelTest, MappedPaintMapsThePointAndUsesTheContextsMode) {
    IMGOpContext* context = IMGCreateOpContext();
    ASSERT_TRUE(context);
    ASSERT_EQ(1, IMGSetMapping(context, 40, 20, 20, 10));
    IMGPoint b = {15, 7}, a;
    IMGMapPoint(&a, context, &b);
    for (int32_t storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        SCOPED_TRACE(storage);
        Shape shape = {IMG_TYPE_RGB24, 24, 20, 10};
        std::vector<uint8_t> pixels = RandomPixels(shape, 31);
        ImagePtr image(NewImage(shape, storage, nullptr));
        ASSERT_TRUE(image && WritePixels(image.get(), pixels));
        const CLRColor colour = Rgb(0x0F, 0xF0, 0x55);
        // The context is shared by both passes and the first one leaves it in copy mode, so XOR
        // has to be set again.
        IMGSetMergeMode(context, IMG_MODE_XOR);
        ASSERT_EQ(1, IMGPutPixelMapped(context, image.get(), &colour, b.x, b.y));
        // Starts from all the original bytes: the comparison also fails if the paint touches a
        // neighbouring pixel.
        std::vector<uint8_t> want = pixels;
        size_t at = a.y * RowBytes(shape) + a.x * 3;
        want[at] ^= 0x0F, want[at + 1] ^= 0xF0, want[at + 2] ^= 0x55;
        EXPECT_TRUE(ReadPixels(image.get()) == want);
        // A grey colour reaches the RGB image as its RGB equivalent.
        CLRColor grey = Record(CLR_MODEL_GRAY255);
        grey.value.bytes[0] = 90;
        IMGSetMergeMode(context, IMG_MODE_COPY);
        ASSERT_EQ(1, IMGPutPixelMapped(context, image.get(), &grey, b.x, b.y));
        CLRColor got;
        ASSERT_EQ(1, IMGGetPixel(&got, image.get(), a.x, a.y));
        EXPECT_EQ(got.value.bytes[0], got.value.bytes[1]);
        // Conversion may round by one step, but the channels compared above must be equal, or the
        // grey would be tinted.
        EXPECT_NEAR(90, got.value.bytes[0], 1);
        EXPECT_EQ(0, IMGPutPixelMapped(nullptr, image.get(), &colour, b.x, b.y));
        EXPECT_EQ(0, IMGPutPixelMapped(context, image.get(), nullptr, b.x, b.y));
    }
    // A palette image takes the index of the nearest entry.
    Shape shape = {IMG_TYPE_PALETTE, 8, 20, 10};
    ImagePtr image(NewImage(shape, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(image);
    const CLRColor light = Rgb(201, 201, 201);
    // The context is still in copy mode from the loop, so the stored byte is the index itself, not
    // a mix with the old one.
    ASSERT_EQ(1, IMGPutPixelMapped(context, image.get(), &light, b.x, b.y));
    EXPECT_EQ(201, IMGReadPixelByte(image.get(), a.x, a.y));
    // No palette: no index to paint.
    IMGPalette* palette = image->palette;
    image->palette = nullptr;
    EXPECT_EQ(0, IMGPutPixelMapped(context, image.get(), &light, b.x, b.y));
    // The palette must be back before the next checks, or they would return 0 for its absence and
    // prove nothing about the mapping.
    image->palette = palette;
    // A mapping with a side of size 0 maps nothing.
    IMGSetMapping(context, 0, 20, 20, 10);
    EXPECT_EQ(0, IMGPutPixelMapped(context, image.get(), &light, b.x, b.y));
    EXPECT_EQ(0, IMGPutPixelMapped(context, nullptr, &light, b.x, b.y));
    IMGDestroyOpContext(context);
}

}  // namespace
