/*
 * Replays one kernel call on a copy of its destination row and returns the bytes a correct kernel
 * must leave there. Reference first reduces the mode to the one the table's shared row carries
 * out, then takes each pixel's weight from the slot and hands pixel and weight to the routine of
 * the layout. The layout routines treat the modes that look at a whole pixel themselves and pass
 * the rest, byte by byte, to one Channel template shared by both channel widths. The multiply
 * table and the soft light curves are the engine's own, so IMGInitEngineTables has to run before
 * the first call.
 */
#include "raster/merge/tests/reference.h"

#include <algorithm>

namespace kerneltest {

// At the top of the range 256 * 65025 / 65025 is 256, which no byte holds, so the minimum brings
// it to 255. The product stays within 32 bits for every x up to 65025.
uint32_t RefQ(uint32_t x) { return std::min<uint32_t>(255, 256u * x / 65025u); }
uint32_t RefW5(uint64_t p) {
    return static_cast<uint32_t>(std::min<uint64_t>(255, 256 * p / (255ull * 255 * 255)));
}
// The 64-bit parameter matters: 65536 * x passes 32 bits as soon as x reaches 65536, far below the
// top of the range at 255 * 65535.
uint32_t RefQ16(uint64_t x) {
    return static_cast<uint32_t>(std::min<uint64_t>(65535, 65536 * x / (255ull * 65535)));
}
uint32_t RefP16(uint64_t x) {
    return static_cast<uint32_t>(std::min<uint64_t>(65535, 65536 * x / (65535ull * 65535)));
}

namespace {

// The index is a product or a weighted sum of bytes and must lie in 0 to 65025. T(255 * v) is v,
// which makes full weight exact.
int T(int64_t n) { return IMGMultiplyTable[n]; }
// Both products are summed before the single lookup, so rounding down happens once. For r 200, d
// 100 and w 128 the sum is 38300 and the result 150; two separate lookups would give 100 + 49 =
// 149. Weight 0 returns d and weight 255 returns r.
int Blend(int r, int d, int w) { return T(r * w + d * (255 - w)); }
uint32_t Blend16(uint32_t r, uint32_t d, int w) { return RefQ16(uint64_t{r} * w + uint64_t{d} * (255 - w)); }

// The weight of pixel i in a slot. The copy kernels of 8-bit channels form
// slot 5 with two lookups; all others with W5.
int Weight(int slot, const Call& c, int i, bool nestedCopy) {
    // Slots 1, 3, 4 and 5 read row1, slots 3 and 5 also row2, and slots 2, 4 and 5 the call's
    // opacity. A row that the slot does not use is not touched.
    switch (slot) {
        case 1:
            return c.row1[i];
        case 2:
            return c.opacity;
        case 3:
            return T(c.row1[i] * c.row2[i]);
        case 4:
            return T(c.row1[i] * c.opacity);
        case 5:
            // The two forms differ because the nested one rounds down twice. Row bytes 254 and 2
            // with opacity 254 give T(508) = 1 and then T(254) = 0, while W5 of the whole product
            // gives 1.
            if (nestedCopy) return T(T(c.row1[i] * c.row2[i]) * c.opacity);
            return static_cast<int>(RefW5(uint64_t{c.row1[i]} * c.row2[i] * c.opacity));
    }
    return 255;
}

// The arithmetic of a channel width: its maximum, the source scaled by a
// weight, the product of two values divided by the maximum, the standard blend.
struct Eight {
    // M is also the all-ones pattern of the width, so in Channel M - s is both the arithmetic
    // inverse and the bitwise complement of s.
    static constexpr int64_t M = 255;
    static int64_t Scale(int64_t v, int w) { return T(static_cast<int>(v * w)); }
    static int64_t Product(int64_t a, int64_t b) { return T(static_cast<int>(a * b)); }
    static int64_t Mix(int64_t r, int64_t d, int w) {
        return Blend(static_cast<int>(r), static_cast<int>(d), w);
    }
};
struct Sixteen {
    static constexpr int64_t M = 65535;
    // Weights stay bytes at this width too, so scaling divides by 255 through RefQ16, while
    // Product divides by 65535 through RefP16.
    static int64_t Scale(int64_t v, int w) { return RefQ16(static_cast<uint64_t>(v * w)); }
    static int64_t Product(int64_t a, int64_t b) { return RefP16(static_cast<uint64_t>(a * b)); }
    static int64_t Mix(int64_t r, int64_t d, int w) {
        return Blend16(static_cast<uint32_t>(r), static_cast<uint32_t>(d), w);
    }
};

// One channel in the modes whose channels are independent, the same for
// RGB24, GRAY8 and the channel tables (the blends of overlay, soft and hard
// light exist for 8-bit channels only).
template <class A>
int64_t Channel(int mode, bool weighted, int w, int64_t d, int64_t s) {
    // A case that ends in break leaves its full-strength result in r for the blend at the end; a
    // case that returns has already used the weight in its own way.
    const int64_t M = A::M;
    int64_t r = 0;
    switch (mode) {
        case IMG_MODE_COPY:
            r = s;
            break;
        case IMG_MODE_AND:
            r = d & s;
            break;
        case IMG_MODE_OR:
            r = d | s;
            break;
        case IMG_MODE_XOR:
            r = d ^ s;
            break;
        case IMG_MODE_AND_NOT:
            r = d & (M - s);
            break;
        case IMG_MODE_INVERT:
            r = M - d;
            break;
        case IMG_MODE_COPY_INVERTED:
            r = M - s;
            break;
        case IMG_MODE_ADD:
            // The source is scaled before the sum and the clamp comes last. With d 100, s 200 and
            // w 128 this gives 100 + 100 = 200, where blending the clamped 255 into d would give
            // 178.
            if (weighted) return std::min(M, d + A::Scale(s, w));
            r = std::min(M, d + s);
            break;
        case IMG_MODE_ADD_LESS_MAX:
            // d + s - M equals d - (M - s), so the weight scales what is taken away: weight 0
            // leaves d and weight 255 gives the unweighted result.
            if (weighted) return std::max<int64_t>(0, d - A::Scale(M - s, w));
            r = std::max<int64_t>(0, d + s - M);
            break;
        case IMG_MODE_MULTIPLY:
            r = A::Product(d, s);
            break;
        case IMG_MODE_DIVIDE:
            // A zero source gives the maximum, even over a zero destination, and is tested before
            // the division. In the weighted 8-bit form d 100, s 50 and w 128 give 100 + 205 = 305,
            // clamped to 255, while a blend of the clamped quotient would stop at 178.
            r = s == 0 ? M : std::min(M, M * d / s);
            // The 8-bit weighted divide blends the unclamped quotient exactly;
            // the 16-bit one blends the clamped result like any other mode.
            if (weighted && M == 255)
                return s == 0 ? d + (255 - d) * w / 255 : std::min(M, d + d * (255 - s) * w / (255 * s));
            break;
        case IMG_MODE_DIFFERENCE:
            return std::abs(d - (weighted ? A::Scale(s, w) : s));
        case IMG_MODE_SUBTRACT:
            return std::max<int64_t>(0, d - (weighted ? A::Scale(s, w) : s));
        case IMG_MODE_MULTIPLY_INVERTED:
            r = A::Product(d, M - s);
            break;
        case IMG_MODE_WEIGHTED:
            // The roles are turned round: the weight belongs to the destination, so 255 keeps d
            // and 0 gives s. Without a weight the destination stays.
            return weighted ? A::Mix(d, s, w) : d;
        case IMG_MODE_SCREEN:
            r = M - A::Product(M - d, M - s);
            break;
        case IMG_MODE_OVERLAY:
            // The split at 128 keeps the doubled product inside the table: 2 * 127 * 255 is 64770
            // on either side.
            r = d < 128 ? T(2 * d * s) : 255 - T(2 * (255 - d) * (255 - s));
            break;
        case IMG_MODE_SOFT_LIGHT:
            if (s < 128) {
                // k runs from 0 to 254 here and the low curve gets 255 - k, so a black source
                // gives the low curve itself.
                int64_t k = 2 * s;
                r = T(IMGSoftLightLow[d] * (255 - k) + d * k);
            } else {
                // The factor 129 / 64 stretches 0 to 127 over 0 to 255: s 128 gives k 0 and so d
                // unchanged, s 255 gives 16383 / 64 = 255 and so the high curve itself.
                int64_t k = 129 * (s - 128) / 64;
                r = T(IMGSoftLightHigh[d] * k + d * (255 - k));
            }
            break;
        case IMG_MODE_HARD_LIGHT:
            // Overlay with the operands exchanged: here the source picks the branch.
            r = s < 128 ? T(2 * s * d) : 255 - T(2 * (255 - s) * (255 - d));
            break;
        case IMG_MODE_LIGHTER: {  // one-value pixels; not written unless replaced
            int64_t b = weighted ? A::Mix(s, d, w) : s;
            return b > d ? b : d;
        }
        case IMG_MODE_DARKER: {
            int64_t b = weighted ? A::Mix(s, d, w) : s;
            return b <= d ? b : d;
        }
    }
    return weighted ? A::Mix(r, d, w) : r;
}

int Channel8(int mode, bool weighted, int w, int d, int s) {
    return static_cast<int>(Channel<Eight>(mode, weighted, w, d, s));
}
uint32_t Channel16(int mode, bool weighted, int w, uint32_t d, uint32_t s) {
    return static_cast<uint32_t>(Channel<Sixteen>(mode, weighted, w, d, s));
}

// Hue, saturation and brightness of a pixel (blue, green, red).
struct Hsb {
    int h, s, v;
};
// The conversion takes red first while the pixel stores blue first, hence the falling indices. It
// is the engine's own routine, so comparing the four modes that use it checks their choice and
// weighting of components, not the conversion.
Hsb ToHsb(const uint8_t* p) {
    CLRColor c;
    IMGRgbToHsb(&c, p[2], p[1], p[0]);
    return {c.value.hsb.hue, c.value.hsb.saturation, c.value.hsb.brightness};
}
void FromHsb(int h, int s, int v, uint8_t* p) {
    CLRColor hsb = {}, rgb = {};
    hsb.value.hsb.hue = static_cast<uint16_t>(h);
    hsb.value.hsb.saturation = static_cast<uint8_t>(s);
    hsb.value.hsb.brightness = static_cast<uint8_t>(v);
    IMGHsbToRgb(&rgb, &hsb);
    p[0] = rgb.value.bytes[0];
    p[1] = rgb.value.bytes[1];
    p[2] = rgb.value.bytes[2];
}

// The copy's value of a byte: the source, weighted its blend into d.
uint8_t Copied(bool weighted, int w, int d, int s) {
    return static_cast<uint8_t>(weighted ? Blend(s, d, w) : s);
}

// n must be at least 1, since the iterator is dereferenced without a test for an empty range.
int MaxOf(const uint8_t* p, int n) { return *std::max_element(p, p + n); }
int MinOf(const uint8_t* p, int n) { return *std::min_element(p, p + n); }

// One RGB24 pixel in any mode of its table.
void RGB24Pixel(int mode, bool weighted, int w, uint8_t* d, const uint8_t* s) {
    uint8_t b[3];
    switch (mode) {
        case IMG_MODE_LIGHTER:
        case IMG_MODE_DARKER: {
            // The candidate is weighted before the comparison, so the weight can change the
            // decision as well as the bytes written.
            for (int k = 0; k < 3; ++k) b[k] = Copied(weighted, w, d[k], s[k]);
            // The largest byte decides for the whole pixel, and a tie replaces in darker but not
            // in lighter. Darker puts 150, 150, 150 over 10, 20, 200 because 200 >= 150, although
            // two bytes grow.
            bool replace = mode == IMG_MODE_LIGHTER ? MaxOf(d, 3) < MaxOf(b, 3) : MaxOf(d, 3) >= MaxOf(b, 3);
            if (replace) std::copy(b, b + 3, d);
            return;
        }
        case IMG_MODE_MULTIPLY_LIGHTNESS: {
            // Half the sum of the largest and smallest source byte, rounded down: 30, 60 and 200
            // give 115, and all three destination bytes are multiplied by it.
            int L = (MaxOf(s, 3) + MinOf(s, 3)) / 2;
            for (int k = 0; k < 3; ++k) {
                int r = T(d[k] * L);
                d[k] = static_cast<uint8_t>(weighted ? Blend(r, d[k], w) : r);
            }
            return;
        }
        case IMG_MODE_COLOR:
        case IMG_MODE_HUE:
        case IMG_MODE_SATURATION:
        case IMG_MODE_BRIGHTNESS: {
            Hsb hs = ToHsb(s), hd = ToHsb(d);
            int h = hd.h, sat = hd.s, v = hd.v;
            if (mode == IMG_MODE_COLOR) {
                // The hue is taken over whole at any weight, even 0; only the saturation is
                // blended.
                h = hs.h;
                sat = weighted ? Blend(hs.s, hd.s, w) : hs.s;
            } else if (mode == IMG_MODE_HUE) {
                // Hues reach 359, and 359 * 255 = 91545 lies beyond the byte table, so the 16-bit
                // division is used. The mix is plain arithmetic and not the shorter way round the
                // circle: hues 350 and 10 at weight 128 give 179.
                h = weighted ? static_cast<int>(RefQ16(uint64_t(hd.h) * (255 - w) + uint64_t(hs.h) * w))
                             : hs.h;
            } else if (mode == IMG_MODE_SATURATION) {
                sat = weighted ? Blend(hs.s, hd.s, w) : hs.s;
            } else {
                v = weighted ? Blend(hs.v, hd.v, w) : hs.v;
            }
            FromHsb(h, sat, v, d);
            return;
        }
        case IMG_MODE_CHANNEL0:
        case IMG_MODE_CHANNEL1:
        case IMG_MODE_CHANNEL2: {
            int k = mode - IMG_MODE_CHANNEL0;
            d[k] = Copied(weighted, w, d[k], s[k]);
            return;
        }
        case IMG_MODE_CHANNEL3:
        case IMG_MODE_NOP22:
        case IMG_MODE_NOP23:
            // Without this return these modes would reach the loop below, where Channel has no
            // case for them and would turn the bytes to 0.
            return;
    }
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(Channel8(mode, weighted, w, d[k], s[k]));
}

// The chroma rule of LAB24 multiply and screen.
int Chroma(int d, int s) { return d < 128 ? d * s / 128 : 255 - (255 - d) * (255 - s) / 128; }

void Lab24Pixel(int mode, bool weighted, int w, uint8_t* d, const uint8_t* s) {
    switch (mode) {
        case IMG_MODE_MULTIPLY:
        case IMG_MODE_SCREEN: {
            // Only the first byte uses the ordinary product. Chroma pivots at 128 and the
            // destination alone picks its side: with s 64, d 100 becomes 50 and d 200 becomes 255
            // - 82 = 173.
            int r[3] = {mode == IMG_MODE_MULTIPLY ? T(d[0] * s[0]) : 255 - T((255 - d[0]) * (255 - s[0])),
                        Chroma(d[1], s[1]), Chroma(d[2], s[2])};
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(weighted ? Blend(r[k], d[k], w) : r[k]);
            return;
        }
        case IMG_MODE_LIGHTER:
        case IMG_MODE_DARKER: {
            int b0 = Copied(weighted, w, d[0], s[0]);
            // The first byte alone decides for all three, and a tie leaves the pixel in both
            // modes, unlike darker in RGB24Pixel.
            bool replace = mode == IMG_MODE_LIGHTER ? b0 > d[0] : b0 < d[0];
            if (!replace) return;
            for (int k = 0; k < 3; ++k) d[k] = Copied(weighted, w, d[k], s[k]);
            return;
        }
        case IMG_MODE_BRIGHTNESS:  // the lightness channel replaced
            // Passing the mode on unchanged would run the hue and saturation conversion on bytes
            // that are not blue, green and red.
            RGB24Pixel(IMG_MODE_CHANNEL0, weighted, w, d, s);
            return;
    }
    RGB24Pixel(mode, weighted, w, d, s);
}

// CMYK32 ink bytes; light value 255 - x.
int Brightness(const uint8_t* p) {
    int best = 0;
    // The fourth byte darkens each of the other three, and a sum above 255 counts as no light.
    // Bytes 100, 50, 200 and 30 leave light 125, 175 and 25, so the result is 175.
    for (int k = 0; k < 3; ++k) best = std::max(best, 255 - std::min(255, p[k] + p[3]));
    return best;
}

int CMYK32Byte(int mode, bool weighted, int w, int d, int s) {
    // The cases below compute in light and turn the result back into ink at the end, so rounding
    // down in light means rounding up in ink.
    int ld = 255 - d, ls = 255 - s;
    switch (mode) {
        case IMG_MODE_ADD:
            return 255 - std::min(255, ld + (weighted ? T(ls * w) : ls));
        case IMG_MODE_ADD_LESS_MAX:
            // s is 255 - ls, the amount the unweighted form takes from ld, so it is the quantity
            // to scale.
            return weighted ? 255 - std::max(0, ld - T(s * w)) : 255 - std::max(0, ld + ls - 255);
        case IMG_MODE_MULTIPLY: {
            int q = T(ld * ls);
            return weighted ? 255 - T(q * w + ld * (255 - w)) : 255 - q;
        }
        case IMG_MODE_DIVIDE: {
            int v;
            if (!weighted) {
                v = ls == 0 ? 255 : std::min(255, ld * 255 / ls);
            } else if (ls > 0) {
                // The same unclamped blend as the 8-bit weighted divide in Channel, written for
                // light values; the zero source has its own branch to keep it out of the divisor.
                v = std::min(255, ld + ld * (255 - ls) * w / (255 * ls));
            } else {
                v = ld + (255 - ld) * w / 255;
            }
            return 255 - v;
        }
        case IMG_MODE_MULTIPLY_INVERTED: {
            int q = T(ld * s);
            return weighted ? 255 - T(q * w + ld * (255 - w)) : 255 - q;
        }
    }
    // The remaining modes, among them the bitwise ones, difference and screen, act on the ink
    // bytes as they are.
    return Channel8(mode, weighted, w, d, s);
}

void CMYK32Pixel(int mode, bool weighted, int w, uint8_t* d, const uint8_t* s) {
    switch (mode) {
        case IMG_MODE_LIGHTER:
        case IMG_MODE_DARKER: {
            uint8_t b[4];
            for (int k = 0; k < 4; ++k) b[k] = Copied(weighted, w, d[k], s[k]);
            int bd = Brightness(d), bb = Brightness(b);
            if (mode == IMG_MODE_LIGHTER ? bd < bb : bd >= bb) std::copy(b, b + 4, d);
            return;
        }
        case IMG_MODE_MULTIPLY_LIGHTNESS: {
            int L = (MaxOf(s, 4) + MinOf(s, 4)) / 2;
            for (int k = 0; k < 4; ++k) {
                // The product is formed in light and inverted, yet the weighted blend after it
                // mixes ink bytes.
                int r = 255 - T((255 - d[k]) * (255 - L));
                d[k] = static_cast<uint8_t>(weighted ? Blend(r, d[k], w) : r);
            }
            return;
        }
        case IMG_MODE_CHANNEL0:
        case IMG_MODE_CHANNEL1:
        case IMG_MODE_CHANNEL2:
        case IMG_MODE_CHANNEL3: {
            // The byte index is the distance from the first channel mode, so the four mode numbers
            // must stay consecutive.
            int k = mode - IMG_MODE_CHANNEL0;
            d[k] = Copied(weighted, w, d[k], s[k]);
            return;
        }
    }
    for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(CMYK32Byte(mode, weighted, w, d[k], s[k]));
}

// Low byte first, one byte at a time, so the pointer needs no alignment.
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The mode a cell of a shared row carries out, by the tables' rows.
int EffectiveMode(Kind kind, int mode) {
    switch (kind) {
        case Kind::Gray8:
        case Kind::Channel8:
        case Kind::Channel16:
            // A one-value pixel is its own lightness, since its maximum and minimum are equal.
            if (mode == IMG_MODE_MULTIPLY_LIGHTNESS) return IMG_MODE_MULTIPLY;
            if (mode == IMG_MODE_CHANNEL0) return IMG_MODE_COPY;
            return mode;
        case Kind::Palette8:
        case Kind::Gray16:
            return mode == IMG_MODE_CHANNEL0 ? IMG_MODE_COPY : mode;
        case Kind::Bitmap1:
            switch (mode) {
                case IMG_MODE_ADD:
                case IMG_MODE_LIGHTER:
                case IMG_MODE_SCREEN:
                    return IMG_MODE_OR;
                case IMG_MODE_ADD_LESS_MAX:
                case IMG_MODE_MULTIPLY:
                case IMG_MODE_DARKER:
                    return IMG_MODE_AND;
                case IMG_MODE_BRIGHTNESS:
                case IMG_MODE_CHANNEL0:
                case IMG_MODE_SOFT_LIGHT:
                case IMG_MODE_HARD_LIGHT:
                    return IMG_MODE_COPY;
                case IMG_MODE_DIFFERENCE:
                    return IMG_MODE_XOR;
                case IMG_MODE_SUBTRACT:
                case IMG_MODE_MULTIPLY_INVERTED:
                    return IMG_MODE_AND_NOT;
            }
            return mode;
        default:
            return mode;
    }
}

bool Bit(const std::vector<uint8_t>& row, int position) {
    // The leftmost pixel is the top bit: position 10 is bit 5 of byte 1.
    return (row[position / 8] >> (7 - position % 8)) & 1;
}

std::vector<uint8_t> Bitmap1(int mode, int slot, const Call& c) {
    std::vector<uint8_t> dst = c.dst;
    bool opacityOn = c.opacity != 0;
    for (int i = 0; i < c.count; ++i) {
        bool chosen = true;
        if (slot == 1 || slot == 4) chosen = c.row1[i] != 0;
        // Weights only switch a bit on or off here. The bytes are tested one by one and not
        // multiplied, so 1 and 1 still choose the pixel although their scaled product is 0.
        if (slot == 3 || slot == 5) chosen = c.row1[i] != 0 && c.row2[i] != 0;
        if (slot == 2 || slot == 4 || slot == 5) chosen = chosen && opacityOn;
        if (!chosen) continue;
        int dp = c.context.destBitOffset + i;
        bool d = Bit(dst, dp),
             s = mode == IMG_MODE_INVERT ? false : Bit(c.src, c.context.sourceBitOffset + i);
        // Starting from d means a mode without a case below leaves the bit as it was.
        bool r = d;
        switch (mode) {
            case IMG_MODE_COPY:
                r = s;
                break;
            case IMG_MODE_AND:
                r = d && s;
                break;
            case IMG_MODE_OR:
                r = d || s;
                break;
            case IMG_MODE_XOR:
                r = d != s;
                break;
            case IMG_MODE_AND_NOT:
                r = d && !s;
                break;
            case IMG_MODE_INVERT:
                r = !d;
                break;
            case IMG_MODE_COPY_INVERTED:
                r = !s;
                break;
        }
        uint8_t mask = static_cast<uint8_t>(0x80 >> (dp % 8));
        dst[dp / 8] = static_cast<uint8_t>(r ? dst[dp / 8] | mask : dst[dp / 8] & ~mask);
    }
    return dst;
}

}  // namespace

std::vector<uint8_t> Reference(const TableInfo& table, int mode, int slot, const Call& c) {
    int effective = EffectiveMode(table.kind, mode);
    // Bit rows leave here because they are addressed by bit offsets and not by a pixel step in
    // bytes.
    if (table.kind == Kind::Bitmap1) return Bitmap1(effective, slot, c);
    std::vector<uint8_t> dst = c.dst;
    bool weighted = slot != 0;
    // Judged by the reduced mode: channel 0 of an 8-bit gray or channel table counts as a copy,
    // channel 0 of RGB24 does not.
    bool nestedCopy = !Wide(table.kind) && effective == IMG_MODE_COPY;
    int dstStep = table.pixelSize, srcStep = table.pixelSize;
    if (IsChannelTable(table.kind)) {
        // A channel may sit inside larger pixels, and those of source and destination may differ
        // in size, so both steps come from the call.
        dstStep = c.context.destPixelSize;
        srcStep = c.context.sourcePixelSize;
    }
    for (int i = 0; i < c.count; ++i) {
        int w = weighted ? Weight(slot, c, i, nestedCopy) : 255;
        uint8_t* d = dst.data() + i * dstStep;
        const uint8_t* s = c.nullSource ? nullptr : c.src.data() + i * srcStep;
        // Six bytes cover the widest pixel read below, three channels of 16 bits.
        uint8_t none[6] = {};
        if (!s) s = none;  // modes that never read the source
        switch (table.kind) {
            case Kind::RGB24:
                RGB24Pixel(effective, weighted, w, d, s);
                break;
            case Kind::Lab24:
                Lab24Pixel(effective, weighted, w, d, s);
                break;
            case Kind::CMYK32:
                CMYK32Pixel(effective, weighted, w, d, s);
                break;
            case Kind::Gray8:
            case Kind::Palette8:
            case Kind::Channel8:
                *d = static_cast<uint8_t>(Channel8(effective, weighted, w, *d, *s));
                break;
            case Kind::Gray16:
            case Kind::Channel16:
                Put16(d, Channel16(effective, weighted, w, Get16(d), Get16(s)));
                break;
            case Kind::RGB48:
                // Modes other than the copy and the three single channels leave the pixel alone.
                if (effective == IMG_MODE_COPY) {
                    for (int k = 0; k < 3; ++k)
                        Put16(d + 2 * k,
                              Channel16(effective, weighted, w, Get16(d + 2 * k), Get16(s + 2 * k)));
                } else if (effective >= IMG_MODE_CHANNEL0 && effective <= IMG_MODE_CHANNEL2) {
                    int k = effective - IMG_MODE_CHANNEL0;
                    Put16(d + 2 * k,
                          Channel16(IMG_MODE_COPY, weighted, w, Get16(d + 2 * k), Get16(s + 2 * k)));
                }
                break;
            case Kind::Bitmap1:
                break;
        }
    }
    return dst;
}

}  // namespace kerneltest
