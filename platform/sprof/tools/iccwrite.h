// A small writer of ICC profiles: the header, the tag table and the tag
// types the engine reads, each laid out byte for byte as the ICC
// specification defines it. The standard profile tool writes "Lab.CC" with
// it, and the engine's tests write the small profiles that no real fixture
// shows (out-of-gamut tables, abstract profiles, device links, headers of
// other versions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sprof {
namespace write {

using Bytes = std::vector<uint8_t>;

struct Tag {
    uint32_t signature;
    Bytes bytes;  // a tag of the same bytes as the one before shares its data
};

struct Header {
    uint32_t version = 0x04300000;
    uint32_t deviceClass = 0;
    uint32_t colourSpace = 0;
    uint32_t pcs = 0;  // for device links the output colour space
    uint32_t intent = 0;
    uint32_t creator = 0;
};

// The whole profile; its size and the tag table are filled in, every tag
// starts on four bytes, the profile ID is left zero (not computed).
Bytes Profile(const Header& header, const std::vector<Tag>& tags);

// XYZType: one XYZ number.
Bytes Xyz(double x, double y, double z);
// multiLocalizedUnicodeType with one English (United States) record.
Bytes Text(const std::string& text);
// curveType: no entries is the identity, one a gamma, more a table over 0..1.
Bytes Curve(const std::vector<double>& entries = {});
// parametricCurveType of function type 0-4 with its parameters.
Bytes Parametric(int type, const std::vector<double>& params);

// The elements of a lutAtoBType or lutBtoAType; an empty set or table is
// left out. Curves are whole curve tags (Curve, Parametric); the grid
// values run with the last input fastest, 0..1, stored in 16 bits.
struct Lut {
    int inputs = 3, outputs = 3;
    std::vector<Bytes> a, m, b;
    std::vector<double> matrix;  // 12 values: 3 x 3, then the offsets
    std::vector<int> grid;       // points per input
    std::vector<double> values;
};
Bytes LutAtoB(const Lut& lut);
Bytes LutBtoA(const Lut& lut);

// lut16Type with an identity matrix: input tables, grid and output tables
// of 0..1 values.
struct Lut16 {
    int inputs = 3, outputs = 3, points = 2;
    std::vector<std::vector<double>> in, out;  // tables of each channel
    std::vector<double> values;
};
Bytes Lut16Tag(const Lut16& lut);

}  // namespace write
}  // namespace sprof
