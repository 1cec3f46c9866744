#include "platform/sprof/tests/testprofiles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/bytes.h"
#include "platform/sprof/core/matrix3.h"

namespace sprof {
namespace testprofiles {

namespace {

using halvo::FourCC;

const double kD50White[3] = {0.9642, 1.0, 0.8249};

write::Header MakeHeader(uint32_t deviceClass, uint32_t space, uint32_t pcs) {
    write::Header h;
    h.deviceClass = deviceClass;
    h.colourSpace = space;
    h.pcs = pcs;
    return h;
}

}  // namespace

// A version 4 display's output table over L*a*b* whose matrix spreads a*
// and b* to twice their width around the middle and whose M curves take
// them back (0.5 x + 0.25, a parametric function of type 4 whose line
// holds from -1), so that the table sees every a* and b* while the matrix
// gives values beyond 0..1 for |a*|, |b*| above 64. The table
// then makes red a*, green its complement and blue b*: the RGB of a
// colour is (a* + 128, 127 - a*, b* + 128) in 8 bits.
Bytes SpreadLabOutputProfile() {
    write::Lut lut;
    lut.b = {write::Curve(), write::Curve(), write::Curve()};
    lut.matrix = {1, 0, 0, 0, 2, 0, 0, 0, 2, 0, -0.5, -0.5};
    const Bytes back = write::Parametric(4, {1, 0.5, 0.25, 0, -1, 0, 0});
    lut.m = {write::Curve(), back, back};
    lut.grid = {2, 2, 2};
    for (int l = 0; l < 2; ++l)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) lut.values.insert(lut.values.end(), {double(a), 1.0 - a, double(b)});
    lut.a = {write::Curve(), write::Curve(), write::Curve()};
    const write::Header h = MakeHeader(FourCC("mntr"), FourCC("RGB "), FourCC("Lab "));
    return write::Profile(h, {{FourCC("desc"), write::Text("Spread L*a*b* table")},
                              {FourCC("wtpt"), write::Xyz(kD50White[0], kD50White[1], kD50White[2])},
                              {FourCC("B2A0"), write::LutBtoA(lut)}});
}

// A display of very wide primaries (those of ACES' AP0, white made D50):
// red's a* is about 148, green's a* -377, blue's L* below zero (its Y is
// negative), all beyond what L*a*b* encodings hold. A gamma of 1.8, either
// as matrix and tone curves or as the same matrix written in version 4
// tables (M curves, matrix and B curves; the inverse back).
Bytes WideGamutProfile(bool asTables) {
    const double m[9] = {0.9641, 0.0, 0.0001, 0.3481, 0.7108, -0.059, 0.0, 0.0, 0.8249};
    const write::Header h = MakeHeader(FourCC("mntr"), FourCC("RGB "), FourCC("XYZ "));
    std::vector<write::Tag> tags = {{FourCC("desc"), write::Text("Wide gamut")},
                                    {FourCC("wtpt"), write::Xyz(kD50White[0], kD50White[1], kD50White[2])}};
    if (!asTables) {
        const Bytes gamma = write::Parametric(0, {1.8});
        tags.insert(tags.end(), {{FourCC("rXYZ"), write::Xyz(m[0], m[3], m[6])},
                                 {FourCC("gXYZ"), write::Xyz(m[1], m[4], m[7])},
                                 {FourCC("bXYZ"), write::Xyz(m[2], m[5], m[8])},
                                 {FourCC("rTRC"), gamma},
                                 {FourCC("gTRC"), gamma},
                                 {FourCC("bTRC"), gamma}});
        return write::Profile(h, tags);
    }
    // In the tables the connection space's XYZ is on the 1.0-at-0x8000
    // scale, so the matrix carries that factor.
    const double unit = 32768.0 / 65535.0;
    write::Lut a2b;
    const Bytes decode = write::Parametric(0, {1.8});
    a2b.m = {decode, decode, decode};
    for (double v : m) a2b.matrix.push_back(v * unit);
    a2b.matrix.insert(a2b.matrix.end(), {0, 0, 0});
    a2b.b = {write::Curve(), write::Curve(), write::Curve()};
    double inv[9];
    Invert3x3(m, inv);
    write::Lut b2a;
    b2a.b = {write::Curve(), write::Curve(), write::Curve()};
    for (double v : inv) b2a.matrix.push_back(v / unit);
    b2a.matrix.insert(b2a.matrix.end(), {0, 0, 0});
    const Bytes encode = write::Parametric(0, {1 / 1.8});
    b2a.m = {encode, encode, encode};
    tags.push_back({FourCC("A2B0"), write::LutAtoB(a2b)});
    tags.push_back({FourCC("B2A0"), write::LutBtoA(b2a)});
    return write::Profile(h, tags);
}

Bytes MatrixDisplay(uint32_t version, bool v2Tags) {
    write::Header h = MakeHeader(FourCC("mntr"), FourCC("RGB "), FourCC("XYZ "));
    h.version = version;
    // sRGB's tone curve as parametric function 3, or as a gamma of 2.2.
    const Bytes trc = v2Tags ? write::Curve({2.2})
                             : write::Parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    Bytes desc = write::Text("Matrix display");
    if (v2Tags) {
        // textDescriptionType: the ASCII part, then empty Unicode and
        // ScriptCode parts.
        desc = {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 15};
        for (char c : std::string("Matrix display")) desc.push_back(static_cast<uint8_t>(c));
        desc.push_back(0);
        desc.resize(desc.size() + 4 + 4 + 2 + 1 + 67, 0);
    }
    return write::Profile(h, {{FourCC("desc"), desc},
                              {FourCC("wtpt"), write::Xyz(0.9505, 1.0, 1.089)},
                              {FourCC("rXYZ"), write::Xyz(0.4361, 0.2225, 0.0139)},
                              {FourCC("gXYZ"), write::Xyz(0.3851, 0.7169, 0.0971)},
                              {FourCC("bXYZ"), write::Xyz(0.1431, 0.0606, 0.7141)},
                              {FourCC("rTRC"), trc},
                              {FourCC("gTRC"), trc},
                              {FourCC("bTRC"), trc}});
}

// sRGB's colorants in 16.16 fixed point as a careful writer stores them:
// each channel's three sum to the nearest value of D50's.
Bytes DisplayOfCurve(const Bytes& trc, const double* white) {
    if (!white) white = kD50White;
    auto xyz = [](int x, int y, int z) { return write::Xyz(x / 65536.0, y / 65536.0, z / 65536.0); };
    return write::Profile(MakeHeader(FourCC("mntr"), FourCC("RGB "), FourCC("XYZ ")),
                          {{FourCC("desc"), write::Text("Display of one curve")},
                           {FourCC("wtpt"), write::Xyz(white[0], white[1], white[2])},
                           {FourCC("rXYZ"), xyz(28580, 14582, 911)},
                           {FourCC("gXYZ"), xyz(25232, 46983, 6350)},
                           {FourCC("bXYZ"), xyz(9378, 3971, 46800)},
                           {FourCC("rTRC"), trc},
                           {FourCC("gTRC"), trc},
                           {FourCC("bTRC"), trc}});
}

Bytes AbstractLab(bool halve, uint32_t dataSpace) {
    write::Lut lut;
    lut.b = {write::Curve(), write::Curve(), write::Curve()};
    if (halve) {
        // a' = 0.5 a + 0.25 on the 0..1 scale keeps a* = 0 (128/255 would be
        // exact; the offset's rounding is below a 16-bit step) and halves it.
        lut.m = lut.b;
        lut.matrix = {1, 0, 0, 0, 0.5, 0, 0, 0, 0.5, 0, 64.0 / 255, 64.0 / 255};
    }
    return write::Profile(MakeHeader(FourCC("abst"), dataSpace, FourCC("Lab ")),
                          {{FourCC("desc"), write::Text(halve ? "Half chroma" : "Lab identity")},
                           {FourCC("wtpt"), write::Xyz(kD50White[0], kD50White[1], kD50White[2])},
                           {FourCC("A2B0"), write::LutAtoB(lut)}});
}

Bytes RgbToCmykLink() {
    write::Lut lut;
    lut.inputs = 3;
    lut.outputs = 4;
    lut.a = {write::Curve(), write::Curve(), write::Curve()};
    lut.grid = {2, 2, 2};
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 2; ++b) {
                const double c = 1 - r, m = 1 - g, y = 1 - b;
                lut.values.insert(lut.values.end(), {c, m, y, std::min(c, std::min(m, y))});
            }
    lut.b = {write::Curve(), write::Curve(), write::Curve(), write::Curve()};
    return write::Profile(
        MakeHeader(FourCC("link"), FourCC("RGB "), FourCC("CMYK")),
        {{FourCC("desc"), write::Text("RGB to CMYK link")}, {FourCC("A2B0"), write::LutAtoB(lut)}});
}

// A press as heavy grey replacement and a sharp black make it, for the
// perceptual (0) and relative (1) tables. Towards the press: the grey
// component of a colour (its lightness below the paper) goes almost all to
// black, through a black curve that rises steeply in the first few percent
// and then slowly, and cyan, magenta and yellow carry only the chroma.
// From the press: black takes L* from the paper's 95 to about 45 in its
// first 4 % (33 nodes on black), then on to 8; cyan, magenta and yellow
// darken a little and give the chroma, over 9 nodes each. The perceptual
// tables lift the shadows and soften the chroma.
Bytes PressProfile() {
    auto unit = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    auto toPress = [&](bool perceptual) {
        write::Lut lut;
        lut.inputs = 3;
        lut.outputs = 4;
        lut.b = {write::Curve(), write::Curve(), write::Curve()};
        lut.a = {write::Curve(), write::Curve(), write::Curve(), write::Curve()};
        lut.grid = {17, 17, 17};
        for (int l = 0; l < 17; ++l)
            for (int a = 0; a < 17; ++a)
                for (int b = 0; b < 17; ++b) {
                    const double L = l / 16.0 * (perceptual ? 0.95 : 1.0), A = (a / 16.0 - 0.5) * 2,
                                 B = (b / 16.0 - 0.5) * 2;
                    const double grey = unit((0.95 - L) / 0.87);
                    const double black = grey < 0.04 ? 0.0 : std::pow((grey - 0.04) / 0.96, 0.6);
                    const double rest = 0.25 * grey;
                    lut.values.insert(lut.values.end(),
                                      {unit(rest + 0.4 * std::max(0.0, -A) + 0.2 * std::max(0.0, -B)),
                                       unit(rest + 0.5 * std::max(0.0, A)),
                                       unit(rest + 0.5 * std::max(0.0, B)), unit(black)});
                }
        return write::LutBtoA(lut);
    };
    auto fromPress = [&](bool perceptual) {
        write::Lut lut;
        lut.inputs = 4;
        lut.outputs = 3;
        lut.a = {write::Curve(), write::Curve(), write::Curve(), write::Curve()};
        lut.b = {write::Curve(), write::Curve(), write::Curve()};
        lut.grid = {9, 9, 9, 33};
        for (int c = 0; c < 9; ++c)
            for (int m = 0; m < 9; ++m)
                for (int y = 0; y < 9; ++y)
                    for (int k = 0; k < 33; ++k) {
                        const double C = c / 8.0, M = m / 8.0, Y = y / 8.0, K = k / 32.0;
                        const double black = K < 0.04 ? 95 - 50 * K / 0.04 : 45 - 37 * (K - 0.04) / 0.96;
                        double L = black * (1 - 0.35 * (C + M + Y) / 3);
                        if (perceptual) L = 6 + L * 0.94;
                        const double chroma = (perceptual ? 0.8 : 1.0) * L / 95;
                        const double A = chroma * (70 * M - 40 * C - 10 * Y),
                                     B = chroma * (80 * Y - 50 * C - 20 * M);
                        lut.values.insert(lut.values.end(),
                                          {unit(L / 100), unit((A + 128) / 255), unit((B + 128) / 255)});
                    }
        return write::LutAtoB(lut);
    };
    return write::Profile(MakeHeader(FourCC("prtr"), FourCC("CMYK"), FourCC("Lab ")),
                          {{FourCC("desc"), write::Text("Press with heavy grey replacement")},
                           {FourCC("wtpt"), write::Xyz(0.9642, 1.0, 0.8249)},
                           {FourCC("A2B0"), fromPress(true)},
                           {FourCC("A2B1"), fromPress(false)},
                           {FourCC("B2A0"), toPress(true)},
                           {FourCC("B2A1"), toPress(false)}});
}

}  // namespace testprofiles
}  // namespace sprof
