// The table road of 8-bit samples through one lookup table: a chain whose
// stages are curves (or scales) per channel, one table of three inputs
// over L*a*b* or of three or four device inputs, and curves per channel
// again, as the output link of a printer profile is when L*a*b* itself
// comes in, or a printer's or scanner's input link to L*a*b* or XYZ. Each
// input byte goes through the curves before the table exactly, which gives
// its node and fraction on the table's own grid; the table's own node
// values are interpolated as the table interpolates them (over L*a*b*
// trilinearly, three device inputs tetrahedrally, four linearly over the
// first between tetrahedral slices); the curves after it are read from a
// table of every 16-bit value per channel, which also narrows to 8 bits as
// the general evaluation does.
#pragma once

#include <memory>
#include <vector>

#include "platform/sprof/core/iccroads.h"

namespace sprof {

// The road, null for a chain of any other shape, with more than four
// results, or to a gamut mask (read as zero or not, so kept exact). Its
// results are within one 8-bit level of the stages' for every input: where
// the curves after the table do not bound a 16-bit value's results within
// that (Stage::Range), pixels whose results fall there are evaluated
// exactly. It takes 8-bit samples in and out.
std::shared_ptr<const Road> MakeTableRoad(const Transform& t);

// The share of the 16-bit values of the results (all channels) whose
// pixels the table road evaluates exactly; -1 for a road of another kind.
double TableRoadExactShare(const Road* road);

// The stages of an input link of three or four device channels to a
// connection space, as the table road reads them (the curves before the
// table exactly, the table on its own nodes in floats, the curves after it
// on a table curve's own points or from a table of their results at every
// 16-bit value, unclamped), then a lutAtoB's matrix in floats where one
// follows them (with scales only after it), for a direct road that goes on
// from the connection space. Null for a link of another shape or whose
// results after the table are not bounded (Stage::Range) or finite.
class TableHead {
public:
    static std::unique_ptr<TableHead> Make(const Transform& link);
    ~TableHead();
    // The link's three results for 8-bit samples.
    void Eval(const uint8_t* samples, float* out) const;
    // The same for count pixels of inputs() samples each, one after the
    // other: result k of pixel i at out[k * stride + i].
    void Eval(const uint8_t* samples, int count, float* out, int stride) const;
    // For every input, each result lies within error() of the link's own
    // (evaluated exactly), and both lie within least()..most().
    const double* error() const { return error_; }
    // The same bound for one pixel where the head reads its curves on
    // their own points: each result within error[k] of the link's own;
    // false where it does not (error() holds).
    bool PixelError(const uint8_t* samples, double* error) const;
    const double* least() const { return least_; }
    const double* most() const { return most_; }

private:
    class Nodes;
    TableHead();
    void Lines(const Transform& link, size_t table, size_t end);
    bool Affine(const double* m);
    void PerChannel(const uint8_t* samples, float* out) const;
    template <int Inputs>
    void EvalLines(const uint8_t* samples, int count, float* out, int stride) const;
    std::unique_ptr<Nodes> nodes_;
    std::vector<float> after_;
    bool lines_ = false;
    std::vector<float> line_[3];
    double lineError_[3] = {};
    // Per segment of each line, the steepest of it and its neighbours, and
    // the part of the error that is not the table's times a slope.
    std::vector<float> steep_[3];
    double lineRest_[3] = {};
    bool hasAffine_ = false;
    float affine_[12] = {};
    double absAffine_[9] = {}, affineRest_[3] = {};
    double error_[3] = {}, least_[3] = {}, most_[3] = {};
};

}  // namespace sprof
