#include "platform/sprof/core/iccprofile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace sprof {

namespace {

constexpr size_t kHeaderSize = 128;
// A grid larger than this is refused: no real profile comes near it, and a
// hostile count must not make the engine allocate what it says.
constexpr uint64_t kMaxClutEntries = 1u << 24;
constexpr int kMaxChannels = 15;

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The fixed-point numbers of profiles, big-endian like the rest: false when
// they do not lie inside the view.
// s15Fixed16Number
bool S15F16(const ByteView& v, size_t offset, double* out) {
    uint32_t raw;
    if (!v.Be32(offset, &raw)) return false;
    *out = static_cast<int32_t>(raw) / 65536.0;
    return true;
}
// u8Fixed8Number
bool U8F8(const ByteView& v, size_t offset, double* out) {
    uint16_t raw;
    if (!v.Be16(offset, &raw)) return false;
    *out = raw / 256.0;
    return true;
}

}  // namespace

bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

int SpaceChannels(uint32_t space) {
    switch (space) {
        case kSpaceXYZ:
        case kSpaceLab:
        case kSpaceRGB:
        case kSpaceCMY:
        case FourCC("YCbr"):
        case FourCC("Luv "):
        case FourCC("Yxy "):
        case FourCC("HSV "):
        case FourCC("HLS "):
            return 3;
        case kSpaceGray:
        case kSpaceMask:
            return 1;
        case kSpaceCMYK:
            return 4;
        default:
            break;
    }
    // The generic 'nCLR' spaces, 2 to 15 colours.
    const uint32_t tail = space & 0x00FFFFFF;
    if (tail == (FourCC("0CLR") & 0x00FFFFFF)) {
        const int lead = static_cast<int>(space >> 24);
        if (lead >= '2' && lead <= '9') return lead - '0';
        if (lead >= 'A' && lead <= 'F') return lead - 'A' + 10;
    }
    return 0;
}

bool IsPcs(uint32_t space) { return space == kSpaceXYZ || space == kSpaceLab; }

// ---- curves -------------------------------------------------------------

Curve Curve::Gamma(double g) {
    Curve c;
    c.kind_ = kGamma;
    c.gamma_ = g;
    return c;
}

Curve Curve::Table(std::vector<double> values) {
    Curve c;
    c.kind_ = kTable;
    c.table_ = std::move(values);
    // The last point of a flat start (a dead band at black), found once
    // for every inverse.
    const size_t n = c.table_.size();
    while (c.flatStart_ + 1 < n && c.table_[c.flatStart_ + 1] == c.table_[0]) ++c.flatStart_;
    c.flatTop_ = n > 1 && c.table_[n - 2] == c.table_[n - 1];
    return c;
}

Curve Curve::Parametric(int type, const double* params) {
    static const int kCounts[5] = {1, 3, 4, 5, 7};
    Curve c;
    c.kind_ = kParametric;
    c.type_ = type;
    for (int i = 0; i < kCounts[type]; ++i) c.p_[i] = params[i];
    c.ends_[0] = c.Eval(0.0);
    c.ends_[1] = c.Eval(1.0);
    return c;
}

double Curve::Eval(double x) const {
    switch (kind_) {
        case kIdentity:
            return x;
        case kGamma:
            // As the function it stands for: a gamma of 1 passes every value,
            // others give 0 below zero.
            return x >= 0 ? std::pow(x, gamma_) : (gamma_ == 1.0 ? x : 0.0);
        case kTable: {
            // A table holds values over 0..1 only: its domain clips.
            x = Clamp01(x);
            const double pos = x * (table_.size() - 1);
            size_t i = static_cast<size_t>(pos);
            if (i >= table_.size() - 1) return table_.back();
            const double f = pos - i;
            return table_[i] + f * (table_[i + 1] - table_[i]);
        }
        case kParametric: {
            // The function over the whole line, unclipped: values that an
            // earlier element carried out of 0..1 (a matrix with offsets)
            // reach the next element as the function makes them.
            const double g = p_[0], a = p_[1], b = p_[2], c = p_[3], d = p_[4], e = p_[5], f = p_[6];
            double y = 0;
            // A power of 0 is 1 for every base, without the call (the
            // inverse of such a curve searches it 48 times a value).
            auto powp = [](double base, double exp) {
                return base > 0 ? (exp == 0 ? 1.0 : std::pow(base, exp)) : 0.0;
            };
            switch (type_) {
                case 0:
                    y = x >= 0 ? (g == 0 ? 1.0 : std::pow(x, g)) : (g == 1.0 ? x : 0.0);
                    break;
                case 1:
                    y = (a != 0 && x >= -b / a) ? powp(a * x + b, g) : 0;
                    break;
                case 2:
                    y = (a != 0 && x >= -b / a) ? powp(a * x + b, g) + c : c;
                    break;
                case 3:
                    y = x >= d ? powp(a * x + b, g) : c * x;
                    break;
                default:
                    y = x >= d ? powp(a * x + b, g) + e : c * x + f;
                    break;
            }
            return std::isfinite(y) ? y : 0.0;
        }
    }
    return x;
}

double Curve::InverseByBisection(double y) const {
    // A power of a gamma of 0, or a negative one above -20, lies at 1 or
    // above over (0, 1], finite down to the search's last point (2^-48):
    // the search for any value ends next to 0, found here without its 48
    // evaluations.
    if (kind_ == kParametric && type_ == 0 && p_[0] <= 0 && p_[0] > -20) return std::ldexp(1.0, -49);
    const bool rising = Eval(1.0) >= Eval(0.0);
    double lo = 0, hi = 1;
    for (int i = 0; i < 48; ++i) {
        const double mid = (lo + hi) / 2;
        if ((Eval(mid) < y) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

double Curve::Inverse(double y) const {
    y = Clamp01(y);
    switch (kind_) {
        case kIdentity:
            return y;
        case kGamma:
            return gamma_ > 0 ? std::pow(y, 1.0 / gamma_) : y;
        case kTable: {
            // The exact inverse of the piecewise-linear curve: find the
            // segment that holds y and interpolate inside it.
            const size_t n = table_.size();
            const bool rising = table_.back() >= table_.front();
            // Where the curve is flat the inverse is the last point that
            // gives y: a flat start (a dead band at black) gives its last
            // point, a flat top its end, so that white stays white. Below a
            // flat top the inverse jumps from the top's first point to the
            // end: a value within 2^-15 of the top counts as it (a display's
            // white through its colorants, stored in 16.16 fixed point, and
            // back misses 1 by up to about 1e-5).
            if (rising ? y <= table_.front() : y >= table_.front())
                return static_cast<double>(flatStart_) / (n - 1);
            const double top = flatTop_ ? 1.0 / 32768 : 0.0;
            if (rising ? y >= table_.back() - top : y <= table_.back() + top) return 1.0;
            size_t lo = 0, hi = n - 1;
            while (hi - lo > 1) {
                const size_t mid = (lo + hi) / 2;
                if ((table_[mid] < y) == rising)
                    lo = mid;
                else
                    hi = mid;
            }
            const double d = table_[hi] - table_[lo];
            const double f = d != 0 ? (y - table_[lo]) / d : 0;
            return (lo + Clamp01(f)) / (n - 1);
        }
        case kParametric: {
            const double g = p_[0], a = p_[1], b = p_[2], c = p_[3], d = p_[4], e = p_[5], f = p_[6];
            if (g == 0 || (type_ > 0 && a == 0)) return InverseByBisection(y);
            // A value beyond what the curve reaches over 0..1 is taken as
            // the nearest end's.
            y = std::min(std::max(y, std::min(ends_[0], ends_[1])), std::max(ends_[0], ends_[1]));
            const double ig = 1.0 / g;
            double x;
            switch (type_) {
                case 0:
                    x = std::pow(y, ig);
                    break;
                case 1:
                    x = (std::pow(y, ig) - b) / a;
                    break;
                case 2:
                    x = y > c ? (std::pow(y - c, ig) - b) / a : -b / a;
                    break;
                // Below the knee the line holds, up to d: a value the line
                // does not reach before d (a curve that jumps up at d, or a
                // flat line) is reached at d.
                case 3: {
                    const double knee = a * d + b > 0 ? std::pow(a * d + b, g) : 0;
                    if (y >= knee)
                        x = (std::pow(y, ig) - b) / a;
                    else
                        x = c != 0 ? std::min(y / c, d) : d;
                    break;
                }
                default: {
                    const double knee = (a * d + b > 0 ? std::pow(a * d + b, g) : 0) + e;
                    if (y >= knee)
                        x = y - e > 0 ? (std::pow(y - e, ig) - b) / a : d;
                    else
                        x = c != 0 ? std::min((y - f) / c, d) : d;
                    break;
                }
            }
            if (!std::isfinite(x)) return InverseByBisection(y);
            // A branch whose answer does not give y back (its x outside
            // 0..1, a knee that the function's other branch hides) is
            // searched for instead; d, where a jump leaves values out, is
            // the answer for them.
            x = Clamp01(x);
            if (x != d && std::fabs(Eval(x) - y) > 1e-9) return InverseByBisection(y);
            return x;
        }
    }
    return y;
}

bool Curve::Range(double lo, double hi, double* least, double* most) const {
    double mn = HUGE_VAL, mx = -HUGE_VAL;
    bool finite = true;
    auto at = [&](double x) {
        const double y = Eval(x);
        finite = finite && std::isfinite(y) && std::fabs(y) <= 1e6;
        mn = std::min(mn, y);
        mx = std::max(mx, y);
    };
    // A turning or jumping point strictly inside lo..hi, and both its sides:
    // far enough away that a power's base computed there has left zero.
    auto turn = [&](double x) {
        if (!(x > lo && x < hi)) return;
        const double step = std::fabs(x) * 1e-9 + 1e-300;
        at(x);
        at(std::max(lo, x - step));
        at(std::min(hi, x + step));
    };
    at(lo);
    at(hi);
    switch (kind_) {
        case kIdentity:
            break;
        case kGamma:
            turn(0.0);
            break;
        case kTable: {
            // Linear between its points, and clipped outside 0..1.
            const size_t n = table_.size();
            const double last = static_cast<double>(n - 1);
            for (size_t i = static_cast<size_t>(std::ceil(std::min(1.0, std::max(0.0, lo)) * last));
                 i < n && static_cast<double>(i) / last < hi; ++i) {
                mn = std::min(mn, table_[i]);
                mx = std::max(mx, table_[i]);
            }
            break;
        }
        case kParametric: {
            const double g = p_[0], a = p_[1], b = p_[2], d = p_[4];
            if (type_ == 0) {
                turn(0.0);
            } else if (a != 0) {
                turn(-b / a);
                // Where a x + b reaches the base whose power overflows.
                if (g != 0) turn((std::exp(std::log(DBL_MAX) / g) - b) / a);
            }
            if (type_ == 0 && g != 0) {
                turn(std::exp(std::log(DBL_MAX) / g));
            }
            if (type_ >= 3) turn(d);
            break;
        }
    }
    *least = mn;
    *most = mx;
    return finite;
}

// ---- tag types ----------------------------------------------------------

namespace {

// One curve of a sequence: its bytes run from offset, and *length is what
// it takes, rounded up to the next four bytes as the lutAtoB and lutBtoA
// types store their curves.
bool ParseCurveAt(const ByteView& tag, size_t offset, Curve* out, size_t* length) {
    uint32_t type;
    if (!tag.Be32(offset, &type)) return false;
    size_t len;
    if (type == FourCC("curv")) {
        uint32_t count;
        if (!tag.Be32(offset + 8, &count)) return false;
        if (count > (tag.size() - offset - 12) / 2 || !tag.Has(offset + 12, size_t{2} * count)) return false;
        len = 12 + size_t{2} * count;
        if (count == 0) {
            *out = Curve::Identity();
        } else if (count == 1) {
            double g;
            if (!U8F8(tag, offset + 12, &g)) return false;
            *out = Curve::Gamma(g);
        } else {
            std::vector<double> values(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint16_t v = 0;
                tag.Be16(offset + 12 + size_t{2} * i, &v);
                values[i] = v / 65535.0;
            }
            *out = Curve::Table(std::move(values));
        }
    } else if (type == FourCC("para")) {
        static const int kCounts[5] = {1, 3, 4, 5, 7};
        uint16_t fn;
        if (!tag.Be16(offset + 8, &fn) || fn > 4) return false;
        double params[7];
        for (int i = 0; i < kCounts[fn]; ++i)
            if (!S15F16(tag, offset + 12 + 4 * i, &params[i])) return false;
        len = 12 + 4 * kCounts[fn];
        *out = Curve::Parametric(fn, params);
    } else {
        return false;
    }
    *length = (len + 3) & ~size_t{3};
    return true;
}

bool ParseCurveSet(const ByteView& tag, uint32_t offset, int count, std::vector<Curve>* out) {
    out->resize(count);
    size_t at = offset;
    for (int i = 0; i < count; ++i) {
        size_t len;
        if (!ParseCurveAt(tag, at, &(*out)[i], &len)) return false;
        at += len;
    }
    return true;
}

// The number of grid entries of a table, 0 when it is too large.
uint64_t GridEntries(const Clut& clut) {
    uint64_t n = 1;
    for (int i = 0; i < clut.inputs; ++i) {
        n *= static_cast<uint64_t>(clut.grid[i]);
        if (n > kMaxClutEntries) return 0;
    }
    return n;
}

// Value i of a table of one- or two-byte values; 0 past its end (the
// callers take the table's view only when all of it lies inside the tag).
uint32_t TableValue(const ByteView& table, size_t i, int bytes) {
    if (bytes == 1) return table.U8Or(i, 0);
    uint16_t v = 0;
    table.Be16(2 * i, &v);
    return v;
}

bool ReadClutValues(const ByteView& tag, size_t offset, int bytesPerValue, Clut* clut) {
    const uint64_t entries = GridEntries(*clut);
    if (entries == 0) return false;
    const uint64_t count = entries * clut->outputs;
    if (count > kMaxClutEntries * kMaxChannels) return false;
    ByteView table;
    if (!tag.Sub(offset, static_cast<size_t>(count * bytesPerValue), &table)) return false;
    clut->values.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < clut->values.size(); ++i) {
        const uint32_t v = TableValue(table, i, bytesPerValue);
        clut->values[i] = bytesPerValue == 1 ? v / 255.0f : v / 65535.0f;
    }
    return true;
}

// The tables of lut8 and lut16: count curves of entries samples each.
bool ReadLutCurves(const ByteView& tag, size_t offset, int count, uint32_t entries, int bytes,
                   std::vector<Curve>* out) {
    ByteView tables;
    if (!tag.Sub(offset, size_t{entries} * bytes * count, &tables)) return false;
    out->clear();
    size_t at = 0;
    for (int c = 0; c < count; ++c) {
        std::vector<double> values(entries);
        for (uint32_t i = 0; i < entries; ++i, ++at) {
            const uint32_t v = TableValue(tables, at, bytes);
            values[i] = bytes == 1 ? v / 255.0 : v / 65535.0;
        }
        out->push_back(Curve::Table(std::move(values)));
    }
    return true;
}

bool ParseLegacyLut(const ByteView& tag, bool sixteen, LutModel* out) {
    uint8_t in, outs, grid;
    if (!tag.U8(8, &in) || !tag.U8(9, &outs) || !tag.U8(10, &grid)) return false;
    if (in < 1 || in > kMaxChannels || outs < 1 || outs > kMaxChannels || grid < 2) return false;
    out->type = sixteen ? LutModel::kLut16 : LutModel::kLut8;
    out->inputs = in;
    out->outputs = outs;
    for (int i = 0; i < 9; ++i)
        if (!S15F16(tag, 12 + 4 * i, &out->matrix[i])) return false;
    out->matrix[9] = out->matrix[10] = out->matrix[11] = 0;
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    out->hasMatrix = in == 3 && !std::equal(out->matrix, out->matrix + 9, kIdentity);
    out->hasClut = true;
    out->clut.inputs = in;
    out->clut.outputs = outs;
    for (int i = 0; i < in; ++i) out->clut.grid[i] = grid;
    const uint64_t entries = GridEntries(out->clut);
    if (entries == 0) return false;
    const int bytes = sixteen ? 2 : 1;
    uint32_t inEntries = 256, outEntries = 256;
    size_t at = 48;
    if (sixteen) {
        uint16_t n, m;
        if (!tag.Be16(48, &n) || !tag.Be16(50, &m)) return false;
        if (n < 2 || n > 4096 || m < 2 || m > 4096) return false;
        inEntries = n;
        outEntries = m;
        at = 52;
    }
    if (!ReadLutCurves(tag, at, in, inEntries, bytes, &out->a)) return false;
    at += size_t{inEntries} * bytes * in;
    if (!ReadClutValues(tag, at, bytes, &out->clut)) return false;
    at += static_cast<size_t>(entries * outs * bytes);
    return ReadLutCurves(tag, at, outs, outEntries, bytes, &out->b);
}

bool ParseModernLut(const ByteView& tag, bool aToB, LutModel* out) {
    uint8_t in, outs;
    uint32_t offB, offMatrix, offM, offClut, offA;
    if (!tag.U8(8, &in) || !tag.U8(9, &outs) || !tag.Be32(12, &offB) || !tag.Be32(16, &offMatrix) ||
        !tag.Be32(20, &offM) || !tag.Be32(24, &offClut) || !tag.Be32(28, &offA))
        return false;
    if (in < 1 || in > kMaxChannels || outs < 1 || outs > kMaxChannels) return false;
    // Offsets inside the tag, so that nothing added to them can wrap.
    for (uint32_t off : {offB, offMatrix, offM, offClut, offA})
        if (off >= tag.size()) return false;
    out->type = aToB ? LutModel::kAtoB : LutModel::kBtoA;
    out->inputs = in;
    out->outputs = outs;
    // The channels at each point: A curves on the device side, B on the
    // connection side, M and the matrix between B and the CLUT.
    const int aChannels = aToB ? in : outs;
    const int bChannels = aToB ? outs : in;
    if (offB == 0) return false;  // the B curves are required
    if (!ParseCurveSet(tag, offB, bChannels, &out->b)) return false;
    if (offMatrix != 0 || offM != 0) {
        if (bChannels != 3) return false;
        if (offMatrix != 0) {
            for (int i = 0; i < 12; ++i)
                if (!S15F16(tag, offMatrix + 4 * i, &out->matrix[i])) return false;
            out->hasMatrix = true;
        }
        if (offM != 0 && !ParseCurveSet(tag, offM, 3, &out->m)) return false;
    }
    if (offClut != 0) {
        if (offA == 0) return false;
        Clut& clut = out->clut;
        clut.inputs = aToB ? aChannels : bChannels;
        clut.outputs = aToB ? bChannels : aChannels;
        for (int i = 0; i < clut.inputs; ++i) {
            uint8_t g;
            if (!tag.U8(offClut + i, &g) || g < 2) return false;
            clut.grid[i] = g;
        }
        uint8_t precision;
        if (!tag.U8(size_t{offClut} + 16, &precision) || (precision != 1 && precision != 2)) return false;
        if (!ReadClutValues(tag, size_t{offClut} + 20, precision, &clut)) return false;
        out->hasClut = true;
    } else if (in != outs) {
        return false;  // without a table the channels pass straight through
    }
    if (offA != 0 && !ParseCurveSet(tag, offA, aChannels, &out->a)) return false;
    return true;
}

}  // namespace

bool ParseCurveTag(const ByteView& tag, Curve* out) {
    size_t len;
    return ParseCurveAt(tag, 0, out, &len);
}

bool ParseLutTag(const ByteView& tag, LutModel* out) {
    uint32_t type;
    if (!tag.Be32(0, &type)) return false;
    if (type == FourCC("mft1")) return ParseLegacyLut(tag, false, out);
    if (type == FourCC("mft2")) return ParseLegacyLut(tag, true, out);
    if (type == FourCC("mAB ")) return ParseModernLut(tag, true, out);
    if (type == FourCC("mBA ")) return ParseModernLut(tag, false, out);
    return false;
}

bool ParseTextTag(const ByteView& tag, std::string* out) {
    uint32_t type;
    if (!tag.Be32(0, &type)) return false;
    out->clear();
    auto takeAscii = [out](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n && p[i]; ++i) out->push_back(static_cast<char>(p[i]));
    };
    if (type == FourCC("text")) {
        if (tag.size() < 8) return false;
        takeAscii(tag.data() + 8, tag.size() - 8);
        return true;
    }
    if (type == FourCC("desc")) {
        uint32_t count;
        if (!tag.Be32(8, &count) || !tag.Has(12, count)) return false;
        takeAscii(tag.data() + 12, count);
        return true;
    }
    if (type == FourCC("mluc")) {
        uint32_t records, recordSize;
        if (!tag.Be32(8, &records) || !tag.Be32(12, &recordSize) || recordSize < 12) return false;
        if (records == 0) return true;
        if (records > (tag.size() - 16) / recordSize) return false;
        // English, United States first, then any English, then the first.
        size_t best = 0;
        int bestScore = -1;
        for (uint32_t i = 0; i < records; ++i) {
            const size_t at = 16 + size_t{i} * recordSize;
            uint16_t lang = 0, country = 0;
            tag.Be16(at, &lang);
            tag.Be16(at + 2, &country);
            const int score = (lang == 0x656E ? 2 : 0) + (country == 0x5553 ? 1 : 0);
            if (score > bestScore) bestScore = score, best = at;
        }
        uint32_t length, offset;
        if (!tag.Be32(best + 4, &length) || !tag.Be32(best + 8, &offset)) return false;
        if (!tag.Has(offset, length)) return false;
        // UTF-16 to the engine's one-byte texts: Latin-1 as it is, other
        // characters as '?'.
        for (size_t i = 0; i + 1 < length; i += 2) {
            uint16_t ch = 0;
            tag.Be16(offset + i, &ch);
            if (ch == 0) break;
            out->push_back(ch < 256 ? static_cast<char>(ch) : '?');
        }
        return true;
    }
    return false;
}

// ---- the profile --------------------------------------------------------

std::unique_ptr<Profile> Profile::Parse(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < kHeaderSize + 4) return Fail(error, "shorter than a profile header"), nullptr;
    ByteView all(data, size);
    uint32_t declared = 0;
    all.Be32(0, &declared);
    if (declared < kHeaderSize + 4) return Fail(error, "the header's size is too small"), nullptr;
    if (declared > size) return Fail(error, "the profile is shorter than its header says"), nullptr;
    std::unique_ptr<Profile> p(new Profile);
    p->bytes_.assign(data, data + declared);
    const ByteView v(p->bytes_.data(), p->bytes_.size());
    IccHeader& h = p->header_;
    uint32_t magic;
    v.Be32(0, &h.size);
    v.Be32(4, &h.cmm);
    v.Be32(8, &h.version);
    v.Be32(12, &h.deviceClass);
    v.Be32(16, &h.colourSpace);
    v.Be32(20, &h.pcs);
    for (int i = 0; i < 6; ++i) v.Be16(24 + 2 * i, &h.date[i]);
    v.Be32(36, &magic);
    v.Be32(40, &h.platform);
    v.Be32(44, &h.flags);
    v.Be32(48, &h.manufacturer);
    v.Be32(52, &h.model);
    uint32_t hi, lo;
    v.Be32(56, &hi);
    v.Be32(60, &lo);
    h.attributes = uint64_t{hi} << 32 | lo;
    v.Be32(64, &h.intent);
    for (int i = 0; i < 3; ++i) v.Be32(68 + 4 * i, &h.illuminant[i]);
    v.Be32(80, &h.creator);
    std::copy(p->bytes_.begin() + 84, p->bytes_.begin() + 100, h.id);

    if (magic != FourCC("acsp")) return Fail(error, "no profile signature"), nullptr;
    // Versions 2 to 4 as they say; 0 and 5 are read by their tags (writers
    // that put 5, or nothing, over ordinary version 2 and 4 tags).
    const uint32_t major = h.version >> 24;
    if (major == 1 || major > 5) return Fail(error, "an unknown profile version"), nullptr;
    switch (h.deviceClass) {
        case FourCC("scnr"):
        case FourCC("mntr"):
        case FourCC("prtr"):
        case FourCC("spac"):
        case FourCC("abst"):
        case FourCC("link"):
            break;
        default:
            return Fail(error, "a device class the engine does not transform"), nullptr;
    }
    if (SpaceChannels(h.colourSpace) == 0) return Fail(error, "an unknown data colour space"), nullptr;
    if (h.deviceClass == FourCC("link")) {
        // A device link's second space is its output's, any known one.
        if (SpaceChannels(h.pcs) == 0) return Fail(error, "an unknown output colour space"), nullptr;
    } else if (!IsPcs(h.pcs)) {
        return Fail(error, "an unknown connection space"), nullptr;
    } else if (h.deviceClass == FourCC("abst") && !IsPcs(h.colourSpace)) {
        return Fail(error, "an abstract profile whose data space is not a connection space"), nullptr;
    }

    uint32_t count;
    v.Be32(kHeaderSize, &count);
    if (count > (v.size() - kHeaderSize - 4) / 12) return Fail(error, "the tag table is cut short"), nullptr;
    const size_t tableEnd = kHeaderSize + 4 + size_t{12} * count;
    for (uint32_t i = 0; i < count; ++i) {
        TagEntry t;
        const size_t at = kHeaderSize + 4 + size_t{12} * i;
        v.Be32(at, &t.signature);
        v.Be32(at + 4, &t.offset);
        v.Be32(at + 8, &t.size);
        if (t.offset < tableEnd || !v.Has(t.offset, t.size))
            return Fail(error, "a tag lies outside the profile"), nullptr;
        p->tags_.push_back(t);
    }
    if (!p->ParseModels(error)) return nullptr;
    p->tagVersion_ = major >= 2 && major <= 4 ? static_cast<int>(major) : p->VersionOfTags();
    return p;
}

int Profile::VersionOfTags() const {
    // A tag of a type that version 4 brought in makes it a version 4
    // profile; otherwise its tags are those of version 2.
    for (const TagEntry& t : tags_) {
        ByteView tag;
        uint32_t type;
        if (!TagBytes(t.signature, &tag) || !tag.Be32(0, &type)) continue;
        for (uint32_t v4 : {FourCC("mluc"), FourCC("para"), FourCC("mAB "), FourCC("mBA ")})
            if (type == v4) return 4;
    }
    return 2;
}

const TagEntry* Profile::FindTag(uint32_t signature) const {
    for (const TagEntry& t : tags_)
        if (t.signature == signature) return &t;
    return nullptr;
}

bool Profile::TagBytes(uint32_t signature, ByteView* out) const {
    const TagEntry* t = FindTag(signature);
    if (!t) return false;
    return ByteView(bytes_.data(), bytes_.size()).Sub(t->offset, t->size, out);
}

bool Profile::Text(uint32_t signature, std::string* out) const {
    out->clear();
    ByteView tag;
    return TagBytes(signature, &tag) && ParseTextTag(tag, out);
}

bool Profile::ParseModels(std::string* error) {
    // A tag counts when its type is one the signature allows; one of
    // another type is passed over as if absent (as readers pass over
    // private types), while one of an allowed type that does not parse
    // refuses the profile.
    auto typed = [this](uint32_t sig, std::initializer_list<uint32_t> types, ByteView* tag) {
        uint32_t type;
        if (!TagBytes(sig, tag) || !tag->Be32(0, &type)) return false;
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    ByteView tag;
    for (uint32_t sig : {FourCC("desc"), FourCC("dmnd"), FourCC("dmdd")}) {
        std::string text;
        if (typed(sig, {FourCC("desc"), FourCC("mluc"), FourCC("text")}, &tag) && !ParseTextTag(tag, &text))
            return Fail(error, "a description tag is malformed");
    }
    auto xyz = [&](uint32_t sig, double* out) {
        if (!typed(sig, {FourCC("XYZ ")}, &tag)) return 0;
        for (int i = 0; i < 3; ++i)
            if (!S15F16(tag, 8 + 4 * i, &out[i])) return -1;
        return 1;
    };
    if (xyz(FourCC("wtpt"), mediaWhite_) < 0) return Fail(error, "the media white point is malformed");
    const uint32_t trcSigs[3] = {FourCC("rTRC"), FourCC("gTRC"), FourCC("bTRC")};
    const uint32_t colorantSigs[3] = {FourCC("rXYZ"), FourCC("gXYZ"), FourCC("bXYZ")};
    int colorants = 0;
    for (int i = 0; i < 3; ++i) {
        if (typed(trcSigs[i], {FourCC("curv"), FourCC("para")}, &tag)) {
            trc_[i].reset(new Curve);
            if (!ParseCurveTag(tag, trc_[i].get())) return Fail(error, "a tone curve is malformed");
        }
        double c[3];
        const int got = xyz(colorantSigs[i], c);
        if (got < 0) return Fail(error, "a colorant is malformed");
        if (got > 0) {
            ++colorants;
            for (int k = 0; k < 3; ++k) colorants_[k * 3 + i] = c[k];
        }
    }
    hasColorants_ = colorants == 3;
    if (typed(FourCC("kTRC"), {FourCC("curv"), FourCC("para")}, &tag)) {
        grayTrc_.reset(new Curve);
        if (!ParseCurveTag(tag, grayTrc_.get())) return Fail(error, "the grey tone curve is malformed");
    }
    // A lookup table that does not parse, or does not fit the profile's
    // spaces, is left out: the profile still gives its header and texts,
    // and the links that would need the table fail (see BuildLink).
    const int channels = SpaceChannels(header_.colourSpace);
    const int pcsChannels = SpaceChannels(header_.pcs);
    auto lut = [&](uint32_t sig, uint32_t modern, int in, int out, std::unique_ptr<LutModel>* slot) {
        if (!typed(sig, {FourCC("mft1"), FourCC("mft2"), modern}, &tag)) return;
        auto model = std::make_unique<LutModel>();
        if (ParseLutTag(tag, model.get()) && model->inputs == in && model->outputs == out)
            *slot = std::move(model);
    };
    for (int i = 0; i < 3; ++i) {
        lut(FourCC("A2B0") + i, FourCC("mAB "), channels, pcsChannels, &a2b_[i]);
        lut(FourCC("B2A0") + i, FourCC("mBA "), pcsChannels, channels, &b2a_[i]);
    }
    lut(FourCC("gamt"), FourCC("mBA "), 3, 1, &gamut_);
    return true;
}

}  // namespace sprof
