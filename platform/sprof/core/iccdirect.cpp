#include "platform/sprof/core/iccdirect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sprof/core/iccquad.h"
#include "platform/sprof/core/iccrows.h"
#include "platform/sprof/core/icctable.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/core/matrix3.h"

namespace sprof {

namespace {

// Linear light to an 8-bit device level through a rising curve's inverse,
// without inverting it: level k starts where the curve's inverse, rounded
// to 16 bits and narrowed, first reaches k, that is at the linear value
// curve((257 k - 128.5) / 65535). Buckets of the float's exponent and top
// eight mantissa bits (each under 0.4 % wide, from 2^-24 to 1) give the
// level at the bucket's start; a curve whose inverse is steep enough to
// cross two levels inside one bucket is refused, so one comparison with
// the next threshold finishes the count.
class Quantiser {
public:
    static constexpr uint32_t kLowest = 0x33800000;  // 2^-24
    static constexpr int kShift = 15;
    static constexpr int kBuckets = ((0x3F800000 - kLowest) >> kShift) + 1;
    static constexpr float kLowestValue = 1.0f / (1 << 24);

    // Refused for a curve that does not rise strictly through 0..1 at the
    // thresholds: one that falls or leaves 0..1 anywhere, or is flat across
    // a level (a flat top), where the inverse jumps and rounding decides
    // between levels far apart.
    bool Make(const Curve& c) {
        if (!(c.Eval(1.0) > c.Eval(0.0))) return false;
        for (int k = 1; k < 256; ++k) {
            const double t = c.Eval((257.0 * k - 128.5) / 65535.0);
            if (!(t >= 0.0 && t <= 1.0)) return false;
            threshold_[k] = static_cast<float>(t);
            if (k > 1 && threshold_[k] <= threshold_[k - 1]) return false;
        }
        if (threshold_[1] <= kLowestValue) return false;
        threshold_[0] = -1.0f;
        threshold_[256] = 2.0f;  // above every clamped value
        int level = 0;
        for (int i = 0; i < kBuckets; ++i) {
            const float lo = i == 0 ? 0.0f : FromBits(kLowest + (static_cast<uint32_t>(i) << kShift));
            while (level < 255 && lo >= threshold_[level + 1]) ++level;
            start_[i] = static_cast<uint8_t>(level);
            if (i + 1 < kBuckets) {
                const float hi = FromBits(kLowest + (static_cast<uint32_t>(i + 1) << kShift));
                if (level < 254 && threshold_[level + 2] < hi) return false;
            }
        }
        return true;
    }

    // The level of v, clamped to 2^-24..1 by the caller (values below
    // 2^-24 count as 2^-24, under which no threshold lies: checked when
    // made), and its bits.
    uint8_t Level(uint32_t bits, float v) const {
        const unsigned level = start_[(bits - kLowest) >> kShift];
        return static_cast<uint8_t>(level + (v >= threshold_[level + 1]));
    }

    // The same, and whether every value within margin of v lies within one
    // level of v's (as WithinOne) by v's bucket alone, for the margin of
    // Sure: false leaves it to WithinOne.
    // A value far enough below black (w, before the clamp to v) is settled
    // too: every value within the margin of it lies below the threshold of
    // level 2.
    uint8_t Level(uint32_t bits, float v, float w, bool* sure) const {
        const uint32_t bucket = (bits - kLowest) >> kShift;
        const unsigned entry = startSure_[bucket];
        const unsigned level = entry & 0xFFu;
        const bool settled = (entry >> 8) | (w < lowSure_);
        *sure = *sure & settled;
        return static_cast<uint8_t>(level + (v >= threshold_[level + 1]));
    }

    // Marks the buckets in which every value v (2^-24..1) is settled within
    // one level by the margin: [v - margin, v + margin] reaches no
    // threshold two levels above v's level and none below the level under
    // it. A bucket holds values of its start level L and, past the next
    // threshold, of L + 1; both are checked over their parts of the
    // bucket, in doubles, with the margin widened a little.
    void Sure(double margin) {
        margin = margin * (1.0 + 1e-6) + 1e-12;
        auto settled = [this, margin](int level, double lo, double hi) {
            const bool below = level == 0 || lo - margin >= threshold_[level - 1];
            const bool above = level >= 254 || hi + margin < threshold_[level + 2];
            return below && above;
        };
        for (int i = 0; i < kBuckets; ++i) {
            const double lo = FromBits(kLowest + (static_cast<uint32_t>(i) << kShift));
            const double hi =
                i + 1 < kBuckets ? FromBits(kLowest + (static_cast<uint32_t>(i + 1) << kShift)) : 1.0;
            const int level = start_[i];
            const double next = threshold_[level + 1];
            bool ok = settled(level, lo, std::min(hi, next));
            if (level < 255 && next <= hi) ok = ok && settled(level + 1, std::max(lo, next), hi);
            startSure_[i] = static_cast<uint16_t>(start_[i] | (ok ? 0x100u : 0u));
        }
        // Below threshold 2 by more than the margin, rounded down to a float:
        // the level is 0 or 1, and every value within the margin below 2.
        const double low = threshold_[2] - margin;
        lowSure_ = static_cast<float>(low);
        if (lowSure_ > low) lowSure_ = std::nextafter(lowSure_, -HUGE_VALF);
    }

    // Whether every value within margin of v (the level given is v's) lies
    // within one level of it: no threshold two levels above v up to
    // v + margin, none from one level below down to v - margin.
    bool WithinOne(uint8_t level, float v, float margin) const {
        const bool above = level >= 254 || v + margin < threshold_[level + 2];
        const bool below = level == 0 || v - margin >= threshold_[level - 1];
        return above && below;
    }

private:
    static float FromBits(uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    float threshold_[257];
    uint8_t start_[kBuckets];
    // Each bucket's start level, and 0x100 where Sure settles the bucket.
    uint16_t startSure_[kBuckets] = {};
    float lowSure_ = -HUGE_VALF;
};

// f(t) of CIE L*a*b* (cube root above (6/29)^3, a line below it) from a
// table over 0..2 with linear interpolation; the curve bends so gently
// there that the table is within 2e-5 of it. The roads that use it keep
// t inside the table (checked when made).
class LabF {
public:
    static constexpr int kSteps = 4096;
    static constexpr float kTop = 2.0f;

    LabF() {
        constexpr double e = 216.0 / 24389.0;
        for (int i = 0; i <= kSteps + 1; ++i) {
            const double t = kTop * i / kSteps;
            f_[i] = static_cast<float>(t > e ? std::cbrt(t) : t * (841.0 / 108.0) + 4.0 / 29.0);
        }
    }
    const float* table() const { return f_; }

private:
    float f_[kSteps + 2];
};
const LabF kLabF;

// Three channels in the lanes of one vector where the target has them
// (SSE2), else in three floats; every operation is branch-free, since the
// colours of an image fall on either side of a clamp or a knee at random.
#if defined(__SSE2__)
class Three {
public:
    explicit Three(float all) : v_(_mm_set1_ps(all)) {}
    Three(float a, float b, float c) : v_(_mm_set_ps(0.0f, c, b, a)) {}
    float operator[](int i) const {
        alignas(16) float f[4];
        _mm_store_ps(f, v_);
        return f[i];
    }
    template <int i>
    Three Broadcast() const {
        return Three(_mm_shuffle_ps(v_, v_, _MM_SHUFFLE(i, i, i, i)));
    }
    void Bits(uint32_t* out) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_castps_si128(v_));
    }
    // Four floats: the three channels and one more.
    void Store(float* out) const { _mm_storeu_ps(out, v_); }
    // Truncated towards zero.
    void Ints(int32_t* out) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(v_)); }
    friend Three operator+(Three a, Three b) { return Three(_mm_add_ps(a.v_, b.v_)); }
    friend Three operator-(Three a, Three b) { return Three(_mm_sub_ps(a.v_, b.v_)); }
    friend Three operator*(Three a, Three b) { return Three(_mm_mul_ps(a.v_, b.v_)); }
    // Min(1, x) and Max(floor, x) give the constant for a NaN x.
    friend Three Min(Three limit, Three x) { return Three(_mm_min_ps(x.v_, limit.v_)); }
    friend Three Max(Three limit, Three x) { return Three(_mm_max_ps(x.v_, limit.v_)); }
    // a where x > knee, else b.
    friend Three Above(Three x, Three knee, Three a, Three b) {
        const __m128 m = _mm_cmpgt_ps(x.v_, knee.v_);
        return Three(_mm_or_ps(_mm_and_ps(m, a.v_), _mm_andnot_ps(m, b.v_)));
    }

private:
    explicit Three(__m128 v) : v_(v) {}
    __m128 v_;
};
#else
class Three {
public:
    explicit Three(float all) : v_{all, all, all} {}
    Three(float a, float b, float c) : v_{a, b, c} {}
    float operator[](int i) const { return v_[i]; }
    template <int i>
    Three Broadcast() const {
        return Three(v_[i]);
    }
    void Bits(uint32_t* out) const { std::memcpy(out, v_, sizeof v_); }
    void Store(float* out) const { std::memcpy(out, v_, sizeof v_); }
    void Ints(int32_t* out) const {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(v_[i]);
    }
    friend Three operator+(Three a, Three b) {
        return Three(a.v_[0] + b.v_[0], a.v_[1] + b.v_[1], a.v_[2] + b.v_[2]);
    }
    friend Three operator-(Three a, Three b) {
        return Three(a.v_[0] - b.v_[0], a.v_[1] - b.v_[1], a.v_[2] - b.v_[2]);
    }
    friend Three operator*(Three a, Three b) {
        return Three(a.v_[0] * b.v_[0], a.v_[1] * b.v_[1], a.v_[2] * b.v_[2]);
    }
    friend Three Min(Three limit, Three x) {
        return Three(std::min(limit.v_[0], x.v_[0]), std::min(limit.v_[1], x.v_[1]),
                     std::min(limit.v_[2], x.v_[2]));
    }
    friend Three Max(Three limit, Three x) {
        return Three(std::max(limit.v_[0], x.v_[0]), std::max(limit.v_[1], x.v_[1]),
                     std::max(limit.v_[2], x.v_[2]));
    }
    friend Three Above(Three x, Three knee, Three a, Three b) {
        return Three(x.v_[0] > knee.v_[0] ? a.v_[0] : b.v_[0], x.v_[1] > knee.v_[1] ? a.v_[1] : b.v_[1],
                     x.v_[2] > knee.v_[2] ? a.v_[2] : b.v_[2]);
    }

private:
    float v_[3];
};
#endif

// The inverse of f(t): the cube above 6/29, the line below.
template <typename Lanes>
inline Lanes LabFInverse(Lanes f) {
    const Lanes line = Lanes(static_cast<float>(108.0 / 841.0)) * (f - Lanes(4.0f / 29.0f));
    return Above(f, Lanes(6.0f / 29.0f), f * f * f, line);
}

// f(t) of three values below 2 from the table; below 0 the line goes on.
// The position is clamped to the table whatever t is (a NaN counts as 0),
// so that no value reads outside it.
inline Three LabFOf(Three t) {
    const Three pos =
        Min(Three(static_cast<float>(LabF::kSteps)), Max(Three(0.0f), t * Three(LabF::kSteps / LabF::kTop)));
    int32_t i[4];
    pos.Ints(i);
    const float* f = kLabF.table();
    const Three lo(f[i[0]], f[i[1]], f[i[2]]), hi(f[i[0] + 1], f[i[1] + 1], f[i[2] + 1]);
    const Three at(static_cast<float>(i[0]), static_cast<float>(i[1]), static_cast<float>(i[2]));
    const Three below = Min(Three(0.0f), t) * Three(static_cast<float>(841.0 / 108.0));
    return lo + (pos - at) * (hi - lo) + below;
}

}  // namespace

class DirectRoad : public Road {
public:
    enum Kind { kShaperToShaper, kShaperToLab, kLabToShaper, kSampledToShaper };

    static std::shared_ptr<DirectRoad> Make(const DirectEnd& head, const DirectEnd& tail) {
        auto p = std::make_shared<DirectRoad>();
        double inverse[9];
        if (head.kind == DirectEnd::kShaper && tail.kind == DirectEnd::kShaper) {
            p->kind_ = kShaperToShaper;
            if (!Invert3x3(tail.colorants, inverse)) return nullptr;
            double m[9];
            Multiply3x3(inverse, head.colorants, m);
            p->SetMatrix(m);
            return p->Linearise(head) && p->Quantise(tail) ? p : nullptr;
        }
        if (head.kind == DirectEnd::kShaper && tail.kind == DirectEnd::kLab) {
            // XYZ relative to the D50 white, ready for f(t).
            p->kind_ = kShaperToLab;
            double m[9];
            for (int i = 0; i < 9; ++i) m[i] = head.colorants[i] / kD50[i / 3];
            // Linear values lie in 0..1, so t stays below the table's top
            // while the positive colorants of no row sum to 2.
            for (int r = 0; r < 3; ++r)
                if (std::max(m[3 * r], 0.0) + std::max(m[3 * r + 1], 0.0) + std::max(m[3 * r + 2], 0.0) >=
                    LabF::kTop)
                    return nullptr;
            p->SetMatrix(m);
            return p->Linearise(head) ? p : nullptr;
        }
        if (head.kind == DirectEnd::kLab && tail.kind == DirectEnd::kShaper) {
            // The inverse colorants over X, Y, Z scaled by the white.
            p->kind_ = kLabToShaper;
            if (!Invert3x3(tail.colorants, inverse)) return nullptr;
            double m[9];
            for (int i = 0; i < 9; ++i) m[i] = inverse[i] * kD50[i % 3];
            p->SetMatrix(m);
            for (int v = 0; v < 256; ++v) {
                p->lin_[0][v] = static_cast<float>((v * 100.0 / 255.0 + 16.0) / 116.0);  // f(Y)
                p->lin_[1][v] = static_cast<float>((v - 128.0) / 500.0);
                p->lin_[2][v] = static_cast<float>((v - 128.0) / 200.0);
            }
            return p->Quantise(tail) ? p : nullptr;
        }
        if (head.kind == DirectEnd::kSampled && tail.kind == DirectEnd::kShaper) {
            p->head_ = TableHead::Make(*head.stages);
            if (!p->head_) return nullptr;
            p->headStages_ = head.stages->stages();
            p->inputs_ = head.stages->inputs();
            p->labGrid_ = head.stages->outSpace() == kSpaceLab;
            // The inverse colorants over the grid's X, Y, Z in their
            // encoding, or over L*a*b*'s X, Y, Z scaled by the white.
            p->kind_ = kSampledToShaper;
            if (!Invert3x3(tail.colorants, inverse)) return nullptr;
            double m[9];
            for (int i = 0; i < 9; ++i)
                m[i] = p->labGrid_ ? inverse[i] * kD50[i % 3] : inverse[i] / kXyzToUnit;
            p->SetMatrix(m);
            std::copy(m, m + 9, p->exactM_);
            if (!p->Quantise(tail)) return nullptr;
            p->Margins(m);
            return p;
        }
        return nullptr;
    }

    bool Run(const PixelBuffer& in, const PixelBuffer& out) const override {
        if (in.sampleType != kSample8 || out.sampleType != kSample8) return false;
        Convert(in, out);
        return true;
    }

    // The chain's own stages, for the pixels a sampled head leaves to them.
    void SetStages(const std::vector<std::shared_ptr<const Stage>>& stages) { stages_ = stages; }

private:
    void Convert(const PixelBuffer& in, const PixelBuffer& out) const {
        const Matrix m(m_);
        switch (kind_) {
            case kShaperToShaper:
                return Rows(in, out, [this, &m](const float* lin, const uint8_t* s, uint8_t* d) {
                    Device(m.Apply(Three(lin[s[0]], lin[256 + s[1]], lin[512 + s[2]])), d);
                });
            case kShaperToLab:
                return Rows(in, out, [&m](const float* lin, const uint8_t* s, uint8_t* d) {
                    const Three f = LabFOf(m.Apply(Three(lin[s[0]], lin[256 + s[1]], lin[512 + s[2]])));
                    // L* (116 fy - 16) / 100, a* (500 (fx - fy) + 128) / 255,
                    // b* (200 (fy - fz) + 128) / 255 in their encodings.
                    const Three differences = Three(f[1], f[0] - f[1], f[1] - f[2]);
                    Narrow(differences * Three(1.16f, 500.0f / 255.0f, 200.0f / 255.0f) +
                               Three(-0.16f, 128.0f / 255.0f, 128.0f / 255.0f),
                           d);
                });
            case kLabToShaper:
                return Rows(in, out, [this, &m](const float* lin, const uint8_t* s, uint8_t* d) {
                    const float fy = lin[s[0]];
                    const Three f = LabFInverse(Three(fy + lin[256 + s[1]], fy, fy - lin[512 + s[2]]));
                    Device(m.Apply(f), d);
                });
            case kSampledToShaper:
                if (inputs_ == 3) return SampledRows<3>(in, out);
                return SampledRows<4>(in, out);
        }
    }
    void SetMatrix(const double* m) {
        for (int i = 0; i < 9; ++i) m_[i] = static_cast<float>(m[i]);
    }
    // The input curves' tables. The roads hold linear values to 0..1 (the
    // L*a*b* table's range rests on it), as curves of real displays keep
    // them; a curve that leaves 0..1 anywhere gets no direct road.
    bool Linearise(const DirectEnd& e) {
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) {
                const double y = e.curves[c].Eval(v / 255.0);
                if (!(y >= 0.0 && y <= 1.0)) return false;
                lin_[c][v] = static_cast<float>(y);
            }
        return true;
    }
    bool Quantise(const DirectEnd& e) {
        for (int c = 0; c < 3; ++c)
            if (!q_[c].Make(e.curves[c])) return false;
        return true;
    }
    // The matrix by value, its columns as vectors, so that the compiler
    // keeps it in registers across the byte stores (which may alias
    // anything).
    struct Matrix {
        Three column[3];
        explicit Matrix(const float* m)
            : column{Three(m[0], m[3], m[6]), Three(m[1], m[4], m[7]), Three(m[2], m[5], m[8])} {}
        Three Apply(Three v) const {
            return column[0] * v.Broadcast<0>() + column[1] * v.Broadcast<1>() + column[2] * v.Broadcast<2>();
        }
    };

    // The 16-bit results that the stages give, narrowed as the evaluation
    // narrows them: v16 = round(x 65535), then (v16 255 + 32767) / 65535.
    static void Narrow(Three unit, uint8_t* d) {
        int32_t v16[4];
        (Min(Three(1.0f), Max(Three(0.0f), unit)) * Three(65535.0f) + Three(0.5f)).Ints(v16);
        for (int c = 0; c < 3; ++c) d[c] = To8(static_cast<uint32_t>(v16[c]));
    }

    // Sampled input a block of pixels at a time: the link's results from
    // its table head (within head_->error() of its own), then their linear
    // values four pixels at a time, then each pixel's levels; a pixel
    // whose buckets do not settle it within one level by the road's margin
    // (Margins) goes on in Open.
    static constexpr int kBlock = 64;
    template <int Inputs>
    void SampledRows(const PixelBuffer& in, const PixelBuffer& out) const {
        EachBlock8<Inputs, 3, kBlock>(in, out, [this](int count, const uint8_t* s, uint8_t* d) {
            alignas(16) float u[3 * kBlock], v[3 * kBlock], w[3 * kBlock];
            head_->Eval(s, count, u, kBlock);
            const int lanes = (count + 3) & ~3;
            for (int k = 0; k < 3; ++k) std::fill(u + k * kBlock + count, u + k * kBlock + lanes, 0.0f);
            Linear(u, v, w, lanes);
            for (int i = 0; i < count; ++i) {
                bool sure = true;
                for (int c = 0; c < 3; ++c) {
                    const float x = v[c * kBlock + i];
                    uint32_t bits;
                    std::memcpy(&bits, &x, 4);
                    d[3 * i + c] = q_[c].Level(bits, x, w[c * kBlock + i], &sure);
                }
                if (sure) continue;
                const float ui[3] = {u[i], u[kBlock + i], u[2 * kBlock + i]};
                const float wi[3] = {w[i], w[kBlock + i], w[2 * kBlock + i]};
                Open(s + i * Inputs, ui, wi, d + 3 * i);
            }
        });
    }

    // The head's results u of count pixels (a multiple of four; channel k
    // at u[k * kBlock]) to their device channels' linear values, at w as
    // they are and at v clamped to 2^-24..1, alike.
    void Linear(const float* u, float* v, float* w, int count) const {
        const float* m = m_;
        for (int i = 0; i < count; i += 4) {
            Quad l0 = Quad::Load(u + i), l1 = Quad::Load(u + kBlock + i), l2 = Quad::Load(u + 2 * kBlock + i);
            if (labGrid_) {
                const Quad fy = (Quad(100.0f) * l0 + Quad(16.0f)) / Quad(116.0f);
                const Quad fx = fy + (Quad(255.0f) * l1 - Quad(128.0f)) / Quad(500.0f);
                const Quad fz = fy - (Quad(255.0f) * l2 - Quad(128.0f)) / Quad(200.0f);
                l0 = LabFInverse(fx);
                l1 = LabFInverse(fy);
                l2 = LabFInverse(fz);
            }
            for (int c = 0; c < 3; ++c) {
                const Quad x = Quad(m[3 * c]) * l0 + Quad(m[3 * c + 1]) * l1 + Quad(m[3 * c + 2]) * l2;
                x.Store(w + c * kBlock + i);
                Min(Quad(1.0f), Max(Quad(Quantiser::kLowestValue), x)).Store(v + c * kBlock + i);
            }
        }
    }

    // A pixel of sampled input whose buckets leave it open: u its head's
    // results (within head_->error() of the link's own), w its linear
    // values before the clamp (d the levels of the clamped ones). The
    // margins bound the exact value's distance from w, and the clamp only
    // moves values towards the ends, so w is judged unclamped: a colour far
    // below black stays at level 0 for every value its margin allows.
    // Where a channel's linear value is not within one level of the exact
    // one for every value the road's margin allows, the margin of this
    // pixel decides, then Settle.
    void Open(const uint8_t* s, const float* u, const float* w, uint8_t* d) const {
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(w[c]) < 1e30f)) return Settle(s, d);
        bool sure = true;
        for (int c = 0; c < 3; ++c) sure = sure && q_[c].WithinOne(d[c], w[c], margin_[c]);
        if (sure) return;
        if (!labGrid_) {
            // The margin of this pixel, from its head's own error.
            double e[3];
            if (!head_->PixelError(s, e)) return Settle(s, d);
            for (int c = 0; c < 3; ++c) {
                const double margin = absMd_[3 * c] * e[0] + absMd_[3 * c + 1] * e[1] +
                                      absMd_[3 * c + 2] * e[2] + arithmetic_[c];
                if (!q_[c].WithinOne(d[c], w[c], static_cast<float>(margin * (1.0 + 1e-6))))
                    return Settle(s, d);
            }
            return;
        }
        // The margin of this colour: the exact f lies within df of this
        // one, where f^3 is no steeper than 3 (|f| + df)^2 (the line below
        // 6/29: 108/841); the float arithmetic after it within 2e-6 of each
        // value. f as Linear computes it.
        const float fy = (100.0f * u[0] + 16.0f) / 116.0f;
        const Three f(fy + (255.0f * u[1] - 128.0f) / 500.0f, fy, fy - (255.0f * u[2] - 128.0f) / 200.0f);
        const Three df(df_[0], df_[1], df_[2]);
        const Three reach = Max(f, Three(0.0f) - f) + df;
        const Three change = Max(Three(static_cast<float>(108.0 / 841.0)), Three(3.0f) * reach * reach) * df +
                             Three(2e-6f) * (reach * reach * reach + Three(1.0f));
        float margin[4];
        Matrix(absM_).Apply(change).Store(margin);
        for (int c = 0; c < 3; ++c)
            if (!q_[c].WithinOne(d[c], w[c], margin[c])) return Settle(s, d);
    }

    // A pixel that the road's margins leave open: the link's stages
    // exactly, then the road's own arithmetic in doubles (L*a*b* to f's
    // inverse, the display's matrix), which lies within 1e-12 of what the
    // stages make of the connection space; rounded to floats (2^-24 of
    // values to 1) for the thresholds, so that a margin of 1e-6 settles all
    // but the values next to a threshold, which go through the stages.
    void Settle(const uint8_t* s, uint8_t* d) const {
        double a[kMaxStageChannels], b[kMaxStageChannels];
        const double* cur = Through(headStages_, s, a, b);
        double lin[3] = {cur[0], cur[1], cur[2]};
        if (labGrid_) {
            auto inverse = [](double f) {
                return f > 6.0 / 29.0 ? f * f * f : 108.0 / 841.0 * (f - 4.0 / 29.0);
            };
            const double fy = (100.0 * cur[0] + 16.0) / 116.0;
            lin[0] = inverse(fy + (255.0 * cur[1] - 128.0) / 500.0);
            lin[1] = inverse(fy);
            lin[2] = inverse(fy - (255.0 * cur[2] - 128.0) / 200.0);
        }
        for (int c = 0; c < 3; ++c) {
            const double x =
                exactM_[3 * c] * lin[0] + exactM_[3 * c + 1] * lin[1] + exactM_[3 * c + 2] * lin[2];
            if (!(x == x)) return Exact(s, d);
            const float v = static_cast<float>(std::min(1.0, std::max(double{Quantiser::kLowestValue}, x)));
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            d[c] = q_[c].Level(bits, v);
            if (!q_[c].WithinOne(d[c], v, 1e-6f)) return Exact(s, d);
        }
    }

    // One pixel's samples through stages in doubles, from a (b the other
    // buffer of the walk); the results are in the buffer returned.
    const double* Through(const std::vector<std::shared_ptr<const Stage>>& stages, const uint8_t* s,
                          double* a, double* b) const {
        for (int c = 0; c < inputs_; ++c) a[c] = s[c] / 255.0;
        for (const auto& stage : stages) {
            stage->Eval(a, b);
            std::swap(a, b);
        }
        return a;
    }

    // One pixel through the chain's stages exactly, as the general
    // evaluation does.
    void Exact(const uint8_t* s, uint8_t* d) const {
        double a[kMaxStageChannels], b[kMaxStageChannels];
        const double* cur = Through(stages_, s, a, b);
        for (int c = 0; c < 3; ++c) {
            const double v = std::isfinite(cur[c]) ? (cur[c] < 0 ? 0 : (cur[c] > 1 ? 1 : cur[c])) : 0.0;
            d[c] = To8(static_cast<uint32_t>(v * 65535.0 + 0.5));
        }
    }

    // How far a sampled road's linear value may lie from the exact one, for
    // every input: the head's error carried through the rest (L*a*b* to
    // f(t), its inverse no steeper than 3 f^2 over the values the head
    // gives, the matrix's absolute rows), and the float arithmetic of the
    // rest (2e-6 of each value).
    void Margins(const double* m) {
        const double* e = head_->error();
        const double* lo = head_->least();
        const double* hi = head_->most();
        double change[3], size[3];
        if (labGrid_) {
            const double dy = 100.0 * e[0] / 116.0;
            const double fy[2] = {(100.0 * lo[0] + 16.0) / 116.0, (100.0 * hi[0] + 16.0) / 116.0};
            const double fa[2] = {(255.0 * lo[1] - 128.0) / 500.0, (255.0 * hi[1] - 128.0) / 500.0};
            const double fb[2] = {(255.0 * lo[2] - 128.0) / 200.0, (255.0 * hi[2] - 128.0) / 200.0};
            // With the float arithmetic of f itself.
            const double df[3] = {dy + 255.0 * e[1] / 500.0 + 1e-6, dy + 1e-6,
                                  dy + 255.0 * e[2] / 200.0 + 1e-6};
            for (int j = 0; j < 3; ++j) df_[j] = static_cast<float>(df[j]);
            for (int i = 0; i < 9; ++i) absM_[i] = static_cast<float>(std::fabs(m[i]));
            const double most[3] = {std::max(std::fabs(fy[0] + fa[0]), std::fabs(fy[1] + fa[1])),
                                    std::max(std::fabs(fy[0]), std::fabs(fy[1])),
                                    std::max(std::fabs(fy[0] - fb[1]), std::fabs(fy[1] - fb[0]))};
            for (int j = 0; j < 3; ++j) {
                const double f = most[j] + df[j];
                change[j] = std::max(3.0 * f * f, 108.0 / 841.0) * df[j];
                size[j] = f * f * f + 1.0;
            }
        } else {
            for (int j = 0; j < 3; ++j) {
                change[j] = e[j];
                size[j] = std::max(std::fabs(lo[j]), std::fabs(hi[j])) + 1.0;
            }
        }
        for (int i = 0; i < 9; ++i) absMd_[i] = std::fabs(m[i]);
        for (int c = 0; c < 3; ++c) {
            double margin = 0;
            arithmetic_[c] = 0;
            for (int j = 0; j < 3; ++j) {
                margin += std::fabs(m[3 * c + j]) * (change[j] + 2e-6 * size[j]);
                arithmetic_[c] += std::fabs(m[3 * c + j]) * 2e-6 * size[j];
            }
            margin_[c] = static_cast<float>(margin);
            q_[c].Sure(margin_[c]);
        }
    }

    // Levels of the three device channels.
    void Device(Three v, uint8_t* d) const {
        const Three clamped = Min(Three(1.0f), Max(Three(Quantiser::kLowestValue), v));
        uint32_t bits[4];
        clamped.Bits(bits);
        for (int c = 0; c < 3; ++c) d[c] = q_[c].Level(bits[c], clamped[c]);
    }

    // Walks every pixel: pixel(lin, samples in, samples out) with the three
    // samples gathered from and scattered to the channels.
    template <int Inputs = 3, typename Pixel>
    void Rows(const PixelBuffer& in, const PixelBuffer& out, Pixel pixel) const {
        const float* lin = &lin_[0][0];
        EachPixel8<Inputs, 3>(in, out, [lin, &pixel](const uint8_t* s, uint8_t* d) { pixel(lin, s, d); });
    }

    Kind kind_ = kShaperToShaper;
    bool labGrid_ = false;
    int inputs_ = 3;
    std::unique_ptr<TableHead> head_;                       // the table of a sampled input
    std::vector<std::shared_ptr<const Stage>> headStages_;  // and its link's stages
    double exactM_[9] = {};
    float margin_[3] = {};       // the most for any input
    float df_[3] = {};           // L*a*b* heads: how far f may lie from the exact
    float absM_[9] = {};         // and the matrix's absolute values
    double absMd_[9] = {};       // the same in doubles
    double arithmetic_[3] = {};  // the part of margin_ that is the road's own arithmetic
    std::vector<std::shared_ptr<const Stage>> stages_;
    float m_[9] = {};
    float lin_[3][256] = {};
    Quantiser q_[3];
};

std::shared_ptr<const Road> MakeDirectRoad(const Transform& t) {
    const auto head = t.directHead(), tail = t.directTail();
    if (!head || !tail) return nullptr;
    auto road = DirectRoad::Make(*head, *tail);
    if (!road) return nullptr;
    road->SetStages(t.stages());
    return road;
}

}  // namespace sprof
