// An ICC profile as the engine uses it: the header, the tag table, the
// texts, and the parsed models of the tags that transforms are built from
// (tone curves, colorants, lookup tables). Loading parses every tag of a
// known type whose signature the engine uses, so that a profile that loads
// has nothing left to fail on when its links are built, and a corrupt one
// is refused at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace sprof {

// Profiles are read through the house's one bounded reader; signatures are
// its four-character codes.
using halvo::ByteView;
using halvo::FourCC;

// Signatures the engine knows.
constexpr uint32_t kSpaceXYZ = FourCC("XYZ ");
constexpr uint32_t kSpaceLab = FourCC("Lab ");
constexpr uint32_t kSpaceRGB = FourCC("RGB ");
constexpr uint32_t kSpaceGray = FourCC("GRAY");
constexpr uint32_t kSpaceCMYK = FourCC("CMYK");
constexpr uint32_t kSpaceCMY = FourCC("CMY ");
// The one-channel mask that gamut links give.
constexpr uint32_t kSpaceMask = FourCC("1CLR");

// Puts what went wrong into *error (when given) and gives false: the
// engine's one way of refusing with a sentence.
bool Fail(std::string* error, const char* what);

// Channels of a colour space, 0 for one the engine does not know.
int SpaceChannels(uint32_t space);
bool IsPcs(uint32_t space);

struct IccHeader {
    uint32_t size = 0;
    uint32_t cmm = 0;
    uint32_t version = 0;
    uint32_t deviceClass = 0;
    uint32_t colourSpace = 0;
    uint32_t pcs = 0;
    uint16_t date[6] = {};  // year, month, day, hours, minutes, seconds
    uint32_t platform = 0;
    uint32_t flags = 0;
    uint32_t manufacturer = 0;
    uint32_t model = 0;
    uint64_t attributes = 0;
    uint32_t intent = 0;
    uint32_t illuminant[3] = {};  // s15Fixed16 as stored
    uint32_t creator = 0;
    uint8_t id[16] = {};
};

struct TagEntry {
    uint32_t signature;
    uint32_t offset;
    uint32_t size;
};

// A one-dimensional tone curve. A table holds values over 0..1 and clips
// what lies outside; the identity, a gamma and the parametric functions
// are evaluated as their formulas over the whole line.
class Curve {
public:
    enum Kind { kIdentity, kGamma, kTable, kParametric };

    static Curve Identity() { return Curve(); }
    static Curve Gamma(double g);
    static Curve Table(std::vector<double> values);
    static Curve Parametric(int type, const double* params);

    double Eval(double x) const;
    // The x whose value is y, for curves that rise or fall monotonically.
    double Inverse(double y) const;
    // The least and the greatest value of the curve over lo..hi (lo <= hi),
    // for every x there, not a sample: each kind is monotonic between the
    // points where it may turn or jump (a table's points, zero below a
    // gamma, a parametric function's knee, the zero of its power's base and
    // where the power overflows), so its values at both ends and on both
    // sides of those points bound it. False where a value there is beyond
    // +-1e6 or no number (a power that blows up).
    bool Range(double lo, double hi, double* least, double* most) const;
    Kind kind() const { return kind_; }
    // A table's points, over 0..1 evenly.
    const std::vector<double>& points() const { return table_; }

private:
    double InverseByBisection(double y) const;

    Kind kind_ = kIdentity;
    double gamma_ = 1.0;
    std::vector<double> table_;
    size_t flatStart_ = 0;  // a table's last point of the value it starts with
    bool flatTop_ = false;  // a table's last two points are equal
    int type_ = 0;
    double p_[7] = {1, 1, 0, 0, 0, 0, 0};
    double ends_[2] = {0, 1};  // a parametric curve's values at 0 and at 1
};

// A colour lookup table: a grid over the inputs, values 0..1.
struct Clut {
    int inputs = 0;
    int outputs = 0;
    std::array<int, 16> grid{};
    std::vector<float> values;  // in grid order, the last input varying fastest
};

// Every lookup-table tag type in one form. The stages run, when present:
//   lut8 and lut16:       matrix (XYZ input only), A curves, CLUT, B curves
//   lutAtoB:              A curves, CLUT, M curves, matrix, B curves
//   lutBtoA:              B curves, matrix, M curves, CLUT, A curves
struct LutModel {
    enum Type { kLut8, kLut16, kAtoB, kBtoA };
    Type type = kLut8;
    int inputs = 0;
    int outputs = 0;
    std::vector<Curve> a, m, b;
    bool hasMatrix = false;
    double matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // 3 x 3, then the offsets
    bool hasClut = false;
    Clut clut;
};

class Profile {
public:
    // Parses a profile; null with a sentence in *error when it is not one
    // the engine can use.
    static std::unique_ptr<Profile> Parse(const uint8_t* data, size_t size, std::string* error);

    const IccHeader& header() const { return header_; }
    // The version the profile is read as: the header's major version 2 to
    // 4, else (0 or 5) 4 when a tag is of a type version 4 brought in, 2
    // when not.
    int tagVersion() const { return tagVersion_; }
    bool isDeviceLink() const { return header_.deviceClass == FourCC("link"); }
    bool isAbstract() const { return header_.deviceClass == FourCC("abst"); }
    const std::vector<TagEntry>& tags() const { return tags_; }
    const TagEntry* FindTag(uint32_t signature) const;
    // The tag's bytes as stored (a view into the profile's own copy).
    bool TagBytes(uint32_t signature, ByteView* out) const;
    // The text of a 'desc'-like tag (textDescription, multiLocalised or
    // plain text), empty when the tag is absent or holds no text.
    bool Text(uint32_t signature, std::string* out) const;

    // The models (parsed at load).
    bool hasMatrixShaper() const { return hasColorants_ && trc_[0] && trc_[1] && trc_[2]; }
    bool hasGrayTrc() const { return grayTrc_ != nullptr; }
    const Curve& trc(int i) const { return *trc_[i]; }
    const Curve& grayTrc() const { return *grayTrc_; }
    // Column c holds the XYZ of colorant c.
    const double (&colorants() const)[9] { return colorants_; }
    const double (&mediaWhite() const)[3] { return mediaWhite_; }
    // A2B0..2 (device to PCS), B2A0..2 (PCS to device), gamt; null when
    // absent. A device link's A2B0 runs from its data space to its output
    // space (the header's connection field).
    const LutModel* a2b(int intent) const { return a2b_[intent].get(); }
    const LutModel* b2a(int intent) const { return b2a_[intent].get(); }
    const LutModel* gamut() const { return gamut_.get(); }

private:
    Profile() = default;
    bool ParseModels(std::string* error);
    int VersionOfTags() const;

    std::vector<uint8_t> bytes_;
    IccHeader header_;
    int tagVersion_ = 2;
    std::vector<TagEntry> tags_;
    std::unique_ptr<Curve> trc_[3];
    std::unique_ptr<Curve> grayTrc_;
    bool hasColorants_ = false;
    double colorants_[9] = {};
    double mediaWhite_[3] = {0.9642, 1.0, 0.8249};
    std::unique_ptr<LutModel> a2b_[3];
    std::unique_ptr<LutModel> b2a_[3];
    std::unique_ptr<LutModel> gamut_;
};

// The tag-type parsers, over one tag's bytes.
bool ParseCurveTag(const ByteView& tag, Curve* out);
bool ParseLutTag(const ByteView& tag, LutModel* out);
bool ParseTextTag(const ByteView& tag, std::string* out);

}  // namespace sprof
