// Fills of a rectangle and of single pixels, over every storage of every
// pixel type: each mode in each weighting gives the same pixels on heap,
// cached, solid and shared images, and (where the image's own kernels do
// the work) the pixels a per-pixel model of the span walk gives. Masks,
// regions, transparency and weight images, clipping, the working types and
// the set-up's refusals beside them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"
#include "raster/core/tests/imageharness.h"
#include "shared/base/noop.h"

namespace {

using imgtest::EngineFixture;
using imgtest::ImagePtr;
using imgtest::Shape;
using imgtest::Storage;

using imgtest::Index;
using imgtest::Rgb;

// A shape of two by two tiles of the type, the last ones partial.
Shape TwoByTwo(int32_t type, int32_t bits) {
    IMGTileGeometry g = IMGTileGeometryOf(type);
    return {type, bits, g.width + 37, g.height + 23};
}

// Packed-row access of ReadPixels' layout.
struct Pixels {
    Shape shape;
    std::vector<uint8_t>* bytes;
    size_t RowBytes() const { return imgtest::RowBytes(shape); }
    uint8_t* Row(int32_t y) const { return bytes->data() + static_cast<size_t>(y) * RowBytes(); }
    // The bytes of pixel (x, y) as a string (the bit of 1-bit pixels).
    std::string At(int32_t x, int32_t y) const {
        int64_t bit = static_cast<int64_t>(x) * shape.bits;
        if (shape.bits < 8) {
            int32_t v = (Row(y)[bit / 8] >> (8 - shape.bits - bit % 8)) & ((1 << shape.bits) - 1);
            return std::to_string(v);
        }
        std::string s;
        for (int32_t i = 0; i < shape.bits / 8; ++i) s += std::to_string(Row(y)[bit / 8 + i]) + " ";
        return s;
    }
};

// The weight bytes of a pixel from the sources of a fill, in the walker's
// order (selection mask, transparency image, region, weight image); a source
// that does not cover the pixel leaves it out.
typedef std::function<bool(int32_t x, int32_t y, int32_t* weight)> WeightSource;

// The fill's kernel part as the set-up should make it for the image's own
// table: the colour in the type's terms.
IMGFillKernelContext OwnKernelContext(IMGImage* image, const CLRColor& color, int32_t mode) {
    IMGFillKernelContext k = {};
    k.palette = image->palette;
    k.pixelSize = (image->bitsPerPixel + 7) / 8;
    k.ops = IMGSelectFillOps(image->type, image->bitsPerPixel, mode);
    if (image->type == IMG_TYPE_PALETTE)
        IMGColorToPaletteIndex(&k.color, image->palette, &color);
    else
        IMGColorForType(&k.color, image->type, &color);
    return k;
}

// What the fill of rect should leave: each pixel on its own, through the
// cell that the walk would choose for it (two partial weights at most).
std::vector<uint8_t> Model(const Shape& shape, std::vector<uint8_t> start, IMGFillKernelContext k,
                           const IMGRect& rect, int32_t opacity, const std::vector<WeightSource>& sources) {
    Pixels px = {shape, &start};
    int32_t slots[3];
    IMGWeightingSlots(opacity, slots);
    for (int32_t y = rect.bottom; y <= rect.top; ++y) {
        for (int32_t x = rect.left; x <= rect.right; ++x) {
            uint8_t w[2];
            int32_t partials = 0;
            bool out = false;
            for (const WeightSource& s : sources) {
                int32_t b = 255;
                if (!s(x, y, &b) || b == 0) {
                    out = true;
                    break;
                }
                if (b != 255 && partials < 2) w[partials++] = static_cast<uint8_t>(b);
            }
            if (out) continue;
            const IMGKernelCell& cell = k.ops->cells[slots[partials]];
            if (IMGIsNoOperation(cell)) continue;
            int64_t bit = static_cast<int64_t>(x) * shape.bits;
            k.bitOffset = static_cast<int32_t>(bit % 8);
            IMGBlendWeights weights = {partials > 0 ? &w[0] : nullptr, partials > 1 ? &w[1] : nullptr,
                                       static_cast<uint8_t>(opacity)};
            cell.fill(&k, 1, px.Row(y) + bit / 8, &weights);
        }
    }
    return start;
}

// A MASK8 image of the size whose bytes are 0, 255 and partial weights in
// runs, differing by row and by seed.
ImagePtr WeightImage(int32_t width, int32_t height, int32_t seed, std::vector<uint8_t>* bytes) {
    Shape s = {IMG_TYPE_MASK8, 8, width, height};
    ImagePtr image(imgtest::NewImage(s, IMG_STORAGE_HEAP, nullptr));
    bytes->assign(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int32_t band = (x / (5 + seed) + y / 7 + seed) % 4;
            (*bytes)[static_cast<size_t>(y) * width + x] =
                band == 0   ? 0
                : band == 1 ? 255
                            : static_cast<uint8_t>(1 + (x * 7 + y * 3 + seed) % 254);
        }
    if (image) imgtest::WritePixels(image.get(), *bytes);
    return image;
}

void ExpectSameRows(const Shape& shape, std::vector<uint8_t>& want, std::vector<uint8_t>& got) {
    if (want == got) return;
    Pixels w = {shape, &want}, g = {shape, &got};
    for (int32_t y = 0; y < shape.height; ++y)
        for (int32_t x = 0; x < shape.width; ++x)
            if (w.At(x, y) != g.At(x, y)) {
                ADD_FAILURE() << "first difference at " << x << ", " << y << ": want " << w.At(x, y) << "got "
                              << g.At(x, y);
                return;
            }
    ADD_FAILURE() << "the rows differ";
}

// A selection mask attached to an image for one test; the test detaches and
// frees it before the image goes.
class AttachedMasks {
public:
    IMGMask* Attach(IMGImage* image, IMGMask* mask, const IMGRect& clip) {
        image->mask = mask;
        image->clip = clip;
        items_.push_back({image, mask});
        return mask;
    }
    ~AttachedMasks() {
        for (auto& item : items_) {
            item.first->mask = nullptr;
            IMGDestroyMask(item.second);
        }
    }

private:
    std::vector<std::pair<IMGImage*, IMGMask*>> items_;
};

struct TypeCase {
    int32_t type, bits;
};

const TypeCase kFilledTypes[] = {
    {IMG_TYPE_RGB24, 24}, {IMG_TYPE_CMYK32, 32}, {IMG_TYPE_GRAY8, 8},
    {IMG_TYPE_MASK8, 8},  {IMG_TYPE_BITMAP1, 1}, {IMG_TYPE_PALETTE, 8},
    {IMG_TYPE_LAB24, 24}, {IMG_TYPE_RGB48, 48},  {IMG_TYPE_GRAY16, 16},
};

// The weightings of the table: which sources take part and the opacity.
struct Weighting {
    const char* name;
    bool weightImage, transparency;
    int32_t opacity;
};
const Weighting kWeightings[] = {
    {"plain", false, false, 255},
    {"weight image", true, false, 255},
    {"opacity", false, false, 128},
    {"weight and transparency images", true, true, 255},
    {"weight image and opacity", true, false, 100},
    {"both images and opacity", true, true, 100},
};

class FillTable : public EngineFixture {
protected:
    // Fills every storage of the type in the mode and weighting; all give
    // the same pixels and, where the image's own kernels run, the model's.
    void Check(const TypeCase& t, int32_t mode, const Weighting& w, bool fullWidth) {
        Shape shape = TwoByTwo(t.type, t.bits);
        SCOPED_TRACE(imgtest::ShapeName(shape) + " mode " + std::to_string(mode) + ", " + w.name);
        // Full-width rects take the whole-piece path where they can; the
        // others start inside a byte of 1-bit rows.
        IMGRect rect = fullWidth ? IMGRect{0, shape.height - 13, shape.width - 1, 9}
                                 : IMGRect{5, shape.height - 3, shape.width - 4, 0};
        int32_t x = fullWidth ? -5 : 5, y = fullWidth ? 9 : -6;
        int32_t width = fullWidth ? shape.width + 10 : rect.right - 4;
        int32_t height = rect.top - y + 1;
        const IMGRowOps* own = IMGSelectFillOps(t.type, t.bits, mode);
        bool weighted = w.weightImage || w.transparency || w.opacity != 255;
        bool direct = IMGCheckRowOps(own, weighted) != IMG_OPS_UNSUPPORTED;
        bool large = static_cast<int64_t>(shape.width) * shape.height > 200000;
        if (!direct || (large && &w != &kWeightings[0])) {
            // Through a working type every pixel is converted twice, and
            // large 1-bit images have many pixels to model: a band of rows
            // across the tile rows' border keeps the case short.
            int32_t border = IMGTileGeometryOf(t.type).height;
            rect.bottom = border - 20;
            rect.top = border + 10;
            y = rect.bottom;
            height = rect.top - rect.bottom + 1;
        }
        const CLRColor color = Rgb(200, 90, 30);

        IMGOpContext* op = IMGCreateOpContext();
        ASSERT_TRUE(op);
        IMGSetOpacity(op, w.opacity);
        std::vector<uint8_t> weightBytes, transparencyBytes;
        IMGRect weightRect = {3, shape.height - 3, shape.width - 4, 2};
        ImagePtr weight;
        if (w.weightImage) {
            weight = WeightImage(weightRect.right - weightRect.left + 1,
                                 weightRect.top - weightRect.bottom + 1, 1, &weightBytes);
            ASSERT_TRUE(weight);
        }
        int32_t flags = mode | (w.weightImage ? IMG_FILL_USE_WEIGHTS : 0);
        auto fill = [&](IMGImage* image) {
            if (w.transparency) {
                std::vector<uint8_t> bytes;
                image->transparency = WeightImage(shape.width, shape.height, 2, &bytes).release();
                transparencyBytes = bytes;
            }
            return IMGFillRect(op, image, x, y, width, height, nullptr, nullptr, weight.get(), &weightRect,
                               &color, flags);
        };

        std::vector<uint8_t> start = imgtest::RandomPixels(shape, 7 + mode);
        imgtest::Variants byPixels(shape, start);
        imgtest::Variants byColor(shape, Rgb(60, 120, 180));
        ASSERT_TRUE(byPixels.Made());
        ASSERT_TRUE(byColor.Made());
        ASSERT_TRUE(byPixels.Apply(fill));
        ASSERT_TRUE(byColor.Apply(fill));
        std::vector<uint8_t> got, gotColor;
        ASSERT_TRUE(byPixels.Same(&got));
        ASSERT_TRUE(byColor.Same(&gotColor));
        EXPECT_TRUE(byPixels.SourcesKept());
        EXPECT_TRUE(byColor.SourcesKept());

        IMGImage* heap = byPixels.Image(Storage::Heap);
        if (direct) {
            std::vector<WeightSource> sources;
            if (w.transparency)
                sources.push_back([&](int32_t px, int32_t py, int32_t* b) {
                    *b = transparencyBytes[static_cast<size_t>(py) * shape.width + px];
                    return true;
                });
            if (w.weightImage)
                sources.push_back([&](int32_t px, int32_t py, int32_t* b) {
                    if (px < weightRect.left || px > weightRect.right || py < weightRect.bottom ||
                        py > weightRect.top)
                        return false;
                    int32_t ww = weightRect.right - weightRect.left + 1;
                    *b = weightBytes[static_cast<size_t>(py - weightRect.bottom) * ww + px - weightRect.left];
                    return true;
                });
            std::vector<uint8_t> want =
                Model(shape, start, OwnKernelContext(heap, color, mode), rect, w.opacity, sources);
            ExpectSameRows(shape, want, got);
        } else {
            // Through a working type: outside the rect nothing changes.
            Pixels before = {shape, &start}, after = {shape, &got};
            for (int32_t py = 0; py < shape.height; ++py)
                for (int32_t px = 0; px < shape.width; px += 3) {
                    bool inside = px >= rect.left && px <= rect.right && py >= rect.bottom && py <= rect.top;
                    if (!inside) {
                        ASSERT_EQ(before.At(px, py), after.At(px, py)) << px << ", " << py;
                    }
                }
        }
        IMGDestroyOpContext(op);
    }

    void CheckType(const TypeCase& t) {
        for (int32_t mode = 0; mode < IMG_MODE_COUNT; ++mode) {
            for (size_t w = 0; w < sizeof kWeightings / sizeof kWeightings[0]; ++w) {
                Check(t, mode, kWeightings[w], (mode + w) % 2 == 0);
                if (HasFatalFailure()) return;
            }
        }
    }
};

TEST_F(FillTable, RGB24) { CheckType(kFilledTypes[0]); }
TEST_F(FillTable, CMYK32) { CheckType(kFilledTypes[1]); }
TEST_F(FillTable, Gray8) { CheckType(kFilledTypes[2]); }
TEST_F(FillTable, Mask8) { CheckType(kFilledTypes[3]); }
TEST_F(FillTable, Bitmap1) { CheckType(kFilledTypes[4]); }
TEST_F(FillTable, Palette8) { CheckType(kFilledTypes[5]); }
TEST_F(FillTable, Lab24) { CheckType(kFilledTypes[6]); }
TEST_F(FillTable, RGB48) { CheckType(kFilledTypes[7]); }
TEST_F(FillTable, Gray16) { CheckType(kFilledTypes[8]); }

using Fill = EngineFixture;

TEST_F(Fill, TypesWithoutKernelsAndEmptyArgumentsChangeNothing) {
    const CLRColor color = Rgb(10, 20, 30);
    struct Case {
        const char* what;
        Shape shape;
        int32_t x, y, width, height, flags;
        bool withColor;
    } cases[] = {
        {"4-bit palette", {IMG_TYPE_PALETTE, 4, 300, 270}, 0, 0, 300, 270, 0, true},
        {"1-bit palette", {IMG_TYPE_PALETTE, 1, 300, 270}, 0, 0, 300, 270, 0, true},
        {"hexachrome", {IMG_TYPE_HEXACHROME48, 48, 150, 120}, 0, 0, 150, 120, 0, true},
        {"mode 22", {IMG_TYPE_RGB24, 24, 200, 170}, 0, 0, 200, 170, IMG_MODE_NOP22, true},
        {"mode 23 with opacity", {IMG_TYPE_CMYK32, 32, 200, 170}, 0, 0, 200, 170, IMG_MODE_NOP23, true},
        {"mode 32", {IMG_TYPE_RGB24, 24, 200, 170}, 0, 0, 200, 170, 32, true},
        {"mode 27 without weights", {IMG_TYPE_RGB24, 24, 200, 170}, 0, 0, 200, 170, IMG_MODE_WEIGHTED, true},
        {"no colour", {IMG_TYPE_RGB24, 24, 200, 170}, 0, 0, 200, 170, 0, false},
        {"width 0", {IMG_TYPE_GRAY8, 8, 300, 270}, 0, 0, 0, 270, 0, true},
        {"negative height", {IMG_TYPE_GRAY8, 8, 300, 270}, 0, 0, 300, -4, 0, true},
        {"left of the image", {IMG_TYPE_GRAY8, 8, 300, 270}, -50, 0, 50, 270, 0, true},
        {"above the image", {IMG_TYPE_GRAY8, 8, 300, 270}, 0, 270, 300, 10, 0, true},
        {"past the right", {IMG_TYPE_BITMAP1, 1, 900, 700}, 900, 0, 10, 10, 0, true},
        {"region without rect", {IMG_TYPE_GRAY8, 8, 300, 270}, 0, 0, 300, 270, IMG_FILL_USE_REGION, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> start = imgtest::RandomPixels(c.shape, 3);
        imgtest::Variants v(c.shape, start);
        ASSERT_TRUE(v.Made());
        IMGMask region = {c.shape.width, c.shape.height, nullptr};
        IMGOpContext* op = IMGCreateOpContext();
        IMGSetOpacity(op, std::string(c.what).find("opacity") != std::string::npos ? 90 : 255);
        EXPECT_TRUE(v.Apply([&](IMGImage* image) {
            return IMGFillRect(op, image, c.x, c.y, c.width, c.height, &region, nullptr, nullptr, nullptr,
                               c.withColor ? &color : nullptr, c.flags);
        }));
        EXPECT_EQ(1, IMGFillRect(op, v.Image(Storage::Heap), c.x, c.y, c.width, c.height, &region, nullptr,
                                 nullptr, nullptr, c.withColor ? &color : nullptr, c.flags));
        std::vector<uint8_t> got;
        ASSERT_TRUE(v.Same(&got));
        EXPECT_EQ(start, got);
        IMGDestroyOpContext(op);
    }
}

TEST_F(Fill, SetupReportsNothingToDoRefusalsAndTheKernelsTerms) {
    ImagePtr rgb(imgtest::NewImage({IMG_TYPE_RGB24, 24, 20, 10}, IMG_STORAGE_HEAP, nullptr));
    ImagePtr palette(imgtest::NewImage({IMG_TYPE_PALETTE, 8, 20, 10}, IMG_STORAGE_HEAP, nullptr));
    ImagePtr gray(imgtest::NewImage({IMG_TYPE_GRAY8, 8, 20, 10}, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(rgb && palette && gray);
    CLRColor color = Rgb(200, 100, 50);
    IMGFillContext fill = {};
    int32_t nothing = -1;

    EXPECT_EQ(1, IMGSetupFill(&fill, rgb.get(), &color, IMG_MODE_NOP22, &nothing));
    EXPECT_EQ(1, nothing);
    EXPECT_EQ(nullptr, fill.image) << "nothing to do leaves the image unset";

    fill = {};
    EXPECT_EQ(0, IMGSetupFill(&fill, rgb.get(), &color, 32, &nothing));
    EXPECT_EQ(0, IMGSetupFill(&fill, rgb.get(), &color, 0x10020, &nothing)) << "the mode is the low 16 bits";
    EXPECT_EQ(0, IMGSetupFill(&fill, nullptr, &color, 0, &nothing));
    EXPECT_EQ(0, IMGSetupFill(&fill, rgb.get(), nullptr, 0, &nothing));
    EXPECT_EQ(0, IMGSetupFill(&fill, rgb.get(), &color, 0, nullptr));
    EXPECT_EQ(0, IMGSetupFill(nullptr, rgb.get(), &color, 0, &nothing));

    // The direct road: the colour in the image's terms.
    fill = {};
    ASSERT_EQ(1, IMGSetupFill(&fill, gray.get(), &color, IMG_MODE_COPY | IMG_FILL_USE_REGION, &nothing));
    EXPECT_EQ(0, nothing);
    EXPECT_EQ(gray.get(), fill.image);
    EXPECT_EQ(0, fill.convert);
    EXPECT_EQ(CLR_MODEL_GRAY255, fill.kernel.color.model);
    EXPECT_EQ(1, fill.kernel.pixelSize);
    EXPECT_EQ(IMGSelectFillOps(IMG_TYPE_GRAY8, 8, 0), fill.kernel.ops);

    // A palette index names its entry; past the entries it names entry 0.
    for (uint8_t index : {0, 17, 255}) {
        fill = {};
        CLRColor c = Index(index);
        ASSERT_EQ(1, IMGSetupFill(&fill, palette.get(), &c, IMG_MODE_COPY, &nothing));
        EXPECT_EQ(CLR_MODEL_PALETTE_INDEX, fill.kernel.color.model);
        EXPECT_EQ(index, fill.kernel.color.value.bytes[0]);
    }
    palette->palette->count = 16;
    for (uint8_t index : {16, 200}) {
        fill = {};
        CLRColor c = Index(index);
        ASSERT_EQ(1, IMGSetupFill(&fill, palette.get(), &c, IMG_MODE_COPY, &nothing));
        EXPECT_EQ(0, fill.kernel.color.value.bytes[0]) << int(index);
    }
    palette->palette->count = 256;

    // A palette index on an image without palette is refused, so is a fill
    // of a type without tables.
    fill = {};
    CLRColor index = Index(3);
    EXPECT_EQ(0, IMGSetupFill(&fill, rgb.get(), &index, IMG_MODE_COPY, &nothing));
    EXPECT_EQ(0, IMGSetupFill(&fill, gray.get(), &index, IMG_MODE_COPY, &nothing));
    ImagePtr hexa(imgtest::NewImage({IMG_TYPE_HEXACHROME48, 48, 20, 10}, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(hexa);
    fill = {};
    EXPECT_EQ(0, IMGSetupFill(&fill, hexa.get(), &color, IMG_MODE_COPY, &nothing));

    // The weighted mode runs only with weights.
    fill = {};
    EXPECT_EQ(1, IMGSetupFill(&fill, rgb.get(), &color, IMG_MODE_WEIGHTED, &nothing));
    EXPECT_EQ(1, nothing);
    fill = {};
    fill.weighted = 1;
    EXPECT_EQ(1, IMGSetupFill(&fill, rgb.get(), &color, IMG_MODE_WEIGHTED, &nothing));
    EXPECT_EQ(0, nothing);
    EXPECT_EQ(rgb.get(), fill.image);
}

TEST_F(Fill, ClipsToTheImage) {
    // x = -5 with width 10 fills columns 0 to 4, rows likewise.
    Shape shape = {IMG_TYPE_GRAY8, 8, 300, 270};
    std::vector<uint8_t> start(imgtest::RowBytes(shape) * shape.height, 7);
    imgtest::Variants v(shape, start);
    ASSERT_TRUE(v.Made());
    CLRColor white = Rgb(255, 255, 255);
    ASSERT_TRUE(v.Apply([&](IMGImage* image) {
        return IMGFillRect(nullptr, image, -5, 265, 10, 40, nullptr, nullptr, nullptr, nullptr, &white, 0);
    }));
    std::vector<uint8_t> got;
    ASSERT_TRUE(v.Same(&got));
    for (int32_t y = 0; y < shape.height; ++y)
        for (int32_t x = 0; x < shape.width; ++x)
            ASSERT_EQ(x <= 4 && y >= 265 ? 255 : 7, got[static_cast<size_t>(y) * shape.width + x])
                << x << ", " << y;
}

// A selection mask and a region with out, in and partial runs: out pixels
// keep their values, in ones take the plain mode, partial ones the weighted
// kernels with the run's weight (the two first partial weights of a pixel).
TEST_F(Fill, SelectionMaskAndRegionCutTheFill) {
    for (TypeCase t : {TypeCase{IMG_TYPE_RGB24, 24}, TypeCase{IMG_TYPE_BITMAP1, 1},
                       TypeCase{IMG_TYPE_GRAY16, 16}, TypeCase{IMG_TYPE_CMYK32, 32}}) {
        for (int32_t mode : {IMG_MODE_COPY, IMG_MODE_XOR, IMG_MODE_WEIGHTED}) {
            Shape shape = TwoByTwo(t.type, t.bits);
            SCOPED_TRACE(imgtest::ShapeName(shape) + " mode " + std::to_string(mode));
            // Region runs keep pointers into their bytes: both live to the end.
            std::vector<uint8_t> maskBytes, regionBytes;
            ImagePtr maskImage = WeightImage(shape.width, shape.height, 3, &maskBytes);
            IMGRect regionRect = {11, shape.height - 6, shape.width - 20, 4};
            int32_t rw = regionRect.right - regionRect.left + 1, rh = regionRect.top - regionRect.bottom + 1;
            ImagePtr regionImage = WeightImage(rw, rh, 4, &regionBytes);
            auto makeRegion = [](IMGMask* m, const std::vector<uint8_t>& bytes) {
                ASSERT_EQ(1, IMGCreateRegion(&m->region, m->width, m->height, nullptr, 0));
                for (int32_t y = 0; y < m->height; ++y) {
                    IMGRegionRow* row = &m->region->row[y];
                    IMGRegionRowFree(row);
                    IMGRegionRowInit(row);
                    ASSERT_EQ(1,
                              IMGRegionRowFromBytes(row, nullptr, bytes.data(), y * m->width, m->width, 0));
                }
            };
            IMGMask* region = IMGCreateMask(rw, rh);
            makeRegion(region, regionBytes);
            if (HasFatalFailure()) return;
            CLRColor color = Rgb(250, 10, 130);
            IMGOpContext* op = IMGCreateOpContext();
            IMGSetOpacity(op, mode == IMG_MODE_WEIGHTED ? 140 : 255);
            std::vector<uint8_t> start = imgtest::RandomPixels(shape, 11);
            imgtest::Variants v(shape, start);
            AttachedMasks masks;
            ASSERT_TRUE(v.Made());
            ASSERT_TRUE(v.Apply([&](IMGImage* image) {
                IMGMask* mask = masks.Attach(image, IMGCreateMask(shape.width, shape.height - 10),
                                             {0, shape.height - 11, shape.width - 1, 0});
                makeRegion(mask, maskBytes);
                return IMGFillRect(op, image, 0, 0, shape.width, shape.height, region, &regionRect, nullptr,
                                   nullptr, &color, mode | IMG_FILL_USE_REGION);
            }));
            std::vector<uint8_t> got;
            ASSERT_TRUE(v.Same(&got));
            std::vector<WeightSource> sources = {
                [&](int32_t x, int32_t y, int32_t* b) {
                    if (y > shape.height - 11) return false;  // outside the clip
                    *b = maskBytes[static_cast<size_t>(y) * shape.width + x];
                    return true;
                },
                [&](int32_t x, int32_t y, int32_t* b) {
                    if (x < regionRect.left || x > regionRect.right || y < regionRect.bottom ||
                        y > regionRect.top)
                        return false;
                    *b = regionBytes[static_cast<size_t>(y - regionRect.bottom) * rw + x - regionRect.left];
                    return true;
                }};
            IMGRect all = {0, shape.height - 1, shape.width - 1, 0};
            // Modes the type's own kernels cannot do run through a working
            // type: there the storages agree, and the model is the kernels'.
            bool own = IMGCheckRowOps(IMGSelectFillOps(t.type, t.bits, mode), 1) != IMG_OPS_UNSUPPORTED;
            std::vector<uint8_t> want =
                own ? Model(shape, start, OwnKernelContext(v.Image(Storage::Heap), color, mode), all,
                            IMGGetOpacity(op), sources)
                    : got;
            ExpectSameRows(shape, want, got);
            // Ignoring the mask: the region alone cuts the fill.
            imgtest::Variants v2(shape, start);
            AttachedMasks masks2;
            ASSERT_TRUE(v2.Apply([&](IMGImage* image) {
                IMGMask* mask = masks2.Attach(image, IMGCreateMask(shape.width, shape.height),
                                              {0, shape.height - 1, shape.width - 1, 0});
                if (!mask || !IMGCreateMaskRegion(mask)) return 0;
                IMGRegionInitRows(mask->region, 0);  // everything out
                return IMGFillRect(op, image, 0, 0, shape.width, shape.height, region, &regionRect, nullptr,
                                   nullptr, &color, mode | IMG_FILL_USE_REGION | IMG_FILL_IGNORE_MASK);
            }));
            ASSERT_TRUE(v2.Same(&got));
            want = own ? Model(shape, start, OwnKernelContext(v2.Image(Storage::Heap), color, mode), all,
                               IMGGetOpacity(op), {sources[1]})
                       : got;
            ExpectSameRows(shape, want, got);
            IMGDestroyMask(region);
            IMGDestroyOpContext(op);
        }
    }
}

TEST_F(Fill, CancelledProgressFailsAndLeavesWholeTiles) {
    Shape shape = TwoByTwo(IMG_TYPE_RGB24, 24);
    std::vector<uint8_t> start(imgtest::RowBytes(shape) * shape.height, 0);
    imgtest::Variants v(shape, start);
    ASSERT_TRUE(v.Made());
    IMGOpContext* op = IMGCreateOpContext();
    int32_t calls = 0;
    IMGProgressProc cancel = [](uint32_t, uint32_t, void* data) -> int32_t {
        return ++*static_cast<int32_t*>(data) < 3;
    };
    op->progress = cancel;
    op->progressData = &calls;
    CLRColor white = Rgb(255, 255, 255);
    IMGImage* cached = v.Image(Storage::Cached);
    EXPECT_EQ(0, IMGFillRect(op, cached, 0, 0, shape.width, shape.height, nullptr, nullptr, nullptr, nullptr,
                             &white, IMG_MODE_COPY));
    EXPECT_GE(calls, 3);
    EXPECT_EQ(cancel, op->progress) << "the nested progress range is popped";
    EXPECT_EQ(&calls, op->progressData);
    // Every tile was unlocked: the image reads back and fills again.
    std::vector<uint8_t> got = imgtest::ReadPixels(cached);
    ASSERT_FALSE(got.empty());
    op->progress = nullptr;
    EXPECT_EQ(1, IMGFillRect(op, cached, 0, 0, shape.width, shape.height, nullptr, nullptr, nullptr, nullptr,
                             &white, IMG_MODE_COPY));
    got = imgtest::ReadPixels(cached);
    EXPECT_EQ(std::vector<uint8_t>(got.size(), 255), got);
    IMGDestroyOpContext(op);
}

// Single pixels: the same result as the rectangle fill of that pixel, under
// transparency pixels of 0, 128 and 255, the selection mask and the bounds.
TEST_F(Fill, PutPixelMatchesTheModelAndHonoursItsMasks) {
    for (const TypeCase& t : kFilledTypes) {
        for (int32_t mode : {IMG_MODE_COPY, IMG_MODE_MULTIPLY, IMG_MODE_WEIGHTED, IMG_MODE_NOP22}) {
            for (int32_t opacity : {255, 77}) {
                Shape shape = TwoByTwo(t.type, t.bits);
                SCOPED_TRACE(imgtest::ShapeName(shape) + " mode " + std::to_string(mode) + " opacity " +
                             std::to_string(opacity));
                const IMGRowOps* own = IMGSelectFillOps(t.type, t.bits, mode);
                std::vector<uint8_t> start = imgtest::RandomPixels(shape, 5);
                std::vector<uint8_t> transparencyBytes;
                imgtest::Variants v(shape, start);
                ASSERT_TRUE(v.Made());
                const CLRColor color = Rgb(33, 180, 240);
                const int32_t points[][2] = {{0, 0},
                                             {shape.width - 1, shape.height - 1},
                                             {shape.width / 2, 3},
                                             {17, shape.height - 30},
                                             {shape.width - 40, shape.height / 2}};
                ASSERT_TRUE(v.Apply([&](IMGImage* image) {
                    image->transparency =
                        WeightImage(shape.width, shape.height, 6, &transparencyBytes).release();
                    int32_t result = 1;
                    for (const auto& p : points)
                        if (IMGPutPixel(image, p[0], p[1], &color, opacity, mode) != 1) result = 0;
                    return result;
                }));
                std::vector<uint8_t> got;
                ASSERT_TRUE(v.Same(&got));
                bool weighted = true;  // the transparency image has partial pixels
                if (IMGCheckRowOps(own, weighted) == IMG_OPS_UNSUPPORTED) continue;
                std::vector<uint8_t> want = start;
                for (const auto& p : points) {
                    IMGRect one = {p[0], p[1], p[0], p[1]};
                    want = Model(shape, want, OwnKernelContext(v.Image(Storage::Heap), color, mode), one,
                                 opacity, {[&](int32_t x, int32_t y, int32_t* b) {
                                     *b = transparencyBytes[static_cast<size_t>(y) * shape.width + x];
                                     return true;
                                 }});
                }
                ExpectSameRows(shape, want, got);
            }
        }
    }
}

TEST_F(Fill, PutPixelRefusalsAndMasks) {
    Shape shape = {IMG_TYPE_GRAY8, 8, 300, 270};
    std::vector<uint8_t> start(imgtest::RowBytes(shape) * shape.height, 50);
    ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ASSERT_TRUE(image);
    ASSERT_TRUE(imgtest::WritePixels(image.get(), start));
    CLRColor white = Rgb(255, 255, 255);
    for (auto p :
         {std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(300, 0), std::make_pair(0, 270)})
        EXPECT_EQ(0, IMGPutPixel(image.get(), p.first, p.second, &white, 255, 0))
            << p.first << ", " << p.second;
    EXPECT_EQ(0, IMGPutPixel(nullptr, 1, 1, &white, 255, 0));
    EXPECT_EQ(0, IMGPutPixel(image.get(), 1, 1, &white, 255, 32));
    CLRColor index = Index(2);
    EXPECT_EQ(0, IMGPutPixel(image.get(), 1, 1, &index, 255, 0)) << "no palette for the index";

    // Transparency of 0 leaves the pixel, 255 paints it plainly, 128 blends.
    Shape ts = {IMG_TYPE_MASK8, 8, 100, 50};
    std::vector<uint8_t> tbytes(100 * 50, 255);
    tbytes[10 * 100 + 10] = 0;
    tbytes[10 * 100 + 11] = 128;
    image->transparency = imgtest::NewImage(ts, IMG_STORAGE_HEAP, nullptr);
    ASSERT_TRUE(imgtest::WritePixels(image->transparency, tbytes));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 10, 10, &white, 255, 0));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 11, 10, &white, 255, 0));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 12, 10, &white, 255, 0));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 150, 200, &white, 255, 0)) << "outside the transparency image";
    // Bit 19 ignores the transparency image.
    EXPECT_EQ(1, IMGPutPixel(image.get(), 10, 11, &white, 255, 0));
    tbytes[11 * 100 + 10] = 0;
    ASSERT_TRUE(imgtest::WritePixels(image->transparency, tbytes));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 20, 11, &white, 255, IMG_FILL_IGNORE_TRANSPARENCY));

    // The selection mask: outside its region unpainted inside the clip,
    // painted outside the clip; bit 18 ignores it.
    AttachedMasks masks;
    IMGMask* mask = masks.Attach(image.get(), IMGCreateMask(300, 100), {0, 99, 299, 0});
    ASSERT_EQ(1, IMGCreateMaskRegion(mask));
    IMGRegionInitRows(mask->region, 0);
    EXPECT_EQ(1, IMGPutPixel(image.get(), 30, 30, &white, 255, 0));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 31, 30, &white, 255, IMG_FILL_IGNORE_MASK));
    EXPECT_EQ(1, IMGPutPixel(image.get(), 30, 150, &white, 255, 0));

    std::vector<uint8_t> got = imgtest::ReadPixels(image.get());
    auto at = [&](int32_t x, int32_t y) { return got[static_cast<size_t>(y) * 300 + x]; };
    EXPECT_EQ(50, at(10, 10));
    uint8_t blended = at(11, 10);
    EXPECT_GT(blended, 140);
    EXPECT_LT(blended, 165);
    EXPECT_EQ(255, at(12, 10));
    EXPECT_EQ(255, at(150, 200));
    EXPECT_EQ(255, at(10, 11));
    EXPECT_EQ(255, at(20, 11));
    EXPECT_EQ(50, at(30, 30));
    EXPECT_EQ(255, at(31, 30));
    EXPECT_EQ(255, at(30, 150));
}

TEST(FillPalette, VgaIndexPairs) {
    struct Case {
        uint8_t c0, c1, c2, want;
    } cases[] = {
        {200, 0, 0, 0x99},     {100, 100, 100, 0x77}, {0, 0, 0, 0x00},       {170, 170, 170, 0x77},
        {171, 170, 170, 0x99}, {85, 86, 0, 0x22},     {255, 255, 255, 0xFF}, {0, 171, 171, 0xEE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, IMGVgaIndexPair(c.c0, c.c1, c.c2))
            << int(c.c0) << " " << int(c.c1) << " " << int(c.c2);
}

TEST(FillPalette, GreyOfUniformIndices) {
    struct Case {
        int32_t index;
        uint8_t grey;
    } cases[] = {{0, 0}, {215, 255}, {36, 15}, {225, 120}, {235, 255}, {216, 0}, {1, 5}, {6, 30}, {217, 13}};
    for (const Case& c : cases) EXPECT_EQ(c.grey, IMGGreyOfUniformIndex(c.index)) << c.index;
}

}  // namespace

namespace {

using FillMends = EngineFixture;

// A 1-bit image filled through working GRAY8 (modes 10, 13 and 27) gets a
// grey record of the colour's grey, not the RGB record whose first byte
// (blue) the grey kernels would read.
TEST_F(FillMends, BitmapWorkingGreyIsTheColoursGrey) {
    ImagePtr image(imgtest::NewImage({IMG_TYPE_BITMAP1, 1, 900, 700}, IMG_STORAGE_HEAP, nullptr));
    ASSERT_TRUE(image);
    const CLRColor blue = Rgb(0, 0, 255);  // grey (255 + 0 + 0) / 10 = 25
    for (int32_t mode : {IMG_MODE_DIVIDE, IMG_MODE_MULTIPLY_LIGHTNESS, IMG_MODE_WEIGHTED}) {
        IMGFillContext fill = {};
        fill.weighted = mode == IMG_MODE_WEIGHTED;
        int32_t nothing = -1;
        ASSERT_EQ(1, IMGSetupFill(&fill, image.get(), &blue, mode, &nothing)) << mode;
        EXPECT_EQ(0, nothing);
        EXPECT_EQ(1, fill.convert) << mode;
        EXPECT_EQ(IMG_TYPE_GRAY8, fill.workingType);
        EXPECT_EQ(CLR_MODEL_GRAY255, fill.kernel.color.model) << mode;
        EXPECT_EQ(25, fill.kernel.color.value.bytes[0]) << mode;
    }
    // White multiplied by the lightness 25 is dark: every bit clears.
    Shape shape = {IMG_TYPE_BITMAP1, 1, 900, 700};
    std::vector<uint8_t> white(imgtest::RowBytes(shape) * shape.height, 0xFF);
    imgtest::Variants v(shape, white);
    ASSERT_TRUE(v.Apply([&](IMGImage* im) {
        return IMGFillRect(nullptr, im, 3, 0, 800, 700, nullptr, nullptr, nullptr, nullptr, &blue,
                           IMG_MODE_MULTIPLY_LIGHTNESS);
    }));
    std::vector<uint8_t> got;
    ASSERT_TRUE(v.Same(&got));
    Pixels px = {shape, &got};
    for (int32_t y : {0, 350, 699})
        for (int32_t x : {0, 2, 3, 400, 802, 803, 899})
            EXPECT_EQ(x >= 3 && x <= 802 ? "0" : "1", px.At(x, y)) << x;
}

TEST_F(FillMends, PaletteIndicesPastTheEntriesTakeEntryZero) {
    Shape shape = {IMG_TYPE_PALETTE, 8, 300, 270};
    std::vector<uint8_t> start(imgtest::RowBytes(shape) * shape.height, 9);
    imgtest::Variants v(shape, start);
    ASSERT_TRUE(v.Made());
    imgtest::TestPalette(8)->count = 16;
    CLRColor past = Index(200);
    EXPECT_TRUE(v.Apply([&](IMGImage* image) {
        return IMGFillRect(nullptr, image, 0, 0, 300, 270, nullptr, nullptr, nullptr, nullptr, &past, 0);
    }));
    std::vector<uint8_t> got;
    EXPECT_TRUE(v.Same(&got));
    imgtest::TestPalette(8);  // back to 256 entries
    EXPECT_EQ(std::vector<uint8_t>(got.size(), 0), got);

    // On an image without palette the index is refused: nothing changes.
    Shape rgbShape = {IMG_TYPE_RGB24, 24, 200, 170};
    std::vector<uint8_t> rgbStart = imgtest::RandomPixels(rgbShape, 4);
    imgtest::Variants rgb(rgbShape, rgbStart);
    CLRColor index = Index(1);
    EXPECT_TRUE(rgb.Apply([&](IMGImage* image) {
        return IMGFillRect(nullptr, image, 0, 0, 200, 170, nullptr, nullptr, nullptr, nullptr, &index, 0);
    }));
    ASSERT_TRUE(rgb.Same(&got));
    EXPECT_EQ(rgbStart, got);
}

}  // namespace
