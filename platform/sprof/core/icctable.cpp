#include "platform/sprof/core/icctable.h"

#include "platform/sprof/core/iccquad.h"
#include "platform/sprof/core/iccrows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace sprof {

namespace {

// The road's own arithmetic against the exact one: the table's result in
// floats (at most seven interpolations of values in 0..1, each rounding by
// 2^-24, and fractions rounded alike) lies within 1e-6 of the result in
// doubles, under a tenth of a 16-bit step; with the rounding to 16 bits the
// exact result lies within half a step and this much of the value the
// road reads its results at.
constexpr double kSlack = 0.125;
// The most the road's result may differ from the stages', in 8-bit levels.
constexpr int kTolerance = 1;

// The stage of a chain (of its first `end` stages) that is its one lookup
// table of three or four inputs, with only stages that work on each channel
// alone before and after it; stages.size() when the chain is of another
// shape.
size_t TableOf(const Transform& t, size_t end) {
    const auto& stages = t.stages();
    size_t table = stages.size();
    for (size_t s = 0; s < end; ++s) {
        if (stages[s]->PerChannel()) continue;
        if (table != stages.size() || !stages[s]->Table()) return stages.size();
        table = s;
    }
    if (table == stages.size()) return table;
    const Clut* c = stages[table]->Table();
    if (c->inputs != t.inputs() || c->inputs < 3 || c->inputs > 4 || c->outputs != t.outputs() ||
        c->outputs > 4 || (c->inputs == 4 && stages[table]->Trilinear()))
        return stages.size();
    for (int d = 0; d < c->inputs; ++d)
        if (c->grid[d] < 2) return stages.size();
    return table;
}

// 8-bit samples through the stages before a table exactly, and the table
// on its own nodes, interpolated in floats as the table interpolates them.
class OwnNodes {
public:
    bool Make(const Transform& t, size_t table) {
        const auto& stages = t.stages();
        const Stage& clut = *stages[table];
        const Clut& c = *clut.Table();
        inputs_ = c.inputs;
        outputs_ = c.outputs;
        kernel_ = clut.Trilinear() ? kTrilinear : (inputs_ == 3 ? kTetrahedral : kFour);
        // The node values, four floats a node.
        size_t nodes = 1;
        for (int d = 0; d < inputs_; ++d) nodes *= c.grid[d];
        values_.assign(nodes * 4 + 4, 0.0f);
        const float* from = c.values.data();
        float* to = AlignedValues();
        for (size_t n = 0; n < nodes; ++n)
            for (int k = 0; k < outputs_; ++k) to[4 * n + k] = from[n * outputs_ + k];
        // Each byte through the stages before the table, then its place on
        // each of the table's axes as the table finds it.
        uint32_t stride = 4;
        for (int d = inputs_ - 1; d >= 0; --d) {
            step_[d] = stride;
            stride *= c.grid[d];
        }
        for (int v = 0; v < 256; ++v) {
            double x[kMaxStageChannels], y[kMaxStageChannels];
            std::fill(x, x + inputs_, v / 255.0);
            for (size_t s = 0; s < table; ++s) {
                stages[s]->Eval(x, y);
                std::copy(y, y + inputs_, x);
            }
            for (int d = 0; d < inputs_; ++d) {
                if (!std::isfinite(x[d])) return false;
                const int last = c.grid[d] - 1;
                const double pos = (x[d] < 0 ? 0 : (x[d] > 1 ? 1 : x[d])) * last;
                int i = static_cast<int>(pos);
                if (i >= last) i = last - 1;
                offset_[d][v] = static_cast<uint32_t>(i) * step_[d];
                frac_[d][v] = static_cast<float>(pos - i);
            }
        }
        return true;
    }

    int inputs() const { return inputs_; }
    int outputs() const { return outputs_; }

    // The table's results for one pixel of that many samples, in 0..1.
    template <int Inputs>
    Quad Interpolate(const uint8_t* s) const {
        const float* base = AlignedValues() + offset_[0][s[0]] + offset_[1][s[1]] + offset_[2][s[2]];
        if constexpr (Inputs == 4) {
            // Linear over the first input between two tetrahedral slices.
            base += offset_[3][s[3]];
            return Lerp(Tetra(base, s + 1, 1), Tetra(base + step_[0], s + 1, 1), Quad(frac_[0][s[0]]));
        }
        if (kernel_ == kTetrahedral) return Tetra(base, s, 0);
        const uint32_t s0 = step_[0], s1 = step_[1], s2 = step_[2];
        const Quad f0(frac_[0][s[0]]), f1(frac_[1][s[1]]), f2(frac_[2][s[2]]);
        const Quad c00 = Lerp(Quad::Load(base), Quad::Load(base + s2), f2);
        const Quad c01 = Lerp(Quad::Load(base + s1), Quad::Load(base + s1 + s2), f2);
        const Quad c10 = Lerp(Quad::Load(base + s0), Quad::Load(base + s0 + s2), f2);
        const Quad c11 = Lerp(Quad::Load(base + s0 + s1), Quad::Load(base + s0 + s1 + s2), f2);
        return Lerp(Lerp(c00, c01, f1), Lerp(c10, c11, f1), f0);
    }

private:
    enum Kernel { kTrilinear, kTetrahedral, kFour };

    float* AlignedValues() {
        // The first multiple of 16 bytes inside the values.
        const uintptr_t p = reinterpret_cast<uintptr_t>(values_.data());
        return values_.data() + ((16 - p % 16) % 16) / sizeof(float);
    }
    const float* AlignedValues() const { return const_cast<OwnNodes*>(this)->AlignedValues(); }

    // Tetrahedral interpolation over the axes first..first+2, as the
    // table's own: from the base corner towards the far one along the axes
    // in the order of their fractions, largest first; the order looked up
    // from the three comparisons, without branches (an image's fractions
    // come in every order). Equal fractions may go either way: the weight
    // between two corners of equal fractions is 0.
    Quad Tetra(const float* base, const uint8_t* s, int first) const {
        struct Order {
            uint8_t largest, middle, smallest;
        };
        static constexpr Order kOrder[8] = {{0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {0, 1, 2},
                                            {0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        const float f[3] = {frac_[first][s[0]], frac_[first + 1][s[1]], frac_[first + 2][s[2]]};
        const uint32_t* st = step_ + first;
        const Order o = kOrder[(f[0] < f[1]) | (f[1] < f[2]) << 1 | (f[0] < f[2]) << 2];
        const float* far = base + st[0] + st[1] + st[2];
        const Quad c0 = Quad::Load(base), c1 = Quad::Load(base + st[o.largest]),
                   c2 = Quad::Load(far - st[o.smallest]), c3 = Quad::Load(far);
        return Step(Step(Lerp(c0, c1, Quad(f[o.largest])), c1, c2, Quad(f[o.middle])), c2, c3,
                    Quad(f[o.smallest]));
    }

    int inputs_ = 0;
    int outputs_ = 0;
    Kernel kernel_ = kTrilinear;
    std::vector<float> values_;
    uint32_t step_[4] = {};
    uint32_t offset_[4][256] = {};
    float frac_[4][256] = {};
};

// The interval of table results the road reads at 16-bit value i, and the
// results of the stages after the table (from..) for every value in it,
// bounded (Stage::Range); false when a stage cannot bound it.
bool RangeAfter(const Transform& t, size_t from, size_t end, int k, uint32_t i, double* lo, double* hi) {
    const auto& stages = t.stages();
    *lo = std::max(0.0, (i - 0.5 - kSlack) / 65535.0);
    *hi = std::min(1.0, (i + 0.5 + kSlack) / 65535.0);
    for (size_t s = from; s < end; ++s)
        if (!stages[s]->Range(k, *lo, *hi, lo, hi)) return false;
    return true;
}

// Every 16-bit value of the table's results through the stages after it
// (up to end), as they leave them: value i of channel k at [k * 65536 + i].
std::vector<double> ResultsAfter(const Transform& t, size_t table, size_t end, int outputs) {
    const auto& stages = t.stages();
    std::vector<double> after(size_t{65536} * outputs);
    for (uint32_t i = 0; i < 65536; ++i) {
        double x[kMaxStageChannels], y[kMaxStageChannels];
        std::fill(x, x + outputs, i / 65535.0);
        for (size_t s = table + 1; s < end; ++s) {
            stages[s]->Eval(x, y);
            std::copy(y, y + outputs, x);
        }
        for (int k = 0; k < outputs; ++k) after[static_cast<size_t>(k) * 65536 + i] = x[k];
    }
    return after;
}

// A result as the evaluation writes it: clamped, rounded to 16 bits and
// narrowed.
uint8_t Level(double v) {
    v = std::isfinite(v) ? (v < 0 ? 0 : (v > 1 ? 1 : v)) : 0.0;
    return To8(static_cast<uint32_t>(v * 65535.0 + 0.5));
}

class TableRoad : public Road {
public:
    // stages[table] is the lookup table; those before and after it work on
    // each channel alone.
    bool Make(const Transform& t, size_t table) {
        if (!nodes_.Make(t, table)) return false;
        outputs_ = nodes_.outputs();
        // Every 16-bit value of a result through the stages after the
        // table, clamped, rounded and narrowed as the evaluation does.
        const std::vector<double> after = ResultsAfter(t, table, t.stages().size(), outputs_);
        std::vector<uint8_t> levels(after.size());
        for (size_t i = 0; i < after.size(); ++i) levels[i] = Level(after[i]);
        stages_ = t.stages();
        Compress(levels, Unbounded(t, table, levels));
        return true;
    }

    double ExactShare() const { return static_cast<double>(exactRuns_) / blockOf_.size(); }

    bool Run(const PixelBuffer& in, const PixelBuffer& out) const override {
        if (in.sampleType != kSample8 || out.sampleType != kSample8) return false;
        switch (outputs_) {
            case 1:
                return Rows<1>(in, out);
            case 2:
                return Rows<2>(in, out);
            case 3:
                return Rows<3>(in, out);
            default:
                return Rows<4>(in, out);
        }
    }

private:
    // The bound that makes the road: for every 16-bit value i the road
    // reads a result at, the exact result of the table lies within
    // i +- (1/2 + kSlack) steps, and over all of that the stages after the
    // table (each bounded over an interval by Stage::Range, for every value
    // in it) give levels within kTolerance of the road's. Where they do not
    // (a steep or stepped curve after the table, on which one 16-bit step
    // of its input is worth several levels), the value is marked, and a
    // pixel whose result falls there is evaluated exactly.
    std::vector<bool> Unbounded(const Transform& t, size_t table, const std::vector<uint8_t>& levels) const {
        std::vector<bool> unbounded(levels.size());
        for (int k = 0; k < outputs_; ++k)
            for (uint32_t i = 0; i < 65536; ++i) {
                double lo, hi;
                const size_t at = static_cast<size_t>(k) * 65536 + i;
                unbounded[at] = !RangeAfter(t, table + 1, t.stages().size(), k, i, &lo, &hi) ||
                                levels[at] - Level(lo) > kTolerance || Level(hi) - levels[at] > kTolerance;
            }
        return unbounded;
    }

    // One pixel through the stages exactly, as the general evaluation does.
    void Exact(const uint8_t* s, uint8_t* d) const {
        double a[kMaxStageChannels], b[kMaxStageChannels];
        for (int c = 0; c < nodes_.inputs(); ++c) a[c] = s[c] / 255.0;
        double* cur = a;
        double* next = b;
        for (const auto& stage : stages_) {
            stage->Eval(cur, next);
            std::swap(cur, next);
        }
        for (int k = 0; k < outputs_; ++k) d[k] = Level(cur[k]);
    }

    // The results of each channel's 65,536 values as runs of 16 values
    // (kRun), each run an index into blocks of 16 results: the 256 blocks
    // of one level throughout first, shared by every run of that level, then
    // a block of its own for each run that crosses levels. A curve turns
    // 65,536 values into at most 256 levels, so most runs are of one level
    // and the tables stay in the nearest cache (the whole results were 64 KB
    // a channel, and a pixel read four of them at random). A run holding a
    // value of no bound is kExact: its pixels are evaluated exactly.
    static constexpr int kRunBits = 4, kRun = 1 << kRunBits, kRuns = 65536 >> kRunBits;
    static constexpr uint16_t kExact = 0xFFFF;
    void Compress(const std::vector<uint8_t>& levels, const std::vector<bool>& unbounded) {
        blocks_.resize(256 * kRun);
        for (int level = 0; level < 256; ++level)
            std::fill_n(blocks_.begin() + level * kRun, kRun, static_cast<uint8_t>(level));
        blockOf_.assign(static_cast<size_t>(kRuns) * outputs_, 0);
        for (size_t run = 0; run < blockOf_.size(); ++run) {
            const auto first = levels.begin() + run * kRun, last = first + kRun;
            const auto free = unbounded.begin() + run * kRun;
            if (std::any_of(free, free + kRun, [](bool v) { return v; })) {
                blockOf_[run] = kExact;
                ++exactRuns_;
            } else if (std::all_of(first, last, [first](uint8_t v) { return v == *first; })) {
                blockOf_[run] = *first;
            } else {
                blockOf_[run] = static_cast<uint16_t>(blocks_.size() / kRun);
                blocks_.insert(blocks_.end(), first, last);
            }
        }
    }

    // The 8-bit results of count pixels: the table's 16-bit values of a
    // run of them first, then their results, two short loops whose lookups
    // overlap from pixel to pixel.
    template <int Inputs, int N>
    void Pixels(int count, const uint8_t* s, uint8_t* d) const {
        constexpr int kAtOnce = 16;
        int32_t levels[4 * kAtOnce];
        const uint16_t* blockOf = blockOf_.data();
        const uint8_t* blocks = blocks_.data();
        for (int i0 = 0; i0 < count; i0 += kAtOnce) {
            const int n = std::min(kAtOnce, count - i0);
            for (int i = 0; i < n; ++i)
                nodes_.Interpolate<Inputs>(s + (i0 + i) * Inputs).Levels(levels + 4 * i);
            for (int i = 0; i < n; ++i) {
                const uint8_t* samples = s + (i0 + i) * Inputs;
                uint8_t* results = d + (i0 + i) * N;
                for (int k = 0; k < N; ++k) {
                    const uint32_t value = static_cast<uint32_t>(levels[4 * i + k]);
                    const uint16_t block = blockOf[k * kRuns + (value >> kRunBits)];
                    if (block == kExact) {
                        Exact(samples, results);
                        break;
                    }
                    results[k] = blocks[size_t{block} * kRun + (value & (kRun - 1))];
                }
            }
        }
    }

    template <int N>
    bool Rows(const PixelBuffer& in, const PixelBuffer& out) const {
        constexpr int kBlock = 64;
        if (nodes_.inputs() == 4)
            EachBlock8<4, N, kBlock>(
                in, out, [this](int count, const uint8_t* s, uint8_t* d) { Pixels<4, N>(count, s, d); });
        else
            EachBlock8<3, N, kBlock>(
                in, out, [this](int count, const uint8_t* s, uint8_t* d) { Pixels<3, N>(count, s, d); });
        return true;
    }

    OwnNodes nodes_;
    int outputs_ = 0;
    std::vector<uint16_t> blockOf_;
    std::vector<uint8_t> blocks_;
    size_t exactRuns_ = 0;
    std::vector<std::shared_ptr<const Stage>> stages_;
};

}  // namespace

std::shared_ptr<const Road> MakeTableRoad(const Transform& t) {
    // L*a*b* or device input of three or four channels. A gamut mask is
    // read as zero or not: one level would turn the alarm on or off at the
    // gamut's edge, so it stays exact.
    if ((IsPcs(t.inSpace()) && t.inSpace() != kSpaceLab) || t.outSpace() == kSpaceMask) return nullptr;
    const size_t table = TableOf(t, t.stages().size());
    if (table == t.stages().size()) return nullptr;
    auto road = std::make_shared<TableRoad>();
    return road->Make(t, table) ? road : nullptr;
}

double TableRoadExactShare(const Road* road) {
    const auto* table = dynamic_cast<const TableRoad*>(road);
    return table ? table->ExactShare() : -1.0;
}

// ---- a device link's table as the head of a direct road -------------------

class TableHead::Nodes : public OwnNodes {};

// Where a link's stages after its table are per channel up to a matrix
// (with its offsets), and after that only scales, as the curves, matrix and
// curves of a lutAtoB are when its last curves are the identity: the
// matrix's index, with the scales after it folded into its rows (m, 12
// numbers); stages.size() for a link of any other shape.
size_t AffineOf(const Transform& link, double* m) {
    const auto& stages = link.stages();
    size_t affine = stages.size();
    for (size_t s = 0; s < stages.size(); ++s)
        if (!stages[s]->PerChannel()) affine = s;
    if (affine == stages.size() || !stages[affine]->Affine()) return stages.size();
    std::copy(stages[affine]->Affine(), stages[affine]->Affine() + 12, m);
    for (size_t s = affine + 1; s < stages.size(); ++s)
        for (int k = 0; k < 3; ++k) {
            double factor;
            if (!stages[s]->ChannelScale(k, &factor)) return stages.size();
            for (int j = 0; j < 3; ++j) m[3 * k + j] *= factor;
            m[9 + k] *= factor;
        }
    return affine;
}

std::unique_ptr<TableHead> TableHead::Make(const Transform& link) {
    double affine[12];
    const size_t end = std::min(AffineOf(link, affine), link.stages().size());
    const size_t table = TableOf(link, end);
    if (IsPcs(link.inSpace()) || link.outputs() != 3 || table == link.stages().size()) return nullptr;
    auto head = std::unique_ptr<TableHead>(new TableHead);
    head->nodes_ = std::make_unique<Nodes>();
    if (!head->nodes_->Make(link, table)) return nullptr;
    const std::vector<double> after = ResultsAfter(link, table, end, 3);
    head->after_.resize(after.size());
    for (int k = 0; k < 3; ++k) {
        head->least_[k] = HUGE_VAL;
        head->most_[k] = -HUGE_VAL;
        head->error_[k] = 0;
        for (uint32_t i = 0; i < 65536; ++i) {
            const size_t at = static_cast<size_t>(k) * 65536 + i;
            const float v = static_cast<float>(after[at]);
            double lo, hi;
            if (!std::isfinite(after[at]) || !RangeAfter(link, table + 1, end, k, i, &lo, &hi))
                return nullptr;
            head->after_[at] = v;
            head->least_[k] = std::min(head->least_[k], lo);
            head->most_[k] = std::max(head->most_[k], hi);
            head->error_[k] = std::max(head->error_[k], std::max(v - lo, hi - v));
        }
    }
    head->Lines(link, table, end);
    if (end < link.stages().size() && !head->Affine(affine)) return nullptr;
    return head;
}

// The matrix after the per-channel stages, in floats: each result lies
// within the absolute row times the errors before it of the exact one, and
// within 1e-6 of the largest sum the row can make for the float arithmetic
// (five roundings of 2^-24 of partial sums no larger); the bounds go
// through by interval arithmetic. False when they are not finite.
bool TableHead::Affine(const double* m) {
    double error[3], least[3], most[3];
    for (int c = 0; c < 3; ++c) {
        error[c] = 0;
        least[c] = most[c] = m[9 + c];
        double size = std::fabs(m[9 + c]) + 1.0;
        for (int j = 0; j < 3; ++j) {
            const double a = m[3 * c + j];
            error[c] += std::fabs(a) * error_[j];
            least[c] += std::min(a * least_[j], a * most_[j]);
            most[c] += std::max(a * least_[j], a * most_[j]);
            size += std::fabs(a) * std::max(std::fabs(least_[j]), std::fabs(most_[j]));
        }
        error[c] += 1e-6 * size;
        affineRest_[c] = 1e-6 * size;
        if (!std::isfinite(error[c]) || !std::isfinite(least[c]) || !std::isfinite(most[c])) return false;
    }
    for (int i = 0; i < 9; ++i) absAffine_[i] = std::fabs(m[i]);
    for (int c = 0; c < 3; ++c) {
        error_[c] = error[c];
        least_[c] = least[c];
        most_[c] = most[c];
    }
    for (int i = 0; i < 12; ++i) affine_[i] = static_cast<float>(m[i]);
    hasAffine_ = true;
    return true;
}

// Where each channel's stages after the table are a table curve (or none)
// and a scale (or none), the road reads that curve's own points in floats:
// its result is the stages' own but for the float arithmetic: the table's
// result within kSlack 16-bit steps of the exact one, times the curve's
// steepest segment, and 1e-6 of its largest value.
void TableHead::Lines(const Transform& link, size_t table, size_t end) {
    const auto& stages = link.stages();
    for (int k = 0; k < 3; ++k) {
        std::vector<double> points = {0.0, 1.0};
        bool curve = false, scale = false;
        for (size_t s = table + 1; s < end; ++s) {
            double factor;
            if (const Curve* c = stages[s]->ChannelCurve(k)) {
                if (curve || scale || (c->kind() != Curve::kTable && c->kind() != Curve::kIdentity) ||
                    (c->kind() == Curve::kTable && c->points().size() < 2))
                    return;
                if (c->kind() == Curve::kTable) points = c->points();
                curve = true;
            } else if (stages[s]->ChannelScale(k, &factor)) {
                if (scale) return;
                for (double& p : points) p *= factor;
                scale = true;
            } else {
                return;
            }
        }
        double steepest = 0, largest = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            largest = std::max(largest, std::fabs(points[i]));
            if (i > 0)
                steepest = std::max(steepest, std::fabs(points[i] - points[i - 1]) * (points.size() - 1));
        }
        line_[k].assign(points.begin(), points.end());
        lineError_[k] = (kSlack / 65535.0 + 1e-7) * steepest + 1e-6 * (largest + 1.0);
        lineRest_[k] = 1e-6 * (largest + 1.0);
        // The exact result lies within kSlack steps of the road's, far less
        // than a segment (checked), so in the pixel's segment or one beside
        // it: their steepest bounds the pixel's error.
        const size_t segments = points.size() - 1;
        steep_[k].assign(segments, 0.0f);
        if ((kSlack / 65535.0 + 1e-7) * static_cast<double>(segments) < 0.5) {
            for (size_t i = 0; i < segments; ++i) {
                double most = 0;
                for (size_t j = (i > 0 ? i - 1 : 0); j <= std::min(i + 1, segments - 1); ++j)
                    most =
                        std::max(most, std::fabs(points[j + 1] - points[j]) * static_cast<double>(segments));
                steep_[k][i] = static_cast<float>(most * (1.0 + 1e-6));
            }
        } else {
            std::fill(steep_[k].begin(), steep_[k].end(), static_cast<float>(steepest * (1.0 + 1e-6)));
        }
    }
    for (int k = 0; k < 3; ++k) error_[k] = lineError_[k];
    lines_ = true;
    after_.clear();
    after_.shrink_to_fit();
}

bool TableHead::PixelError(const uint8_t* s, double* error) const {
    if (!lines_) return false;
    const Quad last =
        Quad::Of(static_cast<float>(line_[0].size() - 1), static_cast<float>(line_[1].size() - 1),
                 static_cast<float>(line_[2].size() - 1), 1.0f);
    int32_t segment[4];
    float fraction[4];
    (nodes_->inputs() == 4 ? nodes_->Interpolate<4>(s) : nodes_->Interpolate<3>(s))
        .Places(last, segment, fraction);
    double e[3];
    for (int k = 0; k < 3; ++k) e[k] = (kSlack / 65535.0 + 1e-7) * steep_[k][segment[k]] + lineRest_[k];
    for (int c = 0; c < 3; ++c)
        error[c] = hasAffine_ ? absAffine_[3 * c] * e[0] + absAffine_[3 * c + 1] * e[1] +
                                    absAffine_[3 * c + 2] * e[2] + affineRest_[c]
                              : e[c];
    return true;
}

TableHead::TableHead() = default;
TableHead::~TableHead() = default;

template <int Inputs>
void TableHead::EvalLines(const uint8_t* s, int count, float* out, int stride) const {
    const Nodes& nodes = *nodes_;
    const float* line[3] = {line_[0].data(), line_[1].data(), line_[2].data()};
    const Quad last =
        Quad::Of(static_cast<float>(line_[0].size() - 1), static_cast<float>(line_[1].size() - 1),
                 static_cast<float>(line_[2].size() - 1), 1.0f);
    // The table for a run of pixels first, then the lines: two short loops
    // whose lookups overlap from pixel to pixel.
    constexpr int kRun = 16;
    alignas(16) float x[4 * kRun];
    for (int i0 = 0; i0 < count; i0 += kRun) {
        const int n = std::min(kRun, count - i0);
        for (int i = 0; i < n; ++i) nodes.Interpolate<Inputs>(s + (i0 + i) * Inputs).Store(x + 4 * i);
        for (int i = 0; i < n; ++i) {
            int32_t segment[4];
            float fraction[4];
            Quad::Load(x + 4 * i).Places(last, segment, fraction);
            for (int k = 0; k < 3; ++k) {
                const float* p = line[k] + segment[k];
                out[k * stride + i0 + i] = p[0] + fraction[k] * (p[1] - p[0]);
            }
        }
    }
}

void TableHead::Eval(const uint8_t* s, int count, float* out, int stride) const {
    if (!lines_) {
        for (int i = 0; i < count; ++i) {
            float v[3];
            Eval(s + i * nodes_->inputs(), v);
            for (int k = 0; k < 3; ++k) out[k * stride + i] = v[k];
        }
        return;
    }
    if (nodes_->inputs() == 4)
        EvalLines<4>(s, count, out, stride);
    else
        EvalLines<3>(s, count, out, stride);
    if (!hasAffine_) return;
    const float* m = affine_;
    float* y0 = out;
    float* y1 = out + stride;
    float* y2 = out + 2 * stride;
    for (int i = 0; i < count; ++i) {
        const float a = y0[i], b = y1[i], c = y2[i];
        y0[i] = m[0] * a + m[1] * b + m[2] * c + m[9];
        y1[i] = m[3] * a + m[4] * b + m[5] * c + m[10];
        y2[i] = m[6] * a + m[7] * b + m[8] * c + m[11];
    }
}

void TableHead::Eval(const uint8_t* s, float* out) const {
    PerChannel(s, out);
    if (!hasAffine_) return;
    const float* m = affine_;
    const float a = out[0], b = out[1], c = out[2];
    for (int k = 0; k < 3; ++k) out[k] = m[3 * k] * a + m[3 * k + 1] * b + m[3 * k + 2] * c + m[9 + k];
}

void TableHead::PerChannel(const uint8_t* s, float* out) const {
    const Quad v = nodes_->inputs() == 4 ? nodes_->Interpolate<4>(s) : nodes_->Interpolate<3>(s);
    if (lines_) {
        float x[4];
        v.Store(x);
        for (int k = 0; k < 3; ++k) {
            const std::vector<float>& line = line_[k];
            const float last = static_cast<float>(line.size() - 1);
            const float pos = std::min(last, std::max(0.0f, x[k] * last));
            const size_t i = std::min(static_cast<size_t>(pos), line.size() - 2);
            out[k] = line[i] + (pos - static_cast<float>(i)) * (line[i + 1] - line[i]);
        }
        return;
    }
    int32_t value[4];
    v.Levels(value);
    for (int k = 0; k < 3; ++k)
        out[k] = after_[static_cast<size_t>(k) * 65536 + static_cast<uint32_t>(value[k])];
}

}  // namespace sprof
