// The worked examples of the fill kernels, one pixel type after another, and
// the palette fills' guards: what a given colour does to given pixels.
#include <gtest/gtest.h>

#include "raster/fill/tests/fillkit.h"
#include "raster/merge/mergeops.h"

namespace filltest {
namespace {

// Each test hands one fill kernel a short row of pixels and a colour and compares the resulting
// bytes with values worked out by hand, read from the multiply table or built by a reference. The
// fixture's helper builds the kernel's context and weights, runs the kernel inside a guarded
// buffer and returns the whole row, so bytes past the pixel count are compared too. Palette and
// bit offset do not travel as arguments: they sit in fixture members that the helper reads, and
// the palette and bitmap fixtures set them just before each call. The engine tables must be
// initialised before a test body runs, because the expected values index them directly.
typedef std::vector<uint8_t> Bytes;

class FillExamples : public ::testing::Test {
protected:
    // Runs before each test body. The table pointer is fetched after the initialisation, since the
    // expected values read through it.
    void SetUp() override {
        IMGInitEngineTables();
        T = IMGMultiplyTable;
    }
    // Runs `kernel` over `pixels` with the colour's value bytes, the given
    // weight rows (null when empty) and opacity; returns the row.
    Bytes Fill(IMGFillRowOp kernel, Bytes pixels, Bytes colour, CLRColorModel model = CLR_MODEL_RGB255,
               int32_t count = -1, Bytes row1 = {}, Bytes row2 = {}, uint8_t opacity = 255) {
        // Zeroing the context gives every field not set below a known value, including the
        // colour's 16-bit word and the value bytes that a short colour leaves out.
        IMGFillKernelContext context = {};
        context.color.model = static_cast<uint16_t>(model);
        // An empty vector may have a null data pointer, which memcpy must not get even for zero
        // bytes. Longer colours are cut to the four value bytes copied here.
        if (!colour.empty())
            memcpy(context.color.value.bytes, colour.data(), colour.size() < 4 ? colour.size() : 4);
        context.palette = palette_;
        context.bitOffset = bitOffset_;
        // The pointers refer to the by-value parameters, which live until this function returns,
        // so they stay valid throughout the kernel call.
        IMGBlendWeights weights = {row1.empty() ? nullptr : row1.data(), row2.empty() ? nullptr : row2.data(),
                                   opacity};
        kerneltest::Row row(pixels.size(), 0);
        row.Assign(pixels);
        // Derives the count from the row's length: 15 RGB bytes give 5 pixels. For one-bit rows
        // PixelSize returns 1, so this would count bytes, not bits; such calls must pass their own
        // count.
        int32_t pixelCount = static_cast<int32_t>(pixels.size()) / PixelSize(model);
        // Only a negative count means "derive it". Zero is passed on as a real count, which lets a
        // test check that an empty run writes nothing.
        kernel(&context, count >= 0 ? count : pixelCount, row.data(), &weights);
        EXPECT_TRUE(row.GuardsIntact());
        // Returns as many bytes as came in, not just those the count covers, so a write beyond the
        // last pixel but inside the row also shows up in the comparison.
        return Bytes(row.data(), row.data() + pixels.size());
    }
    // Bytes per pixel for the derived count. The default of 1 serves 8-bit grey and palette rows;
    // a model with wider pixels needs its own case, or the derived count would run past the row.
    static int PixelSize(CLRColorModel model) {
        switch (model) {
            case CLR_MODEL_RGB255:
            case CLR_MODEL_LAB255:
            case CLR_MODEL_HSB:
                return 3;
            case CLR_MODEL_CMYK255:
                return 4;
            case CLR_MODEL_GRAY16:
                return 2;
            case CLR_MODEL_RGB48:
                return 6;
            default:
                return 1;
        }
    }
    // Passes both weight rows empty, hence null, so opacity is the only weight the kernel is
    // given.
    Bytes Opacity(IMGFillRowOp kernel, Bytes pixels, Bytes colour, uint8_t opacity,
                  CLRColorModel model = CLR_MODEL_RGB255) {
        return Fill(kernel, pixels, colour, model, -1, {}, {}, opacity);
    }
    // Indexed by a product of two bytes, or by a weighted sum whose weights add up to 255, so the
    // index stays within 0 to 255 * 255 = 65025.
    const uint8_t* T = nullptr;
    // Stays null for the pixel types that need no palette; whatever is set here reaches every
    // later fill in the same test.
    IMGPalette* palette_ = nullptr;
    // Position of the first pixel's bit in the row, counted from the top bit of the first byte.
    int32_t bitOffset_ = 0;
};

// ---- RGB24 ----------------------------------------------------------------

TEST_F(FillExamples, RGB24CopyStoresWholeGroupsAndSinglePixels) {
    Bytes row = Fill(IMGFillRGB24Copy, Bytes(15, 0), {1, 2, 3}, CLR_MODEL_RGB255, 5);
    EXPECT_EQ(Bytes({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}), row);
    // With a count of 0 both pixels must keep their nines.
    EXPECT_EQ(Bytes(6, 9), Fill(IMGFillRGB24Copy, Bytes(6, 9), {1, 2, 3}, CLR_MODEL_RGB255, 0));
    EXPECT_EQ(Bytes({7, 8, 9}), Opacity(IMGFillRGB24CopyOpacity, {0, 100, 255}, {7, 8, 9}, 255))
        << "opacity 255 stores T[255 c] = c";
    // Slot 5 with rows 255, 255 and opacity 128: w = T[T[255 255] 128] = 128.
    Bytes five =
        Fill(IMGFillRGB24CopyRow2Opacity, {0, 0, 0}, {255, 255, 255}, CLR_MODEL_RGB255, 1, {255}, {255}, 128);
    EXPECT_EQ(Bytes(3, T[255 * 128]), five);
}

TEST_F(FillExamples, RGB24Divide) {
    // Divide gives floor(255 d / c), held at 255: 100 over 50 would be 510 and becomes 255, 100
    // over 200 is 127.5 and becomes 127. A colour byte of 0 gives 255 instead of a division by
    // zero.
    EXPECT_EQ(Bytes({255, 255, 127}), Fill(IMGFillRGB24Divide, {100, 100, 100}, {0, 50, 200}));
    // Opacity 128: 100 + floor(100 55 128 / (255 200)) = 113; c = 0:
    // 100 + floor(155 128 / 255) = 177.
    EXPECT_EQ(Bytes({113, 177, 100}),
              Opacity(IMGFillRGB24DivideOpacity, {100, 100, 100}, {200, 0, 255}, 128));
}

TEST_F(FillExamples, RGB24AddAndAddLessMaximum) {
    EXPECT_EQ(Bytes({10, 20, 30}), Opacity(IMGFillRGB24AddOpacity, {10, 20, 30}, {200, 200, 200}, 0));
    // Adding 255 and taking 255 away again leaves the channel as it was, so the blend equals the
    // pixel and no weight may shift it through rounding.
    for (uint8_t w : {0, 1, 128, 255}) {
        EXPECT_EQ(Bytes({10, 20, 30}),
                  Opacity(IMGFillRGB24AddLessMaxOpacity, {10, 20, 30}, {255, 255, 255}, w));
    }
}

TEST_F(FillExamples, RGB24LighterAndDarkerCompareTheLargestChannels) {
    // Equal largest channels (200): lighter keeps the pixel, darker stores the colour.
    EXPECT_EQ(Bytes({10, 200, 30}), Fill(IMGFillRGB24Lighter, {10, 200, 30}, {200, 20, 30}));
    // The winner is stored whole. A channel-by-channel darker would give 10, 20, 30 here, a mix of
    // pixel and colour.
    EXPECT_EQ(Bytes({200, 20, 30}), Fill(IMGFillRGB24Darker, {10, 200, 30}, {200, 20, 30}));
    EXPECT_EQ(Bytes({10, 200, 30}), Opacity(IMGFillRGB24LighterOpacity, {10, 200, 30}, {255, 255, 255}, 0));
    EXPECT_EQ(Bytes({10, 200, 30}), Opacity(IMGFillRGB24DarkerOpacity, {10, 200, 30}, {0, 0, 0}, 0));
}

TEST_F(FillExamples, RGB24MultiplyLightnessUsesTheColoursLightness) {
    // (0, 255, 0): L = 127, so white becomes T[255 127] = 127.
    EXPECT_EQ(Bytes(3, 127), Fill(IMGFillRGB24MultiplyLightness, {255, 255, 255}, {0, 255, 0}));
    // The lightness is half the sum of the largest and smallest channel, rounded down: (90 + 90) /
    // 2 = 90 here, and (255 + 0) / 2 = 127 in the case above. All three channels are then scaled
    // by that one number.
    EXPECT_EQ(Bytes({T[200 * 90], T[10 * 90], 0}),
              Fill(IMGFillRGB24MultiplyLightness, {200, 10, 0}, {90, 90, 90}))
        << "a grey colour v gives L = v";
}

TEST_F(FillExamples, RGB24ColourModes) {
    const Bytes pixel = {70, 3, 0};  // blue 70, green 3, red 0
    const Bytes grey = {90, 90, 90};
    // A grey colour: modes 14 and 16 give the grey of the pixel's brightness,
    // 15 the hue 0 with the pixel's saturation and brightness, 17 the
    // colour's brightness.
    EXPECT_EQ(Bytes(3, 70), Fill(IMGFillRGB24Color, pixel, grey));
    // A grey colour has saturation 0, so the pixel's own hue no longer matters and only its
    // brightness 70 remains, on all three channels.
    EXPECT_EQ(Bytes(3, 70), Fill(IMGFillRGB24Saturation, pixel, grey));
    // Hue 0 is red, and red is the last byte of a pixel. The pixel's smallest channel is 0, so its
    // saturation is full and the other two bytes come out 0.
    EXPECT_EQ(Bytes({0, 0, 70}), Fill(IMGFillRGB24Hue, pixel, grey));
    Bytes bright = Fill(IMGFillRGB24Brightness, {200, 100, 0}, grey);
    // Brightness is the largest channel, so only the maximum is compared; how the other two round
    // is left open.
    EXPECT_EQ(90, std::max({bright[0], bright[1], bright[2]}));
    EXPECT_EQ(Bytes(6, 0), Fill(IMGFillRGB24Brightness, {200, 100, 0, 9, 9, 9}, {0, 0, 0})) << "black";
    // Magenta (red 255, green 0, blue 255, hue 300).
    const Bytes magenta = {255, 0, 255};
    // Hue and saturation come from the colour and brightness 255 from the pixel's green, which
    // together are magenta itself.
    EXPECT_EQ(magenta, Fill(IMGFillRGB24Color, {10, 255, 30}, magenta));
    EXPECT_EQ(magenta, Fill(IMGFillRGB24Hue, {0, 255, 0}, magenta));
    // Weight 0: there and back; red 0, green 3, blue 70 becomes green 4.
    for (IMGFillRowOp k :
         {IMGFillRGB24HueOpacity, IMGFillRGB24SaturationOpacity, IMGFillRGB24BrightnessOpacity}) {
        // The hue is held in whole degrees: 240 - 60 * 3 / 70 = 237.4 becomes 237, and going back
        // gives green 70 * 3 / 60 = 3.5, stored as 4. Weight 0 therefore does not mean untouched
        // bytes in these modes.
        EXPECT_EQ(Bytes({70, 4, 0}), Opacity(k, pixel, magenta, 0));
    }
    // Mode 14 at weight 0 still takes the colour's hue.
    EXPECT_EQ(Fill(IMGFillRGB24Hue, pixel, magenta), Opacity(IMGFillRGB24ColorOpacity, pixel, magenta, 0));
}

TEST_F(FillExamples, RGB24ColourModeTakesTheColoursHueFromTheColourLibrary) {
    // Red 0, green 1, blue 24: the colour library's hue is 237, the
    // conversion pair's 238. Over a pure red pixel (saturation and
    // brightness 255) mode 14 lays hue 237, mode 15 hue 238.
    auto rgb = [](int hue) {
        // Builds the expected pixel for a hue at full saturation and brightness with the
        // conversion itself, so the test depends on which hue was chosen and not on how it rounds
        // to bytes.
        CLRColor hsb = {}, out = {};
        hsb.model = CLR_MODEL_HSB;
        hsb.value.hsb.hue = static_cast<uint16_t>(hue);
        hsb.value.hsb.saturation = hsb.value.hsb.brightness = 255;
        IMGHsbToRgb(&out, &hsb);
        return Bytes(out.value.bytes, out.value.bytes + 3);
    };
    // The exact hue of this colour is 240 - 60 / 24 = 237.5, so rounding down and rounding to
    // nearest part ways here. Changing these bytes can remove the difference the test relies on.
    const Bytes colour = {24, 1, 0}, red = {0, 0, 255};
    // If both hues gave the same bytes, the comparisons below could not tell the two conversions
    // apart, so the test stops here.
    ASSERT_NE(rgb(237), rgb(238)) << "the two hues give different pixels";
    EXPECT_EQ(rgb(237), Fill(IMGFillRGB24Color, red, colour));
    EXPECT_EQ(rgb(237), Opacity(IMGFillRGB24ColorOpacity, red, colour, 128)) << "the hue whatever the weight";
    EXPECT_EQ(rgb(238), Fill(IMGFillRGB24Hue, red, colour));
}

TEST_F(FillExamples, RGB24ChannelsWeightedAndArithmeticBlends) {
    EXPECT_EQ(Bytes({1, 99, 3}), Fill(IMGFillRGB24Channel1, {1, 2, 3}, {50, 99, 70}));
    // The weights 128 and 127 add up to 255, which keeps the sum 70 * 128 + 3 * 127 = 9341 inside
    // the table. Channels 0 and 1 keep their bytes.
    EXPECT_EQ(Bytes({1, 2, T[70 * 128 + 3 * 127]}),
              Opacity(IMGFillRGB24Channel2Opacity, {1, 2, 3}, {50, 99, 70}, 128));
    // In this mode the weight is the pixel's share, not the colour's: 255 keeps the pixel and 0
    // stores the colour, the reverse of the other fills.
    EXPECT_EQ(Bytes({1, 2, 3}), Opacity(IMGFillRGB24WeightedOpacity, {1, 2, 3}, {50, 99, 70}, 255));
    EXPECT_EQ(Bytes({50, 99, 70}), Opacity(IMGFillRGB24WeightedOpacity, {1, 2, 3}, {50, 99, 70}, 0));
    // The colour is taken from the pixel and the result held at 0: 10 - 200 gives 0, while 30 - 25
    // gives 5. Difference, next, keeps the distance, so the first channel becomes 190.
    EXPECT_EQ(Bytes({0, 0, 5}), Fill(IMGFillRGB24Subtract, {10, 20, 30}, {200, 20, 25}));
    EXPECT_EQ(Bytes({190, 0, 5}), Fill(IMGFillRGB24Difference, {10, 20, 30}, {200, 20, 25}));
    EXPECT_EQ(Bytes({10, 20, 30}), Opacity(IMGFillRGB24SubtractOpacity, {10, 20, 30}, {200, 20, 25}, 0));
    EXPECT_EQ(Bytes({10, 20, 30}), Opacity(IMGFillRGB24DifferenceOpacity, {10, 20, 30}, {200, 20, 25}, 0));
}

TEST_F(FillExamples, RGB24OverlaySoftAndHardLightSwitchAt128) {
    const int c = 77;
    // Overlay lets the pixel choose the branch. Below 128 the factor is 2 * 127 = 254; from 128 on
    // it is 2 * (255 - 128) = 254 on the complements, so both sides of the switch use the same
    // factor.
    EXPECT_EQ(T[254 * c], Fill(IMGFillRGB24Overlay, {127, 0, 0}, {c, 0, 0})[0]);
    EXPECT_EQ(255 - T[254 * (255 - c)], Fill(IMGFillRGB24Overlay, {128, 0, 0}, {c, 0, 0})[0]);
    // Hard light has the same two formulas, but here the colour byte chooses the branch and the
    // pixel is the other factor.
    EXPECT_EQ(T[254 * 77], Fill(IMGFillRGB24HardLight, {77, 0, 0}, {127, 0, 0})[0]);
    EXPECT_EQ(255 - T[254 * (255 - 77)], Fill(IMGFillRGB24HardLight, {77, 0, 0}, {128, 0, 0})[0]);
    for (int d : {0, 1, 60, 128, 200, 255}) {
        uint8_t v = static_cast<uint8_t>(d);
        // One grey pixel covers three cases at once: colour 0 reads the low table, 255 reads the
        // high table, and 128 is neutral and returns the pixel's own value.
        Bytes row = Fill(IMGFillRGB24SoftLight, {v, v, v}, {0, 255, 128});
        EXPECT_EQ(Bytes({IMGSoftLightLow[d], IMGSoftLightHigh[d], v}), row) << d;
    }
}

TEST_F(FillExamples, RGB24ModesThatDoNothing) {
    // Every weight slot of these modes must be a no-operation, not only the plain one.
    for (int mode : {21, 22, 23}) {
        for (int slot = 0; slot < IMG_WEIGHT_COUNT; ++slot) {
            EXPECT_TRUE(kerneltest::IsNoOperation(IMGFillOpTableRGB24[mode].cells[slot]));
        }
    }
    // Only this first slot of the weighted mode is checked as idle; its opacity form does real
    // work in the weighted example above.
    EXPECT_TRUE(kerneltest::IsNoOperation(IMGFillOpTableRGB24[IMG_MODE_WEIGHTED].cells[0]));
}

// ---- LAB24 ----------------------------------------------------------------

TEST_F(FillExamples, Lab24MultiplyAndScreenUseTheChromaRule) {
    // Lightness 255 leaves 200 as it is. Chroma 128 is almost neutral but not exactly: 100 stays
    // 100 while 200 becomes 201, so the result must not be taken for an identity.
    EXPECT_EQ(Bytes({200, 100, 201}),
              Fill(IMGFillLab24Multiply, {200, 100, 200}, {255, 128, 128}, CLR_MODEL_LAB255));
    // Chroma bytes 0 and 255 are fixed points whatever the colour's byte is. The values sample
    // both ends and both sides of the middle.
    for (int c : {0, 1, 127, 128, 200, 255}) {
        uint8_t v = static_cast<uint8_t>(c);
        Bytes m = Fill(IMGFillLab24Multiply, {50, 0, 255}, {v, v, v}, CLR_MODEL_LAB255);
        Bytes s = Fill(IMGFillLab24Screen, {50, 0, 255}, {v, v, v}, CLR_MODEL_LAB255);
        EXPECT_EQ(0, m[1]);
        EXPECT_EQ(255, m[2]);
        EXPECT_EQ(Bytes(m.begin() + 1, m.end()), Bytes(s.begin() + 1, s.end())) << "the same chroma";
    }
}

TEST_F(FillExamples, Lab24LighterAndDarkerDecideByLightnessAlone) {
    EXPECT_EQ(Bytes({100, 1, 2}), Fill(IMGFillLab24Lighter, {100, 1, 2}, {100, 200, 200}, CLR_MODEL_LAB255));
    EXPECT_EQ(Bytes({101, 200, 200}),
              Fill(IMGFillLab24Lighter, {100, 1, 2}, {101, 200, 200}, CLR_MODEL_LAB255));
    EXPECT_EQ(Bytes({99, 200, 200}), Fill(IMGFillLab24Darker, {100, 1, 2}, {99, 200, 200}, CLR_MODEL_LAB255));
    // On equal lightness both LAB modes keep the pixel. This differs from RGB24, where darker
    // stores the colour on a tie.
    EXPECT_EQ(Bytes({100, 1, 2}), Fill(IMGFillLab24Darker, {100, 1, 2}, {100, 200, 200}, CLR_MODEL_LAB255));
    EXPECT_EQ(Bytes({100, 1, 2}),
              Opacity(IMGFillLab24LighterOpacity, {100, 1, 2}, {255, 9, 9}, 0, CLR_MODEL_LAB255));
}

// The two kernel lists are paired by position, so an entry added to one needs its partner at the
// same index in the other.
TEST_F(FillExamples, Lab24BlendsEqualTheRGB24Kernels) {
    Random random(9);
    const IMGFillRowOp lab[] = {IMGFillLab24Overlay, IMGFillLab24SoftLightRow,
                                IMGFillLab24HardLightRow2Opacity};
    const IMGFillRowOp rgb[] = {IMGFillRGB24Overlay, IMGFillRGB24SoftLightRow,
                                IMGFillRGB24HardLightRow2Opacity};
    for (int k = 0; k < 3; ++k) {
        // 96 bytes are 32 pixels of three bytes, and each weight row holds one byte per pixel.
        // Changing one size means changing the others and the count passed below.
        Bytes pixels(96), colour(3), w1(32), w2(32);
        for (auto* v : {&pixels, &colour, &w1, &w2}) {
            for (auto& b : *v) b = kerneltest::SampleByte(random);
        }
        EXPECT_EQ(Fill(rgb[k], pixels, colour, CLR_MODEL_RGB255, 32, w1, w2, 77),
                  Fill(lab[k], pixels, colour, CLR_MODEL_LAB255, 32, w1, w2, 77));
    }
}

// ---- CMYK32 ---------------------------------------------------------------

TEST_F(FillExamples, CMYK32ArithmeticInLightValues) {
    // Inks are turned into light, 255 minus the byte, before adding: 55 + 155 = 210 is stored as
    // 45, and 155 + 155 is held at 255 and stored as 0.
    EXPECT_EQ(Bytes({45, 0, 0, 0}),
              Fill(IMGFillCMYK32Add, {200, 100, 0, 0}, {100, 100, 0, 0}, CLR_MODEL_CMYK255));
    // In light values 55 + 155 - 255 is below 0 and held there, which is ink 255; 155 + 205 - 255
    // = 105 is stored as 150.
    EXPECT_EQ(Bytes({255, 150, 0, 0}),
              Fill(IMGFillCMYK32AddLessMax, {200, 100, 0, 0}, {100, 50, 0, 0}, CLR_MODEL_CMYK255));
    // Third channel: light 55 over light 155 gives floor(55 * 255 / 155) = 90, stored as 165.
    // Colour ink 255 is light 0, which gives full light and so ink 0; colour ink 0 divides by 255
    // and changes nothing.
    EXPECT_EQ(Bytes({0, 100, 165, 7}),
              Fill(IMGFillCMYK32Divide, {100, 100, 200, 7}, {255, 0, 100, 0}, CLR_MODEL_CMYK255));
    EXPECT_EQ(Bytes({100, 100, 200, 7}), Opacity(IMGFillCMYK32DivideOpacity, {100, 100, 200, 7},
                                                 {255, 0, 100, 0}, 0, CLR_MODEL_CMYK255));
    EXPECT_EQ(Bytes({100, 100, 200, 7}),
              Opacity(IMGFillCMYK32AddOpacity, {100, 100, 200, 7}, {255, 0, 100, 0}, 0, CLR_MODEL_CMYK255));
    // Colour byte 255, weighted: the light value 155 moves towards 255 by
    // floor(100 w / 255).
    EXPECT_EQ(255 - (155 + 100 * 128 / 255),
              Opacity(IMGFillCMYK32DivideOpacity, {100, 0, 0, 0}, {255, 0, 0, 0}, 128, CLR_MODEL_CMYK255)[0]);
}

TEST_F(FillExamples, CMYK32LighterAndDarkerCompareBrightness) {
    EXPECT_EQ(Bytes({9, 9, 9, 9}),
              Fill(IMGFillCMYK32Lighter, {0, 0, 0, 255}, {9, 9, 9, 9}, CLR_MODEL_CMYK255));
    // Pixel and colour are identical, so the bytes come out the same whichever of the two wins.
    EXPECT_EQ(Bytes({1, 2, 3, 4}), Fill(IMGFillCMYK32Lighter, {1, 2, 3, 4}, {1, 2, 3, 4}, CLR_MODEL_CMYK255));
    EXPECT_EQ(Bytes({1, 2, 3, 4}), Fill(IMGFillCMYK32Darker, {1, 2, 3, 4}, {1, 2, 3, 4}, CLR_MODEL_CMYK255));
    EXPECT_EQ(Bytes({1, 2, 3, 4}),
              Opacity(IMGFillCMYK32LighterOpacity, {1, 2, 3, 4}, {0, 0, 0, 0}, 0, CLR_MODEL_CMYK255));
}

TEST_F(FillExamples, CMYK32MultiplyLightness) {
    const Bytes pixel = {0, 60, 200, 255};
    EXPECT_EQ(pixel, Fill(IMGFillCMYK32MultiplyLightness, pixel, {0, 0, 0, 0}, CLR_MODEL_CMYK255));
    EXPECT_EQ(Bytes(4, 255),
              Fill(IMGFillCMYK32MultiplyLightness, pixel, {255, 255, 255, 255}, CLR_MODEL_CMYK255));
    Bytes expected;
    // One full ink among zeros gives L = 127, which is light 128. An ink of 60 has light 195 and
    // becomes 255 - T[195 * 128].
    for (int d : pixel) expected.push_back(static_cast<uint8_t>(255 - T[(255 - d) * (255 - 127)]));
    EXPECT_EQ(expected, Fill(IMGFillCMYK32MultiplyLightness, pixel, {255, 0, 0, 0}, CLR_MODEL_CMYK255));
    // Full black alone gives the same result as full cyan alone: the four bytes enter the
    // lightness alike.
    EXPECT_EQ(expected, Fill(IMGFillCMYK32MultiplyLightness, pixel, {0, 0, 0, 255}, CLR_MODEL_CMYK255));
}

TEST_F(FillExamples, CMYK32MultiplyLightnessOfAnotherModelReadsOnlyWhatTheRecordGives) {
    // An RGB record gives three pixel bytes: the fourth is 0, whatever its
    // value byte holds. A record of a model without pixel bytes gives L = 0.
    const Bytes pixel = {0, 60, 200, 255};
    Bytes expected;
    for (int d : pixel) expected.push_back(static_cast<uint8_t>(255 - T[(255 - d) * (255 - 127)]));
    for (uint8_t fourth : {0, 99, 255}) {
        EXPECT_EQ(expected,
                  Fill(IMGFillCMYK32MultiplyLightness, pixel, {255, 0, 0, fourth}, CLR_MODEL_RGB255));
        // L = 0 is full light, and T[255 x] = x leaves each ink as it is, here even with a weight
        // applied.
        EXPECT_EQ(pixel, Fill(IMGFillCMYK32MultiplyLightnessOpacity, pixel, {255, 255, 255, fourth},
                              CLR_MODEL_HSB, 1));
    }
}

TEST_F(FillExamples, CMYK32InvertChannelsAndBlends) {
    const Bytes pixel = {0, 60, 200, 255};
    // The default RGB model derives 4 / 3 = 1 pixel, which is right for this single pixel. A
    // longer row needs the CMYK model: three pixels, 12 bytes, would be counted as four.
    EXPECT_EQ(pixel, Fill(IMGFillCMYK32Invert, Fill(IMGFillCMYK32Invert, pixel, {}), {}));
    Bytes half;
    for (int d : pixel) half.push_back(T[(255 - d) * 128 + d * 127]);
    EXPECT_EQ(half, Opacity(IMGFillCMYK32InvertOpacity, pixel, {}, 128, CLR_MODEL_CMYK255));
    EXPECT_EQ(Bytes({0, 60, T[9 * 255], 255}),
              Fill(IMGFillCMYK32Channel2Row, pixel, {1, 2, 9, 4}, CLR_MODEL_CMYK255, 1, {255}));
    // Steps of 15 and 17 both reach 0 and 255 exactly, so the grid covers the extremes as well as
    // values between them. Multiply and screen must agree on every pair.
    for (int d = 0; d < 256; d += 15) {
        for (int c = 0; c < 256; c += 17) {
            uint8_t dv = static_cast<uint8_t>(d), cv = static_cast<uint8_t>(c);
            EXPECT_EQ(Fill(IMGFillCMYK32Multiply, {dv, 0, 0, 0}, {cv, 0, 0, 0}, CLR_MODEL_CMYK255),
                      Fill(IMGFillCMYK32Screen, {dv, 0, 0, 0}, {cv, 0, 0, 0}, CLR_MODEL_CMYK255));
        }
    }
    // Colour ink 0 is light 255 and forces full light, ink 0; colour ink 255 is light 0 and forces
    // ink 255. The pixel's 77 has no influence in either case.
    EXPECT_EQ(Bytes({0, 255, 0, 0}),
              Fill(IMGFillCMYK32HardLight, {77, 77, 0, 0}, {0, 255, 0, 0}, CLR_MODEL_CMYK255));
}

// ---- GRAY8 ----------------------------------------------------------------

TEST_F(FillExamples, Gray8) {
    // A colour of 0 gives 255 for every pixel, even for 0 over 0, whereas 0 over any other colour
    // stays 0.
    EXPECT_EQ(Bytes(4, 255), Fill(IMGFillGray8Divide, {0, 1, 200, 255}, {0}, CLR_MODEL_GRAY255));
    EXPECT_EQ(0, Fill(IMGFillGray8Divide, {0}, {9}, CLR_MODEL_GRAY255)[0]);
    Bytes pixels = {0, 1, 90, 128, 255};
    EXPECT_EQ(pixels, Fill(IMGFillGray8SoftLight, pixels, {128}, CLR_MODEL_GRAY255));
    Bytes high, low;
    for (int d : pixels) high.push_back(IMGSoftLightHigh[d]), low.push_back(IMGSoftLightLow[d]);
    EXPECT_EQ(high, Fill(IMGFillGray8SoftLight, pixels, {255}, CLR_MODEL_GRAY255));
    EXPECT_EQ(low, Fill(IMGFillGray8SoftLight, pixels, {0}, CLR_MODEL_GRAY255));
    // As in RGB24, the weight of this mode is the pixel's share, so opacity 0 stores the colour
    // everywhere.
    EXPECT_EQ(Bytes(5, 33), Opacity(IMGFillGray8WeightedOpacity, pixels, {33}, 0, CLR_MODEL_GRAY255));
    EXPECT_EQ(pixels, Opacity(IMGFillGray8WeightedOpacity, pixels, {33}, 255, CLR_MODEL_GRAY255));
    // The row is one byte longer than the count, so the last 0 shows that the run stops in time.
    // The inverted copy below stores 255 - 7 = 248.
    EXPECT_EQ(Bytes({7, 7, 7, 7, 7, 0}), Fill(IMGFillGray8Copy, Bytes(6, 0), {7}, CLR_MODEL_GRAY255, 5));
    EXPECT_EQ(Bytes({248, 248, 248, 0}),
              Fill(IMGFillGray8CopyInverted, Bytes(4, 0), {7}, CLR_MODEL_GRAY255, 3));
}

// ---- PALETTE --------------------------------------------------------------

class PaletteExamples : public FillExamples {
protected:
    // Sets the palette before filling, because the context takes it from the fixture member. The
    // index goes into the first value byte; it is cut to 8 bits, so 0 to 255 is its usable range.
    Bytes Run(IMGFillRowOp kernel, IMGPalette* palette, Bytes pixels, int index, Bytes row1 = {},
              Bytes row2 = {}, uint8_t opacity = 255) {
        palette_ = palette;
        return Fill(kernel, pixels, {static_cast<uint8_t>(index), 0}, CLR_MODEL_PALETTE_INDEX, -1, row1, row2,
                    opacity);
    }
    // Indices 0 to 215 are a 6 by 6 by 6 colour cube in steps of 51, and the grey ramp runs from
    // 216 to 235. Each test gets a new fixture and so its own palette.
    TestPalette uniform_{true};
};

TEST_F(PaletteExamples, ThePlainCopyStoresTheIndex) {
    // The plain copy needs no blend and no search, so the index is stored directly. The kernel is
    // taken from the mode table, which checks the table's entry as well.
    EXPECT_EQ(Bytes(3, 42),
              Run(IMGFillOpTablePalette8[IMG_MODE_COPY].cells[0].fill, &uniform_.palette, {1, 2, 3}, 42));
}

TEST_F(PaletteExamples, FullWeightOnTheUniformPaletteStoresTheColoursOwnCubeIndex) {
    // Cube colour 100 (not grey) is its own index; the ramp grey 220 is found
    // again as 220.
    EXPECT_EQ(Bytes(4, 100),
              Run(IMGFillPalette8CopyOpacity, &uniform_.palette, {0, 5, 215, 230}, 100, {}, {}, 255));
    EXPECT_EQ(Bytes(3, 220),
              Run(IMGFillPalette8CopyRow, &uniform_.palette, {0, 7, 100}, 220, {255, 255, 255}));
}

TEST_F(PaletteExamples, AZeroWeightKeepsEveryIndex) {
    // Searched again, ramp grey 216 (black) would become cube black 0 and
    // cube grey 43 (51, 51, 51) the ramp grey 220; a pixel whose blend is its
    // own colour keeps its index.
    EXPECT_EQ(Bytes({216, 43}),
              Run(IMGFillPalette8CopyOpacity, &uniform_.palette, {216, 43}, 100, {}, {}, 0));
    // The two rows are multiplied: each pixel has a 0 in one row and 200 in the other, so both
    // combined weights are 0 although neither row is all zero.
    EXPECT_EQ(Bytes({216, 43}),
              Run(IMGFillPalette8CopyRow2, &uniform_.palette, {216, 43}, 100, {0, 200}, {200, 0}));
    EXPECT_EQ(Bytes({216, 43}), Run(IMGFillPalette8CopyRow2Opacity, &uniform_.palette, {216, 43}, 100, {0, 0},
                                    {255, 255}, 255));
    // A changed pixel still takes the search's index.
    Bytes changed = Run(IMGFillPalette8CopyOpacity, &uniform_.palette, {216}, 215, {}, {}, 128);
    EXPECT_EQ(IMGUniformPaletteIndex(T[255 * 128], T[255 * 128], T[255 * 128]), changed[0]);
}

TEST_F(PaletteExamples, ACustomPaletteKeepsTheIndexOfARepeatedColour) {
    TestPalette custom(false, 10, 3);
    IMGPalette& p = custom.palette;
    memcpy(p.entries[7], p.entries[2], 3);  // entry 7 repeats entry 2
    // Filling entry 7's own colour over it changes nothing, at any weight.
    for (uint8_t w : {0, 128, 255}) {
        // Pixel 2 already has the fill's colour, so it stays 2 and is not renumbered to 7, even at
        // full weight. A repeated colour must not make indices wander.
        EXPECT_EQ(Bytes({7, 2}), Run(IMGFillPalette8CopyOpacity, &p, {7, 2}, 7, {}, {}, w)) << int(w);
    }
}

TEST_F(PaletteExamples, WithoutItsInverseLookupACustomPaletteLeavesTheRow) {
    TestPalette custom(false, 10, 4);
    IMGInverseLookup* lookup = custom.palette.inverse;
    // The lookup is still attached but its state is 0, so the state alone must be enough to stop
    // the fill. The next case reverses this: state 1 with a null pointer.
    custom.palette.inverseState = 0;
    EXPECT_EQ(Bytes({1, 2, 3}), Run(IMGFillPalette8CopyOpacity, &custom.palette, {1, 2, 3}, 5, {}, {}, 255));
    custom.palette.inverseState = 1;
    custom.palette.inverse = nullptr;
    EXPECT_EQ(Bytes({1, 2, 3}), Run(IMGFillPalette8CopyRow, &custom.palette, {1, 2, 3}, 5, {9, 9, 9}));
    // Puts the saved lookup back, so that the palette leaves the test holding it and the pointer
    // is not lost.
    custom.palette.inverse = lookup;
}

TEST_F(PaletteExamples, AFailedSearchLeavesThePixel) {
    // A lookup that can make no candidate list: the search fails for every
    // colour, and the pixels keep their indices rather than taking index 0.
    TestPalette custom(false, 10, 5);
    // The old lookup is destroyed before its pointer is overwritten; afterwards nothing would
    // refer to it.
    IMGDestroyInverseLookup(custom.palette.inverse);
    custom.palette.inverse = IMGCreateInverseLookup(0);
    EXPECT_EQ(Bytes({3, 4, 9}), Run(IMGFillPalette8CopyOpacity, &custom.palette, {3, 4, 9}, 5, {}, {}, 255));
}

TEST_F(PaletteExamples, IndicesWithoutAnEntryAndANullPaletteAreLeftAlone) {
    TestPalette custom(false, 10, 6);
    // Pixels 10 and 255 have no entry; pixel 1 is changed.
    Bytes row = Run(IMGFillPalette8CopyOpacity, &custom.palette, {10, 1, 255}, 5, {}, {}, 255);
    EXPECT_EQ(10, row[0]);
    EXPECT_EQ(255, row[2]);
    // The changed middle pixel is compared with the reference model's answer rather than a fixed
    // index, because the nearest entry depends on the palette's colours.
    EXPECT_EQ(PaletteModel(IMG_WEIGHT_OPACITY,
                           [&] {
                               FillCall c;
                               c.context.palette = &custom.palette;
                               c.context.color.value.bytes[0] = 5;
                               c.count = 3;
                               c.dst = {10, 1, 255};
                               // The rows are filled only to match the pixel count. The opacity
                               // slot is asked for, so the 255 below is the weight that applies.
                               c.row1 = c.row2 = Bytes(3, 0);
                               c.opacity = 255;
                               return c;
                           }()),
              row);
    // A fill index without an entry leaves the row.
    EXPECT_EQ(Bytes({0, 1, 2}), Run(IMGFillPalette8CopyOpacity, &custom.palette, {0, 1, 2}, 10, {}, {}, 255));
    EXPECT_EQ(Bytes({0, 1, 2}), Run(IMGFillPalette8CopyRow, &uniform_.palette, {0, 1, 2}, 236, {9, 9, 9}));
    // No palette at all.
    EXPECT_EQ(Bytes({0, 1, 2}), Run(IMGFillPalette8CopyRowOpacity, nullptr, {0, 1, 2}, 3, {9, 9, 9}));
}

// ---- BITMAP1 --------------------------------------------------------------

class Bitmap1Examples : public FillExamples {
protected:
    // The count is given in bits and must be explicit. The colour travels as a 32-bit word copied
    // over all four value bytes, so tests can set any byte of it.
    Bytes Bits(IMGFillRowOp kernel, int offset, int count, Bytes row, uint32_t v, Bytes row1 = {},
               Bytes row2 = {}, uint8_t opacity = 255) {
        bitOffset_ = offset;
        Bytes colour(4);
        memcpy(colour.data(), &v, 4);
        return Fill(kernel, row, colour, CLR_MODEL_BW, count, row1, row2, opacity);
    }
};

TEST_F(Bitmap1Examples, RunsTouchOnlyTheirBits) {
    // Pixels run from the top bit down: offset 6 with two pixels fills the lowest two bits, 0x03.
    // A third pixel crosses into the next byte and sets its top bit, 0x80.
    EXPECT_EQ(Bytes({0x03, 0x00}), Bits(IMGFillBitmap1Copy, 6, 2, {0, 0}, 1));
    EXPECT_EQ(Bytes({0x03, 0x80}), Bits(IMGFillBitmap1Copy, 6, 3, {0, 0}, 1));
    EXPECT_EQ(Bytes({0xFF, 0x00}), Bits(IMGFillBitmap1Copy, 0, 8, {0, 0}, 1));
    // Thirteen pixels are one full byte and five bits, 0xF8; the remaining three bits must stay 0.
    EXPECT_EQ(Bytes({0xFF, 0xF8}), Bits(IMGFillBitmap1Copy, 0, 13, {0, 0}, 1));
    EXPECT_EQ(Bytes({0xFC, 0x7F}), Bits(IMGFillBitmap1Invert, 6, 3, {0xFF, 0xFF}, 0));
}

TEST_F(Bitmap1Examples, EveryNonZeroColourWordActsAlike) {
    const Bytes row = {0x5A, 0xC3};
    // The words include one whose only set bit lies in the highest byte, so a kernel that tests
    // just the first byte of the colour would fail here.
    for (uint32_t v : {1u, 255u, 0x01000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Bytes({0xFF, 0xFF}), Bits(IMGFillBitmap1Copy, 0, 16, row, v));
        EXPECT_EQ(Bytes({0xFF, 0xFF}), Bits(IMGFillBitmap1Or, 0, 16, row, v));
        EXPECT_EQ(row, Bits(IMGFillBitmap1And, 0, 16, row, v));
        EXPECT_EQ(Bytes({0, 0}), Bits(IMGFillBitmap1AndNot, 0, 16, row, v));
        EXPECT_EQ(Bytes({0xA5, 0x3C}), Bits(IMGFillBitmap1Xor, 0, 16, row, v));
        EXPECT_EQ(Bytes({0, 0}), Bits(IMGFillBitmap1CopyInverted, 0, 16, row, v));
    }
    // A zero word clears under copy and and, sets every bit under the inverted copy, and leaves
    // the row alone under or, xor and and-not.
    EXPECT_EQ(Bytes({0, 0}), Bits(IMGFillBitmap1Copy, 0, 16, row, 0));
    EXPECT_EQ(Bytes({0, 0}), Bits(IMGFillBitmap1And, 0, 16, row, 0));
    EXPECT_EQ(row, Bits(IMGFillBitmap1Or, 0, 16, row, 0));
    EXPECT_EQ(row, Bits(IMGFillBitmap1Xor, 0, 16, row, 0));
    EXPECT_EQ(row, Bits(IMGFillBitmap1AndNot, 0, 16, row, 0));
    EXPECT_EQ(Bytes({0xFF, 0xFF}), Bits(IMGFillBitmap1CopyInverted, 0, 16, row, 0));
}

TEST_F(Bitmap1Examples, InvertTwiceRestoresAndOpacityOnlyGates) {
    const Bytes row = {0x5A, 0xC3, 0x0F};
    // Every start position is tried. The longest run ends at bit 7 + 13 = 20, inside the 24 bits
    // of the row.
    for (int offset = 0; offset < 8; ++offset) {
        EXPECT_EQ(row,
                  Bits(IMGFillBitmap1Invert, offset, 13, Bits(IMGFillBitmap1Invert, offset, 13, row, 0), 0));
    }
    // One weight byte per pixel, for the two-pixel runs below. One-bit pixels cannot be mixed, so
    // a weight only decides whether a pixel is written.
    const Bytes ones(2, 1);
    EXPECT_EQ(row, Bits(IMGFillBitmap1CopyOpacity, 0, 16, row, 1, {}, {}, 0));
    EXPECT_EQ(row, Bits(IMGFillBitmap1InvertRowOpacity, 0, 2, row, 1, ones, {}, 0));
    EXPECT_EQ(row, Bits(IMGFillBitmap1XorRow2Opacity, 0, 2, row, 1, ones, ones, 0));
    // 0x5A is 01011010 in bits; setting the first two pixels gives 11011010, which is 0xDA.
    EXPECT_EQ(Bytes({0xDA, 0xC3, 0x0F}), Bits(IMGFillBitmap1OrRow2Opacity, 0, 2, row, 1, ones, ones, 1))
        << "weight bytes of 1 and opacity 1 are full";
}

// ---- 16-bit ---------------------------------------------------------------

TEST_F(FillExamples, Gray16AndRGB48) {
    // The 16-bit value is stored low byte first. Three of the four pixels are filled, and the last
    // keeps its nines.
    EXPECT_EQ(Bytes({0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 9, 9}),
              Fill(IMGFillGray16Copy, Bytes(8, 9), {0x34, 0x12}, CLR_MODEL_GRAY16, 3));
    // The blend works on the whole 16-bit value: 65535 * 128 / 255 = 32896 = 0x8080, which is 128
    // in both bytes.
    EXPECT_EQ(Bytes({128, 128}),
              Opacity(IMGFillGray16CopyOpacity, {0, 0}, {255, 255}, 128, CLR_MODEL_GRAY16));
    EXPECT_EQ(Bytes({0xE8, 0x03}),
              Opacity(IMGFillGray16CopyOpacity, {7, 7}, {0xE8, 0x03}, 255, CLR_MODEL_GRAY16));
    EXPECT_EQ(Bytes({7, 7}), Opacity(IMGFillGray16CopyOpacity, {7, 7}, {0xE8, 0x03}, 0, CLR_MODEL_GRAY16));
    // A pixel that already has the colour must not drift by rounding at a weight between the
    // extremes.
    EXPECT_EQ(Bytes({7, 7}), Opacity(IMGFillGray16CopyOpacity, {7, 7}, {7, 7}, 99, CLR_MODEL_GRAY16));
    // RGB48: the 16-bit field is channel 0, the value bytes channels 1 and 2.
    palette_ = nullptr;
    // The context is built by hand because the helper fills only the four value bytes, while this
    // pixel type also needs the colour's 16-bit word.
    IMGFillKernelContext context = {};
    context.color.model = CLR_MODEL_RGB48;
    context.color.word = 0x0102;
    const uint8_t v[4] = {3, 4, 5, 6};
    memcpy(context.color.value.bytes, v, 4);
    Bytes row(12, 0);
    // The plain copy gets a null weights pointer, so it must not read any weights. The word 0x0102
    // appears as 2, 1, low byte first, followed by the four value bytes unchanged.
    IMGFillRGB48Copy(&context, 2, row.data(), nullptr);
    EXPECT_EQ(Bytes({2, 1, 3, 4, 5, 6, 2, 1, 3, 4, 5, 6}), row);
}

}  // namespace
}  // namespace filltest
