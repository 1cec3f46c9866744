// The colour library's 12-byte colour record, its colour models and palette
// kinds, the colour-string parser and the range check. The record is written
// to palette files byte for byte, so its layout is fixed and the same in
// memory and on disk (little-endian, no gaps). Platform-free.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base/bytes.h"

enum CLRColorModel {
    CLR_MODEL_NONE = 0,  // no colour: a conversion that could not be made
    CLR_MODEL_PANTONE = 1,
    CLR_MODEL_CMYK = 2,  // percent 0-100
    CLR_MODEL_CMYK255 = 3,
    CLR_MODEL_CMY255 = 4,
    CLR_MODEL_RGB255 = 5,
    CLR_MODEL_HSB = 6,
    CLR_MODEL_HLS = 7,
    CLR_MODEL_BW = 8,
    CLR_MODEL_GRAY255 = 9,
    CLR_MODEL_YIQ255 = 11,
    CLR_MODEL_LAB = 12,  // a* and b* signed
    CLR_MODEL_PALETTE_INDEX = 13,
    CLR_MODEL_PAN_HEX = 14,
    CLR_MODEL_HEXACHROME = 15,
    CLR_MODEL_CMYK100 = 17,  // the bytes and range of CLR_MODEL_CMYK255
    CLR_MODEL_LAB255 = 18,   // a* and b* plus 128
    CLR_MODEL_XYZ = 19,
    CLR_MODEL_REGISTRATION = 20,
    CLR_MODEL_USERINK = 21,
    CLR_MODEL_USERINK_REF = 22,
    CLR_MODEL_RGB48 = 23,
    CLR_MODEL_GRAY16 = 24,
};

enum CLRPaletteKind {
    CLR_KIND_NONE = 0,
    CLR_KIND_TRU = 1,
    CLR_KIND_PAN_PROC = 2,
    CLR_KIND_PAN_SPOT = 3,
    CLR_KIND_IMAGE = 4,
    CLR_KIND_USER = 5,
    CLR_KIND_CUSFIXED = 6,
    CLR_KIND_RGBSTD = 7,
    CLR_KIND_FOCTONE = 8,
    CLR_KIND_DUPONT = 9,
    CLR_KIND_TOYO = 10,
    CLR_KIND_DIC = 11,
    CLR_KIND_PAN_HEX = 12,
    CLR_KIND_LABPAL = 13,
    CLR_KIND_NETSCAPE = 14,
    CLR_KIND_EXPLORER = 15,
    CLR_KIND_USERINKS = 16,
};

// Palette kind of the records that conversions and the parser build.
enum { CLR_KIND_CONVERTED = CLR_KIND_USER };

// Hue (degrees), saturation and brightness in the model CLR_MODEL_HSB.
struct CLRHsbValue {
    uint16_t hue;
    uint8_t saturation;
    uint8_t brightness;
};

// Hue, lightness and saturation in the model CLR_MODEL_HLS.
struct CLRHlsValue {
    uint16_t hue;
    uint8_t lightness;
    uint8_t saturation;
};

// Ink or colour number and tint percent of the spot models (PANTONE and
// PANTONE Hexachrome).
struct CLRSpotValue {
    uint16_t number;
    uint16_t tint;
};

struct CLRColor {
    uint16_t model;        // CLRColorModel
    uint8_t kind;          // CLRPaletteKind of the palette the colour came from
    uint8_t subKind;       // kind 5 only: the kind the colour was taken from
    uint8_t tint;          // percent, of spot colours applied as tints
    uint8_t extra;         // 0 in every record the library builds
    uint16_t word;         // bytes 6-7: first value of RGB48, Hexachrome
    union {                // bytes 8-11
        uint8_t bytes[4];  // RGB: blue, green, red; CMYK: c, m, y, k
        CLRHsbValue hsb;
        CLRHlsValue hls;
        CLRSpotValue spot;
    } value;
};
static_assert(sizeof(CLRColor) == 12, "the colour record is 12 bytes in files and tables");
static_assert(alignof(CLRColor) == 2, "records sit at even offsets in files and tables");
static_assert(offsetof(CLRColor, model) == 0, "model at byte 0");
static_assert(offsetof(CLRColor, kind) == 2, "kind at byte 2");
static_assert(offsetof(CLRColor, subKind) == 3, "sub-kind at byte 3");
static_assert(offsetof(CLRColor, tint) == 4, "tint at byte 4");
static_assert(offsetof(CLRColor, extra) == 5, "spare byte at byte 5");
static_assert(offsetof(CLRColor, word) == 6, "first value word at byte 6");
static_assert(offsetof(CLRColor, value) == 8, "values at bytes 8-11");
static_assert(offsetof(CLRColor, value.hsb.hue) == 8 && offsetof(CLRColor, value.hsb.saturation) == 10 &&
                  offsetof(CLRColor, value.hsb.brightness) == 11,
              "HSB: hue 8-9, saturation 10, brightness 11");
static_assert(offsetof(CLRColor, value.hls.lightness) == 10 && offsetof(CLRColor, value.hls.saturation) == 11,
              "HLS: hue 8-9, lightness 10, saturation 11");
static_assert(offsetof(CLRColor, value.spot.number) == 8 && offsetof(CLRColor, value.spot.tint) == 10,
              "spot: number 8-9, tint 10-11");

// The record as its 12 bytes, by the byte numbers of the layout.
inline uint8_t* CLRColorBytes(CLRColor* c) { return reinterpret_cast<uint8_t*>(c); }
inline const uint8_t* CLRColorBytes(const CLRColor* c) { return reinterpret_cast<const uint8_t*>(c); }
// A little-endian 16-bit value at byte offset (6, 8 or 10).
inline unsigned CLRGetWord(const CLRColor* c, int offset) {
    return halvo::ByteView(CLRColorBytes(c), sizeof *c).Le16Or(static_cast<size_t>(offset), 0);
}
inline void CLRSetWord(CLRColor* c, int offset, unsigned v) {
    halvo::PutLe16(CLRColorBytes(c) + offset, static_cast<uint16_t>(v));
}
// The signed 32-bit value of the model CLR_MODEL_BW (bytes 8-11).
inline int32_t CLRGetBW(const CLRColor* c) {
    return static_cast<int32_t>(halvo::ByteView(CLRColorBytes(c), sizeof *c).Le32Or(8, 0));
}
inline void CLRSetBW(CLRColor* c, int32_t v) { halvo::PutLe32(c->value.bytes, static_cast<uint32_t>(v)); }

// Model, kind 5, sub-kind, tint, spare and bytes 6-7 zero: the header of
// every record a converter or the parser builds.
inline void CLRSetConvertedHeader(CLRColor* c, int model) {
    c->model = static_cast<uint16_t>(model);
    c->kind = CLR_KIND_CONVERTED;
    c->subKind = 0;
    c->tint = 0;
    c->extra = 0;
    c->word = 0;
}

// Fills color from a colour string ("RGB255,0,255,0", "CMYK,10,20,30,40,USER,TOYO",
// "x5,1,2,3"); only the model, kind, sub-kind and values are set. Returns color.
CLRColor* CLRParseColorString(CLRColor* color, const char* text);
// Brings a record into its model's ranges; 0 when a PANTONE record names no
// ink of the ink database, else 1.
int CLRClampColor(CLRColor* color);
// RGB255 black or white of kind 5; byte 11 is left as it was.
CLRColor* CLRInitBlackColor(CLRColor* color);
CLRColor* CLRInitWhiteColor(CLRColor* color);
