// Worked examples of the merge modes, one table of cases per pixel type: a
// destination, a source and weights in, the destination out, each worked out
// by hand from the mode's formula.
#include <gtest/gtest.h>

#include "raster/merge/tests/kernelkit.h"

namespace kerneltest {
namespace {

// The cases run hand-computed pixels through single kernel cells and compare the stored bytes with
// fixed numbers, so they check the kernels without relying on the reference model. An Example goes
// through Check to RunExample, which packs its channel values into bytes, fills the weights, picks
// the cell by kind, mode and slot, and unpacks the result. Check does this with MMX off and on and
// expects the same values from both. The last two tests build a Call themselves, because an
// Example can neither vary the weight from pixel to pixel nor set a bit offset.
struct Example {
    Kind kind;
    int mode;
    int slot;
    std::vector<int> dst, src;  // channel values (16-bit for the 16-bit tables)
    uint8_t row1, row2, opacity;
    std::vector<int> expected;
    const char* rule;
};

// Wide kinds are stored low byte first, whatever the host's byte order: 1000 = 0x03E8 becomes E8,
// 03. For the other kinds the cast keeps only the low 8 bits, so their table values must lie
// within 0 to 255.
std::vector<uint8_t> Bytes(Kind kind, const std::vector<int>& values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
        if (Wide(kind)) bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return bytes;
}

// Inverse of Bytes: E8, 03 is read back as 0xE8 | 0x03 << 8 = 1000. A wide kind needs an even
// number of bytes, since each step also reads bytes[i + 1].
std::vector<int> Values(Kind kind, const std::vector<uint8_t>& bytes) {
    std::vector<int> values;
    for (size_t i = 0; i < bytes.size(); i += Wide(kind) ? 2 : 1) {
        values.push_back(Wide(kind) ? bytes[i] | (bytes[i + 1] << 8) : bytes[i]);
    }
    return values;
}

std::vector<int> RunExample(const Example& e, bool mmx) {
    const TableInfo& table = TableOf(e.kind);
    Call call;
    call.dst = Bytes(e.kind, e.dst);
    call.src = Bytes(e.kind, e.src);
    int unit = Wide(e.kind) ? 2 : 1;
    // The count is in samples for a channel table and in whole pixels otherwise. Three Channel16
    // values make 6 bytes and, at 2 bytes each, a count of 3. The division truncates, so a dst
    // list that ends in part of a pixel would leave those bytes out of the count.
    call.count =
        static_cast<int32_t>(call.dst.size() / (IsChannelTable(table.kind) ? unit : table.pixelSize));
    // Samples lie next to each other in both rows, so the step from one to the next is the
    // sample's own size, 1 or 2 bytes.
    call.context.sourcePixelSize = call.context.destPixelSize = unit;
    // Each row gets one weight byte per counted pixel or sample, not per stored byte, and all of
    // them are equal. Both rows are filled for every slot, also for those that take no weight from
    // them.
    call.row1.assign(call.count, e.row1);
    call.row2.assign(call.count, e.row2);
    call.opacity = e.opacity;
    // The object needs a name: it then lives until the function returns, so the setting still
    // holds while the return expression runs the kernel. An unnamed temporary would be gone before
    // that.
    MmxBit bit(mmx);
    return Values(e.kind, RunCell(table.table[e.mode].cells[e.slot], e.slot, call));
}

class Examples : public ::testing::Test {
protected:
    void SetUp() override { IMGInitEngineTables(); }
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing case. The
    // message gives the rule, the cell and the MMX setting, because a line number inside this
    // shared loop would not tell the cases apart.
    void Check(const std::vector<Example>& examples) {
        for (const Example& e : examples) {
            for (bool mmx : {false, true}) {
                EXPECT_EQ(e.expected, RunExample(e, mmx))
                    << e.rule << " (" << CellName(TableOf(e.kind), e.mode, e.slot) << ", MMX " << mmx << ")";
            }
        }
    }
};

// These values index cells[] directly and must stay in the table's slot order. S is the plain
// cell: its examples pass 0 for all three weights and still expect the full result. R blends by
// row1, O by the opacity, and R2O by row1, row2 and the opacity together.
const int S = 0, R = 1, O = 2, R2 = 3, RO = 4, R2O = 5;  // slots

// Weights multiply as fractions of 255 and the product is cut to a whole number. Weights 1, 1 and
// 255 give 1 / 255, which becomes 0, so the destination stays although no weight is 0. In the
// multiply case w = 128 moves 255 towards 0 by 128, which leaves 127.
TEST_F(Examples, Weighting) {
    // clang-format off
    Check({
        {Kind::Gray8, IMG_MODE_ADD, R2O, {0}, {255}, 255, 255, 255, {255},
         "slot 5: 255, 255, 255 give w = 255"},
        {Kind::Gray8, IMG_MODE_ADD, R2O, {0}, {255}, 255, 255, 128, {128},
         "slot 5: 255, 255, 128 give w = 128"},
        {Kind::Gray8, IMG_MODE_ADD, R2O, {0}, {255}, 1, 1, 255, {0}, "slot 5: 1, 1, 255 give w = 0"},
        {Kind::Gray8, IMG_MODE_COPY, R2O, {0}, {255}, 255, 255, 128, {128},
         "the copy's slot 5: T[T[255 255] 128]"},
        {Kind::Channel8, IMG_MODE_COPY, R2O, {0}, {255}, 255, 255, 128, {128}, "the channel copy's slot 5"},
        {Kind::Channel8, IMG_MODE_MULTIPLY, R2O, {255}, {0}, 255, 255, 128, {127},
         "other slot-5 kernels: W5(255 255 128) = 128"},
        {Kind::RGB24, IMG_MODE_COPY, O, {9, 99, 199}, {1, 2, 3}, 0, 0, 255, {1, 2, 3},
         "copy with opacity 255 stores T[255 s] = s"},
    });
    // clang-format on
}

// T[] is a product divided by 255 and truncated: 100 * 127 / 255 = 49.8 gives 49. Screen at
// opacity 128 with d = 100 and s = 50 first gets r = 255 - 155 * 205 / 255 = 255 - 124 = 131, then
// stores (131 * 128 + 100 * 127) / 255 = 115. In overlay the factor 254 is 2 * 127 on both sides
// of the switch: 254 * 200 / 255 = 199 below it, and 255 - 254 * 55 / 255 = 255 - 54 = 201 above
// it.
TEST_F(Examples, RGB24) {
    // clang-format off
    Check({
        {Kind::RGB24, IMG_MODE_DIVIDE, S, {100, 100, 7}, {0, 50, 200}, 0, 0, 0, {255, 255, 8},
         "divide: s = 0 gives 255; 255 100 / 50 clamps to 255; 255 7 / 200 = 8"},
        {Kind::RGB24, IMG_MODE_DIVIDE, S, {100, 0, 0}, {200, 1, 0}, 0, 0, 0, {127, 0, 255},
         "divide: 100 / 200"},
        {Kind::RGB24, IMG_MODE_DIVIDE, O, {100, 100, 0}, {200, 0, 0}, 0, 0, 128, {113, 177, 128},
         "weighted divide: 100 + floor(100 55 128 / (255 200)); with s = 0, 100 + floor(155 128 / 255)"},
        {Kind::RGB24, IMG_MODE_ADD, O, {10, 20, 30}, {200, 200, 200}, 0, 0, 0, {10, 20, 30},
         "add at w = 0 keeps d"},
        {Kind::RGB24, IMG_MODE_ADD_LESS_MAX, O, {10, 20, 30}, {255, 255, 255}, 0, 0, 77, {10, 20, 30},
         "add less maximum with s = 255 keeps d whatever w"},
        {Kind::RGB24, IMG_MODE_LIGHTER, S, {10, 200, 30}, {200, 20, 30}, 0, 0, 0, {10, 200, 30},
         "lighter: equal largest channels keep the destination"},
        {Kind::RGB24, IMG_MODE_DARKER, S, {10, 200, 30}, {200, 20, 30}, 0, 0, 0, {200, 20, 30},
         "darker: equal largest channels take the source"},
        {Kind::RGB24, IMG_MODE_LIGHTER, O, {10, 20, 30}, {200, 200, 200}, 0, 0, 0, {10, 20, 30},
         "weighted lighter at w = 0 changes nothing"},
        {Kind::RGB24, IMG_MODE_MULTIPLY_LIGHTNESS, S, {255, 100, 2}, {0, 255, 0}, 0, 0, 0, {127, 49, 0},
         "multiply lightness: source (0, 255, 0) has L = 127; T[255 127] = 127, T[100 127] = 49"},
        {Kind::RGB24, IMG_MODE_SCREEN, O, {100, 0, 255}, {50, 255, 0}, 0, 0, 128, {115, 128, 255},
         "screen with opacity 128: r = 255 - T[(255 - d)(255 - s)], stored T[r 128 + d 127]"},
        {Kind::RGB24, IMG_MODE_OVERLAY, S, {127, 128, 0}, {200, 200, 200}, 0, 0, 0, {199, 201, 0},
         "overlay: d = 127 gives T[254 s], d = 128 gives 255 - T[254 (255 - s)]"},
        {Kind::RGB24, IMG_MODE_HARD_LIGHT, S, {200, 200, 200}, {127, 128, 0}, 0, 0, 0, {199, 201, 0},
         "hard light switches at s = 128 the same way"},
        {Kind::RGB24, IMG_MODE_SOFT_LIGHT, S, {100, 100, 100}, {0, 128, 255}, 0, 0, 0, {39, 100, 160},
         "soft light: s = 0 gives Low[d], s = 128 keeps d, s = 255 gives High[d]"},
        {Kind::RGB24, IMG_MODE_WEIGHTED, R, {10, 20, 30}, {1, 2, 3}, 255, 0, 0, {10, 20, 30},
         "weighted at w = 255 keeps the destination"},
        {Kind::RGB24, IMG_MODE_WEIGHTED, R, {10, 20, 30}, {1, 2, 3}, 0, 0, 0, {1, 2, 3},
         "weighted at w = 0 copies the source"},
        {Kind::RGB24, IMG_MODE_SUBTRACT, S, {10, 20, 30}, {20, 20, 0}, 0, 0, 0, {0, 0, 30},
         "subtract: s > d gives 0"},
        {Kind::RGB24, IMG_MODE_DIFFERENCE, S, {10, 20, 30}, {10, 25, 0}, 0, 0, 0, {0, 5, 30},
         "difference: s = d gives 0"},
        {Kind::RGB24, IMG_MODE_CHANNEL1, R, {10, 20, 30}, {1, 2, 3}, 255, 0, 0, {10, 2, 30},
         "channel 1 changes only the second byte"},
    });
    // clang-format on
}

// These cells convert to hue, saturation and brightness and back, so weight 0 need not return the
// exact bytes: in the fourth case the green byte 3 comes back as 4. In the last case a red of 200
// turns into a green of 200 even at w = 0, since only saturation and brightness are weighted there
// and the hue is the source's.
TEST_F(Examples, RGB24ColourModes) {
    // clang-format off
    Check({
        {Kind::RGB24, IMG_MODE_HUE, O, {90, 90, 90}, {0, 0, 255}, 0, 0, 200, {90, 90, 90},
         "hue onto a grey gives the grey"},
        {Kind::RGB24, IMG_MODE_SATURATION, S, {0, 0, 200}, {50, 50, 50}, 0, 0, 0, {200, 200, 200},
         "saturation of a grey source: a grey of the destination's brightness"},
        {Kind::RGB24, IMG_MODE_BRIGHTNESS, S, {0, 0, 200}, {0, 0, 0}, 0, 0, 0, {0, 0, 0},
         "brightness of a black source gives black"},
        {Kind::RGB24, IMG_MODE_HUE, O, {70, 3, 0}, {0, 0, 255}, 0, 0, 0, {70, 4, 0},
         "hue at w = 0 stores the destination after the round trip"},
        {Kind::RGB24, IMG_MODE_COLOR, O, {0, 0, 200}, {0, 255, 0}, 0, 0, 0, {0, 200, 0},
         "colour at w = 0 takes the source's hue with the destination's saturation and brightness"},
    });
    // clang-format on
    // Hues 10 (destination) and 350 (source) at w = 128 give 180: the hue is
    // interpolated as a number, not round the circle.
    CLRColor d, s;
    // The function takes red, green, blue. A red of 255 with 42 of green lies 60 * 42 / 255 = 9.9
    // degrees from pure red, and 43 of blue lies 10.1 degrees on the other side, at 349.9.
    // Rounded, these are hues 10 and 350.
    IMGRgbToHsb(&d, 255, 42, 0);  // hue 10
    IMGRgbToHsb(&s, 255, 0, 43);  // hue 350
    // The final check means something only if the inputs really have these hues, so a different
    // conversion result ends the test here.
    ASSERT_EQ(10, d.value.hsb.hue);
    ASSERT_EQ(350, s.value.hsb.hue);
    // Pixel bytes are in the order blue, green, red, so the colour (255, 42, 0) is written {0, 42,
    // 255}. The expected list stays empty because this example skips Check and only the hue of its
    // result is compared.
    Example e = {Kind::RGB24, IMG_MODE_HUE, O, {0, 42, 255}, {43, 0, 255}, 0, 0, 128, {}, ""};
    std::vector<int> got = RunExample(e, false);
    CLRColor out;
    // The bytes go back in reverse order, as red, green, blue. As plain numbers the hue is 10 +
    // 340 * 128 / 255 = 180; the short way round the circle would end near 0.
    IMGRgbToHsb(&out, got[2], got[1], got[0]);
    EXPECT_EQ(180, out.value.hsb.hue) << "halfway between 10 and 350 as numbers";
}

// The first byte is the lightness and the other two are the chroma. Lighter and darker compare the
// lightness alone and replace the whole pixel or nothing. A tie keeps the destination in both
// modes, unlike RGB24, where darker takes the source on a tie.
TEST_F(Examples, Lab24) {
    // clang-format off
    Check({
        {Kind::Lab24, IMG_MODE_MULTIPLY, S, {200, 100, 200}, {255, 128, 128}, 0, 0, 0, {200, 100, 201},
         "multiply: lightness T[d s], chroma by the chroma rule"},
        {Kind::Lab24, IMG_MODE_SCREEN, S, {0, 255, 255}, {0, 0, 77}, 0, 0, 0, {0, 255, 255},
         "a destination chroma of 255 stays 255"},
        {Kind::Lab24, IMG_MODE_LIGHTER, S, {100, 1, 2}, {100, 200, 200}, 0, 0, 0, {100, 1, 2},
         "lighter on equal lightness keeps the destination"},
        {Kind::Lab24, IMG_MODE_DARKER, S, {100, 1, 2}, {100, 200, 200}, 0, 0, 0, {100, 1, 2},
         "darker on equal lightness keeps the destination"},
        {Kind::Lab24, IMG_MODE_LIGHTER, O, {100, 1, 2}, {200, 200, 200}, 0, 0, 0, {100, 1, 2},
         "weighted lighter at w = 0 never replaces"},
        {Kind::Lab24, IMG_MODE_BRIGHTNESS, S, {100, 1, 2}, {200, 200, 200}, 0, 0, 0, {200, 1, 2},
         "brightness replaces the lightness only"},
    });
    // clang-format on
}

// Bytes are amounts of ink, so the light modes work on 255 minus the byte. Adding 200 and 100
// means 55 + 155 = 210 of light, stored as 45. The weighted divide blends before it clamps: bytes
// 55 and 155 are light 200 and 100, the quotient is 510, and 200 + 310 * 128 / 255 = 355 clamps to
// 255, stored as 0. Clamping the quotient first would give 227 of light and store 28. In the copy
// case x = 254 * 1 + 1 * 255 = 509, and Q gives 2 where truncating 509 / 255 would give 1.
TEST_F(Examples, CMYK32) {
    // clang-format off
    Check({
        {Kind::CMYK32, IMG_MODE_ADD, S, {200, 100, 0, 255}, {100, 100, 0, 255}, 0, 0, 0, {45, 0, 0, 255},
         "add in light values: 200 and 100 give 45, 100 and 100 give 0"},
        {Kind::CMYK32, IMG_MODE_ADD_LESS_MAX, S, {200, 100, 0, 0}, {100, 50, 0, 0}, 0, 0, 0, {255, 150, 0, 0},
         "add less maximum: 200 and 100 give 255, 100 and 50 give 150"},
        {Kind::CMYK32, IMG_MODE_DIVIDE, S, {200, 77, 200, 0}, {255, 0, 100, 0}, 0, 0, 0, {0, 77, 165, 0},
         "divide: source 255 gives 0, source 0 keeps the byte, 200 by 100 gives 165"},
        {Kind::CMYK32, IMG_MODE_DIVIDE, O, {55, 0, 0, 0}, {155, 0, 0, 0}, 0, 0, 128, {0, 0, 0, 0},
         "weighted divide: 55 and 155 at w = 128 give 0"},
        {Kind::CMYK32, IMG_MODE_LIGHTER, S, {0, 0, 0, 255}, {250, 250, 250, 0}, 0, 0, 0, {250, 250, 250, 0},
         "a black destination (brightness 0) takes any brighter source"},
        {Kind::CMYK32, IMG_MODE_MULTIPLY_LIGHTNESS, S, {1, 50, 200, 255}, {0, 0, 0, 0}, 0, 0, 0,
         {1, 50, 200, 255},
         "a source of no ink has L = 0 and keeps the destination"},
        {Kind::CMYK32, IMG_MODE_MULTIPLY_LIGHTNESS, S, {1, 50, 200, 0}, {255, 255, 255, 255}, 0, 0, 0,
         {255, 255, 255, 255},
         "full ink has L = 255 and stores 255"},
        {Kind::CMYK32, IMG_MODE_MULTIPLY_INVERTED, S, {10, 10, 0, 0}, {0, 255, 0, 0}, 0, 0, 0,
         {255, 10, 255, 255},
         "multiply inverted: s = 0 stores 255, s = 255 keeps the byte"},
        {Kind::CMYK32, IMG_MODE_HARD_LIGHT, S, {99, 99, 0, 0}, {0, 255, 0, 0}, 0, 0, 0, {0, 255, 0, 0},
         "hard light: s = 0 stores 0, s = 255 stores 255"},
        {Kind::CMYK32, IMG_MODE_CHANNEL2, R, {1, 2, 3, 4}, {9, 9, 9, 9}, 255, 0, 0, {1, 2, 9, 4},
         "channel 2 changes only the yellow byte"},
        {Kind::CMYK32, IMG_MODE_COPY, R, {255, 255, 255, 255, 255, 255, 255, 255}, {1, 1, 1, 1, 1, 1, 1, 1},
         254, 0, 0, {2, 2, 2, 2, 2, 2, 2, 2}, "the copy's weight-row blend of x = 509 stores Q(509) = 2"},
    });
    // clang-format on
}

// Each value is a pixel of its own, so one case can hold several unrelated inputs. For divide, s =
// 0 is decided before d = 0: the weighted case with both at 0 blends towards 255 and stores 255 *
// 128 / 255 = 128. The two multiply-lightness pixels both come to 12800 / 255 = 50.2, stored as
// 50.
TEST_F(Examples, Gray8) {
    // clang-format off
    Check({
        {Kind::Gray8, IMG_MODE_DIVIDE, S, {7, 0, 200}, {0, 9, 100}, 0, 0, 0, {255, 0, 255},
         "divide: s = 0 gives 255, d = 0 gives 0, 200 by 100 clamps"},
        {Kind::Gray8, IMG_MODE_DIVIDE, O, {0}, {0}, 0, 0, 128, {128}, "weighted divide with s = 0 and d = 0"},
        {Kind::Gray8, IMG_MODE_HARD_LIGHT, S, {200, 200}, {127, 128}, 0, 0, 0, {199, 201},
         "hard light at 127 and 128"},
        {Kind::Gray8, IMG_MODE_SOFT_LIGHT, S, {100, 100, 100}, {128, 255, 0}, 0, 0, 0, {100, 160, 39},
         "soft light at 128, 255 and 0"},
        {Kind::Gray8, IMG_MODE_LIGHTER, S, {50}, {50}, 0, 0, 0, {50}, "lighter with s = d"},
        {Kind::Gray8, IMG_MODE_MULTIPLY_LIGHTNESS, S, {100, 200}, {128, 64}, 0, 0, 0, {50, 50},
         "row 13 multiplies as row 9"},
    });
    // clang-format on
}

// Weights stay 8 bits wide while samples have 16. Since 65535 = 255 * 257, opacity 128 of a full
// sample is exactly 128 * 257 = 32896. Blending also truncates downwards: copying 5 over 9 gives 9
// - 4 * 128 / 255 = 6.99, stored as 6. The list values of RGB48 are 2 bytes each, so value 1 is
// bytes 2 and 3.
TEST_F(Examples, ChannelsAndSixteenBits) {
    // clang-format off
    Check({
        {Kind::Channel8, IMG_MODE_DIVIDE, O, {100, 100}, {200, 0}, 0, 0, 128, {113, 177},
         "the channel divide's examples"},
        {Kind::Channel16, IMG_MODE_DIVIDE, S, {1000, 7, 4000}, {2000, 0, 2000}, 0, 0, 0,
         {32767, 65535, 65535},
         "16-bit divide: 1000 by 2000; s = 0; twice s or more clamps"},
        {Kind::Channel16, IMG_MODE_DIVIDE, O, {1000, 1000}, {2000, 0}, 0, 0, 128, {16946, 33394},
         "weighted 16-bit divide blends the clamped result"},
        {Kind::Channel16, IMG_MODE_MULTIPLY, S, {1234, 1234, 32768}, {65535, 0, 32768}, 0, 0, 0,
         {1234, 0, 16384},
         "16-bit multiply"},
        {Kind::Channel16, IMG_MODE_SCREEN, S, {0}, {4321}, 0, 0, 0, {4321}, "screen with d = 0 gives s"},
        {Kind::Channel16, IMG_MODE_INVERT, S, {0}, {7}, 0, 0, 0, {65535}, "invert"},
        {Kind::Channel16, IMG_MODE_COPY_INVERTED, S, {0}, {65535}, 0, 0, 0, {0}, "copy inverted"},
        {Kind::Channel16, IMG_MODE_COPY, O, {0, 0, 9}, {65535, 65535, 5}, 0, 0, 128, {32896, 32896, 6},
         "copy with opacity 128 gives 128 257"},
        {Kind::Channel16, IMG_MODE_ADD, O, {1000}, {65535}, 0, 0, 128, {1000 + 128 * 257},
         "add with opacity 128"},
        {Kind::Gray16, IMG_MODE_COPY, O, {0, 500}, {65535, 500}, 0, 0, 128, {128 * 257, 500},
         "equal values stay for every weight"},
        {Kind::RGB48, IMG_MODE_CHANNEL1, O, {1, 2, 3}, {65535, 65535, 65535}, 0, 0, 255, {1, 65535, 3},
         "channel 1 changes bytes 2 and 3 only"},
        {Kind::RGB48, IMG_MODE_CHANNEL2, S, {1, 2, 3}, {9, 9, 9}, 0, 0, 0, {1, 2, 9},
         "channel 2 changes bytes 4 and 5 only"},
    });
    // clang-format on
}

TEST_F(Examples, EachWeightRowByteWeighsItsOwnPixel) {
    const TableInfo& table = TableOf(Kind::Channel8);
    Call call;
    call.count = 3;
    call.context.sourcePixelSize = call.context.destPixelSize = 1;
    call.dst = {10, 10, 10};
    call.src = {200, 200, 200};
    // Unequal weights in one row show that the kernel moves on by one weight byte per sample. A
    // kernel that used the first byte throughout would leave all three samples at 10 in the add
    // below.
    call.row1 = {0, 255, 0};
    EXPECT_EQ(std::vector<uint8_t>({10, 210, 10}), RunCell(table.table[IMG_MODE_ADD].cells[R], R, call))
        << "pixels 0 and 2 keep their values, pixel 1 receives the plain result";
    EXPECT_EQ(std::vector<uint8_t>({200, 10, 200}), RunCell(table.table[IMG_MODE_WEIGHTED].cells[R], R, call))
        << "the weighted mode is the reverse";
}

TEST_F(Examples, OneBitRows) {
    const TableInfo& table = TableOf(Kind::Bitmap1);
    Call call;
    call.count = 2;
    call.context.destBitOffset = 5;
    // Pixel 0 is the highest bit of a byte, so pixel n has the mask 0x80 >> n. Offset 5 with a
    // count of 2 covers pixels 5 and 6, masks 0x04 and 0x02, together 0x06.
    call.dst = {0x00};
    call.src = {0xFF};
    EXPECT_EQ(std::vector<uint8_t>({0x06}), RunCell(table.table[IMG_MODE_COPY].cells[S], S, call))
        << "offset 5 and a count of 2 change the pixels of masks 4 and 2 only";

    call.count = 16;
    call.context.destBitOffset = 0;
    call.context.sourceBitOffset = 3;
    call.dst = {0x00, 0x00};
    // The 16 pixels from bit 3 on end at bit 18, so the source needs a third byte. Bits 3 to 10
    // are all ones and give 0xFF; bits 11 to 18 are 1 followed by seven zeros and give 0x80.
    call.src = {0x1F, 0xF0, 0x0E};
    EXPECT_EQ(std::vector<uint8_t>({0xFF, 0x80}), RunCell(table.table[IMG_MODE_COPY].cells[S], S, call))
        << "source offset 3: the destination receives source pixels 3 to 18";

    call.count = 13;
    // The same Call serves every step, so the source offset of the step before must be set back.
    call.context.sourceBitOffset = 0;
    call.dst = {0x00, 0x00};
    call.src = {0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>({0xFF, 0xF8}), RunCell(table.table[IMG_MODE_COPY].cells[S], S, call))
        << "13 pixels fill the first byte and the 5 leading bits of the second";

    call.count = 8;
    call.dst = {0x0F};
    call.src = {0xFF};
    call.opacity = 0;
    EXPECT_EQ(std::vector<uint8_t>({0x0F}), RunCell(table.table[IMG_MODE_COPY].cells[O], O, call))
        << "opacity 0 changes nothing";
    call.opacity = 1;
    EXPECT_EQ(std::vector<uint8_t>({0xFF}), RunCell(table.table[IMG_MODE_COPY].cells[O], O, call))
        << "opacity 1 acts as full";
    // Weight rows hold one byte per pixel even though the pixels are single bits, hence 8 bytes
    // for one byte of image. The destination is still 0x0F from above: pixel 0 keeps its 0 because
    // row2[0] is 0, and the other seven take the source's 1, which gives 0x7F.
    call.row1.assign(8, 1);
    call.row2.assign(8, 1);
    call.row2[0] = 0;
    EXPECT_EQ(std::vector<uint8_t>({0x7F}), RunCell(table.table[IMG_MODE_COPY].cells[R2], R2, call))
        << "weight bytes 1 and 1 merge the pixel; a 0 in either row leaves it";
}

}  // namespace
}  // namespace kerneltest
