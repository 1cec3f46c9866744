// Four floats in the lanes of one vector where the target has them (SSE2),
// else in four floats: the four results of a table's node, or one value of
// four pixels. Both forms give the same results lane for lane (the same
// operations in the same order, each rounded once), so a road's bound holds
// for either.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sprof {

#if defined(__SSE2__)
class Quad {
public:
    explicit Quad(float all) : v_(_mm_set1_ps(all)) {}
    static Quad Of(float a, float b, float c, float d) { return Quad(_mm_set_ps(d, c, b, a)); }
    // From four floats on a 16-byte boundary.
    static Quad Load(const float* p) { return Quad(_mm_load_ps(p)); }
    void Store(float* p) const { _mm_storeu_ps(p, v_); }
    // round(v 65535) of each lane, clamped to 0..65535.
    void Levels(int32_t* out) const {
        const __m128 scaled = _mm_add_ps(_mm_mul_ps(v_, _mm_set1_ps(65535.0f)), _mm_set1_ps(0.5f));
        const __m128 clamped = _mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(clamped));
    }
    // Each lane's place on a line of last + 1 points over 0..1: the
    // position clamped to 0..last (a NaN counts as 0), the segment below
    // it (at most last - 1) and the fraction along it.
    void Places(Quad last, int32_t* segment, float* fraction) const {
        const __m128 pos = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v_, last.v_), _mm_setzero_ps()), last.v_);
        const __m128i i = _mm_cvttps_epi32(_mm_min_ps(pos, _mm_sub_ps(last.v_, _mm_set1_ps(1.0f))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(segment), i);
        _mm_storeu_ps(fraction, _mm_sub_ps(pos, _mm_cvtepi32_ps(i)));
    }
    friend Quad operator+(Quad a, Quad b) { return Quad(_mm_add_ps(a.v_, b.v_)); }
    friend Quad operator-(Quad a, Quad b) { return Quad(_mm_sub_ps(a.v_, b.v_)); }
    friend Quad operator*(Quad a, Quad b) { return Quad(_mm_mul_ps(a.v_, b.v_)); }
    friend Quad operator/(Quad a, Quad b) { return Quad(_mm_div_ps(a.v_, b.v_)); }
    // Min(1, x) and Max(floor, x) give the constant for a NaN x.
    friend Quad Min(Quad limit, Quad x) { return Quad(_mm_min_ps(x.v_, limit.v_)); }
    friend Quad Max(Quad limit, Quad x) { return Quad(_mm_max_ps(x.v_, limit.v_)); }
    // a where x > knee, else b.
    friend Quad Above(Quad x, Quad knee, Quad a, Quad b) {
        const __m128 m = _mm_cmpgt_ps(x.v_, knee.v_);
        return Quad(_mm_or_ps(_mm_and_ps(m, a.v_), _mm_andnot_ps(m, b.v_)));
    }
    // a + f (b - a)
    friend Quad Lerp(Quad a, Quad b, Quad f) { return Step(a, a, b, f); }
    // acc + f (b - a)
    friend Quad Step(Quad acc, Quad a, Quad b, Quad f) {
        return Quad(_mm_add_ps(acc.v_, _mm_mul_ps(f.v_, _mm_sub_ps(b.v_, a.v_))));
    }

private:
    explicit Quad(__m128 v) : v_(v) {}
    __m128 v_;
};
#else
class Quad {
public:
    explicit Quad(float all) : v_{all, all, all, all} {}
    static Quad Of(float a, float b, float c, float d) {
        Quad q(0.0f);
        q.v_[0] = a;
        q.v_[1] = b;
        q.v_[2] = c;
        q.v_[3] = d;
        return q;
    }
    static Quad Load(const float* p) {
        Quad q(0.0f);
        std::memcpy(q.v_, p, sizeof q.v_);
        return q;
    }
    void Store(float* p) const { std::memcpy(p, v_, sizeof v_); }
    void Levels(int32_t* out) const {
        for (int k = 0; k < 4; ++k) {
            const float v = v_[k] * 65535.0f + 0.5f;
            out[k] = static_cast<int32_t>(v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v));
        }
    }
    void Places(Quad last, int32_t* segment, float* fraction) const {
        for (int k = 0; k < 4; ++k) {
            const float pos = std::min(last.v_[k], std::max(0.0f, v_[k] * last.v_[k]));
            segment[k] = static_cast<int32_t>(std::min(pos, last.v_[k] - 1.0f));
            fraction[k] = pos - static_cast<float>(segment[k]);
        }
    }
    friend Quad operator+(Quad a, Quad b) {
        return Each(a, b, [](float x, float y) { return x + y; });
    }
    friend Quad operator-(Quad a, Quad b) {
        return Each(a, b, [](float x, float y) { return x - y; });
    }
    friend Quad operator*(Quad a, Quad b) {
        return Each(a, b, [](float x, float y) { return x * y; });
    }
    friend Quad operator/(Quad a, Quad b) {
        return Each(a, b, [](float x, float y) { return x / y; });
    }
    friend Quad Min(Quad limit, Quad x) {
        return Each(limit, x, [](float l, float v) { return v < l ? v : l; });
    }
    friend Quad Max(Quad limit, Quad x) {
        return Each(limit, x, [](float l, float v) { return v > l ? v : l; });
    }
    friend Quad Above(Quad x, Quad knee, Quad a, Quad b) {
        Quad r(0.0f);
        for (int i = 0; i < 4; ++i) r.v_[i] = x.v_[i] > knee.v_[i] ? a.v_[i] : b.v_[i];
        return r;
    }
    friend Quad Lerp(Quad a, Quad b, Quad f) { return Step(a, a, b, f); }
    friend Quad Step(Quad acc, Quad a, Quad b, Quad f) {
        Quad r(0.0f);
        for (int k = 0; k < 4; ++k) r.v_[k] = acc.v_[k] + f.v_[k] * (b.v_[k] - a.v_[k]);
        return r;
    }

private:
    template <typename Op>
    static Quad Each(Quad a, Quad b, Op op) {
        Quad r(0.0f);
        for (int i = 0; i < 4; ++i) r.v_[i] = op(a.v_[i], b.v_[i]);
        return r;
    }
    float v_[4];
};
#endif

}  // namespace sprof
