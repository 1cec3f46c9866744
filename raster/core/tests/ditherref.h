// Per-pixel models of the dithers, written from their formulas with whole
// error planes (no rows overwritten in place), for the dithering and the
// error-diffusion tests. Areas are given as rows of pixels from the area's
// first (bottom) row, each pixel as bytes blue, green, red.
#pragma once

#include <stdint.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

namespace ditherref {

typedef std::array<int, 3> Px;  // blue, green, red
typedef std::vector<std::vector<Px>> Area;
typedef std::vector<std::vector<int>> Plane;

inline int Grey(const Px& p) { return (p[0] + 6 * p[1] + 3 * p[2]) / 10; }
inline int Sum(const Px& p) { return p[0] + 6 * p[1] + 3 * p[2]; }
inline int Mod(int v, int n) { return ((v % n) + n) % n; }
inline int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

inline Area RandomArea(int width, int height, uint32_t seed, bool grey = false) {
    std::mt19937 random(seed);
    Area a(height, std::vector<Px>(width));
    for (auto& row : a)
        for (auto& p : row) {
            p = {static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                 static_cast<int>(random() % 256)};
            if (grey) p[1] = p[2] = p[0];
        }
    return a;
}

// The 8 x 8 Bayer index matrix by its recursion M(2n) = [4M, 4M + 2; 4M + 3,
// 4M + 1].
inline std::vector<int> Bayer() {
    std::vector<int> m = {0};
    for (int n = 1; n < 8; n *= 2) {
        std::vector<int> next(4 * n * n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                int v = 4 * m[r * n + c];
                next[r * 2 * n + c] = v;
                next[r * 2 * n + c + n] = v + 2;
                next[(r + n) * 2 * n + c] = v + 3;
                next[(r + n) * 2 * n + c + n] = v + 1;
            }
        m = next;
    }
    return m;
}

// Floyd-Steinberg to 1 bit on greys, rows left to right, errors of the row
// below outside the row taken as 0.
inline Plane FloydSteinbergBits(const Plane& greys) {
    int h = static_cast<int>(greys.size()), w = h ? static_cast<int>(greys[0].size()) : 0;
    Plane err(h, std::vector<int>(w)), bits(h, std::vector<int>(w));
    auto e = [&](int y, int x) { return y < 0 || x < 0 || x >= w ? 0 : err[y][x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int s =
                16 * greys[y][x] + 7 * e(y, x - 1) + e(y - 1, x - 1) + 5 * e(y - 1, x) + 3 * e(y - 1, x + 1);
            int v = s / 16;
            bits[y][x] = v >= 128;
            err[y][x] = v >= 128 ? v - 255 : v;
        }
    return bits;
}

inline int SquaredDistance(const Px& a, const uint8_t* e) {
    int d0 = a[0] - e[0], d1 = a[1] - e[1], d2 = a[2] - e[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// The first entry of least squared distance.
inline int Nearest(const uint8_t (*entries)[3], int count, const Px& p) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        int d = SquaredDistance(p, entries[i]);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// Serpentine diffusion: even rows left to right, odd rows right to left,
// "behind" and "ahead" in the row's own direction.
inline Plane Serpentine(const Area& area, const uint8_t (*entries)[3], int count) {
    int h = static_cast<int>(area.size()), w = h ? static_cast<int>(area[0].size()) : 0;
    std::vector<Plane> err(3, Plane(h, std::vector<int>(w)));
    Plane out(h, std::vector<int>(w));
    for (int y = 0; y < h; ++y) {
        int dir = y % 2 ? -1 : 1;
        for (int n = 0, x = dir > 0 ? 0 : w - 1; n < w; ++n, x += dir) {
            Px d;
            for (int c = 0; c < 3; ++c) {
                auto e = [&](int yy, int xx) { return yy < 0 || xx < 0 || xx >= w ? 0 : err[c][yy][xx]; };
                int s = 16 * area[y][x][c] + 7 * e(y, x - dir) + e(y - 1, x - dir) + 5 * e(y - 1, x) +
                        3 * e(y - 1, x + dir);
                d[c] = Clamp(s / 16);
            }
            int k = Nearest(entries, count, d);
            out[y][x] = k;
            for (int c = 0; c < 3; ++c) err[c][y][x] = d[c] - entries[k][c];
        }
    }
    return out;
}

// The VGA rule on clamped values.
inline int VgaRule(const Px& d) {
    int threshold = 85, index = 0;
    if (d[0] > 170 || d[1] > 170 || d[2] > 170) threshold = 170, index = 8;
    return index | (d[2] > threshold ? 1 : 0) | (d[1] > threshold ? 2 : 0) | (d[0] > threshold ? 4 : 0);
}

// Diffusion to the 16 VGA colours: errors are the unclamped sums minus the
// chosen entry.
inline Plane VgaDiffusion(const Area& area, const uint8_t (*entries)[3]) {
    int h = static_cast<int>(area.size()), w = h ? static_cast<int>(area[0].size()) : 0;
    std::vector<Plane> err(3, Plane(h, std::vector<int>(w)));
    Plane out(h, std::vector<int>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px s, d;
            for (int c = 0; c < 3; ++c) {
                auto e = [&](int yy, int xx) { return yy < 0 || xx < 0 || xx >= w ? 0 : err[c][yy][xx]; };
                s[c] = (16 * area[y][x][c] + 7 * e(y, x - 1) + e(y - 1, x - 1) + 5 * e(y - 1, x) +
                        3 * e(y - 1, x + 1)) /
                       16;
                d[c] = Clamp(s[c]);
            }
            int k = VgaRule(d);
            out[y][x] = k;
            for (int c = 0; c < 3; ++c) err[c][y][x] = s[c] - entries[k][c];
        }
    return out;
}

// The nearest grey entry of the 236 colours (the first of least distance
// among the entries with three equal bytes).
inline int NearestGrey(const uint8_t (*entries)[3], int count, int v) {
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        if (entries[i][0] != entries[i][1] || entries[i][1] != entries[i][2]) continue;
        int d = (entries[i][0] - v) * (entries[i][0] - v);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// Cube diffusion to the 236 colours (channels 3), or of the grey alone
// (channels 1, the grey in channel 0): rows left to right, the left errors
// starting as the first pixel's own quantisation errors, and the row below
// the first row being the first row itself run once.
inline Plane CubeDiffusion(const Area& area, const uint8_t (*entries)[3], int count, int channels) {
    int h = static_cast<int>(area.size()), w = h ? static_cast<int>(area[0].size()) : 0;
    auto index = [&](const Px& d) {
        if (channels == 1 || (d[0] == d[1] && d[1] == d[2])) return NearestGrey(entries, count, d[0]);
        return 36 * (d[2] / 43) + 6 * (d[1] / 43) + d[0] / 43;
    };
    auto error = [&](const Px& d, int k, int c) { return d[c] - entries[k][channels == 1 ? 2 : c]; };
    Plane out(h, std::vector<int>(w));
    std::vector<std::vector<int>> below(3, std::vector<int>(w)), current(3, std::vector<int>(w));
    auto run = [&](int y, bool write) {
        std::array<int, 3> left;
        int k0 = index(area[y][0]);
        for (int c = 0; c < channels; ++c) left[c] = error(area[y][0], k0, c);
        for (int x = 0; x < w; ++x) {
            Px d = {0, 0, 0};
            for (int c = 0; c < channels; ++c) {
                auto e = [&](int xx) { return xx < 0 || xx >= w ? 0 : below[c][xx]; };
                d[c] = Clamp((16 * area[y][x][c] + 7 * left[c] + e(x - 1) + 5 * e(x) + 3 * e(x + 1)) / 16);
            }
            int k = index(d);
            if (write) out[y][x] = k;
            for (int c = 0; c < channels; ++c) current[c][x] = left[c] = error(d, k, c);
        }
        below = current;
    };
    if (h > 0 && w > 0) run(0, false);
    for (int y = 0; y < h && w > 0; ++y) run(y, true);
    return out;
}

// The IRGB index of a pixel at Bayer value t.
inline int Irgb(const Px& v, int t) {
    int q[3], m = 0;
    for (int c = 0; c < 3; ++c) q[c] = (v[c] + 2) / 4, m = q[c] > m ? q[c] : m;
    int ch[3], intensity = 0;
    for (int c = 0; c < 3; ++c) {
        if (m <= 32)
            ch[c] = 2 * q[c];
        else if (q[c] == m)
            ch[c] = 64;
        else
            ch[c] = m + q[c] <= 64 ? 2 * q[c] : q[c] + 64 - m;
    }
    if (m > 32) intensity = 2 * m - 64;
    return (ch[2] > t) | (ch[1] > t) << 1 | (ch[0] > t) << 2 | (intensity > t) << 3;
}

}  // namespace ditherref
