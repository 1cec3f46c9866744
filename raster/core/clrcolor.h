// The colour library's 12-byte colour record, as far as the raster kernels
// use it. It is written to palette files byte for byte, so the layout is
// fixed. This platform-free form serves the kernels until the colour library
// provides one without its Windows header.
#pragma once

#include <stdint.h>

enum CLRColorModel {
    CLR_MODEL_CMYK255 = 3,
    CLR_MODEL_RGB255 = 5,
    CLR_MODEL_HSB = 6,
    CLR_MODEL_BW = 8,
    CLR_MODEL_GRAY255 = 9,
    CLR_MODEL_PALETTE_INDEX = 13,
    CLR_MODEL_LAB255 = 18,
    CLR_MODEL_RGB48 = 23,
    CLR_MODEL_GRAY16 = 24,
};

// Palette kind of records made by conversions.
enum { CLR_KIND_CONVERTED = 5 };

// Hue (degrees), saturation and brightness in the model CLR_MODEL_HSB.
struct CLRHsbValue {
    uint16_t hue;
    uint8_t saturation;
    uint8_t brightness;
};

struct CLRColor {
    uint16_t model;  // CLRColorModel
    uint8_t kind;    // palette kind
    uint8_t subKind;
    uint8_t tint;  // percent
    uint8_t extra;
    uint16_t word;  // the first 16-bit value of the models that have three
    union {
        uint8_t bytes[4];  // RGB: blue, green, red, one more; CMYK: c, m, y, k
        CLRHsbValue hsb;
    } value;
};
static_assert(sizeof(CLRColor) == 12, "the colour record is 12 bytes in files and tables");
