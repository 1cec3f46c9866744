// What the standard profiles' chains must give, worked out from the
// definitions themselves: CIE L*a*b* relative to D50 (the connection
// space), the sRGB primaries adapted to D50 as the ICC's sRGB profiles
// carry them, and sRGB's transfer function (IEC 61966-2-1). Pixels in the
// library's layouts: LAB255 (L* 0-255, a* + 128, b* + 128) and RGB as blue,
// green, red.
#pragma once

#include <math.h>
#include <stdint.h>

#include "platform/sprof/core/matrix3.h"

namespace cielab {

// Columns: the XYZ of red, green and blue.
const double kSrgbD50[9] = {0.4361, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141};
const double kD50[3] = {0.9642, 1.0, 0.8249};

inline double LabF(double t) { return t > 216.0 / 24389 ? cbrt(t) : t * 841.0 / 108 + 4.0 / 29; }
inline double LabFInverse(double f) { return f > 6.0 / 29 ? f * f * f : (f - 4.0 / 29) * 108.0 / 841; }
inline double Decode(double v) { return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4); }
inline double Encode(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1 / 2.4) - 0.055; }
inline uint8_t Byte(double v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : floor(v + 0.5)); }

inline void LabToSrgb(const uint8_t* lab, uint8_t* bgr) {
    const double fy = (lab[0] * 100.0 / 255 + 16) / 116;
    const double xyz[3] = {LabFInverse(fy + (lab[1] - 128) / 500.0) * kD50[0], LabFInverse(fy),
                           LabFInverse(fy - (lab[2] - 128) / 200.0) * kD50[2]};
    double inv[9];
    sprof::Invert3x3(kSrgbD50, inv);
    for (int c = 0; c < 3; ++c) {
        const double linear = inv[3 * c] * xyz[0] + inv[3 * c + 1] * xyz[1] + inv[3 * c + 2] * xyz[2];
        bgr[2 - c] = Byte(255 * Encode(linear < 0 ? 0 : linear > 1 ? 1 : linear));
    }
}

inline void SrgbToLab(const uint8_t* bgr, uint8_t* lab) {
    const double rgb[3] = {Decode(bgr[2] / 255.0), Decode(bgr[1] / 255.0), Decode(bgr[0] / 255.0)};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = LabF((kSrgbD50[3 * i] * rgb[0] + kSrgbD50[3 * i + 1] * rgb[1] + kSrgbD50[3 * i + 2] * rgb[2]) /
                    kD50[i]);
    lab[0] = Byte((116 * f[1] - 16) * 2.55);
    lab[1] = Byte(500 * (f[0] - f[1]) + 128);
    lab[2] = Byte(200 * (f[1] - f[2]) + 128);
}

}  // namespace cielab
