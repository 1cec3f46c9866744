/*
 * Builds the chains of stages that carry colours between device spaces and a connection space, and
 * evaluates them one pixel at a time in doubles. BuildLink turns a profile's tables, curves or
 * matrix into a Transform, and Join strings two of them together. Transform::Eval then runs the
 * stages in order, each reading the results of the one before, in an encoding whose nominal range
 * is 0..1. A Transform may also carry direct ends, a short description of its two sides for a
 * road; every append clears them, so they are set last. WritePrecomputed samples a transform into
 * a grid file, and ReadPrecomputed makes a transform of one table from it.
 */
#include "platform/sprof/core/iccxform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sprof/core/matrix3.h"

namespace sprof {

namespace {

// Multiplying by this takes the older encoding to the one used here: 65280 / 65535 becomes 1. It
// serves a* and b* as well, since their zero, 32768 / 65535, becomes 32768 / 65280 = 128 / 255.
constexpr double kLegacyLab = 65535.0 / 65280.0;  // lut16 L* of 100 is 0xFF00

// A NaN comes back as it is, since both comparisons are false; Transform::Eval therefore tests for
// finite values before it clamps.
double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// ---- connection-space arithmetic ----------------------------------------

// CIE L*a*b* from XYZ relative to D50: f(t) = cbrt(t) above (6/29)^3, a
// line below it.
double LabF(double t) {
    // The two pieces meet here: the cube root of 216/24389 is 6/29, and the line gives 2/29 +
    // 4/29. Below zero the line goes on, so a negative component still has a finite result.
    constexpr double e = 216.0 / 24389.0;
    return t > e ? std::cbrt(t) : t * (841.0 / 108.0) + 4.0 / 29.0;
}
// Switches at 6/29, the value LabF has where its own pieces meet. An L* of 0 arrives as 16/116 =
// 4/29 and gives exactly 0; a smaller f gives a negative result, which is not clipped here.
double LabFInverse(double f) { return f > 6.0 / 29.0 ? f * f * f : (108.0 / 841.0) * (f - 4.0 / 29.0); }

// Dividing by kXyzToUnit and the white makes each component relative to D50 before LabF. The white
// itself gives f = 1 three times, so L* is 100 and the result is 1, 128/255, 128/255. Colours
// beyond the encoding come out below 0 or above 1.
void UnitXyzToUnitLab(const double* in, double* out) {
    const double fx = LabF(in[0] / kXyzToUnit / kD50[0]);
    const double fy = LabF(in[1] / kXyzToUnit / kD50[1]);
    const double fz = LabF(in[2] / kXyzToUnit / kD50[2]);
    out[0] = (116.0 * fy - 16.0) / 100.0;
    out[1] = (500.0 * (fx - fy) + 128.0) / 255.0;
    out[2] = (200.0 * (fy - fz) + 128.0) / 255.0;
}

// Undoes UnitXyzToUnitLab step by step. With a* and b* at 128/255 all three f values are equal, so
// the result is the D50 white scaled by one factor.
void UnitLabToUnitXyz(const double* in, double* out) {
    const double L = in[0] * 100.0, a = in[1] * 255.0 - 128.0, b = in[2] * 255.0 - 128.0;
    const double fy = (L + 16.0) / 116.0;
    out[0] = LabFInverse(fy + a / 500.0) * kD50[0] * kXyzToUnit;
    out[1] = LabFInverse(fy) * kD50[1] * kXyzToUnit;
    out[2] = LabFInverse(fy - b / 200.0) * kD50[2] * kXyzToUnit;
}

// ---- stages -------------------------------------------------------------

class CurvesStage : public Stage {
public:
    // One curve per channel, so their number sets both the inputs and the outputs. With inverse
    // set, the same curves are read from result to argument, as the output side of a matrix
    // profile needs.
    CurvesStage(std::vector<Curve> curves, bool inverse)
        : Stage(static_cast<int>(curves.size()), static_cast<int>(curves.size())),
          curves_(std::move(curves)),
          inverse_(inverse) {}
    void Eval(const double* in, double* out) const override {
        for (int i = 0; i < inputs; ++i)
            out[i] = inverse_ ? curves_[i].Inverse(in[i]) : curves_[i].Eval(in[i]);
    }
    bool PerChannel() const override { return true; }
    // Curve::Range bounds the forward reading, so an inverse stage reports no bound. ChannelCurve
    // likewise gives null for it, or a caller would read the curve in the wrong direction.
    bool Range(int c, double lo, double hi, double* least, double* most) const override {
        return !inverse_ && curves_[c].Range(lo, hi, least, most);
    }
    const Curve* ChannelCurve(int c) const override { return inverse_ ? nullptr : &curves_[c]; }

private:
    std::vector<Curve> curves_;
    bool inverse_;
};

// out = M in + offset, 3 x 3, unclipped: what the matrix of a table gives
// goes on to the next element as it is (the element that holds values
// over 0..1 only, a table, clips at its own input).
class MatrixStage : public Stage {
public:
    // Takes twelve values: the matrix row by row, then the three offsets. Callers without an
    // offset must pass zeros in the last three.
    explicit MatrixStage(const double* m) : Stage(3, 3) { std::copy(m, m + 12, m_); }
    void Eval(const double* in, double* out) const override {
        for (int i = 0; i < 3; ++i)
            out[i] = m_[3 * i] * in[0] + m_[3 * i + 1] * in[1] + m_[3 * i + 2] * in[2] + m_[9 + i];
    }
    // The same twelve values in the same layout, owned by the stage and valid as long as it lives.
    const double* Affine() const override { return m_; }

private:
    double m_[12];
};

// Device values where one link hands them to the next (a middle link's
// output and input): a device's encoding holds 0..1.
class ClipStage : public Stage {
public:
    explicit ClipStage(int channels) : Stage(channels, channels) {}
    void Eval(const double* in, double* out) const override {
        for (int i = 0; i < inputs; ++i) out[i] = Clamp01(in[i]);
    }
    bool PerChannel() const override { return true; }
    // Clamping keeps order, so the clamped ends of the interval bound everything in between:
    // -0.2..0.5 gives 0..0.5.
    bool Range(int, double lo, double hi, double* least, double* most) const override {
        *least = Clamp01(lo);
        *most = Clamp01(hi);
        return true;
    }
};

// A factor per channel, without clipping: a lut16 L* of 65535 / 65535 leaves the scale by
// kLegacyLab at about 1.004 and goes on like that to the next stage.
class ScaleStage : public Stage {
public:
    ScaleStage(int channels, const double* factors) : Stage(channels, channels) {
        std::copy(factors, factors + channels, f_);
    }
    void Eval(const double* in, double* out) const override {
        for (int i = 0; i < inputs; ++i) out[i] = in[i] * f_[i];
    }
    bool PerChannel() const override { return true; }
    bool ChannelScale(int c, double* factor) const override {
        *factor = f_[c];
        return true;
    }
    // A negative factor swaps the ends of the interval, hence the minimum and maximum of both
    // products. A product that overflows gives no bound.
    bool Range(int c, double lo, double hi, double* least, double* most) const override {
        *least = std::min(lo * f_[c], hi * f_[c]);
        *most = std::max(lo * f_[c], hi * f_[c]);
        return std::isfinite(*least) && std::isfinite(*most);
    }

private:
    double f_[kMaxStageChannels];
};

// Needed where a step works in XYZ but the connection space is L*a*b*: before a matrix profile's
// inverse matrix or gamut test, around the absolute scaling, and between joined links.
class LabToXyzStage : public Stage {
public:
    LabToXyzStage() : Stage(3, 3) {}
    void Eval(const double* in, double* out) const override { UnitLabToUnitXyz(in, out); }
};

class XyzToLabStage : public Stage {
public:
    XyzToLabStage() : Stage(3, 3) {}
    void Eval(const double* in, double* out) const override { UnitXyzToUnitLab(in, out); }
};

// Grey to the connection space: Y from the tone curve, the white's
// chromaticity (D50), or L* with a* = b* = 0.
class GrayInStage : public Stage {
public:
    // The curve is copied into the stage, so the chain does not depend on the profile staying
    // alive.
    GrayInStage(const Curve& trc, bool lab) : Stage(1, 3), trc_(trc), lab_(lab) {}
    void Eval(const double* in, double* out) const override {
        // y is relative to the white, so it can go to LabF without dividing by a D50 component: 1
        // gives an L* of 100 and 0 gives 0.
        const double y = trc_.Eval(in[0]);
        const double xyz[3] = {kD50[0] * y * kXyzToUnit, y * kXyzToUnit, kD50[2] * y * kXyzToUnit};
        if (lab_) {
            out[0] = (116.0 * LabF(y) - 16.0) / 100.0;
            // 128/255 is the encoded zero of a* and b*, which keeps every grey neutral.
            out[1] = out[2] = 128.0 / 255.0;
        } else {
            std::copy(xyz, xyz + 3, out);
        }
    }

private:
    Curve trc_;
    bool lab_;
};

// Takes the lightness alone and drops the colour: a* and b*, or X and Z, have no effect on the
// grey. The tone curve is then read backwards, the reverse of GrayInStage.
class GrayOutStage : public Stage {
public:
    GrayOutStage(const Curve& trc, bool lab) : Stage(3, 1), trc_(trc), lab_(lab) {}
    void Eval(const double* in, double* out) const override {
        // Both branches give Y relative to the white. An encoded L* of 0.5 is 50, so f is 66/116 =
        // 0.569 and Y is about 0.184.
        const double y = lab_ ? LabFInverse((in[0] * 100.0 + 16.0) / 116.0) : in[1] / kXyzToUnit;
        out[0] = trc_.Inverse(y);
    }

private:
    Curve trc_;
    bool lab_;
};

// Out of gamut of a matrix display: a linear channel outside 0..1.
class MatrixGamutStage : public Stage {
public:
    // Takes nine values without offsets, the inverse of the plain colorants. Its input must be
    // XYZ, which is why GamutLink puts a conversion before it when the connection space is L*a*b*.
    explicit MatrixGamutStage(const double* inverse) : Stage(3, 1) { std::copy(inverse, inverse + 9, m_); }
    void Eval(const double* in, double* out) const override {
        // A channel may stray about 0.002 past either end, so small rounding errors do not mark
        // colours on the edge of the gamut: 1.001 passes, 1.003 is outside.
        constexpr double kSlack = 1.0 / 512;
        bool outside = false;
        for (int i = 0; i < 3; ++i) {
            // The matrix has no offset, so dividing the sum by kXyzToUnit equals dividing each
            // input first.
            const double v = (m_[3 * i] * in[0] + m_[3 * i + 1] * in[1] + m_[3 * i + 2] * in[2]) / kXyzToUnit;
            outside = outside || v < -kSlack || v > 1 + kSlack;
        }
        out[0] = outside ? 1.0 : 0.0;
    }

private:
    double m_[9];
};

// Multilinear over leading inputs, tetrahedral over the last three (linear
// and bilinear for tables of one or two inputs). Tables over L*a*b* are
// interpolated trilinearly: the tetrahedra of a Lab grid cut across the
// neutral axis and tint the greys.
class ClutStage : public Stage {
public:
    // The base class reads the table's size before the pointer is moved into c_; bases are
    // initialized before members.
    ClutStage(std::shared_ptr<const Clut> clut, bool trilinear)
        : Stage(clut->inputs, clut->outputs), c_(std::move(clut)), trilinear_(trilinear) {
        // The last input varies fastest in the values, with the outputs of a node side by side. A
        // 9 x 9 x 9 table of four outputs has strides of 324, 36 and 4 floats.
        size_t s = c_->outputs;
        for (int i = c_->inputs - 1; i >= 0; --i) {
            stride_[i] = s;
            s *= c_->grid[i];
        }
    }
    void Eval(const double* in, double* out) const override { Interp(0, 0, in, out); }
    const Clut* Table() const override { return c_.get(); }
    bool Trilinear() const override { return trilinear_; }

private:
    // Finds the cell of v along one input and the place within it. On a grid of 5 points, 0.6 lies
    // at 2.4, giving index 2 and fraction 0.4. The upper end is taken as the far side of the last
    // cell, so 1 gives index 3 and fraction 1, and index + 1 stays on the grid. The grid needs at
    // least two points.
    void Locate(int dim, double v, size_t* index, double* frac) const {
        const int last = c_->grid[dim] - 1;
        const double pos = Clamp01(v) * last;
        int i = static_cast<int>(pos);
        if (i >= last) i = last - 1;
        *index = static_cast<size_t>(i);
        *frac = pos - i;
    }

    // Handles the inputs from dim onwards; base is the offset in the values already fixed by the
    // inputs before dim.
    void Interp(int dim, size_t base, const double* in, double* out) const {
        const int n = c_->outputs;
        const float* v = c_->values.data();
        const int remaining = c_->inputs - dim;
        // Each input beyond the last three blends two slices, found by recursion with their own
        // buffers. Four inputs cost two lookups over three inputs, five cost four.
        if (remaining > 3) {
            size_t i;
            double f;
            Locate(dim, in[dim], &i, &f);
            double lo[kMaxStageChannels], hi[kMaxStageChannels];
            Interp(dim + 1, base + i * stride_[dim], in, lo);
            Interp(dim + 1, base + (i + 1) * stride_[dim], in, hi);
            for (int k = 0; k < n; ++k) out[k] = lo[k] + f * (hi[k] - lo[k]);
            return;
        }
        // Trilinear reading weighs all eight corners of the cell. The order of the tests matters:
        // a table that is not trilinear falls through to the tetrahedral case below.
        if (remaining == 3 && trilinear_) {
            size_t idx[3];
            double f[3];
            for (int d = 0; d < 3; ++d) {
                Locate(dim + d, in[dim + d], &idx[d], &f[d]);
                base += idx[d] * stride_[dim + d];
            }
            for (int k = 0; k < n; ++k) out[k] = 0;
            // Each bit of corner picks the near or far side of one axis: corner 5 is far on axes 0
            // and 2, with weight f0 * (1 - f1) * f2. The eight weights sum to 1.
            for (int corner = 0; corner < 8; ++corner) {
                double w = 1;
                size_t at = base;
                for (int d = 0; d < 3; ++d) {
                    const bool far = corner >> d & 1;
                    w *= far ? f[d] : 1 - f[d];
                    if (far) at += stride_[dim + d];
                }
                // On a node a single corner keeps a weight, 1, so the stored value comes back
                // unchanged.
                if (w == 0) continue;
                for (int k = 0; k < n; ++k) out[k] += w * v[at + k];
            }
            return;
        }
        if (remaining == 3) {
            size_t idx[3];
            double f[3];
            size_t s[3];
            for (int d = 0; d < 3; ++d) {
                Locate(dim + d, in[dim + d], &idx[d], &f[d]);
                s[d] = stride_[dim + d];
                base += idx[d] * s[d];
            }
            // Visit the corners from the base towards the far one, adding
            // the axes in the order of their fractions, largest first.
            int order[3] = {0, 1, 2};
            // Three compare-and-swap steps sort the three fractions. The order of equal ones does
            // not matter, because the corner between them gets the weight 0.
            if (f[order[0]] < f[order[1]]) std::swap(order[0], order[1]);
            if (f[order[1]] < f[order[2]]) std::swap(order[1], order[2]);
            if (f[order[0]] < f[order[1]]) std::swap(order[0], order[1]);
            const size_t c1 = base + s[order[0]];
            const size_t c2 = c1 + s[order[1]];
            const size_t c3 = c2 + s[order[2]];
            // Fractions 0.2, 0.7, 0.5 are ordered as axes 1, 2, 0 and give the weights 0.3, 0.2,
            // 0.3, 0.2. The weights are not negative and sum to 1, so a result stays within its
            // corners' values. With equal fractions just the base and the far corner count.
            const double w0 = 1 - f[order[0]], w1 = f[order[0]] - f[order[1]], w2 = f[order[1]] - f[order[2]],
                         w3 = f[order[2]];
            for (int k = 0; k < n; ++k)
                out[k] = w0 * v[base + k] + w1 * v[c1 + k] + w2 * v[c2 + k] + w3 * v[c3 + k];
            return;
        }
        if (remaining == 2) {
            size_t i0, i1;
            double f0, f1;
            Locate(dim, in[dim], &i0, &f0);
            Locate(dim + 1, in[dim + 1], &i1, &f1);
            // a and b lie one step apart along the second input; c and d are the same pair one
            // step further along the first.
            const size_t a = base + i0 * stride_[dim] + i1 * stride_[dim + 1];
            const size_t b = a + stride_[dim + 1], c = a + stride_[dim], d = c + stride_[dim + 1];
            for (int k = 0; k < n; ++k) {
                const double top = v[a + k] + f1 * (v[b + k] - v[a + k]);
                const double bottom = v[c + k] + f1 * (v[d + k] - v[c + k]);
                out[k] = top + f0 * (bottom - top);
            }
            return;
        }
        // One input is left, so this is a straight line between two neighbouring nodes.
        size_t i;
        double f;
        Locate(dim, in[dim], &i, &f);
        const size_t a = base + i * stride_[dim], b = a + stride_[dim];
        for (int k = 0; k < n; ++k) out[k] = v[a + k] + f * (v[b + k] - v[a + k]);
    }

    // Shared ownership keeps the table alive for the pointer that Table() hands out, which is
    // valid as long as the stage.
    std::shared_ptr<const Clut> c_;
    bool trilinear_;
    // Step in floats, not nodes, from one grid point to the next along each input.
    size_t stride_[16] = {};
};

// ---- links --------------------------------------------------------------

void AppendCurves(Transform* t, const std::vector<Curve>& curves) {
    // A set that is identity throughout adds no stage, which leaves a shorter chain for a road to
    // match. One curve of another kind keeps the whole set, since a stage covers all channels.
    const bool identity = std::all_of(curves.begin(), curves.end(),
                                      [](const Curve& c) { return c.kind() == Curve::kIdentity; });
    if (!curves.empty() && !identity) t->Append(std::make_shared<CurvesStage>(curves, false));
}

void AppendScale(Transform* t, double factor) {
    const double f[3] = {factor, factor, factor};
    t->Append(std::make_shared<ScaleStage>(3, f));
}

// The stages of a lookup-table tag from space in to space out, in the
// order its type runs them.
void AppendLut(Transform* t, const LutModel& lut, uint32_t in, uint32_t out) {
    // The table is copied, so the stage outlives the LutModel it came from. The space that enters
    // the whole tag, not the stage before the table, decides whether it is read trilinearly.
    auto clut = [&] {
        if (lut.hasClut)
            t->Append(std::make_shared<ClutStage>(std::make_shared<Clut>(lut.clut), in == kSpaceLab));
    };
    auto matrix = [&] {
        if (lut.hasMatrix) t->Append(std::make_shared<MatrixStage>(lut.matrix));
    };
    const bool legacy = lut.type == LutModel::kLut16;
    switch (lut.type) {
        case LutModel::kLut8:
        case LutModel::kLut16:
            // The table was built for the older encoding, so an incoming L*a*b* value is scaled
            // down to it before the first curves, and the results are scaled back up after the
            // last. The 8-bit type needs neither step.
            if (legacy && in == kSpaceLab) AppendScale(t, 1.0 / kLegacyLab);
            // For these two types the matrix applies to XYZ input alone; for any other input space
            // it is left out even if the tag holds one.
            if (in == kSpaceXYZ) matrix();
            AppendCurves(t, lut.a);
            clut();
            AppendCurves(t, lut.b);
            if (legacy && out == kSpaceLab) AppendScale(t, kLegacyLab);
            break;
        case LutModel::kAtoB:
            AppendCurves(t, lut.a);
            clut();
            AppendCurves(t, lut.m);
            matrix();
            AppendCurves(t, lut.b);
            break;
        // The mirror of kAtoB: the b curves stand at the connection space and the a curves at the
        // device in both types, so the order is reversed.
        case LutModel::kBtoA:
            AppendCurves(t, lut.b);
            matrix();
            AppendCurves(t, lut.m);
            clut();
            AppendCurves(t, lut.a);
            break;
    }
}

// The table of the intent, else the first of intents 0 to 2 that the
// profile has; *broken when the one chosen is stored but unusable.
const LutModel* PickLut(const LutModel* (Profile::*get)(int) const, uint32_t firstSig, const Profile& p,
                        int intent, bool* broken) {
    // Absolute colorimetry reads the relative table; AppendAbsolute supplies the difference as a
    // scale by the media white.
    const int wanted = intent == kAbsolute ? kRelative : intent;
    *broken = false;
    // Trying the wanted intent a second time does no harm: the loop gets past it only when the
    // profile lacks both the table and its tag.
    for (int i : {wanted, 0, 1, 2}) {
        if (const LutModel* lut = (p.*get)(i)) return lut;
        // The tag is there but gave no model. The search stops instead of falling back, so a
        // damaged table is reported and not replaced by another intent's.
        if (p.FindTag(firstSig + i)) {
            *broken = true;
            return nullptr;
        }
    }
    return nullptr;
}

// The media white that absolute colorimetry scales by. Version 2 display
// profiles keep the display's own white in 'wtpt' while their connection
// values are already relative to it, so they count as D50.
void MediaWhite(const Profile& p, double* white) {
    // With D50 as the white, the factors in AppendAbsolute are all 1 and absolute colorimetry
    // equals relative.
    const bool oldDisplay = p.tagVersion() < 4 && p.header().deviceClass == FourCC("mntr");
    for (int i = 0; i < 3; ++i) white[i] = oldDisplay ? kD50[i] : p.mediaWhite()[i];
}

// False with a sentence when the media white cannot scale: a white with
// a component of zero or below would give colours of no finite value.
bool AppendAbsolute(Transform* t, const Profile& p, bool toPcs, std::string* error) {
    double white[3], f[3];
    MediaWhite(p, white);
    // Written as a negated test so that a NaN component is refused too. It comes before the first
    // append, so a failure leaves the chain as it was.
    if (!(white[0] > 0 && white[1] > 0 && white[2] > 0))
        return Fail(error,
                    "the profile's media white point has a component of zero or below, so absolute "
                    "colorimetry cannot scale by it");
    // The two directions are reciprocal, so going in and out by the same profile cancels. With a
    // white whose Y is 0.8, a relative Y of 1 becomes 0.8 on the way in, and 0.8 becomes 1 on the
    // way out.
    for (int i = 0; i < 3; ++i) f[i] = toPcs ? white[i] / kD50[i] : kD50[i] / white[i];
    // The scaling holds for XYZ, so an L*a*b* connection space is converted before it and back
    // after it.
    const bool lab = p.header().pcs == kSpaceLab;
    if (lab) t->Append(std::make_shared<LabToXyzStage>());
    t->Append(std::make_shared<ScaleStage>(3, f));
    if (lab) t->Append(std::make_shared<XyzToLabStage>());
    return true;
}

// Tries a lookup table first, then curves and matrix, then a grey curve. An unusable table ends
// the search with an error even if the profile has a matrix as well.
std::unique_ptr<Transform> InputLink(const Profile& p, int intent, std::string* error) {
    const IccHeader& h = p.header();
    auto t = std::make_unique<Transform>(h.colourSpace, h.pcs);
    const int channels = SpaceChannels(h.colourSpace);
    bool broken, shaper = false, table = false;
    if (const LutModel* lut = PickLut(&Profile::a2b, FourCC("A2B0"), p, intent, &broken)) {
        AppendLut(t.get(), *lut, h.colourSpace, h.pcs);
        table = true;
    } else if (broken) {
        Fail(error, "the profile's device-to-connection table is unusable");
        return nullptr;
    } else if (channels == 3 && p.hasMatrixShaper()) {
        t->Append(std::make_shared<CurvesStage>(std::vector<Curve>{p.trc(0), p.trc(1), p.trc(2)}, false));
        // The last three values stay zero, as colorants have no offset; the nine others are scaled
        // so the matrix gives encoded XYZ directly.
        double m[12] = {};
        for (int i = 0; i < 9; ++i) m[i] = p.colorants()[i] * kXyzToUnit;
        t->Append(std::make_shared<MatrixStage>(m));
        if (h.pcs == kSpaceLab) t->Append(std::make_shared<XyzToLabStage>());
        shaper = true;
    } else if (channels == 1 && p.hasGrayTrc()) {
        t->Append(std::make_shared<GrayInStage>(p.grayTrc(), h.pcs == kSpaceLab));
    } else {
        Fail(error, "the profile has no device-to-connection transform");
        return nullptr;
    }
    // Abstract profiles and device links have no medium of their own.
    if (intent == kAbsolute && !p.isAbstract() && !p.isDeviceLink()) {
        // The scale goes last, on the connection side. A matrix profile then gets no direct ends,
        // because ShaperEnd describes curves and colorants without the white's scale.
        if (!AppendAbsolute(t.get(), p, true, error)) return nullptr;
    } else if (shaper) {
        t->SetDirectEnds(ShaperEnd(p), PcsEnd(h.pcs));
    }
    // A device table's stages, read by the direct road where they fit it.
    if (channels == 4 || (channels == 3 && table && !IsPcs(h.colourSpace)))
        t->SetDirectEnds(SampledEnd(*t), PcsEnd(h.pcs));
    return t;
}

// Runs from the connection space to the device and tries the same kinds of data in the same order
// as InputLink, each in reverse.
std::unique_ptr<Transform> OutputLink(const Profile& p, int intent, std::string* error) {
    const IccHeader& h = p.header();
    if (p.isDeviceLink()) {
        Fail(error, "a device link is one transform, from its data space to its output space");
        return nullptr;
    }
    auto t = std::make_unique<Transform>(h.pcs, h.colourSpace);
    // Colours arrive absolute, so they are made relative to the medium before any table or matrix
    // sees them.
    if (intent == kAbsolute && !p.isAbstract() && !AppendAbsolute(t.get(), p, false, error)) return nullptr;
    const int channels = SpaceChannels(h.colourSpace);
    bool broken, shaper = false;
    if (const LutModel* lut = PickLut(&Profile::b2a, FourCC("B2A0"), p, intent, &broken)) {
        AppendLut(t.get(), *lut, h.pcs, h.colourSpace);
    } else if (broken) {
        Fail(error, "the profile's connection-to-device table is unusable");
        return nullptr;
    } else if (channels == 3 && p.hasMatrixShaper()) {
        double inverse[9];
        // Colorants that lie in one plane have no inverse, and the link fails here instead of
        // giving values that are not finite.
        if (!Invert3x3(p.colorants(), inverse)) {
            Fail(error, "the colorants cannot be inverted");
            return nullptr;
        }
        if (h.pcs == kSpaceLab) t->Append(std::make_shared<LabToXyzStage>());
        double m[12] = {};
        // The input is encoded XYZ while the inverse expects plain XYZ, hence the division. The
        // curves follow the matrix and are read backwards.
        for (int i = 0; i < 9; ++i) m[i] = inverse[i] / kXyzToUnit;
        t->Append(std::make_shared<MatrixStage>(m));
        t->Append(std::make_shared<CurvesStage>(std::vector<Curve>{p.trc(0), p.trc(1), p.trc(2)}, true));
        shaper = true;
    } else if (channels == 1 && p.hasGrayTrc()) {
        t->Append(std::make_shared<GrayOutStage>(p.grayTrc(), h.pcs == kSpaceLab));
    } else if (p.isAbstract() && h.colourSpace == h.pcs) {
        // Abstract profiles need carry only A2B0: their effect applies
        // wherever they stand in a chain.
        return InputLink(p, intent, error);
    } else {
        Fail(error, "the profile has no connection-to-device transform");
        return nullptr;
    }
    // The absolute scaling comes first, so the ends only stand for the
    // other intents.
    if (shaper && intent != kAbsolute) t->SetDirectEnds(PcsEnd(h.pcs), ShaperEnd(p));
    return t;
}

std::unique_ptr<Transform> GamutLink(const Profile& p, std::string* error) {
    const IccHeader& h = p.header();
    auto t = std::make_unique<Transform>(h.pcs, kSpaceMask);
    // Prefers the stored gamut table. A tag that is present but unusable is an error; the matrix
    // test further down is for profiles without the tag.
    if (const LutModel* lut = p.gamut()) {
        AppendLut(t.get(), *lut, h.pcs, kSpaceMask);
        return t;
    }
    if (p.FindTag(FourCC("gamt"))) {
        Fail(error, "the profile's gamut table is unusable");
        return nullptr;
    }
    double inverse[9];
    // The inverse is filled by the last condition, so it may be read only inside this branch.
    // Colorants without an inverse end in the error below.
    if (SpaceChannels(h.colourSpace) == 3 && p.hasMatrixShaper() && Invert3x3(p.colorants(), inverse)) {
        if (h.pcs == kSpaceLab) t->Append(std::make_shared<LabToXyzStage>());
        t->Append(std::make_shared<MatrixGamutStage>(inverse));
        return t;
    }
    Fail(error, "the profile has no gamut table");
    return nullptr;
}

}  // namespace

// ---- transforms ---------------------------------------------------------

Transform::Transform(uint32_t inSpace, uint32_t outSpace)
    : inSpace_(inSpace),
      outSpace_(outSpace),
      inputs_(SpaceChannels(inSpace)),
      outputs_(SpaceChannels(outSpace)) {}

Transform::~Transform() = default;

// The ends describe the whole chain, so a further stage would make them untrue. Callers must set
// them after the last append.
void Transform::Append(std::shared_ptr<const Stage> stage) {
    SetDirectEnds(nullptr, nullptr);
    stages_.push_back(std::move(stage));
}

// The stages are shared with the other transform, not copied; they are const, so both chains can
// use them.
void Transform::AppendAll(const Transform& other) {
    SetDirectEnds(nullptr, nullptr);
    for (const auto& s : other.stages_) stages_.push_back(s);
}

void Transform::SetDirectEnds(std::shared_ptr<const DirectEnd> head, std::shared_ptr<const DirectEnd> tail) {
    directHead_ = std::move(head);
    directTail_ = std::move(tail);
}

const Road* Transform::road(int slot, MakeRoad make) const {
    // The lock is held while make runs, so threads asking at the same time wait for one result.
    // For the same reason make must not call road() on this transform, since the mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(roadLock_);
    // A separate flag remembers that a road was refused, so a null answer is not worked out again.
    // Appending does not reset it, so the chain must be complete before the first call.
    if (!asked_[slot]) {
        roads_[slot] = make(*this);
        asked_[slot] = true;
    }
    return roads_[slot].get();
}

std::shared_ptr<const DirectEnd> Transform::directHead() const {
    // An empty chain within one space changes nothing but the clamping, so the connection space
    // itself can stand as its end. PcsEnd gives null for a device space.
    if (!directHead_ && stages_.empty() && inSpace_ == outSpace_) return PcsEnd(inSpace_);
    return directHead_;
}

std::shared_ptr<const DirectEnd> Transform::directTail() const {
    if (!directTail_ && stages_.empty() && inSpace_ == outSpace_) return PcsEnd(outSpace_);
    return directTail_;
}

// Clamps the inputs but not the results. Two buffers take turns as source and target, and after
// the last swap cur points at the final values; with no stages it is the clamped input.
void Transform::EvalUnclamped(const double* in, double* out) const {
    double a[kMaxStageChannels], b[kMaxStageChannels];
    for (int i = 0; i < inputs_; ++i) a[i] = Clamp01(in[i]);
    double* cur = a;
    double* next = b;
    for (const auto& s : stages_) {
        s->Eval(cur, next);
        std::swap(cur, next);
    }
    std::copy(cur, cur + outputs_, out);
}

void Transform::Eval(const double* in, double* out) const {
    EvalUnclamped(in, out);
    // The test for finite values comes first, so an infinity becomes 0 and not 1, and NaN does not
    // get through.
    for (int i = 0; i < outputs_; ++i) out[i] = std::isfinite(out[i]) ? Clamp01(out[i]) : 0.0;
}

// The intent is checked for every kind, though a gamut link does not use it. On failure the result
// is null and error receives a sentence.
std::unique_ptr<Transform> BuildLink(const Profile& profile, int intent, LinkKind kind, std::string* error) {
    if (intent < kPerceptual || intent > kAbsolute) {
        Fail(error, "an unknown rendering intent");
        return nullptr;
    }
    switch (kind) {
        case kInputLink:
            return InputLink(profile, intent, error);
        case kOutputLink:
            return OutputLink(profile, intent, error);
        case kGamutLink:
            return GamutLink(profile, error);
        case kSimulationLink: {
            // What the device makes of a colour: out to the device and back.
            if (profile.isAbstract()) {
                Fail(error, "an abstract profile has no device to simulate");
                return nullptr;
            }
            // The input link is built only if the output link succeeded. The two meet in the
            // device space, so Join puts a clip between them and the simulation stays within what
            // the device can encode.
            auto out = OutputLink(profile, intent, error);
            auto in = out ? InputLink(profile, intent, error) : nullptr;
            return in ? Join(*out, *in, error) : nullptr;
        }
    }
    // Reached only by a kind that none of the cases covers, since each of them returns.
    Fail(error, "an unknown link kind");
    return nullptr;
}

// The spaces where the links meet must be equal, or both be connection spaces, which can be
// converted into each other.
std::unique_ptr<Transform> Join(const Transform& a, const Transform& b, std::string* error) {
    if (a.outSpace() != b.inSpace() && !(IsPcs(a.outSpace()) && IsPcs(b.inSpace()))) {
        Fail(error, "the first transform's output space is not the second's input space");
        return nullptr;
    }
    auto t = std::make_unique<Transform>(a.inSpace(), b.outSpace());
    t->AppendAll(a);
    // Connection values pass on unclipped, so colours outside the encoding survive the join;
    // device values are held to 0..1 as a real encoding would.
    if (!IsPcs(a.outSpace())) t->Append(std::make_shared<ClipStage>(a.outputs()));
    if (a.outSpace() == kSpaceXYZ && b.inSpace() == kSpaceLab) t->Append(std::make_shared<XyzToLabStage>());
    if (a.outSpace() == kSpaceLab && b.inSpace() == kSpaceXYZ) t->Append(std::make_shared<LabToXyzStage>());
    t->AppendAll(b);
    // Chains that meet in the connection space keep their outer ends (the
    // conversion between the two connection spaces is exact both ways).
    const auto meetA = a.directTail();
    const auto meetB = b.directHead();
    // A shaper at the meeting point means the links meet in a device space, where the clip between
    // them matters and the outer ends alone would not describe the chain. The ends are set after
    // both appends, which clear them.
    if (meetA && meetB && meetA->kind != DirectEnd::kShaper && meetB->kind != DirectEnd::kShaper)
        t->SetDirectEnds(a.directHead(), b.directTail());
    return t;
}

// A chain without stages: evaluating it just clamps to 0..1. The result is null for a device
// space.
std::unique_ptr<Transform> PcsIdentity(uint32_t space) {
    if (!IsPcs(space)) return nullptr;
    auto t = std::make_unique<Transform>(space, space);
    t->SetDirectEnds(PcsEnd(space), PcsEnd(space));
    return t;
}

// ---- the ends a direct road can take ------------------------------------

std::shared_ptr<const DirectEnd> ShaperEnd(const Profile& p) {
    // Null unless the profile has three channels with curves and colorants. Curves are kept
    // forward and colorants plain, so the same end serves as the head of an input link and the
    // tail of an output link.
    if (SpaceChannels(p.header().colourSpace) != 3 || !p.hasMatrixShaper()) return nullptr;
    auto e = std::make_shared<DirectEnd>();
    e->kind = DirectEnd::kShaper;
    e->curves = {p.trc(0), p.trc(1), p.trc(2)};
    std::copy(p.colorants(), p.colorants() + 9, e->colorants);
    return e;
}

std::shared_ptr<const DirectEnd> SampledEnd(const Transform& link) {
    // The end is stored in the link itself, so it holds a transform of its own that shares the
    // stages. Pointing back at the link would make the two own each other.
    auto stages = std::make_shared<Transform>(link.inSpace(), link.outSpace());
    stages->AppendAll(link);
    auto e = std::make_shared<DirectEnd>();
    e->kind = DirectEnd::kSampled;
    e->stages = std::move(stages);
    return e;
}

std::shared_ptr<const DirectEnd> PcsEnd(uint32_t space) {
    // Null for a device space, so callers may pass any space and get no end where none applies.
    if (!IsPcs(space)) return nullptr;
    auto e = std::make_shared<DirectEnd>();
    e->kind = space == kSpaceLab ? DirectEnd::kLab : DirectEnd::kXyz;
    return e;
}

// ---- precomputed transforms ---------------------------------------------

namespace {
// Four bytes of signature, two words, two colour spaces of four bytes and four more words: 4 + 4 +
// 8 + 8.
constexpr size_t kPtHeader = 24;
// The file's words are little-endian but for the two colour spaces, which
// are stored as profiles store signatures. A word wider than 16 bits keeps
// its low 16.
void PutLe16(std::vector<uint8_t>* b, unsigned v) { halvo::AppendLe16(b, static_cast<uint16_t>(v)); }
}  // namespace

// Returns an empty vector for a transform without exactly three inputs, for too many outputs, or
// for a grid or bit depth the format does not take.
std::vector<uint8_t> WritePrecomputed(const Transform& t, int gridPoints, int bits) {
    std::vector<uint8_t> b;
    if (t.inputs() != 3 || t.outputs() < 1 || t.outputs() > static_cast<int>(kMaxBufferChannels) ||
        gridPoints < 2 || gridPoints > 255 || (bits != 8 && bits != 16))
        return b;
    for (char c : {'S', 'P', 'P', 'T'}) b.push_back(static_cast<uint8_t>(c));
    PutLe16(&b, 1);
    PutLe16(&b, gridPoints);
    halvo::AppendBe32(&b, t.inSpace());
    halvo::AppendBe32(&b, t.outSpace());
    PutLe16(&b, 3);
    PutLe16(&b, t.outputs());
    PutLe16(&b, bits);
    // Fills the header up to kPtHeader, where the samples begin; ReadPrecomputed does not look at
    // it.
    PutLe16(&b, 0);
    double in[3], out[kMaxStageChannels];
    for (int i = 0; i < gridPoints; ++i)
        for (int j = 0; j < gridPoints; ++j)
            for (int k = 0; k < gridPoints; ++k) {
                // The first input changes slowest and the last fastest, the order ClutStage
                // strides expect. Dividing by gridPoints - 1 puts the last node exactly at 1.
                in[0] = static_cast<double>(i) / (gridPoints - 1);
                in[1] = static_cast<double>(j) / (gridPoints - 1);
                in[2] = static_cast<double>(k) / (gridPoints - 1);
                t.Eval(in, out);
                for (int c = 0; c < t.outputs(); ++c) {
                    // Adding 0.5 rounds to the nearest level. Eval has already held the value to
                    // 0..1, so 1 gives 255.5 and is cut to 255 without overflow.
                    if (bits == 8)
                        b.push_back(static_cast<uint8_t>(out[c] * 255.0 + 0.5));
                    else
                        PutLe16(&b, static_cast<unsigned>(out[c] * 65535.0 + 0.5));
                }
            }
    return b;
}

// Checks the header and the exact size before it allocates the grid; any failure returns null with
// a sentence in error.
std::unique_ptr<Transform> ReadPrecomputed(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < kPtHeader || std::memcmp(data, "SPPT", 4) != 0) {
        Fail(error, "not a precomputed transform");
        return nullptr;
    }
    const ByteView v(data, size);
    // A word that cannot be read counts as 0, which the checks below refuse for each of these
    // fields.
    const unsigned version = v.Le16Or(4, 0), points = v.Le16Or(6, 0);
    uint32_t inSpace = 0, outSpace = 0;
    v.Be32(8, &inSpace);
    v.Be32(12, &outSpace);
    const unsigned inputs = v.Le16Or(16, 0), outputs = v.Le16Or(18, 0), bits = v.Le16Or(20, 0);
    if (version != 1 || points < 2 || points > 255 || inputs != 3 || (bits != 8 && bits != 16) ||
        SpaceChannels(inSpace) != 3 || outputs < 1 || outputs > kMaxBufferChannels ||
        SpaceChannels(outSpace) != static_cast<int>(outputs)) {
        Fail(error, "a precomputed transform of an unknown form");
        return nullptr;
    }
    // Starting from size_t makes the whole product use that type; the limits checked above keep it
    // to 255 x 255 x 255 nodes times the outputs.
    const size_t samples = size_t{points} * points * points * outputs;
    // The grid must fill the rest exactly: spare bytes are refused as well as missing ones. The
    // reads below therefore stay within the data and do not meet their default of 0.
    if (size - kPtHeader != samples * (bits / 8)) {
        Fail(error, "the precomputed grid does not fill the file");
        return nullptr;
    }
    auto clut = std::make_shared<Clut>();
    clut->inputs = 3;
    clut->outputs = static_cast<int>(outputs);
    clut->grid[0] = clut->grid[1] = clut->grid[2] = static_cast<int>(points);
    clut->values.resize(samples);
    ByteView grid;
    v.From(kPtHeader, &grid);
    // The largest stored level becomes exactly 1, the reverse of the scaling in WritePrecomputed.
    for (size_t i = 0; i < samples; ++i)
        clut->values[i] = bits == 8 ? grid.U8Or(i, 0) / 255.0f : grid.Le16Or(2 * i, 0) / 65535.0f;
    auto t = std::make_unique<Transform>(inSpace, outSpace);
    // Stored node order matches the table's layout, so the values need no rearranging. L*a*b*
    // input is again read trilinearly, and no direct ends are set.
    t->Append(std::make_shared<ClutStage>(clut, inSpace == kSpaceLab));
    return t;
}

}  // namespace sprof
