// The 16-bit side of the merge arithmetic: channel values 0 to 65535 low byte
// first, weights still 0 to 255, blends through Q16 and products through P16
// (no table). Internal to the merge kernels.
#pragma once

#include "raster/merge/mergearith.h"

namespace imgmerge {

// A pixel mode of N 16-bit channels that each follow the 16-bit channel mode
// M: M::Plain(d, s) is the result, M::Weighted(d, s, w) the value stored.
template <class M, int N>
struct PerChannel16 {
    static constexpr bool kReadsSource = M::kReadsSource;
    static void Plain(Table, uint8_t* d, const uint8_t* s) {
        for (int c = 0; c < N; ++c) {
            uint32_t sv = 0;
            if constexpr (kReadsSource) sv = Load16(s + 2 * c);
            Store16(d + 2 * c, M::Plain(Load16(d + 2 * c), sv));
        }
    }
    static void Weighted(Table, uint8_t* d, const uint8_t* s, int w) {
        for (int c = 0; c < N; ++c) {
            uint32_t sv = 0;
            if constexpr (kReadsSource) sv = Load16(s + 2 * c);
            Store16(d + 2 * c, M::Weighted(Load16(d + 2 * c), sv, w));
        }
    }
};

// Names for pixel modes of one and of three 16-bit channels, for the
// definition macros.
template <class M>
using Words1 = PerChannel16<M, 1>;
template <class M>
using Words3 = PerChannel16<M, 3>;

// 16-bit channel modes; Weighted is the 16-bit standard blend Mix16(r, d, w)
// unless said.

// r = s
struct Copy16 : ReadsSource {
    static uint32_t Plain(uint32_t, uint32_t s) { return s; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(s, d, w); }
};
// r = d AND s
struct And16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d & s; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(d & s, d, w); }
};
// r = d OR s
struct Or16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d | s; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(d | s, d, w); }
};
// r = d XOR s
struct Xor16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d ^ s; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(d ^ s, d, w); }
};
// r = d AND NOT s
struct AndNot16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d & (65535 - s); }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(d & (65535 - s), d, w); }
};
// r = 65535 - d; the source is not read
struct Invert16 : IgnoresSource {
    static uint32_t Plain(uint32_t d, uint32_t) { return 65535 - d; }
    static uint32_t Weighted(uint32_t d, uint32_t, int w) { return Mix16(65535 - d, d, w); }
};
// r = 65535 - s
struct CopyInverted16 : ReadsSource {
    static uint32_t Plain(uint32_t, uint32_t s) { return 65535 - s; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(65535 - s, d, w); }
};
// r = min(65535, d + s); weighted, the source is scaled first:
// min(65535, d + Q16(s w))
struct Add16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d + s > 65535 ? 65535 : d + s; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Plain(d, Q16(s * w)); }
};
// r = max(0, d + s - 65535); weighted, the source's distance from 65535 is
// scaled first: max(0, d - Q16((65535 - s) w))
struct AddLessMax16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d + s > 65535 ? d + s - 65535 : 0; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) {
        uint32_t less = Q16((65535 - s) * w);
        return d > less ? d - less : 0;
    }
};
// r = P16(d s)
struct Multiply16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return P16(d * s); }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(P16(d * s), d, w); }
};
// r = 65535 when s = 0, else min(65535, floor(65535 d / s)), a true division;
// weighted, unlike the 8-bit divide, the standard blend of that clamped r.
struct Divide16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) {
        if (s == 0) return 65535;
        uint32_t q = 65535 * d / s;
        return q > 65535 ? 65535 : q;
    }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(Plain(d, s), d, w); }
};
// r = |d - s|; weighted |d - Q16(s w)|
struct Difference16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d > s ? d - s : s - d; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Plain(d, Q16(s * w)); }
};
// r = max(0, d - s); weighted max(0, d - Q16(s w))
struct Subtract16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return d > s ? d - s : 0; }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Plain(d, Q16(s * w)); }
};
// r = P16(d (65535 - s))
struct MultiplyInverted16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return P16(d * (65535 - s)); }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(Plain(d, s), d, w); }
};
// Weighted only: Q16(d w + s (255 - w)), w the destination's share.
struct Weighted16 : ReadsSource {
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(d, s, w); }
};
// r = 65535 - P16((65535 - d)(65535 - s))
struct Screen16 : ReadsSource {
    static uint32_t Plain(uint32_t d, uint32_t s) { return 65535 - P16((65535 - d) * (65535 - s)); }
    static uint32_t Weighted(uint32_t d, uint32_t s, int w) { return Mix16(Plain(d, s), d, w); }
};

// Lighter writes s where s > d, darker where s <= d; weighted, the candidate
// b = Q16(s w + d (255 - w)) is compared instead. Otherwise nothing is written.
template <bool Lighter>
struct Choose16 : ReadsSource {
    static void Store(uint8_t* d, uint32_t candidate) {
        uint32_t dv = Load16(d);
        if (Lighter ? candidate > dv : candidate <= dv) Store16(d, candidate);
    }
    static void Plain(Table, uint8_t* d, const uint8_t* s) { Store(d, Load16(s)); }
    static void Weighted(Table, uint8_t* d, const uint8_t* s, int w) {
        Store(d, Mix16(Load16(s), Load16(d), w));
    }
};
typedef Choose16<true> Lighter16;
typedef Choose16<false> Darker16;

}  // namespace imgmerge
