#include "platform/sprof/core/iccgrid.h"

#include <algorithm>
#include <cmath>

#include "platform/sprof/core/iccrows.h"

namespace sprof {

namespace {

// The axes of the largest and the smallest of three fractions f0, f1, f2 by
// the code (f0 < f1) | (f1 < f2) << 1 | (f0 < f2) << 2. Codes 3 and 4 cannot
// occur. Equal fractions may go either way: the weight between two corners
// of equal fractions is 0.
struct Order {
    uint8_t largest, smallest;
};
constexpr Order kOrder[8] = {{0, 2}, {1, 2}, {0, 1}, {0, 2}, {0, 2}, {1, 0}, {2, 1}, {2, 0}};

// Tetrahedral interpolation over the three axes of the table, as
// the general evaluation does it: weights that are differences of the
// sorted fractions, adding up to 65536, the corners from the base towards
// the far one along the axes in the order of their fractions; without
// branches, since the fractions of an image's pixels come in every order.
template <int N>
inline void Tetra(const Grid8& g, const uint16_t* base, const uint8_t* in, uint32_t* out) {
    const uint32_t f[3] = {g.frac[0][in[0]], g.frac[1][in[1]], g.frac[2][in[2]]};
    const uint32_t* step = g.step;
    const Order o = kOrder[(f[0] < f[1]) | (f[1] < f[2]) << 1 | (f[0] < f[2]) << 2];
    const uint32_t hi = f[o.largest], lo = f[o.smallest], mid = f[0] + f[1] + f[2] - hi - lo;
    const uint16_t* far = base + step[0] + step[1] + step[2];
    const uint16_t* c1 = base + step[o.largest];
    const uint16_t* c2 = far - step[o.smallest];
    const uint32_t w0 = 65536 - hi, w1 = hi - mid, w2 = mid - lo, w3 = lo;
    for (int k = 0; k < N; ++k) out[k] = (w0 * base[k] + w1 * c1[k] + w2 * c2[k] + w3 * far[k] + 32768) >> 16;
}

template <int N>
inline void Pixel(const Grid8& g, uint8_t a, uint8_t b, uint8_t c, uint8_t* out) {
    const uint8_t in[3] = {a, b, c};
    uint32_t v[N];
    Tetra<N>(g, g.values.data() + g.offset[0][a] + g.offset[1][b] + g.offset[2][c], in, v);
    for (int k = 0; k < N; ++k) out[k] = To8(v[k]);
}

template <int N>
void Rows(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out) {
    EachPixel8<3, N>(in, out, [&g](const uint8_t* s, uint8_t* d) { Pixel<N>(g, s[0], s[1], s[2], d); });
}

// Evaluates t at every point of a lattice whose axis d takes the values
// axis[d] (the last axis varying fastest) and hands each result to
// sink(point, results). A first stage of curves is evaluated once per axis
// value instead of once per point, and the rest of the stages on its
// results, when those lie inside 0..1: there the transform's clamping of
// its input leaves them as they are, so every point gets the same numbers
// as through the whole transform.
template <typename Sink>
void EvalLattice(const Transform& t, const std::vector<double>* axis, Sink sink) {
    const int inputs = t.inputs();
    const auto& stages = t.stages();
    std::vector<double> at[3];
    for (int d = 0; d < inputs; ++d) at[d] = axis[d];
    Transform after(t.inSpace(), t.outSpace());
    const Transform* run = &t;
    if (!stages.empty() && stages[0]->PerChannel()) {
        bool inside = true;
        for (int d = 0; d < inputs; ++d)
            for (double& v : at[d]) {
                double x[kMaxStageChannels], y[kMaxStageChannels];
                std::fill(x, x + inputs, v < 0 ? 0.0 : (v > 1 ? 1.0 : v));
                stages[0]->Eval(x, y);
                inside = inside && y[d] >= 0 && y[d] <= 1;
                v = y[d];
            }
        if (inside) {
            for (size_t i = 1; i < stages.size(); ++i) after.Append(stages[i]);
            run = &after;
        } else {
            for (int d = 0; d < inputs; ++d) at[d] = axis[d];
        }
    }
    size_t total = 1;
    for (int d = 0; d < inputs; ++d) total *= at[d].size();
    double in[3], out[kMaxStageChannels];
    for (size_t n = 0; n < total; ++n) {
        size_t rest = n;
        for (int d = inputs - 1; d >= 0; --d) {
            in[d] = at[d][rest % at[d].size()];
            rest /= at[d].size();
        }
        run->Eval(in, out);
        sink(n, out);
    }
}

}  // namespace

int Grid8Nodes(int inputs) { return inputs == 1 ? 256 : 33; }

std::unique_ptr<Grid8> SampleGrid8(const Transform& t) {
    auto g = std::make_unique<Grid8>();
    const int inputs = t.inputs(), outputs = t.outputs(), nodes = Grid8Nodes(inputs);
    g->inputs = inputs;
    g->outputs = outputs;
    size_t total = 1;
    for (int i = 0; i < inputs; ++i) total *= nodes;
    g->values.resize(total * outputs);
    uint32_t step = outputs;
    for (int d = inputs - 1; d >= 0; --d) {
        g->step[d] = step;
        for (int v = 0; v < 256; ++v) {
            // Node and fraction in 16.16 fixed point; the last byte lands on
            // the last node as the far end of the last cell.
            const uint32_t pos =
                static_cast<uint32_t>((static_cast<uint64_t>(v) * (nodes - 1) * 65536 + 127) / 255);
            uint32_t node = pos >> 16, frac = pos & 0xFFFF;
            if (node >= static_cast<uint32_t>(nodes - 1) && nodes > 1) node = nodes - 2, frac = 65536;
            g->offset[d][v] = node * step;
            g->frac[d][v] = frac;
        }
        step *= nodes;
    }
    std::vector<double> axis[3];
    for (int d = 0; d < inputs; ++d)
        for (int i = 0; i < nodes; ++i) axis[d].push_back(static_cast<double>(i) / (nodes - 1));
    EvalLattice(t, axis, [&](size_t n, const double* out) {
        for (int k = 0; k < outputs; ++k)
            g->values[n * outputs + k] = static_cast<uint16_t>(out[k] * 65535.0 + 0.5);
    });
    return g;
}

bool EvaluateGrid8(const Grid8& g, const PixelBuffer& in, const PixelBuffer& out) {
    if (g.inputs != 3 || in.sampleType != kSample8 || out.sampleType != kSample8) return false;
    switch (g.outputs) {
        case 4:
            Rows<4>(g, in, out);
            return true;
        default:
            return false;
    }
}

namespace {

// 8-bit input through the sampled table, one pixel: 16-bit results.
struct GridPixel {
    const Grid8& g;
    void operator()(const uint8_t* in, uint32_t* out) const {
        const int n = g.outputs;
        const uint16_t* v = g.values.data();
        if (g.inputs == 1) {
            // A node per byte: the table holds every answer.
            const uint16_t* e = v + g.offset[0][in[0]] + (g.frac[0][in[0]] ? g.step[0] : 0);
            for (int k = 0; k < n; ++k) out[k] = e[k];
            return;
        }
        // Three inputs: tetrahedral interpolation with weights that are
        // differences of the sorted fractions and add up to 65536.
        const uint16_t* base = v + g.offset[0][in[0]] + g.offset[1][in[1]] + g.offset[2][in[2]];
        uint32_t f0 = g.frac[0][in[0]], f1 = g.frac[1][in[1]], f2 = g.frac[2][in[2]];
        uint32_t s0 = g.step[0], s1 = g.step[1], s2 = g.step[2];
        if (f0 < f1) std::swap(f0, f1), std::swap(s0, s1);
        if (f1 < f2) std::swap(f1, f2), std::swap(s1, s2);
        if (f0 < f1) std::swap(f0, f1), std::swap(s0, s1);
        const uint16_t* c1 = base + s0;
        const uint16_t* c2 = c1 + s1;
        const uint16_t* c3 = c2 + s2;
        const uint32_t w0 = 65536 - f0, w1 = f0 - f1, w2 = f1 - f2, w3 = f2;
        for (int k = 0; k < n; ++k)
            out[k] = (w0 * base[k] + w1 * c1[k] + w2 * c2[k] + w3 * c3[k] + 32768) >> 16;
    }
};

class GridRoad : public Road {
public:
    explicit GridRoad(std::unique_ptr<Grid8> g) : g_(std::move(g)) {}

    bool Run(const PixelBuffer& in, const PixelBuffer& out) const override {
        if (in.sampleType != kSample8) return false;
        if (out.sampleType == kSample8 && EvaluateGrid8(*g_, in, out)) return true;
        const int ni = g_->inputs;
        EachPixel(in, out, g_->outputs, [&](intptr_t at, uint32_t* v16) {
            uint8_t samples[3];
            for (int c = 0; c < ni; ++c) samples[c] = in.channel[c][at];
            GridPixel{*g_}(samples, v16);
        });
        return true;
    }

private:
    std::unique_ptr<Grid8> g_;
};

}  // namespace

std::shared_ptr<const Road> MakeGridRoad(const Transform& t) {
    // Device inputs only: colours given in a connection space reach the
    // edges of the gamut, where clipping bends the transform too sharply
    // for a grid; they are computed exactly. One input has a node per byte
    // (every result exact); three inputs only into separations of four
    // channels or more, whose 16-bit results the row loop gives exactly
    // and whose colour, not each channel, is what a printer makes of them
    // (black generation turns sharply inside a cell). A grid into RGB, grey
    // or a connection space has no bound on its error for every input (a
    // hostile display's curves missed by hundreds of levels): those chains
    // take the other roads or the exact evaluation.
    if (IsPcs(t.inSpace()) || !(t.inputs() == 1 || (t.inputs() == 3 && t.outputs() >= 4))) return nullptr;
    return std::make_shared<GridRoad>(SampleGrid8(t));
}

}  // namespace sprof
